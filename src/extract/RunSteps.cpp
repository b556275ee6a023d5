/*
 * Holds the numbered steps that several runs share. Each step runs under a base::Procedure with
 * the number the caller passes in, so one shared function reports its failures under the numbers
 * of whichever handler called it. The file covers the results column layout, the adding of one
 * result, the opening of a document, and the first steps of each file in the dialog runs. An
 * unnumbered layout variant is provided for use outside a run.
 */
#include "RunSteps.h"

#include "Collectors.h"

namespace extract {

namespace {
// The columns of each layout: the file and the result, or the result alone.
const QString kSourceCaption = QStringLiteral("Source Filename");
const QString kTextCaption = QStringLiteral("Extraction Results");
const QString kResultsCaption = QStringLiteral("Results");
constexpr int kSourceWidth = 3000, kTextWidth = 4400, kResultsWidth = 7000;
} // namespace

void rebuildLayout(base::Procedure& p, ResultsHost& host, const LayoutNumbers& n)
{
    results::ReportList& results = host.resultsList();
    // Removing every column first keeps the layout from growing on each run; the test then adds
    // either two columns or one.
    p.step(n.removeColumns, [&] { results.clearColumns(); });
    if (p.test(n.layoutTest, [&] { return host.showFilename(); })) {
        p.step(n.sourceColumn, [&] { results.addColumn(kSourceCaption, kSourceWidth); });
        p.step(n.sourceWidth, [&] { results.setColumnWidth(0, kSourceWidth); });
        p.step(n.resultsColumn, [&] { results.addColumn(kTextCaption, kTextWidth); });
        p.step(n.resultsWidth, [&] { results.setColumnWidth(1, kTextWidth); });
    } else {
        p.step(n.oneColumn, [&] { results.addColumn(kResultsCaption, kResultsWidth); });
        p.step(n.oneWidth, [&] { results.setColumnWidth(0, kResultsWidth); });
    }
    // The rows of earlier runs take the new layout too.
    results::showBesideFile(results, host.showFilename());
}

void layOutResults(results::ReportList& results, bool showFilename)
{
    results.clearColumns();
    if (showFilename) {
        results.addColumn(kSourceCaption, kSourceWidth);
        results.addColumn(kTextCaption, kTextWidth);
    } else {
        results.addColumn(kResultsCaption, kResultsWidth);
    }
    results::showBesideFile(results, showFilename);
}

void addResult(base::Procedure& p, ResultsHost& host, const AddNumbers& n, const results::Origin& origin,
               const QString& text)
{
    results::ReportList& results = host.resultsList();
    if (p.test(n.readOption, [&] { return host.showFilename(); })) {
        p.step(n.appendFile, [&] { results.addRow(origin.file); });
        p.step(n.addSubItem, [&] {
            // The sub-item and the origin go to the last row, the one the appendFile step just
            // added. The origin's flag is set in this layout and cleared in the text-only one.
            results.addSubItem(results.rowCount() - 1, text);
            results.setOrigin(results.rowCount() - 1, origin, true);
        });
    } else {
        p.step(n.appendText, [&] {
            results.addRow(text);
            results.setOrigin(results.rowCount() - 1, origin, false);
        });
    }
}

namespace {
void requireOffice(office::Suite& suite)
{
    // The service manager step and the desktop step both make this same check, so an unreachable
    // office shows up as the failure of a numbered step.
    if (!suite.isReachable())
        throw office::OfficeError("The office suite cannot be reached.");
}
} // namespace

std::unique_ptr<office::Document> openDocument(base::Procedure& p, office::Suite& suite, const OpenNumbers& n,
                                               const QString& file)
{
    p.step(n.serviceManager, [&] { requireOffice(suite); });
    p.step(n.desktop, [&] { requireOffice(suite); });
    std::unique_ptr<office::Document> document;
    // When the load step fails, the pointer stays empty; callers find this out through
    // loadedDocument.
    p.step(n.load, [&] { document = suite.loadHidden(file); });
    return document;
}

LookedAtFile lookAtFile(base::Procedure& p, ResultsHost& host, office::Suite& suite, int row)
{
    LookedAtFile file;
    results::ReportList& results = host.resultsList();
    p.assign(126, file.path, [&] { return host.inputList().text(row, 0); });
    // The report is made after the path step, so the log's record takes the path that was read.
    // Every later failed step of the file lands in that record until the report is destroyed.
    file.report = std::make_unique<FileReport>(p, host, file.path);
    p.step(128, [&] { results.setColumnCaption(0, QStringLiteral("Results - Looking at: ") + file.path); });
    p.step(130, [&] { host.setPointer(Pointer::Hourglass); });
    file.document = openDocument(p, suite, {132, 134, 136}, file.path);
    // A failed read leaves no texts: the texts scanned for a file are always that file's own.
    p.assign(138, file.texts, [&] { return CollectAllCells(loadedDocument(file.document, file.path)); });
    return file;
}

office::Document& loadedDocument(const std::unique_ptr<office::Document>& document, const QString& file)
{
    // Throwing inside a step turns a missing document into that step's failure, with the file
    // named in the description.
    if (!document)
        throw office::OfficeError("There is no document of " + file.toStdString() + ": it could not be loaded.");
    return *document;
}

void showMessage(base::Procedure& p, base::Toolkit& toolkit, int number, const QString& text)
{
    p.step(number, [&] { toolkit.messageBox(text, base::OkOnly); });
}

int fileCount(base::Procedure& p, int number, const results::ReportList& input)
{
    int files = 0;
    // files stays 0 if the read fails, so the caller's file loop runs no times.
    p.assign(number, files, [&] { return input.rowCount(); });
    return files;
}

} // namespace extract
