#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <utility>
#include <vector>

// Spreadsheets of random formulas over typed cells, for proving the reader's evaluation against
// the office's. A seeded generator writes a flat file whose formula cells hold no result; the
// office computes them and writes the file again (convertWithOffice), and variants of that file
// are what the reader is tested on: as the office wrote it, with the formats it inferred taken
// away as other programs write, and with some results stale.
struct FormulaFods {
    unsigned seed = 0;
    int index = 0;
    QString xml; // the file as generated: every formula cell without a result

    struct Formula {
        int sheet = 0, row = 0, column = 0; // zero-based
        QString formula;                    // as in table:formula, "of:=..." or "oooc:=..."
        QString style;                      // the cell's style, empty for none
        QStringList cells;                  // the references it names, as written
    };
    std::vector<Formula> formulas;
    // A formula names its own cell, or one that names it back: the office shows Err:522 there
    // and in whatever depends on it.
    bool cycle = false;
    QString settings; // the file's table:calculation-settings element, or empty

    const Formula* formulaAt(int sheet, int row, int column) const;
};

// The file of that index in the sample of a seed; each index has a generator of its own.
FormulaFods makeFormulaFods(unsigned seed, int index);

// Has the office convert the files to flat files of its own in outDir (same names), one process
// for every 200 files, with a private profile under profileDir. Returns what went wrong, empty
// when every file was written. The office runs in a process group of its own, ended alone on a
// timeout.
QString convertWithOffice(const QStringList& paths, const QString& outDir, const QString& profileDir);

// Where each cell element of a flat file's markup lies: tables, repeated rows and columns
// counted. Enough for the office's own writing, which is all it is used on.
struct FodsLayout {
    struct Cell {
        int sheet = 0, row = 0, column = 0;
        qsizetype begin = 0, tagEnd = 0, end = 0; // the element, its start tag, [begin, end)
    };
    std::vector<Cell> cells;                             // table-cell elements, in document order
    std::map<std::pair<int, int>, QString> columnStyles; // (sheet, column): default cell style
    std::map<QString, bool> dataStyled;                  // cell style: whether it has a data style

    const Cell* at(int sheet, int row, int column) const;
    // Whether the cell shows its value by a data style: its own style's or its column's.
    bool hasDataStyle(const QString& xml, const Cell& cell) const;
};
FodsLayout layoutOf(const QString& xml);

// An attribute's value in a start tag, unescaped; empty when absent.
QString attributeOf(QStringView tag, QStringView name);
// A cell's first paragraph as the markup holds it ("" when it has none).
QString paragraphOf(QStringView element);

// What the reader is tested on, made from the office's writing of a generated file.
enum class FormulaVariant {
    AsWritten,   // the office's file (formulas of the old syntax put back as generated)
    Unformatted, // computed results, but no formula cell under a data style, as libraries write
    Stale,       // Unformatted with some results changed or removed
    StaleStyled, // AsWritten with some results changed or removed
};
const char* variantName(FormulaVariant variant);

struct DerivedFods {
    QString xml;
    QStringList changes; // the stale results, for a person: "C3: value 5 -> string \"x\""
};
DerivedFods deriveVariant(const QString& officeXml, const FormulaFods& file, FormulaVariant variant);

// For a person: the formula behind a cell, its stored result and the cells it names, from the
// markup of the file that was compared.
QString explainFormulaCell(const FormulaFods& file, const QString& xml, int sheet, int row, int column);
