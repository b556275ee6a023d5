/*
 * Collects the cell texts of every sheet in a document that pass a predicate, each with its sheet
 * name and built cell address. The three collectors differ only in the predicate they pass to
 * collect.
 */
#include "Collectors.h"

#include <functional>

namespace extract {
QString cellAddress(int column, int row)
{
    QString letters;
    // Column and row are zero-based. Column 27 gives c = 28 and the letter B (27 % 26 = 1), then c
    // = 1 gives A, so "AB". Row 11 becomes 12, making "AB12".
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

namespace {
std::vector<FoundText> collect(office::Document& document, const std::function<bool(const QString&)>& keep)
{
    std::vector<FoundText> texts;
    const int sheets = document.sheetCount();
    for (int index = 0; index < sheets; ++index) {
        const auto sheet = document.sheet(index);
        const QString name = sheet->name();
        // The predicate sees only the text. The sheet name is read once per sheet, and an address
        // is built only for each kept cell.
        sheet->visitTexts([&](const office::CellText& cell) {
            if (keep(cell.text))
                texts.push_back({cell.text, name, cellAddress(cell.column, cell.row)});
        });
    }
    return texts;
}
} // namespace

bool containsText(const QString& cellText, const QString& text)
{
    return cellText.contains(text, Qt::CaseSensitive);
}

std::vector<FoundText> CollectAllCells(office::Document& document)
{
    return collect(document, [](const QString&) { return true; });
}

std::vector<FoundText> CollectCellsContaining(office::Document& document, const QString& text)
{
    return collect(document, [&](const QString& t) { return containsText(t, text); });
}

std::vector<FoundText> CollectCellsWithout(office::Document& document, const QString& text)
{
    return collect(document, [&](const QString& t) { return !containsText(t, text); });
}

bool ListviewContains(const results::ReportList& list, const QString& text)
{
    return list.containsItem(text);
}

} // namespace extract
