/*
 * Cleans doubled path separators, and removes rows from a report list by a case-insensitive
 * substring test on one column. The four public removers differ only in the column and direction
 * they pass to one shared helper, which collects the matching rows first and deletes them
 * afterwards.
 */
#include "ListFilters.h"

#include "base/Paths.h"

#include <vector>

namespace filelist {

QString NormalizeBackslashes(const QString& path, QChar separator)
{
    const QString pair = QString(2, separator);
    qsizetype start = 0;
    QString prefix;
    if (path.startsWith(separator)) {
        while (start < path.size() && path[start] == separator)
            ++start;
        // Example with '/': "///a//b" skips three leading separators, keeps prefix "/", and rest
        // "a//b" becomes "a/b".
        prefix = separator == QLatin1Char('\\') ? pair : QString(separator);
    }
    QString rest = path.mid(start);
    rest.replace(pair, QString(separator)); // left to right, without overlap
    return prefix + rest;
}

namespace {
void removeRows(results::ReportList& list, const QString& text, int column, bool removeWhenContained)
{
    // Both sides are lowered, so "ABC" matches "abc". An empty text is contained in every row, so
    // the Containing variants clear the list and the NotContaining ones remove nothing.
    const QString needle = base::lowerCase(text);
    std::vector<int> doomed;
    const int count = list.rowCount();
    // The count is read once. Nothing is removed during this loop, so it stays valid.
    for (int row = 0; row < count; ++row)
        if (base::lowerCase(list.text(row, column)).contains(needle) == removeWhenContained)
            doomed.push_back(row);
    // From the last to the first, so that every recorded index still points at its row.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
        list.removeRow(*it);
}
} // namespace

void RemoveItemsContaining(results::ReportList& list, const QString& text)
{
    removeRows(list, text, 0, true);
}

void RemoveItemsNotContaining(results::ReportList& list, const QString& text)
{
    removeRows(list, text, 0, false);
}

void RemoveResultsContaining(results::ReportList& list, const QString& text)
{
    removeRows(list, text, 1, true);
}

void RemoveResultsNotContaining(results::ReportList& list, const QString& text)
{
    removeRows(list, text, 1, false);
}

} // namespace filelist
