#include "TreeReportList.h"

#include <QHeaderView>
#include <QTreeWidget>

#include <stdexcept>

namespace app {

namespace {
// Sub-items live in the item's columns; this role counts how many were added, since a
// QTreeWidgetItem cannot tell an empty sub-item from a missing one.
constexpr int kSubItemsRole = Qt::UserRole + 1;
} // namespace

TreeReportList::TreeReportList(QTreeWidget* tree) : tree_(tree)
{
    tree_->setColumnCount(0);
}

void TreeReportList::checkRow(int row) const
{
    if (row < 0 || row >= tree_->topLevelItemCount())
        throw std::out_of_range("Invalid row index: " + std::to_string(row + 1));
}

int TreeReportList::rowCount() const
{
    return tree_->topLevelItemCount();
}

QString TreeReportList::text(int row, int column) const
{
    checkRow(row);
    return tree_->topLevelItem(row)->text(column);
}

int TreeReportList::subItemCount(int row) const
{
    checkRow(row);
    return tree_->topLevelItem(row)->data(0, kSubItemsRole).toInt();
}

void TreeReportList::addRow(const QString& text)
{
    auto* item = new QTreeWidgetItem;
    item->setText(0, text);
    tree_->addTopLevelItem(item);
    index_.addItem(text);
}

void TreeReportList::addSubItem(int row, const QString& text)
{
    checkRow(row);
    QTreeWidgetItem* item = tree_->topLevelItem(row);
    const int count = item->data(0, kSubItemsRole).toInt();
    item->setText(count + 1, text);
    item->setData(0, kSubItemsRole, count + 1);
    if (count == 0)
        index_.addFirstSubItem(item->text(0), text);
}

void TreeReportList::removeRow(int row)
{
    checkRow(row);
    QTreeWidgetItem* item = tree_->takeTopLevelItem(row);
    const QString subItem = item->text(1);
    index_.removeRow(item->text(0), item->data(0, kSubItemsRole).toInt() > 0 ? &subItem : nullptr);
    delete item;
}

void TreeReportList::clearRows()
{
    tree_->clear();
    index_.clear();
}

QString TreeReportList::columnCaption(int column) const
{
    return columns_.at(column).caption;
}

void TreeReportList::setColumnCaption(int column, const QString& caption)
{
    columns_.at(column).caption = caption;
    tree_->headerItem()->setText(column, caption); // widths stay as the person dragged them
}

void TreeReportList::addColumn(const QString& caption, int widthTwips)
{
    columns_.push_back({caption, widthTwips});
    applyColumns();
}

void TreeReportList::setColumnWidth(int column, int widthTwips)
{
    columns_.at(column).width = widthTwips;
    applyColumns();
}

int TreeReportList::columnWidth(int column) const
{
    return columns_.at(column).width;
}

void TreeReportList::clearColumns()
{
    columns_.clear();
    applyColumns();
}

int TreeReportList::selectedRow() const
{
    const QList<QTreeWidgetItem*> selected = tree_->selectedItems();
    return selected.isEmpty() ? -1 : tree_->indexOfTopLevelItem(selected.first());
}

void TreeReportList::exchangeTexts(int a, int b)
{
    checkRow(a);
    checkRow(b);
    QTreeWidgetItem* first = tree_->topLevelItem(a);
    QTreeWidgetItem* second = tree_->topLevelItem(b);
    if (first->data(0, kSubItemsRole).toInt() > 0 || second->data(0, kSubItemsRole).toInt() > 0)
        throw std::logic_error("Only rows without sub-items exchange their texts.");
    // The same texts stay listed, so the index needs no change.
    const QString text = first->text(0);
    first->setText(0, second->text(0));
    second->setText(0, text);
}

void TreeReportList::applyColumns()
{
    // The header keeps at least one column so that rows stay visible while none is defined.
    const int count = int(columns_.size());
    tree_->setColumnCount(std::max(count, 1));
    QStringList captions;
    for (const Column& column : columns_)
        captions << column.caption;
    tree_->setHeaderLabels(captions.isEmpty() ? QStringList{QString()} : captions);
    const double pixelsPerTwip = tree_->logicalDpiX() / 1440.0;
    for (int c = 0; c < count; ++c) {
        const int pixels = qRound(columns_[c].width * pixelsPerTwip);
        tree_->setColumnHidden(c, pixels == 0);
        if (pixels > 0)
            tree_->header()->resizeSection(c, pixels);
    }
}

} // namespace app
