#pragma once

#include "WindowSetup.h"
#include "extract/RunHost.h"

#include <QDialog>

class QPushButton;

namespace base {
class Procedure;
class Toolkit;
} // namespace base

namespace office {
class Suite;
}

namespace app {

// What a mode dialog uses of the main window.
struct MainWindowParts {
    extract::ResultsHost& lists; // input list, results list and the two options
    const bool& appClosing;
    QWidget* resultsView; // disabled while a text-sets cell is tested
    QIcon icon;
    QString programFolder; // where the custom pointer lies
};

// A mode dialog: modal over the main window, reading its input list and options and adding to its
// results list. Its own pointer shows the hourglass while it runs.
class ModeDialog : public QDialog {
public:
    ModeDialog(const char* name, const QString& caption, const MainWindowParts& main, base::Toolkit& toolkit,
               office::Suite& suite, QWidget* parent);

    extract::Pointer pointer() const { return hover_.current(); }
    // Opens centred on the main window each time, instead of where the window manager last put it.
    void setVisible(bool visible) override;

protected:
    // The window set-up every dialog does on load: the main window's icon, the face colours and
    // the custom pointer; numbered from first on.
    void setUpWindow(base::Procedure& p, int first);
    QPushButton* button(const char* name, const QString& caption);
    // Hidden instead of unloaded while the program goes on, so that the fields stay.
    void hideOnClose(bool hide) { hideOnClose_ = hide; }
    void closeEvent(QCloseEvent* event) override;
    HoverPointer& hover() { return hover_; }

    MainWindowParts main_;
    base::Toolkit& toolkit_;
    office::Suite& suite_;

private:
    HoverPointer hover_;
    bool hideOnClose_ = false;
};

// The part of a dialog's run host that every dialog shares: the main window's lists and options,
// and the dialog's own pointer.
template <class Host> class DialogRunHost : public Host {
public:
    DialogRunHost(extract::ResultsHost& lists, HoverPointer& hover) : lists_(lists), hover_(hover) {}

    results::ReportList& inputList() override { return lists_.inputList(); }
    results::ReportList& resultsList() override { return lists_.resultsList(); }
    bool keepDuplicates() const override { return lists_.keepDuplicates(); }
    bool showFilename() const override { return lists_.showFilename(); }
    void setPointer(extract::Pointer pointer) override { hover_.set(pointer); }
    bool stopRequested() const override { return lists_.stopRequested(); }
    void clearStopRequest() override { lists_.clearStopRequest(); }
    extract::RunLog* runLog() override { return lists_.runLog(); }
    bool showsFailureBoxes() const override { return lists_.showsFailureBoxes(); }

private:
    extract::ResultsHost& lists_;
    HoverPointer& hover_;
};

} // namespace app
