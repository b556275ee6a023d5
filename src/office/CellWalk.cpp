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
    std::vector<CellText> cells;
    sheet.visitTexts([&](const CellText& cell) { cells.push_back(cell); });
    return cells;
}

std::vector<CellText> walkUsedArea(Sheet& sheet)
{
    std::vector<CellText> cells;
    const UsedAreaEnd end = sheet.usedAreaEnd();
    for (int row = 0; row <= end.row; ++row)
        for (int column = 0; column <= end.column; ++column)
            if (QString text = sheet.cellText(column, row); !text.isEmpty())
                cells.push_back({row, column, std::move(text)});
    return cells;
}

std::vector<CellText> contentCellsInReadingOrder(Sheet& sheet)
{
    const UsedAreaEnd end = sheet.usedAreaEnd();
    std::vector<CellText> cells =
        sheet.contentCells(cellAddress(0, 0) + QLatin1Char(':') + cellAddress(end.column, end.row));
    std::erase_if(cells, [](const CellText& c) { return c.text.isEmpty(); });
    std::ranges::sort(cells, [](const CellText& a, const CellText& b) {
        return std::tie(a.row, a.column) < std::tie(b.row, b.column);
    });
    return cells;
}

void parseCsv(QStringView csv, const std::function<void(const CellText&)>& visit)
{
    CellText cell;
    QString field;
    const qsizetype size = csv.size();
    qsizetype i = 0;
    auto flush = [&] {
        if (!field.isEmpty()) {
            cell.text = field;
            visit(cell);
            field.clear();
        }
    };
    while (i < size) {
        if (csv[i] == QLatin1Char('"')) {
            // Quoted field: runs to the quote that is not doubled.
            for (++i; i < size; ++i) {
                if (csv[i] == QLatin1Char('"')) {
                    if (i + 1 < size && csv[i + 1] == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        ++i;
                    } else {
                        ++i;
                        break;
                    }
                } else {
                    field += csv[i];
                }
            }
        }
        // Plain part of the field, up to the next separator or record end.
        const qsizetype start = i;
        while (i < size && csv[i] != QLatin1Char(',') && csv[i] != QLatin1Char('\n'))
            ++i;
        QStringView rest = csv.sliced(start, i - start);
        if (i < size && csv[i] == QLatin1Char('\n') && rest.endsWith(QLatin1Char('\r')))
            rest.chop(1);
        field += rest;
        flush();
        if (i >= size)
            break;
        if (csv[i] == QLatin1Char(',')) {
            ++cell.column;
        } else {
            ++cell.row;
            cell.column = 0;
        }
        ++i;
    }
}

} // namespace office
