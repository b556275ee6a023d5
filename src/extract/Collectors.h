#pragma once

#include "office/Office.h"
#include "results/ReportList.h"

#include <vector>

namespace extract {

// True when the text occurs in the cell's text, compared exactly (letter case counts).
bool containsText(const QString& cellText, const QString& text);

// The text of every non-empty cell: sheets in order, then row by row, left to right.
std::vector<QString> CollectAllCells(office::Document& document);
// The same, keeping the texts that contain the text (exact, case-sensitive).
std::vector<QString> CollectCellsContaining(office::Document& document, const QString& text);
// The same, keeping the texts that do not contain the text (exact, case-sensitive).
std::vector<QString> CollectCellsWithout(office::Document& document, const QString& text);

// True when some row's item text (first column) equals the text exactly.
bool ListviewContains(const results::ReportList& list, const QString& text);

} // namespace extract
