#pragma once

#include "results/ReportList.h"

class QTreeWidget;

namespace app {

// A QTreeWidget seen as a report list: top-level items are rows; widths are given in twips.
class TreeReportList : public results::ReportList {
public:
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

    QTreeWidget* tree_;
    struct Column {
        QString caption;
        int width;
    };
    std::vector<Column> columns_;
    results::RowIndex index_;
};

} // namespace app
