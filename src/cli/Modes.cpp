/*
 * Builds, for each subcommand, a Mode closure that walks one loaded document and passes each
 * result to the Printer. A result is a JsonLine saying where it was found, together with the text
 * found. makeMode checks the subcommand's name and arguments and takes those arguments off the
 * front of args. It then fills a ModeCall with the closure, whether --unique applies, the column
 * names for separated output, and whether the mode only visits texts. The cells, containing,
 * without, between and sets modes read cells through sheet->visitTexts, while location and block
 * ask the document for ranges.
 */
#include "Modes.h"

#include "base/Paths.h"
#include "extract/Between.h"
#include "extract/ByLocation.h"
#include "extract/CellBlock.h"
#include "extract/Collectors.h"
#include "extract/TextSets.h"

#include <algorithm>

namespace cli {

namespace {

// This gives the leading fields shared by cell results; callers may add "set", and Printer::print
// adds "text" last. That comes to at most seven of the eight fields a JsonLine holds.
JsonLine at(const QString& file, const QString& sheet, const office::CellText& cell)
{
    return JsonLine().text("file", file).text("sheet", sheet).number("row", cell.row).number("column", cell.column);
}

// Every non-empty cell that keep() selects, sheet by sheet, row by row.
Mode cellsWhere(std::function<bool(const QString&)> keep)
{
    // The closure copies keep, so the same Mode can be run once for each file.
    return [keep](office::Document& document, const QString& file, Printer& out) {
        const int sheets = document.sheetCount();
        for (int index = 0; index < sheets; ++index) {
            const auto sheet = document.sheet(index);
            const QString name = sheet->name();
            sheet->visitTexts([&](const office::CellText& cell) {
                if (keep(cell.text))
                    out.print(at(file, name, cell), cell.text);
            });
        }
    };
}

Mode byLocation(const QString& typed)
{
    // The addresses are split once, when the mode is built, not once per file. The address loop is
    // the outer one, so results come grouped by address and then by sheet.
    return [addresses = extract::splitAddresses(typed)](office::Document& document, const QString& file, Printer& out) {
        for (const QString& address : addresses) {
            const int sheets = document.sheetCount();
            for (int index = 0; index < sheets; ++index) {
                const auto sheet = document.sheet(index);
                const QString name = sheet->name();
                // An address the office does not take adds nothing on that sheet; the others go on.
                try {
                    // An OfficeError from rangeText or locationText only skips this address on
                    // this sheet. Its reason goes to out.problem, which keeps only the first one.
                    const QString text = extract::locationText(name, address, sheet->rangeText(address));
                    out.print(JsonLine().text("file", file).text("sheet", name).text("address", address), text);
                } catch (const office::OfficeError& e) {
                    out.problem(QStringLiteral("address \"%1\" on sheet %2: %3")
                                    .arg(address, name, QString::fromUtf8(e.what())));
                }
            }
        }
    };
}

Mode cellBlock(const QString& upperLeft, const QString& bottomRight, const QString& sheetName)
{
    return [=](office::Document& document, const QString& file, Printer& out) {
        // A missing sheet is thrown, which by the Mode contract ends this file instead of
        // producing an empty block.
        if (!extract::SheetExists(document, sheetName))
            throw office::OfficeError("Sheet does not exist");
        // When blockText gives nothing, the file adds no result; the range field is written as the
        // two corners joined by ':'.
        const auto block = extract::blockText(extract::CollectCellBlock(document, upperLeft, bottomRight, sheetName));
        if (block)
            out.print(JsonLine()
                          .text("file", file)
                          .text("sheet", sheetName)
                          .text("range", upperLeft + QLatin1Char(':') + bottomRight),
                      *block);
    };
}

Mode between(const QString& start, const QString& end)
{
    return [=](office::Document& document, const QString& file, Printer& out) {
        // The running text, and where each cell's text begins in it, to name the cell a result lies in.
        struct Placed {
            qsizetype from;
            QString sheet;
            office::CellText cell;
        };
        std::vector<Placed> cells;
        QString text;
        const int sheets = document.sheetCount();
        for (int index = 0; index < sheets; ++index) {
            const auto sheet = document.sheet(index);
            const QString name = sheet->name();
            sheet->visitTexts([&](const office::CellText& cell) {
                // Offsets only grow as text is appended, so cells stays sorted by from, which the
                // upper_bound below relies on. The space after each cell lets a match run across
                // cells.
                cells.push_back({text.size(), name, cell});
                text += cell.text + QLatin1Char(' ');
            });
        }
        for (const auto& span : extract::textsBetween(text, start, end)) {
            // Spans of length 0 are skipped, so an empty match never prints a result.
            if (span.length == 0)
                continue;
            JsonLine line;
            line.text("file", file);
            // This finds the first cell that starts after the span's start, so the cell before it
            // holds the start. For example, with "ab" at 0 and "cd" at 3, a span from 3 of length
            // 2 fits in "cd" and is given its row and column.
            const auto it = std::upper_bound(cells.begin(), cells.end(), span.from,
                                             [](qsizetype from, const Placed& p) { return from < p.from; });
            if (it != cells.begin()) {
                const Placed& in = *std::prev(it);
                // A span that crosses into the separator or the next cell, such as from 1 with
                // length 3, is printed with only the file, and no sheet or position.
                if (span.from + span.length <= in.from + in.cell.text.size())
                    line = at(file, in.sheet, in.cell);
            }
            out.print(line, text.mid(span.from, span.length));
        }
    };
}

Mode textSets(const QStringList& entries)
{
    // Entries are lowered once, and each cell once, before matching. A cell that contains several
    // entries gives one result per entry, each with its own "set" field.
    QStringList lowered;
    for (const QString& entry : entries)
        lowered << base::lowerCase(entry);
    return [entries, lowered](office::Document& document, const QString& file, Printer& out) {
        const int sheets = document.sheetCount();
        for (int index = 0; index < sheets; ++index) {
            const auto sheet = document.sheet(index);
            const QString name = sheet->name();
            sheet->visitTexts([&](const office::CellText& cell) {
                const QString lower = base::lowerCase(cell.text);
                for (qsizetype k = 0; k < entries.size(); ++k)
                    if (extract::containsEntry(lower, lowered[k]))
                        out.print(at(file, name, cell).text("set", entries[k]), cell.text);
            });
        }
    };
}

QStringList columns(std::initializer_list<const char*> names)
{
    QStringList list;
    for (const char* name : names)
        list << QString::fromLatin1(name);
    return list;
}

} // namespace

bool makeMode(const QString& name, QStringList& args, const QStringList& setTexts, bool filesListed, ModeCall& call,
              QString& reason)
{
    // Each subcommand name is paired with how many leading arguments it takes before the FILEs.
    const std::pair<const char*, int> takes[] = {{"cells", 0}, {"containing", 1}, {"without", 1}, {"location", 1},
                                                 {"block", 3}, {"between", 2},    {"sets", 0}};
    const auto known = std::find_if(std::begin(takes), std::end(takes),
                                    [&](const auto& t) { return name == QString::fromLatin1(t.first); });
    if (known == std::end(takes)) {
        reason = QStringLiteral("unknown subcommand \"%1\"").arg(name);
        return false;
    }
    // Unless files come from --files-from, the subcommand needs one FILE beyond its own arguments.
    // For example, "block A1 C3 Sheet1" alone has 3 arguments, fewer than 3 + 1, so it is refused.
    if (args.size() < known->second + (filesListed ? 0 : 1)) {
        reason = QStringLiteral("%1 needs %2 argument(s) and at least one FILE").arg(name).arg(known->second);
        return false;
    }
    // p holds the subcommand's own arguments, and args keeps only the FILEs.
    const QStringList p = args.mid(0, known->second);
    args = args.mid(known->second);
    if (name == QStringLiteral("sets") && setTexts.isEmpty()) {
        reason = QStringLiteral("sets needs at least one --text TEXT");
        return false;
    }
    if (name != QStringLiteral("sets") && !setTexts.isEmpty()) {
        reason = QStringLiteral("--text belongs to sets");
        return false;
    }
    // Only these four subcommands refuse an empty argument; block and cells do not check theirs.
    if ((name == QStringLiteral("containing") || name == QStringLiteral("without") ||
         name == QStringLiteral("location") || name == QStringLiteral("between")) &&
        std::any_of(p.begin(), p.end(), [](const QString& s) { return s.isEmpty(); })) {
        reason = QStringLiteral("%1 needs non-empty texts").arg(name);
        return false;
    }
    // Only sets can reach this check with texts, since any other subcommand given --text was
    // already refused above.
    if (std::any_of(setTexts.begin(), setTexts.end(), [](const QString& s) { return s.isEmpty(); })) {
        reason = QStringLiteral("--text needs a non-empty text");
        return false;
    }

    // ModeCall is filled as mode, dropsDuplicates, columns and visitsOnly. cells ignores --unique,
    // and location and block keep visitsOnly false because they read ranges from the office.
    const QStringList cell = columns({"file", "sheet", "row", "column", "text"});
    if (name == QStringLiteral("cells"))
        call = {cellsWhere([](const QString&) { return true; }), false, cell, true};
    else if (name == QStringLiteral("containing"))
        call = {cellsWhere([t = p[0]](const QString& s) { return extract::containsText(s, t); }), true, cell, true};
    else if (name == QStringLiteral("without"))
        call = {cellsWhere([t = p[0]](const QString& s) { return !extract::containsText(s, t); }), true, cell, true};
    else if (name == QStringLiteral("location"))
        call = {byLocation(p[0]), true, columns({"file", "sheet", "address", "text"})};
    else if (name == QStringLiteral("block"))
        call = {cellBlock(p[0], p[1], p[2]), true, columns({"file", "sheet", "range", "text"})};
    else if (name == QStringLiteral("between"))
        call = {between(p[0], p[1]), true, cell, true};
    else
        call = {textSets(setTexts), true, columns({"file", "sheet", "row", "column", "set", "text"}), true};
    return true;
}

} // namespace cli
