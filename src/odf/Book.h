#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <vector>

namespace odf {

// A cell's shown text at its zero-based row and column.
struct Cell {
    int row = 0;
    int column = 0;
    QString text;

    friend bool operator==(const Cell&, const Cell&) = default;
};

// What the built-in reader takes from a file: every sheet's name and its cells' shown texts, or
// why only the office can tell them exactly.
struct BookSheet {
    QString name;
    std::vector<Cell> cells; // the cells with text, row by row, left to right
    // The sheet's texts were more than the reader keeps: it holds none, and visitSheet() reads
    // them again.
    bool streamed = false;
    // A streamed sheet's formulas that the office computes again: their texts, in reading order.
    std::vector<Cell> computed;
};

struct Book {
    std::vector<BookSheet> sheets;
    bool streamed = false; // some sheet is
    // Why the office must read the file (a formula, a data style, ...); empty when the texts
    // above are exactly what the office shows.
    QString needsOffice;
};

struct Limits {
    // Texts a file may claim through repeated rows and cells; a file that claims more is refused.
    qint64 maxTexts = 20'000'000;
    // Memory for the texts kept of one file; the sheets past it are read again when visited.
    qint64 keepBytes = 20LL << 20;
    // Whether the office shows numbers as in en-US, the only locale the reader knows; a file
    // with numbers is left to it otherwise.
    bool enUsNumbers = true;
    // The time and memory one file may take, as for the office; a file past either fails.
    std::chrono::milliseconds time{60000};
    qint64 memoryBytes = 6LL << 30;
};

// Reads an OpenDocument spreadsheet (.ods, .ots, or the flat .fods) without the office. Throws
// ReadError with a one-line reason when the file is damaged, encrypted or claims too much.
Book readBook(const QString& path, const Limits& limits = {});

// Reads the file again and gives the visitor the texts of one sheet (zero-based), in the order
// readBook keeps them, until the visitor returns false. Throws ReadError when the file is no
// longer what readBook took.
void visitSheet(const QString& path, int sheet, const std::function<bool(const Cell&)>& visit,
                const Limits& limits = {}, const std::vector<Cell>& computed = {});

} // namespace odf
