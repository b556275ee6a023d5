/*
 * Wires the results list to its actions. The constructor installs this object as event filter on
 * the tree and on its viewport, and keeps the count label in step with the rows through
 * scheduleCount. eventFilter turns plain Delete and Ctrl+Return into remove_ and openAtCell, and a
 * right click into a new context menu whose entries call the same methods. openAtCell and
 * copySelected both act on the selected row and report any failure in a message box.
 */
#include "ResultsActions.h"

#include "base/Toolkit.h"
#include "office/OpenAtCell.h"
#include "results/Exports.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QTreeWidget>

namespace app {

ResultsActions::ResultsActions(QTreeWidget* tree, TreeReportList& rows, QLabel* count, base::Toolkit& toolkit,
                               std::function<void()> remove)
    : QObject(tree), tree_(tree), rows_(rows), count_(count), toolkit_(toolkit), remove_(std::move(remove))
{
    // countText(0, 0) gives "0 results", which the label keeps until the rows first change.
    count_->setText(countText(0, 0));
    rows_.onRowsChanged([this] { scheduleCount(); });
    tree_->installEventFilter(this);
    tree_->viewport()->installEventFilter(this); // where the list's context menu event arrives
    tree_->setContextMenuPolicy(Qt::DefaultContextMenu);
}

QString ResultsActions::countText(int results, int files)
{
    // Example: 341 and 5 give "341 results, 5 files"; 1 and 0 give "1 result" with no file part.
    QString text = results == 1 ? QStringLiteral("1 result") : QStringLiteral("%1 results").arg(results);
    if (files > 0)
        text += files == 1 ? QStringLiteral(", 1 file") : QStringLiteral(", %1 files").arg(files);
    return text;
}

void ResultsActions::scheduleCount()
{
    // Once for a whole burst of rows: a run adds thousands between two repaints.
    if (countPending_)
        return;
    countPending_ = true;
    // A zero timeout runs once the current events are handled, so countPending_ folds every change
    // before then into one label update.
    QTimer::singleShot(0, this, [this] {
        countPending_ = false;
        count_->setText(countText(rows_.rowCount(), rows_.fileCount()));
    });
}

void ResultsActions::openAtCell()
{
    const int row = rows_.selectedRow();
    if (row < 0)
        return;
    const std::optional<results::Origin> origin = rows_.origin(row);
    if (!origin) {
        toolkit_.messageBox(QStringLiteral("This result does not say which file it came from."), base::OkOnly);
        return;
    }
    // A non-empty problem text ends the attempt with a box; otherwise the returned program and
    // arguments are started.
    const office::VisibleOpen open = office::openAtCell(officeProgramDir_, origin->file, origin->sheet, origin->cell);
    if (!open.problem.isEmpty())
        toolkit_.messageBox(open.problem, base::OkOnly);
    else if (!toolkit_.startProgram(open.program, open.arguments))
        toolkit_.messageBox(
            QStringLiteral("The office could not be started to show ") + origin->file + QLatin1Char('.'), base::OkOnly);
}

void ResultsActions::copySelected()
{
    const int row = rows_.selectedRow();
    if (row < 0)
        return;
    // For a row marked beside its file the copied text is column 1, otherwise column 0.
    const QString text = rows_.text(row, rows_.besideFile(row) ? 1 : 0);
    // Setting is tried only after clearing succeeds; either failure gives the same message.
    if (!results::ClipboardClearRetry(toolkit_) || !results::ClipboardSetTextRetry(toolkit_, text))
        toolkit_.messageBox(QStringLiteral("The clipboard is held by another program; nothing was copied."),
                            base::OkOnly);
}

QMenu* ResultsActions::contextMenu()
{
    auto* menu = new QMenu(tree_);
    menu->setObjectName(QStringLiteral("ResultsMenu"));
    QAction* open = menu->addAction(QStringLiteral("Open at cell"), this, &ResultsActions::openAtCell);
    // The same keys also work without the menu, through eventFilter.
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    menu->addAction(QStringLiteral("Copy"), this, &ResultsActions::copySelected);
    QAction* remove = menu->addAction(QStringLiteral("Remove"), this, [this] { remove_(); });
    remove->setShortcut(QKeySequence(Qt::Key_Delete));
    return menu;
}

bool ResultsActions::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tree_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only plain Delete; with any modifier the key goes on to the tree.
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            remove_();
            return true;
        }
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers().testFlag(Qt::ControlModifier)) {
            openAtCell();
            return true;
        }
    }
    if (watched == tree_->viewport() && event->type() == QEvent::ContextMenu) {
        const auto* click = static_cast<QContextMenuEvent*>(event);
        // A right click on a row first selects it, so the menu acts on the row under the pointer.
        // On empty space with nothing selected, no menu opens, but the event is still consumed.
        if (QTreeWidgetItem* item = tree_->itemAt(click->pos()))
            tree_->setCurrentItem(item);
        if (rows_.selectedRow() < 0)
            return true;
        QMenu* menu = contextMenu();
        // Each right click builds a new menu, so it is deleted once closed.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(click->globalPos());
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace app
