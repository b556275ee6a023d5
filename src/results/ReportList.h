#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace results {

// Counts item texts, and item texts with their first sub-item, so that "is this already listed?"
// needs no scan of the rows.
class RowIndex {
public:
    void addItem(const QString& item) { add(items_, item); }
    void addFirstSubItem(const QString& item, const QString& subItem) { add(pairs_, pairKey(item, subItem)); }
    // Forgets a row; subItem is null for a row without sub-items.
    void removeRow(const QString& item, const QString* subItem);
    void clear();
    bool containsItem(const QString& item) const { return items_.contains(item); }
    bool containsRow(const QString& item, const QString& subItem) const
    {
        return pairs_.contains(pairKey(item, subItem));
    }

private:
    static void add(QHash<QString, int>& counts, const QString& key) { ++counts[key]; }
    static void remove(QHash<QString, int>& counts, const QString& key);
    // The length first, so that no two different pairs share a key.
    static QString pairKey(const QString& item, const QString& subItem)
    {
        return QString::number(item.size()) + QLatin1Char(':') + item + subItem;
    }
    QHash<QString, int> items_;
    QHash<QString, int> pairs_;
};

// Where a result came from: its file always; the sheet and the cell when it comes from one cell
// (or the sheet and the range of a block of cells).
struct Origin {
    QString file;
    QString sheet;
    QString cell;

    friend bool operator==(const Origin&, const Origin&) = default;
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
    // True when some row has exactly this item text and this first sub-item.
    virtual bool containsRow(const QString& item, const QString& firstSubItem) const = 0;
    // Reports whether the row is checked; lists without check boxes report every row as checked.
    virtual bool isChecked(int) const { return true; }

    // Where a row's result came from, and whether the row shows it beside its file (file, then
    // result) or alone; lists that keep no origins ignore it.
    virtual void setOrigin(int, const Origin&, bool /*besideFile*/) {}
    // The row's origin; none for a row that has none.
    virtual std::optional<Origin> origin(int) const { return std::nullopt; }
    virtual bool besideFile(int) const { return false; }
    // Gives a row new texts: the item text, then its sub-items.
    virtual void replaceTexts(int row, const QStringList& texts) = 0;

    virtual int columnCount() const = 0;
    virtual QString columnCaption(int column) const = 0;
    virtual void setColumnCaption(int column, const QString& caption) = 0;
    // Adds a column with a width in twips (1/1440 inch); width 0 hides it.
    virtual void addColumn(const QString& caption, int widthTwips) = 0;
    virtual void setColumnWidth(int column, int widthTwips) = 0;
    virtual int columnWidth(int column) const = 0;
    virtual void clearColumns() = 0;
};

// Shows every row that knows its origin in the layout asked for (file then result, or the result
// alone), so that rows of earlier runs match the columns of the latest one.
void showBesideFile(ReportList& list, bool besideFile);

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
    bool containsItem(const QString& text) const override { return index_.containsItem(text); }
    bool containsRow(const QString& item, const QString& firstSubItem) const override
    {
        return index_.containsRow(item, firstSubItem);
    }
    void setOrigin(int row, const Origin& origin, bool besideFile) override;
    std::optional<Origin> origin(int row) const override;
    bool besideFile(int row) const override;
    void replaceTexts(int row, const QStringList& texts) override;

    int columnCount() const override { return int(columns_.size()); }
    QString columnCaption(int column) const override { return columns_.at(column).caption; }
    void setColumnCaption(int column, const QString& caption) override { columns_.at(column).caption = caption; }
    void addColumn(const QString& caption, int widthTwips) override { columns_.push_back({caption, widthTwips}); }
    void setColumnWidth(int column, int widthTwips) override { columns_.at(column).width = widthTwips; }
    int columnWidth(int column) const override { return columns_.at(column).width; }
    void clearColumns() override { columns_.clear(); }

private:
    struct Column {
        QString caption;
        int width;
    };
    struct Placed {
        Origin origin;
        bool besideFile = false;
    };
    std::vector<QStringList> rows_;
    std::vector<std::optional<Placed>> origins_; // one for each row
    std::vector<Column> columns_;
    RowIndex index_;
};

} // namespace results
