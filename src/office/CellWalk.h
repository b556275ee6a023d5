#pragma once

#include "Office.h"

namespace office {

// "A1"-style address of a zero-based column and row ("AA10" for column 26, row 9).
QString cellAddress(int column, int row);

// Every cell of the sheet whose text is not empty, row by row and left to right within a row.
std::vector<CellText> nonEmptyCells(Sheet& sheet);

} // namespace office
