/*
 * Turns a Sheet into lists of cell texts in three ways and parses CSV text into cells. The sheet's
 * own visitor can be used, every cell up to the used area's end can be read one at a time, or the
 * sheet can be asked for the content of the range from A1 to that end. CsvStream can be fed text
 * in pieces, keeping its quote state, pending carriage return and current cell across calls.
 * finish must follow the last piece to flush the final field. Only non-empty fields reach the
 * visitor.
 */
#include "CellWalk.h"

#include <algorithm>

namespace office {

// Bijective base 26: column 27 gives n=28 ('B'), then n=1 ('A'), so the result is "AB"; with row 0
// this yields "AB1".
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

// Makes one cellText call per cell of the rectangle, giving row-major order.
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

// Empty texts are dropped, then the rest are sorted by row and then column.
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

void CsvStream::endField()
{
    // Empty fields are not reported; the caller advances the column or row.
    if (!cell_.text.isEmpty()) {
        visit_(cell_);
        cell_.text.clear();
    }
    fieldStart_ = true;
}

void CsvStream::feed(QStringView piece)
{
    for (const QChar c : piece) {
        // A CR is held back until the next character: before LF it is dropped, so CRLF ends a row;
        // otherwise it is kept in the text.
        if (carriageReturn_) {
            carriageReturn_ = false;
            if (c != QLatin1Char('\n'))
                cell_.text += QLatin1Char('\r');
        }
        switch (state_) {
        case State::Quoted:
            if (c == QLatin1Char('"'))
                state_ = State::QuoteInQuoted;
            else
                cell_.text += c;
            continue;
        case State::QuoteInQuoted:
            if (c == QLatin1Char('"')) { // a doubled quote stands for one
                cell_.text += c;
                state_ = State::Quoted;
                continue;
            }
            // The closing quote was not doubled, so this character is handled as plain text; a
            // comma here ends the field.
            state_ = State::Plain;
            break;
        case State::Plain:
            break;
        }
        if (c == QLatin1Char(',')) {
            endField();
            ++cell_.column;
        } else if (c == QLatin1Char('\n')) {
            endField();
            ++cell_.row;
            cell_.column = 0;
        } else if (c == QLatin1Char('\r')) {
            carriageReturn_ = true;
        } else if (c == QLatin1Char('"') && fieldStart_) {
            state_ = State::Quoted;
        } else {
            cell_.text += c;
        }
        // fieldStart_ stays true after a comma or newline and is cleared by anything else.
        if (c != QLatin1Char(',') && c != QLatin1Char('\n'))
            fieldStart_ = false;
    }
}

void CsvStream::finish()
{
    // Flushes a trailing lone CR and the last field, even without a final newline.
    if (carriageReturn_)
        cell_.text += QLatin1Char('\r');
    carriageReturn_ = false;
    endField();
}

void parseCsv(QStringView csv, const std::function<void(const CellText&)>& visit)
{
    CsvStream stream(visit);
    stream.feed(csv);
    stream.finish();
}

} // namespace office
