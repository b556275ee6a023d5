/*
 * Keeps a report list in memory: each row is a string list (item text, then sub-items), origins_
 * holds one optional origin per row at the same index, and RowIndex counts are changed alongside
 * every add, remove, replace and clear, so containsItem and containsRow never scan. showBesideFile
 * switches rows between layouts through the abstract list alone.
 */
#include "ReportList.h"

#include <stdexcept>

namespace results {

void RowIndex::remove(QHash<QString, int>& counts, const QString& key)
{
    // Counts allow duplicate texts: two rows "x" give a count of 2, so removing one row still
    // leaves "x" listed. A key that is not counted is ignored.
    const auto it = counts.find(key);
    if (it != counts.end() && --it.value() == 0)
        counts.erase(it);
}

void RowIndex::removeRow(const QString& item, const QString* subItem)
{
    remove(items_, item);
    if (subItem)
        remove(pairs_, pairKey(item, *subItem));
}

void RowIndex::clear()
{
    items_.clear();
    pairs_.clear();
}

namespace {
void checkRow(int row, size_t count)
{
    // The message counts from 1, so row 5 reads "Invalid row index: 6"; the negative check comes
    // before the unsigned comparison.
    if (row < 0 || size_t(row) >= count)
        throw std::out_of_range("Invalid row index: " + std::to_string(row + 1));
}
} // namespace

QString MemoryReportList::text(int row, int column) const
{
    checkRow(row, rows_.size());
    return rows_[row].value(column);
}

int MemoryReportList::subItemCount(int row) const
{
    checkRow(row, rows_.size());
    return int(rows_[row].size()) - 1;
}

void MemoryReportList::addRow(const QString& text)
{
    rows_.push_back({text});
    origins_.emplace_back();
    index_.addItem(text);
}

void MemoryReportList::addSubItem(int row, const QString& text)
{
    checkRow(row, rows_.size());
    rows_[row].append(text);
    // Only the first sub-item enters the pair index, when the row grows from one entry to two.
    if (rows_[row].size() == 2)
        index_.addFirstSubItem(rows_[row][0], text);
}

void MemoryReportList::removeRow(int row)
{
    checkRow(row, rows_.size());
    const QStringList& removed = rows_[row];
    // The index is updated before the erase, because removed refers into the row that the erase
    // destroys.
    index_.removeRow(removed[0], removed.size() > 1 ? &removed[1] : nullptr);
    rows_.erase(rows_.begin() + row);
    origins_.erase(origins_.begin() + row);
}

void MemoryReportList::clearRows()
{
    rows_.clear();
    origins_.clear();
    index_.clear();
}

void MemoryReportList::setOrigin(int row, const Origin& origin, bool besideFile)
{
    checkRow(row, rows_.size());
    origins_[row] = Placed{origin, besideFile};
}

std::optional<Origin> MemoryReportList::origin(int row) const
{
    checkRow(row, rows_.size());
    if (!origins_[row])
        return std::nullopt;
    return origins_[row]->origin;
}

bool MemoryReportList::besideFile(int row) const
{
    checkRow(row, rows_.size());
    return origins_[row] && origins_[row]->besideFile;
}

void MemoryReportList::replaceTexts(int row, const QStringList& texts)
{
    checkRow(row, rows_.size());
    QStringList& old = rows_[row];
    index_.removeRow(old[0], old.size() > 1 ? &old[1] : nullptr);
    old = texts;
    index_.addItem(texts.value(0));
    if (texts.size() > 1)
        index_.addFirstSubItem(texts[0], texts[1]);
}

void showBesideFile(ReportList& list, bool besideFile)
{
    const int rows = list.rowCount();
    for (int row = 0; row < rows; ++row) {
        const std::optional<Origin> origin = list.origin(row);
        if (!origin || list.besideFile(row) == besideFile)
            continue;
        const Origin& kept = *origin;
        // The result sits in column 1 beside its file and in column 0 alone: ["a.xlsx","42"]
        // becomes ["42"], and going back rebuilds the file text from the origin.
        const QString result = list.text(row, list.besideFile(row) ? 1 : 0);
        list.replaceTexts(row, besideFile ? QStringList{kept.file, result} : QStringList{result});
        // The texts change first; the new layout flag is then recorded with the same origin.
        list.setOrigin(row, kept, besideFile);
    }
}

} // namespace results
