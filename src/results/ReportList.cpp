#include "ReportList.h"

#include <stdexcept>

namespace results {

void ItemIndex::remove(const QString& text)
{
    const auto it = counts_.find(text);
    if (it != counts_.end() && --it.value() == 0)
        counts_.erase(it);
}

namespace {
void checkRow(int row, size_t count)
{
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
    items_.add(text);
}

void MemoryReportList::addSubItem(int row, const QString& text)
{
    checkRow(row, rows_.size());
    rows_[row].append(text);
}

void MemoryReportList::removeRow(int row)
{
    checkRow(row, rows_.size());
    items_.remove(rows_[row].first());
    rows_.erase(rows_.begin() + row);
}

void MemoryReportList::clearRows()
{
    rows_.clear();
    items_.clear();
}

} // namespace results
