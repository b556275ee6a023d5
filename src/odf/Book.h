#pragma once

#include "office/Office.h"

#include <QString>

#include <vector>

namespace odf {

// What the built-in reader takes from a file: every sheet's name and its cells' shown texts, or
// why only the office can tell them exactly.
struct BookSheet {
    QString name;
    std::vector<office::CellText> cells; // the cells with text, row by row, left to right
};

struct Book {
    std::vector<BookSheet> sheets;
    // Why the office must read the file (a formula, a data style, ...); empty when the texts
    // above are exactly what the office shows.
    QString needsOffice;
};

struct Limits {
    // Texts a file may claim through repeated rows and cells; a file that claims more is refused.
    qint64 maxTexts = 20'000'000;
    // Text kept in memory for one file; past it the file goes to the office.
    qint64 maxBytes = 256LL << 20;
};

// Reads an OpenDocument spreadsheet (.ods, .ots, or the flat .fods) without the office. Throws
// ReadError with a one-line reason when the file is damaged, encrypted or claims too much.
Book readBook(const QString& path, const Limits& limits = {});

} // namespace odf
