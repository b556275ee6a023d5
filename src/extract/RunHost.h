#pragma once

#include "results/Progress.h"
#include "results/ReportList.h"

namespace extract {

class RunLog;

// A window's mouse pointer, which doubles as the busy signal.
enum class Pointer { Default = 0, Hourglass = 11, Custom = 99 };

// What every run reads and changes: the main window's lists and options, and the pointer of the
// window the run belongs to.
class ResultsHost {
public:
    virtual ~ResultsHost() = default;
    virtual results::ReportList& inputList() = 0;
    virtual results::ReportList& resultsList() = 0;
    virtual bool keepDuplicates() const = 0;
    virtual bool showFilename() const = 0;
    // The pointer of the running window (the main window, or the dialog that runs).
    virtual void setPointer(Pointer pointer) = 0;
    // Whether the person has asked the run to stop (Escape, or the stop button); runs look before
    // each file, so the current file ends first and the rows added so far stay.
    virtual bool stopRequested() const { return false; }
    // Forgets an earlier request: every run starts unstopped.
    virtual void clearStopRequest() {}
    // Where the runs write down what became of each file; none by default.
    virtual RunLog* runLog() { return nullptr; }
    // Whether a file's failures are shown in error boxes as they happen; when not, they are only
    // written down in the run log.
    virtual bool showsFailureBoxes() const { return true; }
};

// A main-window run also has the progress bar and the flag that keeps a second run out.
class RunHost : public ResultsHost {
public:
    virtual results::Progress& progress() = 0;
    virtual bool& runInProgress() = 0;
};

} // namespace extract
