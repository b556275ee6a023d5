#pragma once

#include "Collectors.h"
#include "RunHost.h"
#include "RunLog.h"
#include "base/Procedure.h"
#include "office/Office.h"

#include <memory>
#include <vector>

// Numbered steps that several runs share, each run with its own numbers.
namespace extract {

// Removing the results list's columns and adding those of the layout that the show-filename
// option asks for.
struct LayoutNumbers {
    int removeColumns, layoutTest, sourceColumn, sourceWidth, resultsColumn, resultsWidth, oneColumn, oneWidth;
};
void rebuildLayout(base::Procedure& p, ResultsHost& host, const LayoutNumbers& n);
// The same columns at once, outside a run, with every row shown in the layout.
void layOutResults(results::ReportList& results, bool showFilename);

// Adding one result: the option test, then the file row and its sub-item, or the text row. The
// row keeps where the result came from, whatever the layout.
struct AddNumbers {
    int readOption, appendFile, addSubItem, appendText;
};
void addResult(base::Procedure& p, ResultsHost& host, const AddNumbers& n, const results::Origin& origin,
               const QString& text);

// The service manager and desktop steps (the office must be reachable, started if need be), then
// the hidden load; no document when a step failed.
struct OpenNumbers {
    int serviceManager, desktop, load;
};
std::unique_ptr<office::Document> openDocument(base::Procedure& p, office::Suite& suite, const OpenNumbers& n,
                                               const QString& file);

// What a dialog run that reads every cell has of one file.
struct LookedAtFile {
    QString path;                       // empty when the input row has gone
    std::unique_ptr<FileReport> report; // what became of the file, until the file is done with
    std::unique_ptr<office::Document> document;
    std::vector<FoundText> texts;
};
// The steps 126 to 138 that the between-markers and text-sets runs share: the input row, the
// "Results - Looking at: " caption, the hourglass, the office, the load and every cell's text.
LookedAtFile lookAtFile(base::Procedure& p, ResultsHost& host, office::Suite& suite, int row);

// The document a file's load step made; when that step failed, a failure that names the file.
office::Document& loadedDocument(const std::unique_ptr<office::Document>& document, const QString& file);

// A plain message: OK only, no icon, the application title.
void showMessage(base::Procedure& p, base::Toolkit& toolkit, int number, const QString& text);

// The rows of the input file list, read at the loop step; 0 when that step fails.
int fileCount(base::Procedure& p, int number, const results::ReportList& input);

} // namespace extract
