/*
 * Checks the CSV reader and the cell-address formatter against tables of cases. Each CSV text must
 * yield the same cells whether parseCsv reads it whole or a CsvStream gets it in two pieces, split
 * at every possible position. Each zero-based column and row must format as a letters-and-number
 * address.
 */
#include "office/CellWalk.h"

#include <gtest/gtest.h>

namespace {

using office::CellText;

// Collects the cells parseCsv reports, in the order it reports them, so each case compares against
// one vector.
std::vector<CellText> parse(const QString& csv)
{
    std::vector<CellText> cells;
    office::parseCsv(csv, [&](const CellText& cell) { cells.push_back(cell); });
    return cells;
}

TEST(CellWalk, ParsesTheOfficesCsv)
{
    struct Case {
        const char* what;
        QString csv;
        std::vector<CellText> cells;
    };
    const Case cases[] = {
        {"empty fields are skipped but counted",
         QStringLiteral(",,c1\n,b2,\n"),
         {{0, 2, QStringLiteral("c1")}, {1, 1, QStringLiteral("b2")}}},
        {"quoted separator, doubled quote, line break inside quotes",
         QStringLiteral("\"1,5\",\"say \"\"hi\"\"\",\"two\nlines\"\nx\n"),
         {{0, 0, QStringLiteral("1,5")},
          {0, 1, QStringLiteral("say \"hi\"")},
          {0, 2, QStringLiteral("two\nlines")},
          {1, 0, QStringLiteral("x")}}},
        {"blanks are text; CR LF ends a record",
         QStringLiteral(" , a \r\n\r\nlast"),
         {{0, 0, QStringLiteral(" ")}, {0, 1, QStringLiteral(" a ")}, {2, 0, QStringLiteral("last")}}},
        {"a quoted empty field is empty", QStringLiteral("\"\",\"\"\"\"\n"), {{0, 1, QStringLiteral("\"")}}},
        {"nothing at all", QString(), {}},
        {"a quote inside a plain field and a lone CR are text",
         QStringLiteral("a\"b,c\rd,e\r"),
         {{0, 0, QStringLiteral("a\"b")}, {0, 1, QStringLiteral("c\rd")}, {0, 2, QStringLiteral("e\r")}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse(c.csv), c.cells) << c.what;
        // Split anywhere, as a sheet's export is read piece by piece.
        for (qsizetype at = 0; at <= c.csv.size(); ++at) {
            std::vector<CellText> cells;
            office::CsvStream stream([&](const CellText& cell) { cells.push_back(cell); });
            // Splits run from 0 to the size inclusive, so an empty first or last piece is fed too.
            // A split between the two quotes of a doubled quote must still give one quote, so the
            // stream has to carry its state from one feed call to the next.
            stream.feed(QStringView(c.csv).first(at));
            stream.feed(QStringView(c.csv).sliced(at));
            // finish flushes a last record that has no line end, such as "last" in the CR LF case,
            // which would otherwise be lost.
            stream.finish();
            EXPECT_EQ(cells, c.cells) << c.what << " split at " << at;
        }
    }
}

TEST(CellWalk, CellAddresses)
{
    const std::tuple<int, int, QString> cases[] = {
        {0, 0, QStringLiteral("A1")},
        {25, 9, QStringLiteral("Z10")},
        {26, 0, QStringLiteral("AA1")},
        {701, 0, QStringLiteral("ZZ1")},
        {702, 1048575, QStringLiteral("AAA1048576")},
        {16383, 0, QStringLiteral("XFD1")},
    };
    // Columns and rows are zero-based: 25 is Z, 26 starts two letters at AA, 701 is ZZ, 702 starts
    // three letters at AAA, and row 9 prints as 10.
    for (const auto& [column, row, address] : cases)
        EXPECT_EQ(office::cellAddress(column, row), address);
}

} // namespace
