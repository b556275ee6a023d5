#pragma once

#include "base/Toolkit.h"
#include "office/Office.h"
#include "results/Progress.h"
#include "results/ReportList.h"

#include <functional>
#include <vector>

namespace extract {

// The main window's mouse pointer, which doubles as the busy signal.
enum class Pointer { Default = 0, Hourglass = 11, Custom = 99 };

// What a main-window run reads and changes on its window.
class RunHost {
public:
    virtual ~RunHost() = default;
    virtual results::ReportList& inputList() = 0;
    virtual results::ReportList& resultsList() = 0;
    virtual bool keepDuplicates() const = 0;
    virtual bool showFilename() const = 0;
    virtual results::Progress& progress() = 0;
    virtual void setPointer(Pointer pointer) = 0;
    virtual bool& runInProgress() = 0;
};

// Statement numbers of one run handler, for the error report.
struct RunNumbers {
    struct AddResult {
        int readOption, appendFile, addSubItem, appendText;
    };
    int flagTest, setFlag;
    int fieldTest; // 0 when the mode has no text field
    int listTest, removeColumns, layoutTest;
    int sourceColumn, sourceWidth, resultsColumn, resultsWidth, oneColumn, oneWidth;
    int loop, progress, currentFile, caption, yield;
    std::vector<int> hourglass;
    int serviceManager, desktop, load, collect;
    int keepTest;  // 0 when the mode adds every candidate
    AddResult add; // adding directly (and after keep-duplicates is on)
    int containsTest;
    AddResult addAfterTest;
    int close, pointerDefault, progressZero, progressCaption, done, noFiles, fillOut, clearFlag;
};

extern const RunNumbers kAllCellsNumbers;
extern const RunNumbers kContainingNumbers;
extern const RunNumbers kWithoutNumbers;

using Collector = std::function<std::vector<QString>(office::Document&, const QString& field)>;

struct RunPlan {
    QString handler; // e.g. "PushButton3_Click" on Form1
    const RunNumbers& numbers;
    Collector collector;
    std::function<QString()> field; // the mode's text field, read anew for every file; empty when none
};

// One extraction run over the whole input file list, reporting and absorbing every failure.
void runExtraction(RunHost& host, base::Toolkit& toolkit, office::Suite& suite, const RunPlan& plan);

} // namespace extract
