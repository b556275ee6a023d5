#include "InputListMouse.h"

#include "TreeReportList.h"
#include "WindowSetup.h"
#include "base/Toolkit.h"
#include "filelist/FolderScan.h"

#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QTreeWidget>
#include <QUrl>

namespace app {

namespace {
// The local files a drop carries, in its own order.
QStringList droppedPaths(const QMimeData* data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) {
            QString path = QDir::toNativeSeparators(url.toLocalFile());
            while (path.size() > 1 && path.endsWith(QDir::separator()))
                path.chop(1);
            paths << path;
        }
    return paths;
}
} // namespace

InputListMouse::InputListMouse(QTreeWidget* list, TreeReportList& rows, HoverPointer& pointer, base::Toolkit& toolkit,
                               QString dragCursorFile)
    : QObject(list), list_(list), rows_(rows), pointer_(pointer), toolkit_(toolkit),
      dragCursorFile_(std::move(dragCursorFile))
{
    list_->setAcceptDrops(true);
    list_->viewport()->setAcceptDrops(true);
    list_->setDragEnabled(false); // rows move only by the exchange below, never as a drag of their own
    list_->viewport()->setMouseTracking(true);
    list_->viewport()->installEventFilter(this);
    connect(list_, &QTreeWidget::itemPressed, this, [this](QTreeWidgetItem* item) { startReorder(item); });
}

void InputListMouse::watchResults(QTreeWidget* results)
{
    resultsViewport_ = results->viewport();
    results->viewport()->setMouseTracking(true);
    results->viewport()->installEventFilter(this);
}

bool InputListMouse::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == resultsViewport_) {
        if (event->type() == QEvent::MouseMove)
            resetPointer();
        return false;
    }
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (droppedPaths(drag->mimeData()).isEmpty())
            drag->ignore();
        else
            drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* dropped = static_cast<QDropEvent*>(event);
        dropped->acceptProposedAction();
        drop(*dropped);
        return true;
    }
    case QEvent::MouseButtonPress:
        dragging_ = true;
        return false;
    case QEvent::MouseMove:
        move(static_cast<QMouseEvent*>(event)->position().toPoint());
        return false;
    case QEvent::MouseButtonRelease:
        release();
        return false;
    default:
        return false;
    }
}

void InputListMouse::drop(const QDropEvent& event)
{
    // The paths are taken before anything yields: the drop's data lives only as long as the event.
    for (const QString& path : droppedPaths(event.mimeData())) {
        if (!filelist::IsFolder(path)) {
            rows_.addRow(path);
            continue;
        }
        for (const QString& folder : filelist::folderTree(path, toolkit_)) {
            filelist::addMatchingFiles(rows_, folder, QStringLiteral("*.*"));
            toolkit_.repaint(); // a tree of many files takes a while to list
        }
    }
}

void InputListMouse::startReorder(QTreeWidgetItem*)
{
    QCursor cursor(Qt::DragMoveCursor); // when the image is missing or unreadable
    try {
        cursor = loadCursorFile(dragCursorFile_);
    } catch (const std::exception&) {
    }
    list_->viewport()->setCursor(cursor);
    const int row = rows_.selectedRow();
    dragged_ = row >= 0 ? QPersistentModelIndex(list_->model()->index(row, 0)) : QPersistentModelIndex();
}

void InputListMouse::move(const QPoint& position)
{
    resetPointer();
    if (!dragging_)
        return;
    const QModelIndex under = list_->indexAt(position);
    if (!under.isValid() || !dragged_.isValid())
        return;
    const int to = under.row();
    const int from = dragged_.row();
    if (rows_.text(to, 0) == rows_.text(from, 0))
        return; // rows holding the same path are never exchanged
    rows_.exchangeTexts(from, to);
    QTreeWidgetItem* item = list_->topLevelItem(to);
    list_->setCurrentItem(item);
    dragged_ = QPersistentModelIndex(list_->model()->index(to, 0));
    // Near the list's own edges, bring the next row into view so the drag can go on past them.
    const int margin = list_->visualItemRect(item).height();
    if (position.y() < margin && to > 0)
        list_->scrollToItem(list_->topLevelItem(to - 1));
    else if (position.y() > list_->viewport()->height() - margin && to + 1 < list_->topLevelItemCount())
        list_->scrollToItem(list_->topLevelItem(to + 1));
}

void InputListMouse::release()
{
    dragging_ = false;
    // Back to the window's own pointer: the arrow, or the hourglass while the window is busy.
    list_->viewport()->unsetCursor();
}

void InputListMouse::resetPointer()
{
    if (pointer_.current() != extract::Pointer::Hourglass)
        pointer_.set(extract::Pointer::Default);
}

} // namespace app
