#pragma once

#include "TreeReportList.h"

#include <QObject>

#include <functional>

class QLabel;
class QMenu;
class QTreeWidget;

namespace base {
class Toolkit;
}

namespace app {

// What the results list offers beside its buttons: the count of results and files, the Delete
// key, and for the selected result "Open at cell" (Ctrl+Return), "Copy" and "Remove" in its
// context menu.
class ResultsActions : public QObject {
    Q_OBJECT
public:
    // remove takes the selected row away, as a double-click does.
    ResultsActions(QTreeWidget* tree, TreeReportList& rows, QLabel* count, base::Toolkit& toolkit,
                   std::function<void()> remove);
    // Where the office's own program lives, which "Open at cell" starts.
    void setOfficeProgramDir(const QString& dir) { officeProgramDir_ = dir; }

    // Opens the selected result's file in the office's own window at its sheet and cell.
    void openAtCell();
    // Puts the selected result's text on the clipboard.
    void copySelected();
    // "341 results, 5 files": the rows and the files they came from.
    static QString countText(int results, int files);
    // The menu the list shows for its selected row; the caller owns it.
    QMenu* contextMenu();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scheduleCount();

    QTreeWidget* tree_;
    TreeReportList& rows_;
    QLabel* count_;
    base::Toolkit& toolkit_;
    std::function<void()> remove_;
    QString officeProgramDir_;
    bool countPending_ = false;
};

} // namespace app
