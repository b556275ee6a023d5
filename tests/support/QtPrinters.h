#pragma once

#include <QString>
#include <QStringList>

#include <ostream>

// Readable QString values in test failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& texts, std::ostream* out)
{
    *out << '[';
    for (qsizetype i = 0; i < texts.size(); ++i)
        *out << (i ? ", " : "") << '"' << texts[i].toStdString() << '"';
    *out << ']';
}

#include "office/Office.h"

namespace office {
// Found by argument-dependent lookup: a cell as (row, column) "text".
inline void PrintTo(const CellText& cell, std::ostream* out)
{
    *out << '(' << cell.row << ", " << cell.column << ") ";
    PrintTo(cell.text, out);
}
} // namespace office

#include "odf/Book.h"

namespace odf {
inline void PrintTo(const Cell& cell, std::ostream* out)
{
    *out << '(' << cell.row << ", " << cell.column << ") ";
    PrintTo(cell.text, out);
}

// The reader's cells as the office interface gives them, to compare the two.
inline std::vector<office::CellText> officeCells(const std::vector<Cell>& cells)
{
    std::vector<office::CellText> converted;
    converted.reserve(cells.size());
    for (const Cell& cell : cells)
        converted.push_back({cell.row, cell.column, cell.text});
    return converted;
}
} // namespace odf
