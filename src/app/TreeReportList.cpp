#include "TreeReportList.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QHeaderView>
#include <QTreeWidget>

#include <stdexcept>

namespace app {

namespace {
// Sub-items live in the item's columns; this role counts how many were added, since a
// QTreeWidgetItem cannot tell an empty sub-item from a missing one.
constexpr int kSubItemsRole = Qt::UserRole + 1;
// Where the row's result came from; the file role is null for a row without an origin.
constexpr int kFileRole = Qt::UserRole + 2;
constexpr int kSheetRole = Qt::UserRole + 3;
constexpr int kCellRole = Qt::UserRole + 4;
} // namespace

namespace {
// Hears the list's viewport change size.
class ResizeWatch : public QObject {
public:
    ResizeWatch(QWidget* watched, std::function<void()> resized) : resized_(std::move(resized))
    {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            resized_();
        return false;
    }

private:
    std::function<void()> resized_;
};
} // namespace

TreeReportList::TreeReportList(QTreeWidget* tree) : tree_(tree)
{
    tree_->setColumnCount(0);
    resizeWatch_ = std::make_unique<ResizeWatch>(tree_->viewport(), [this] { fitColumns(); });
    // Rows go however they are taken away, the list's own calls or the tree's.
    QAbstractItemModel* model = tree_->model();
    QObject::connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, &connections_,
                     [this](const QModelIndex& parent, int first, int last) {
                         if (parent.isValid())
                             return;
                         for (int row = first; row <= last; ++row)
                             forget(tree_->topLevelItem(row));
                     });
    QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, &connections_, [this] {
        files_.clear();
        index_.clear();
    });
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, &connections_, [this] { rowsChanged(); });
    QObject::connect(model, &QAbstractItemModel::rowsInserted, &connections_, [this] { rowsChanged(); });
    QObject::connect(model, &QAbstractItemModel::modelReset, &connections_, [this] { rowsChanged(); });
}

void TreeReportList::forget(const QTreeWidgetItem* item)
{
    if (!item)
        return;
    const QString subItem = item->text(1);
    index_.removeRow(item->text(0), item->data(0, kSubItemsRole).toInt() > 0 ? &subItem : nullptr);
    countFile(item, -1);
}

void TreeReportList::countFile(const QTreeWidgetItem* item, int change)
{
    if (!item)
        return;
    const QVariant file = item->data(0, kFileRole);
    if (file.isNull())
        return;
    int& count = files_[file.toString()];
    count += change;
    if (count <= 0)
        files_.remove(file.toString());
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
    const QTreeWidgetItem* item = tree_->topLevelItem(row);
    // Past its sub-items a row shows its sheet and cell, which are no texts of the list's own.
    if (column > item->data(0, kSubItemsRole).toInt())
        return {};
    return item->text(column);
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
    delete tree_->takeTopLevelItem(row); // the model's signals keep the index
}

void TreeReportList::clearRows()
{
    tree_->clear();
}

void TreeReportList::setOrigin(int row, const results::Origin& origin, bool besideFile)
{
    checkRow(row);
    QTreeWidgetItem* item = tree_->topLevelItem(row);
    countFile(item, -1);
    item->setData(0, kFileRole, origin.file);
    item->setData(0, kSheetRole, origin.sheet);
    item->setData(0, kCellRole, origin.cell);
    item->setData(0, TreeReportList::kBesideFileRole, besideFile);
    countFile(item, +1);
    placeOrigin(row);
    rowsChanged();
}

std::optional<results::Origin> TreeReportList::origin(int row) const
{
    checkRow(row);
    const QTreeWidgetItem* item = tree_->topLevelItem(row);
    const QVariant file = item->data(0, kFileRole);
    if (file.isNull())
        return std::nullopt;
    return results::Origin{file.toString(), item->data(0, kSheetRole).toString(), item->data(0, kCellRole).toString()};
}

bool TreeReportList::besideFile(int row) const
{
    checkRow(row);
    return tree_->topLevelItem(row)->data(0, TreeReportList::kBesideFileRole).toBool();
}

