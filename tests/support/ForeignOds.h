#pragma once

#include "office/Office.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// Spreadsheets as programs other than the office write them. A seeded generator writes small .ods
// packages by hand: namespace prefixes of their own, data styles of the whole number-style
// vocabulary in whichever part a writer puts them, cell styles with long, broken or duplicated
// parent chains, values of every type under styles of any family, stale or missing paragraphs.
// The office, which never writes such files, is the judge of what each cell shows.
struct ForeignOds {
    unsigned seed = 0;
    int index = 0;
    QString traits; // what this file does unusually, in a few words
    // The package's entries in the order written (mimetype first) and its bytes.
    std::vector<std::pair<QByteArray, QByteArray>> parts;
    QByteArray zip;

    // What decides a cell's text, written with the usual prefixes for a person to read.
    struct Definition {
        QString name;
        QString where; // "content.xml automatic", "styles.xml common", ...
        QString xml;
        QStringList refers; // the styles it names: parent, data style, mapped sections
    };
    std::vector<Definition> definitions;
    struct Cell {
        int sheet = 0, row = 0, column = 0, rows = 1, columns = 1;
        QString xml;
        QStringList styles; // the cell's own style, its row's and its column's default styles
    };
    std::vector<Cell> cells;

    // The cell's XML with every definition it reaches (all of a duplicated name), and the
    // document's defaults.
    QString explain(int sheet, int row, int column) const;
};

// What a sample holds: every habit of other writers, or only the shapes of their XML (prefixes,
// versions, parts and packaging, the number-style vocabulary most writers use) without the broken
// or unusual styles and values that a careful reader leaves to the office, so that most files are
// taken and compared.
enum class ForeignMix { Any, Mild };

// The file of that index in the sample of a seed: each index has a generator of its own, so that
// one file can be written again without the others.
ForeignOds makeForeignOds(unsigned seed, int index, ForeignMix mix = ForeignMix::Any);
bool writeForeignOds(const ForeignOds& file, const QString& path);

struct CellDifference {
    int sheet = 0, row = 0, column = 0;
    QString office, reader;
};

// The built-in reader against the office on one file. A file the reader hands over or refuses is
// no fault; a file it takes must show every sheet, name and text as the office does.
struct ForeignVerdict {
    enum Outcome { Taken, HandedOver, Refused };
    Outcome outcome = Taken;
    QString reason;      // why the reader handed the file over or refused it
    QString officeError; // the office could not load the file
    QStringList sheetDifferences;
    std::vector<CellDifference> cells;

    bool wrong() const { return outcome == Taken && (!sheetDifferences.isEmpty() || !cells.empty()); }
};
ForeignVerdict compareWithOffice(office::Suite& office, const QString& path);
// Whether the built-in reader dies on the file: it reads it in a child process, so that a run of
// thousands of files goes on and names the file.
bool readerCrashes(const QString& path);

// A wrong file for a person: its seed and index, what differs, and the XML behind each differing
// cell (the first few).
QString describeWrong(const ForeignOds& file, const ForeignVerdict& verdict, int maxCells = 6);

// A package of these parts, in this order, every entry stored.
QByteArray zipPackage(const std::vector<std::pair<QByteArray, QByteArray>>& parts);

// The parts of a wrong file with whatever of their XML could go (parts, elements, attributes)
// taken away while the file stays wrong the same way: the reader takes it, and some cell still
// shows the office's text of the difference against the reader's. Each try is written to
// scratchPath and read by both.
std::vector<std::pair<QByteArray, QByteArray>> shrinkWrong(office::Suite& office,
                                                           std::vector<std::pair<QByteArray, QByteArray>> parts,
                                                           const CellDifference& difference,
                                                           const QString& scratchPath);
