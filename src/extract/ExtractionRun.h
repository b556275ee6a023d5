#pragma once

#include "Collectors.h"
#include "RunHost.h"
#include "RunSteps.h"
#include "base/Toolkit.h"
#include "office/Office.h"

#include <functional>
#include <vector>

namespace extract {

// Statement numbers of one run handler, for the error report.
struct RunNumbers {
    int flagTest, setFlag;
    int fieldTest; // 0 when the mode has no text field
    int listTest;
    LayoutNumbers layout;
    int loop, progress, currentFile, caption, yield;
    std::vector<int> hourglass;
    OpenNumbers open;
    int collect;
    int keepTest;   // 0 when the mode adds every candidate
    AddNumbers add; // adding directly (and after keep-duplicates is on)
    int containsTest;
    AddNumbers addAfterTest;
    int close, pointerDefault, progressZero, progressCaption, done, noFiles, fillOut, clearFlag;
};

extern const RunNumbers kAllCellsNumbers;
extern const RunNumbers kContainingNumbers;
extern const RunNumbers kWithoutNumbers;

using Collector = std::function<std::vector<FoundText>(office::Document&, const QString& field)>;

struct RunPlan {
    QString handler; // e.g. "PushButton3_Click" on Form1
    const RunNumbers& numbers;
    Collector collector;
    std::function<QString()> field; // the mode's text field, read anew for every file; empty when none
};

// One extraction run over the whole input file list, reporting and absorbing every failure.
void runExtraction(RunHost& host, base::Toolkit& toolkit, office::Suite& suite, const RunPlan& plan);

} // namespace extract
