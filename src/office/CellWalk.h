#pragma once

#include "Office.h"

namespace office {

// "A1"-style address of a zero-based column and row ("AA10" for column 26, row 9).
QString cellAddress(int column, int row);

// Every non-empty text of the sheet in reading order (row by row, left to right), the fast way.
std::vector<CellText> nonEmptyCells(Sheet& sheet);

// The same, by reading every cell of the used rectangle one at a time: slow, but the plain
// definition that the fast ways are checked against.
std::vector<CellText> walkUsedArea(Sheet& sheet);

// The same, from the office's content-cell query, put in reading order: a check for sheets whose
// used rectangle is too large to walk cell by cell.
std::vector<CellText> contentCellsInReadingOrder(Sheet& sheet);

// Splits comma-separated text as the office's CSV filter writes it (quotes '"', doubled inside
// quoted fields; records end in LF or CR LF) and reports each non-empty field with its position.
// The text may come in pieces of any size, so that a sheet's export is never held whole.
class CsvStream {
public:
    explicit CsvStream(std::function<void(const CellText&)> visit) : visit_(std::move(visit)) {}
    void feed(QStringView piece);
    // Ends the last field; call once after the last piece.
    void finish();

private:
    enum class State { Plain, Quoted, QuoteInQuoted };
    void endField();

    std::function<void(const CellText&)> visit_;
    State state_ = State::Plain;
    bool carriageReturn_ = false; // a CR of the plain part, dropped only when a LF follows
    bool fieldStart_ = true;      // only a field's first character opens quotes
    CellText cell_;
};

// The whole text at once.
void parseCsv(QStringView csv, const std::function<void(const CellText&)>& visit);

} // namespace office
