#include "Collectors.h"

#include <functional>

namespace extract {
namespace {
std::vector<QString> collect(office::Document& document, const std::function<bool(const QString&)>& keep)
{
    std::vector<QString> texts;
    const int sheets = document.sheetCount();
    for (int index = 0; index < sheets; ++index)
        document.sheet(index)->visitTexts([&](const office::CellText& cell) {
            if (keep(cell.text))
                texts.push_back(cell.text);
        });
    return texts;
}
} // namespace

bool containsText(const QString& cellText, const QString& text)
{
    return cellText.contains(text, Qt::CaseSensitive);
}

std::vector<QString> CollectAllCells(office::Document& document)
{
    return collect(document, [](const QString&) { return true; });
}

std::vector<QString> CollectCellsContaining(office::Document& document, const QString& text)
{
    return collect(document, [&](const QString& t) { return containsText(t, text); });
}

std::vector<QString> CollectCellsWithout(office::Document& document, const QString& text)
{
    return collect(document, [&](const QString& t) { return !containsText(t, text); });
}

bool ListviewContains(const results::ReportList& list, const QString& text)
{
    return list.containsItem(text);
}

} // namespace extract
