/*
 * Removes rows of a report list by a substring test on the item text (column 0) or the result
 * (column 1), after passing both sides through base::lowerCase. Each public filter picks the
 * column and whether a match removes or keeps the row.
 */
#include "ResultFilters.h"

#include "base/Paths.h"

#include <vector>

namespace results {

namespace {
void removeRows(ReportList& list, const QString& text, int column, bool removeWhenContained)
{
    const QString needle = base::lowerCase(text);
    std::vector<int> doomed;
    const int count = list.rowCount();
    // A row without a sub-item reads an empty result text, so it does not contain a non-empty
    // needle.
    for (int row = 0; row < count; ++row)
        if (base::lowerCase(list.text(row, column)).contains(needle) == removeWhenContained)
            doomed.push_back(row);
    // From the last to the first, so that every recorded index still points at its row.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
        list.removeRow(*it);
}
} // namespace

void RemoveItemsContaining(ReportList& list, const QString& text)
{
    removeRows(list, text, 0, true);
}

void RemoveItemsNotContaining(ReportList& list, const QString& text)
{
    removeRows(list, text, 0, false);
}

void RemoveResultsContaining(ReportList& list, const QString& text)
{
    removeRows(list, text, 1, true);
}

void RemoveResultsNotContaining(ReportList& list, const QString& text)
{
    removeRows(list, text, 1, false);
}

} // namespace results
