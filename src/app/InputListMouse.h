#pragma once

#include <QCursor>
#include <QObject>
#include <QPersistentModelIndex>

class QDropEvent;
class QTreeWidget;
class QTreeWidgetItem;

namespace base {
class Toolkit;
}

namespace app {

class HoverPointer;
class TreeReportList;

// The mouse on the input file list: files and folders dropped from the desktop are appended, and a
// row pressed and moved travels with the pointer, exchanging places with each row it passes.
// Moving over either list also undoes the buttons' hover pointer.
class InputListMouse : public QObject {
public:
    // dragCursorFile: the image the list shows while a row travels, read when a row is pressed.
    InputListMouse(QTreeWidget* list, TreeReportList& rows, HoverPointer& pointer, base::Toolkit& toolkit,
                   QString dragCursorFile);
    // The results list only resets the pointer.
    void watchResults(QTreeWidget* results);

    bool isDragging() const { return dragging_; }
    // The row travelling with the pointer, or -1; it outlives the release, not its removal.
    int draggedRow() const { return dragged_.isValid() ? dragged_.row() : -1; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void drop(const QDropEvent& event);
    void startReorder(QTreeWidgetItem* item);
    void move(const QPoint& position);
    void release();
    void resetPointer();

    QTreeWidget* list_;
    TreeReportList& rows_;
    HoverPointer& pointer_;
    base::Toolkit& toolkit_;
    QString dragCursorFile_;
    QObject* resultsViewport_ = nullptr;
    bool dragging_ = false;
    QPersistentModelIndex dragged_;
};

} // namespace app
