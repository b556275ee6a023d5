/*
 * Tests cli::Printer by capturing what it writes in a memory stream and comparing the bytes for
 * each format (JSON lines, CSV, TSV and the aligned text table), with and without dropping
 * repeated texts. The helper drives a printer in the order setFormat, begin, one print per result,
 * end, and reads the buffer only after the stream is closed. Further tests cover a field name
 * given twice, a device whose writes fail, and a printer given a callback and no stream, which
 * passes each formatted line and its text to the callback.
 */
#include "cli/Printer.h"
#include "base/Paths.h"

#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

namespace {

using cli::Format;
using cli::JsonLine;

struct Result {
    JsonLine line;
    QString text;
};

// What a printer writes, from its header to its end, for the results in their order.
QByteArray printed(Format format, const QStringList& columns, const std::vector<Result>& results, bool unique)
{
    // open_memstream allocates the buffer itself and updates data and size on flush or close, so
    // both are read only after fclose below and the buffer is then freed here.
    char* data = nullptr;
    size_t size = 0;
    std::FILE* file = ::open_memstream(&data, &size);
    {
        // The printer lives in its own scope, so it is destroyed before the stream is closed.
        cli::Printer out(unique, {}, file);
        out.setFormat(format, columns);
        out.begin();
        for (const Result& result : results)
            out.print(result.line, result.text);
        EXPECT_TRUE(out.end());
    }
    std::fclose(file);
    const QByteArray bytes(data, qsizetype(size));
    std::free(data);
    return bytes;
}

// Builds the locator fields in the order file, sheet, row, column; JSON lines keep this order, and
// the separated formats match it against kCellColumns.
JsonLine cell(const QString& file, const QString& sheet, long long row, long long column)
{
    return JsonLine().text("file", file).text("sheet", sheet).number("row", row).number("column", column);
}

// Names the columns of CSV and TSV in order and becomes their header line.
const QStringList kCellColumns{"file", "sheet", "row", "column", "text"};

TEST(Printer, WritesEachFormatWithItsQuotingSeparatorsAndLineEnds)
{
    // A name whose last byte is not UTF-8, as the command line hands it over.
    const QString odd = base::decodePath("/d/caf\xe9.ods");
    // The literal is split after \x01 because a hex escape takes every following hex digit, so
    // \x01e would be read as one character.
    const QString quoted = "say \"hi\" \\ a\nb\rc\td\x01"
                           "e\x7f";
    const QString unicode = QString::fromUtf8("Ünï € \xF0\x9F\x98\x80");
    const std::vector<Result> mixed{
        {cell("/d/a.ods", "S", 0, 1), "plain"},
        {cell("/d/a.ods", "S,1", 2, 0), quoted},
        {cell(odd, "Ü", 10, 3), unicode},
        // A result across cells names its file only.
        {JsonLine().text("file", "/d/a,b.ods"), "x,y"},
    };
    struct Case {
        const char* name;
        Format format;
        std::vector<Result> results;
        bool unique;
        QByteArray out;
    };
    const Case cases[] = {
        {"jsonl", Format::Jsonl, mixed, false,
         "{\"file\": \"/d/a.ods\", \"sheet\": \"S\", \"row\": 0, \"column\": 1, \"text\": \"plain\"}\n"
         "{\"file\": \"/d/a.ods\", \"sheet\": \"S,1\", \"row\": 2, \"column\": 0, "
         "\"text\": \"say \\\"hi\\\" \\\\ a\\nb\\rc\\td\\u0001e\x7f\"}\n"
         "{\"file\": \"/d/caf\\udce9.ods\", \"sheet\": \"\xC3\x9C\", \"row\": 10, \"column\": 3, "
         "\"text\": \"\xC3\x9Cn\xC3\xAF \xE2\x82\xAC \xF0\x9F\x98\x80\"}\n"
         "{\"file\": \"/d/a,b.ods\", \"text\": \"x,y\"}\n"},
        {"csv", Format::Csv, mixed, false,
         "file,sheet,row,column,text\n"
         "/d/a.ods,S,0,1,plain\n"
         "/d/a.ods,\"S,1\",2,0,\"say \"\"hi\"\" \\ a\nb\rc\td\x01"
         "e\x7f\"\n"
         "/d/caf\xEF\xBF\xBD.ods,\xC3\x9C,10,3,\xC3\x9Cn\xC3\xAF \xE2\x82\xAC \xF0\x9F\x98\x80\n"
         "\"/d/a,b.ods\",,,,\"x,y\"\n"},
        {"tsv", Format::Tsv, mixed, false,
         "file\tsheet\trow\tcolumn\ttext\n"
         "/d/a.ods\tS\t0\t1\tplain\n"
         "/d/a.ods\tS,1\t2\t0\t\"say \"\"hi\"\" \\ a\nb\rc\td\x01"
         "e\x7f\"\n"
         "/d/caf\xEF\xBF\xBD.ods\t\xC3\x9C\t10\t3\t\xC3\x9Cn\xC3\xAF \xE2\x82\xAC \xF0\x9F\x98\x80\n"
         "/d/a,b.ods\t\t\t\tx,y\n"},
        // The window's aligned export: each column as wide as its longest text or caption (in
        // UTF-16 units), every cell ended by a tab, CR LF line ends; only the file and the text.
        {"text",
         Format::Text,
         {{cell("/d/a.ods", "S", 0, 1), "plain"},
          {cell(odd, "S", 0, 0), unicode},
          {cell("/d/a-much-longer-name.ods", "S", 0, 0), "a text longer than its caption"}},
         false,
         "Source Filename          \tExtraction Results            \t\r\n"
         "/d/a.ods                 \tplain                         \t\r\n"
         "/d/caf\xEF\xBF\xBD.ods              \t\xC3\x9Cn\xC3\xAF \xE2\x82\xAC \xF0\x9F\x98\x80"
         "                      \t\r\n"
         "/d/a-much-longer-name.ods\ta text longer than its caption\t\r\n"},
        // --unique drops a text printed before, wherever it comes from.
        {"jsonl unique",
         Format::Jsonl,
         {{cell("/d/a.ods", "S", 0, 0), "same"},
          {cell("/d/b.ods", "T", 1, 1), "same"},
          {cell("/d/b.ods", "T", 2, 2), "Same"}},
         true,
         "{\"file\": \"/d/a.ods\", \"sheet\": \"S\", \"row\": 0, \"column\": 0, \"text\": \"same\"}\n"
         "{\"file\": \"/d/b.ods\", \"sheet\": \"T\", \"row\": 2, \"column\": 2, \"text\": \"Same\"}\n"},
        {"csv unique",
         Format::Csv,
         {{cell("/d/a.ods", "S", 0, 0), "a\"b"}, {cell("/d/b.ods", "S", 0, 0), "a\"b"}},
         true,
         "file,sheet,row,column,text\n/d/a.ods,S,0,0,\"a\"\"b\"\n"},
        {"text unique",
         Format::Text,
         {{cell("/d/a.ods", "S", 0, 0), "x"}, {cell("/d/b.ods", "S", 0, 0), "x"}},
         true,
         "Source Filename\tExtraction Results\t\r\n/d/a.ods       \tx                 \t\r\n"},
        {"csv without results", Format::Csv, {}, false, "file,sheet,row,column,text\n"},
        {"text without results", Format::Text, {}, false, "Source Filename\tExtraction Results\t\r\n"},
        {"jsonl without results", Format::Jsonl, {}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SCOPED_TRACE tags any failure with the case name.
        EXPECT_EQ(printed(c.format, kCellColumns, c.results, c.unique), c.out);
    }
}

TEST(Printer, ANameThatComesTwiceTakesItsLastValueInSeparatedValues)
{
    const std::vector<Result> results{{cell("/d/a.ods", "S", 0, 0).text("set", "e").text("set", "t"), "te"}};
    // The separated formats keep the last value of "set", "t"; JSON lines below keep both pairs in
    // order.
    EXPECT_EQ(printed(Format::Csv, {"file", "set", "text"}, results, false), "file,set,text\n/d/a.ods,t,te\n");
    EXPECT_EQ(printed(Format::Jsonl, {}, results, false),
              "{\"file\": \"/d/a.ods\", \"sheet\": \"S\", \"row\": 0, \"column\": 0, \"set\": \"e\", \"set\": \"t\", "
              "\"text\": \"te\"}\n");
}

TEST(Printer, AClosedOutputStopsThePrinting)
{
    // Writing to /dev/full fails as a closed pipe does, at once when nothing is buffered.
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    // Without a buffer each write reaches the device and fails at once.
    std::setvbuf(full, nullptr, _IONBF, 0);
    for (const Format format : {Format::Jsonl, Format::Csv}) {
        cli::Printer out(false, {}, full);
        out.setFormat(format, kCellColumns);
        // CSV fails in begin, which writes the header; JSON lines have no header, so the first
        // print fails instead.
        if (format == Format::Csv) {
            EXPECT_THROW(out.begin(), cli::OutputClosed);
            continue;
        }
        out.begin();
        EXPECT_THROW(out.print(cell("/d/a.ods", "S", 0, 0), "x"), cli::OutputClosed);
    }
    // The text table writes nothing before end, so the failure shows as end returning false rather
    // than a throw.
    cli::Printer table(false, {}, full);
    table.setFormat(Format::Text, kCellColumns);
    table.begin();
    table.print(cell("/d/a.ods", "S", 0, 0), "x"); // kept for the end, where the widths are known
    EXPECT_FALSE(table.end());
    std::fclose(full);
}

TEST(Printer, APrinterBesideOthersKeepsItsResultsInsteadOfPrintingThem)
{
    std::vector<cli::Entry> kept;
    // With no stream and a callback, begin is not needed and each print hands over an Entry.
    cli::Printer out(
        false, [&](cli::Entry entry) { kept.push_back(std::move(entry)); }, nullptr);
    out.setFormat(Format::Tsv, kCellColumns);
    out.print(cell("/d/a.ods", "S", 1, 2), "a\tb");
    out.print(cell("/d/a.ods", "S", 1, 3), "c");
    ASSERT_EQ(kept.size(), 2u);
    // The tab inside the text makes TSV quote the field, while the kept text stays as given.
    EXPECT_EQ(kept[0].line, "/d/a.ods\tS\t1\t2\t\"a\tb\"\n");
    EXPECT_EQ(kept[0].text, "a\tb");
    EXPECT_EQ(kept[1].line, "/d/a.ods\tS\t1\t3\tc\n");
}

} // namespace
