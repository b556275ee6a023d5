#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace results {

// Keeps a count of item texts so that "is this text already listed?" needs no scan of the rows.
class ItemIndex {
public:
    void add(const QString& text) { ++counts_[text]; }
    void remove(const QString& text);
    void clear() { counts_.clear(); }
    bool contains(const QString& text) const { return counts_.contains(text); }

private:
    QHash<QString, int> counts_;
};

// A report-style list: rows with an item text and sub-items, under captioned columns. Rows and
// columns count from 0 here; column 0 is the item text and column c > 0 is sub-item c.
class ReportList {
public:
    virtual ~ReportList() = default;

    virtual int rowCount() const = 0;
    // The row's text in a column; empty when the row has no such sub-item.
    virtual QString text(int row, int column) const = 0;
    virtual int subItemCount(int row) const = 0;
    // Appends a row with an item text and no sub-items.
    virtual void addRow(const QString& text) = 0;
    // Appends a sub-item to a row.
    virtual void addSubItem(int row, const QString& text) = 0;
    // Removes one row; later rows move up by one. Throws std::out_of_range for a row that is not there.
    virtual void removeRow(int row) = 0;
    virtual void clearRows() = 0;
    // True when some row's item text equals the text exactly.
    virtual bool containsItem(const QString& text) const = 0;
    // Reports whether the row is checked; lists without check boxes report every row as checked.
    virtual bool isChecked(int) const { return true; }

    virtual int columnCount() const = 0;
    virtual QString columnCaption(int column) const = 0;
    // Adds a column with a width in twips (1/1440 inch); width 0 hides it.
    virtual void addColumn(const QString& caption, int widthTwips) = 0;
    virtual void setColumnWidth(int column, int widthTwips) = 0;
    virtual int columnWidth(int column) const = 0;
    virtual void clearColumns() = 0;
};

// An in-memory list for logic that needs no window, and for tests.
class MemoryReportList : public ReportList {
public:
    int rowCount() const override { return int(rows_.size()); }
    QString text(int row, int column) const override;
    int subItemCount(int row) const override;
    void addRow(const QString& text) override;
    void addSubItem(int row, const QString& text) override;
    void removeRow(int row) override;
    void clearRows() override;
    bool containsItem(const QString& text) const override { return items_.contains(text); }

    int columnCount() const override { return int(columns_.size()); }
    QString columnCaption(int column) const override { return columns_.at(column).caption; }
    void addColumn(const QString& caption, int widthTwips) override { columns_.push_back({caption, widthTwips}); }
    void setColumnWidth(int column, int widthTwips) override { columns_.at(column).width = widthTwips; }
    int columnWidth(int column) const override { return columns_.at(column).width; }
    void clearColumns() override { columns_.clear(); }

private:
    struct Column {
        QString caption;
        int width;
    };
    std::vector<QStringList> rows_;
    std::vector<Column> columns_;
    ItemIndex items_;
};

} // namespace results
