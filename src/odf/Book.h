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

// Whether the office, started with this process's environment, takes en-US as its locale: it
// reads LC_ALL, LC_CTYPE and LANG in this order, and "C" or none means en-US.
bool officeLocaleIsEnUs();

struct Limits {
    // Texts a file may claim through repeated rows and cells; a file that claims more is refused.
    qint64 maxTexts = 20'000'000;
    // Text kept in memory for one file; past it the file goes to the office.
    qint64 maxBytes = 256LL << 20;
    // Whether the office shows numbers as in en-US, the only locale the reader knows.
    bool enUsNumbers = officeLocaleIsEnUs();
};

// Reads an OpenDocument spreadsheet (.ods, .ots, or the flat .fods) without the office. Throws
// ReadError with a one-line reason when the file is damaged, encrypted or claims too much.
Book readBook(const QString& path, const Limits& limits = {});

} // namespace odf
