#include "CellWalk.h"

#include <algorithm>

namespace office {

QString cellAddress(int column, int row)
{
    QString letters;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QLatin1Char(char('A' + (n - 1) % 26)));
    return letters + QString::number(row + 1);
}

std::vector<CellText> nonEmptyCells(Sheet& sheet)
{
    // Asking only for cells with content skips the empty part of the used rectangle, which on
    // sparse sheets is most of it; the office enumerates in blocks, so restore reading order.
    const UsedAreaEnd end = sheet.usedAreaEnd();
    std::vector<CellText> cells =
        sheet.contentCells(cellAddress(0, 0) + QLatin1Char(':') + cellAddress(end.column, end.row));
    std::erase_if(cells, [](const CellText& c) { return c.text.isEmpty(); });
    std::ranges::sort(cells, [](const CellText& a, const CellText& b) {
        return std::tie(a.row, a.column) < std::tie(b.row, b.column);
    });
    return cells;
}

} // namespace office
