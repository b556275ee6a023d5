#pragma once

#include "office/Office.h"
#include "results/ReportList.h"

#include <vector>

namespace extract {

// True when the text occurs in the cell's text, compared exactly (letter case counts).
bool containsText(const QString& cellText, const QString& text);

// A cell's address as the office writes it: column letters, then the row number ("AB12").
QString cellAddress(int column, int row);

// A cell's text with the sheet and cell it stands in.
struct FoundText {
    QString text;
    QString sheet;
    QString cell;
};

// The text of every non-empty cell: sheets in order, then row by row, left to right.
std::vector<FoundText> CollectAllCells(office::Document& document);
// The same, keeping the texts that contain the text (exact, case-sensitive).
std::vector<FoundText> CollectCellsContaining(office::Document& document, const QString& text);
// The same, keeping the texts that do not contain the text (exact, case-sensitive).
std::vector<FoundText> CollectCellsWithout(office::Document& document, const QString& text);

// True when some row's item text (first column) equals the text exactly.
bool ListviewContains(const results::ReportList& list, const QString& text);

} // namespace extract
