#include "QtPrinters.h"
#include "extract/Between.h"
#include "extract/ByLocation.h"
#include "extract/CellBlock.h"

#include <gtest/gtest.h>

namespace {

QStringList between(const QString& text, const QString& start, const QString& end)
{
    extract::MarkerScan scan(text);
    QStringList found;
    for (const auto& span : extract::textsBetween(text, start, end))
        found << scan.text(span);
    return found;
}

TEST(MarkerScan, FindsWhatTheRepeatedScanFinds)
{
    struct Case {
        QStringList cells;
        QString start, end;
        QStringList expected; // empty texts between count: the run drops them when adding
    };
    const Case cases[] = {
        {{"Super A", "Super B", "Coin"}, "Super", "Coin", {" A Super B ", " B "}},
        {{"Super Mario", "Coin"}, "Super", "Coin", {" Mario "}},
        {{"The rain in spain falls mainly on the plain."}, "p", "n", {"ai", "lai"}},
        {{"a|b|c|d"}, "|", "|", {"b", "c"}},
        {{"Coin Super x"}, "Super", "Coin", {}},
        {{"SUPER x coin"}, "super", "COIN", {" x "}},
        {{"SuperCoin"}, "Super", "Coin", {""}},
        // An end marker that begins inside the start marker takes nothing for that start marker.
        {{"aaa"}, "aa", "a", {}},
        {{"abab"}, "ab", "b", {}},
        // The end marker is searched from one character after the start marker's first one.
        {{"aXa"}, "a", "Xa", {""}},
        {{"no end here"}, "no", "zz", {}},
        {{}, "a", "b", {}},
        // Several starts before one end each end there; texts run across cells.
        {{"[a", "[b", "c]"}, "[", "]", {"a [b c", "b c"}},
    };
    for (const Case& c : cases) {
        const QString text = extract::documentText(std::vector<QString>(c.cells.begin(), c.cells.end()));
        EXPECT_EQ(between(text, c.start, c.end), c.expected) << text.toStdString();
    }
}

TEST(MarkerScan, KeepsTheDocumentsLettersAndStopsOnAnEmptyMarker)
{
    EXPECT_EQ(between(QStringLiteral("xÄbcÖx "), QStringLiteral("ä"), QStringLiteral("ö")),
              QStringList{QStringLiteral("bc")});
    extract::MarkerScan scan(QStringLiteral("a b a b"));
    EXPECT_TRUE(scan.bothRemain(QStringLiteral("a"), QStringLiteral("b")));
    // A marker emptied while the run yields would never move the scan on.
    EXPECT_FALSE(scan.bothRemain(QString(), QStringLiteral("b")));
    EXPECT_FALSE(scan.pass(QStringLiteral("a"), QString()));
    // Markers changed between passes count from the next pass on.
    EXPECT_EQ(scan.text(*scan.pass(QStringLiteral("a"), QStringLiteral("b"))), QStringLiteral(" "));
    EXPECT_EQ(scan.text(*scan.pass(QStringLiteral("b"), QStringLiteral("b"))), QStringLiteral(" a "));
    EXPECT_EQ(scan.text(*scan.pass(QStringLiteral("a"), QStringLiteral("b"))), QStringLiteral(" "));
    EXPECT_FALSE(scan.bothRemain(QStringLiteral("a"), QStringLiteral("b")));
}

TEST(MarkerScan, ManyMarkerPairsInALongText)
{
    // 20,000 pairs among 200,000 texts: the scan must find every one (and not take hours).
    std::vector<QString> cells;
    for (int i = 0; i < 200000; ++i)
        cells.push_back(i % 10 == 0 ? QStringLiteral("<%1>").arg(i) : QStringLiteral("cell %1").arg(i));
    const QString text = extract::documentText(cells);
    const auto spans = extract::textsBetween(text, QStringLiteral("<"), QStringLiteral(">"));
    ASSERT_EQ(spans.size(), 20000u);
    extract::MarkerScan scan(text);
    EXPECT_EQ(scan.text(spans.back()), QStringLiteral("199990"));
}

TEST(ModeRules, AddressesBlocksAndLocationTexts)
{
    EXPECT_EQ(extract::splitAddresses(QStringLiteral("c 2 , D10")), (QStringList{"c2", "D10"}));
    EXPECT_EQ(extract::splitAddresses(QStringLiteral("A1,,B2,")), (QStringList{"A1", "", "B2", ""}));
    EXPECT_EQ(extract::splitAddresses(QStringLiteral("\tA1")), QStringList{"\tA1"}); // only blanks go
    EXPECT_EQ(extract::locationText(QStringLiteral("Data"), QStringLiteral("c2"), QString()),
              QStringLiteral("Data!c2 "));

    struct Case {
        std::vector<QString> texts;
        std::optional<QString> block;
    };
    const Case cases[] = {
        {{}, std::nullopt},
        {{""}, QString()},
        {{"", ""}, QStringLiteral(", ")},
        {{"a", "b", "c"}, QStringLiteral("a, b, c")},
        {{"x, y", "z"}, QStringLiteral("x, y, z")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(extract::blockText(c.texts), c.block);
}

} // namespace
