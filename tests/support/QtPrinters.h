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
