#pragma once

#include "results/ReportList.h"

#include <QHash>
#include <QObject>

#include <functional>
#include <memory>
#include <utility>

class QTreeWidget;
class QTreeWidgetItem;

namespace app {

// A QTreeWidget seen as a report list: top-level items are rows; widths are given in twips.
class TreeReportList : public results::ReportList {
public:
    // The item data role that is true for a row shown beside its file (the path in column 0).
    static constexpr int kBesideFileRole = Qt::UserRole + 5;

    explicit TreeReportList(QTreeWidget* tree);

    int rowCount() const override;
    QString text(int row, int column) const override;
    int subItemCount(int row) const override;
    void addRow(const QString& text) override;
    void addSubItem(int row, const QString& text) override;
    void removeRow(int row) override;
    void clearRows() override;
    bool containsItem(const QString& text) const override { return index_.containsItem(text); }
    bool containsRow(const QString& item, const QString& firstSubItem) const override
    {
        return index_.containsRow(item, firstSubItem);
    }

    void setOrigin(int row, const results::Origin& origin, bool besideFile) override;
    std::optional<results::Origin> origin(int row) const override;
    bool besideFile(int row) const override;
    void replaceTexts(int row, const QStringList& texts) override;

    // Whether two further columns show each row's sheet and cell after the list's own columns.
    void showOriginColumns(bool shown);
    bool originColumnsShown() const { return originColumns_; }
    // How many different files the rows came from.
    int fileCount() const { return int(files_.size()); }
    // Hears of every added, removed or cleared row, and of every row given an origin.
    void onRowsChanged(std::function<void()> changed) { changed_ = std::move(changed); }

    int columnCount() const override { return int(columns_.size()); }
    QString columnCaption(int column) const override;
    void setColumnCaption(int column, const QString& caption) override;
    void addColumn(const QString& caption, int widthTwips) override;
    void setColumnWidth(int column, int widthTwips) override;
    int columnWidth(int column) const override;
    void clearColumns() override;

    // The selected row, or -1.
    int selectedRow() const;
    // Exchanges the item texts of two rows without sub-items; the rows stay where they are.
    void exchangeTexts(int a, int b);

private:
    void applyColumns();
    void checkRow(int row) const;
    void placeOrigin(int row);
    // With the sheet and cell shown, sizes the columns so that all of them are in view.
    void fitColumns();
    // Takes a row that goes out of the index and the file counts.
    void forget(const QTreeWidgetItem* item);
    // Counts an item's origin file in or out.
    void countFile(const QTreeWidgetItem* item, int change);
    void rowsChanged()
    {
        if (changed_)
            changed_();
    }

    QTreeWidget* tree_;
    struct Column {
        QString caption;
        int width;
    };
    std::vector<Column> columns_;
    results::RowIndex index_;
    bool originColumns_ = false;
    // The columns (count, and whether the origins are shown) every row's origin is placed for.
    std::pair<int, bool> placedFor_{-1, false};
    QHash<QString, int> files_; // rows of each file
    // Ends the list's connections to the tree's model with the list: the tree outlives it.
    QObject connections_;
    std::unique_ptr<QObject> resizeWatch_;
    std::function<void()> changed_;
};

} // namespace app