void TreeReportList::replaceTexts(int row, const QStringList& texts)
{
    checkRow(row);
    QTreeWidgetItem* item = tree_->topLevelItem(row);
    const int subItems = item->data(0, kSubItemsRole).toInt();
    const QString oldSubItem = item->text(1);
    index_.removeRow(item->text(0), subItems > 0 ? &oldSubItem : nullptr);
    for (int c = item->columnCount() - 1; c >= 0; --c)
        item->setText(c, QString());
    for (int c = 0; c < texts.size(); ++c)
        item->setText(c, texts[c]);
    item->setData(0, kSubItemsRole, int(texts.size()) - 1);
    index_.addItem(texts.value(0));
    if (texts.size() > 1)
        index_.addFirstSubItem(texts[0], texts[1]);
    placeOrigin(row);
}

void TreeReportList::placeOrigin(int row)
{
    QTreeWidgetItem* item = tree_->topLevelItem(row);
    const int first = int(columns_.size());
    const int subItems = item->data(0, kSubItemsRole).toInt();
    if (item->data(0, kFileRole).isNull())
        return;
    // Whatever stood past the row's own texts goes: the layout may have changed since.
    for (int c = subItems + 1; c < item->columnCount(); ++c)
        item->setText(c, QString());
    // Only where the row has the layout of the columns: a run's new layout places it again.
    if (!originColumns_ || first <= subItems)
        return;
    item->setText(first, item->data(0, kSheetRole).toString());
    item->setText(first + 1, item->data(0, kCellRole).toString());
}

void TreeReportList::showOriginColumns(bool shown)
{
    originColumns_ = shown;
    applyColumns();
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
    const bool origins = originColumns_ && count > 0;
    tree_->setColumnCount(std::max(count + (origins ? 2 : 0), 1));
    QStringList captions;
    for (const Column& column : columns_)
        captions << column.caption;
    if (origins)
        captions << QStringLiteral("Sheet") << QStringLiteral("Cell");
    tree_->setHeaderLabels(captions.isEmpty() ? QStringList{QString()} : captions);
    QHeaderView* header = tree_->header();
    header->setStretchLastSection(!origins);
    const double pixelsPerTwip = tree_->logicalDpiX() / 1440.0;
    for (int c = 0; c < count; ++c) {
        const int pixels = qRound(columns_[c].width * pixelsPerTwip);
        tree_->setColumnHidden(c, pixels == 0);
        if (pixels > 0)
            header->resizeSection(c, pixels);
    }
    if (origins) {
        tree_->setColumnHidden(count, false);
        tree_->setColumnHidden(count + 1, false);
        fitColumns();
    }
    // The origins move with the columns, not with their widths.
    if (placedFor_ == std::pair{count, originColumns_})
        return;
    placedFor_ = {count, originColumns_};
    for (int row = 0; row < tree_->topLevelItemCount(); ++row)
        placeOrigin(row);
}

void TreeReportList::fitColumns()
{
    const int count = int(columns_.size());
    if (!originColumns_ || count == 0)
        return;
    // The sheet and cell take what their usual texts need; of the rest, a file shown beside its
    // result takes at most half, and the result what is left, so that all is in view.
    QHeaderView* header = tree_->header();
    const QFontMetrics metrics = tree_->fontMetrics();
    const int sheet = metrics.horizontalAdvance(QStringLiteral("Sheet12345"));
    const int cell = metrics.horizontalAdvance(QStringLiteral("AB1234567"));
    header->resizeSection(count, sheet);
    header->resizeSection(count + 1, cell);
    int room = tree_->viewport()->width() - sheet - cell;
    std::vector<int> shown;
    for (int c = 0; c < count; ++c)
        if (!tree_->isColumnHidden(c))
            shown.push_back(c);
    const int least = metrics.horizontalAdvance(QStringLiteral("Result12"));
    for (size_t i = 0; i + 1 < shown.size(); ++i) {
        const int width =
            std::max(least, std::min(qRound(columns_[shown[i]].width * tree_->logicalDpiX() / 1440.0), room / 2));
        header->resizeSection(shown[i], width);
        room -= width;
    }
    if (!shown.empty())
        header->resizeSection(shown.back(), std::max(least, room));
}

} // namespace app
