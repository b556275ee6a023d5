#pragma once

#include "RunHost.h"

#include <QString>

// What each dialog's run reads of its own dialog, beside the main window's lists and options.
namespace extract {

class CellBlockHost : public ResultsHost {
public:
    virtual QString upperLeft() const = 0;
    virtual QString bottomRight() const = 0;
    virtual QString sheetName() const = 0;
};

class BetweenHost : public ResultsHost {
public:
    // Read anew at every step that uses them: an edit made while the run yields counts at once.
    virtual QString startMarker() const = 0;
    virtual QString endMarker() const = 0;
    // Set while this dialog's run goes on, so that a second click does not start one inside it.
    virtual bool& running() = 0;
};

class TextSetsHost : public ResultsHost {
public:
    virtual int entryCount() const = 0;
    virtual QString entry(int index) const = 0;
    virtual void setResultsEnabled(bool enabled) = 0;
    // Asks the dialog to close; it hides while the program goes on.
    virtual void unload() = 0;
    virtual bool& running() = 0;
};

} // namespace extract
