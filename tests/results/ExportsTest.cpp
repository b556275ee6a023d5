/*
 * Tests the result exports against a list held in memory. The padded text export is checked byte
 * for byte, along with its progress reporting and how it reports a file it cannot create. The
 * comma-delimited line, the clipboard layout, clipboard retries, CSV field quoting and the origins
 * layout with its round trip are checked as well. Each test builds a MemoryReportList through the
 * helpers below, runs one export with a ScriptedToolkit, and then reads what it recorded:
 * messages, clipboard text, yield count, or the bytes in the written file.
 */
#include "results/Exports.h"
#include "ScriptedToolkit.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using results::MemoryReportList;

// Keeps every value and caption in the order of the calls, so a test can index the sequence:
// values[1] is the second setValue call.
struct RecordingProgress : results::Progress {
    std::vector<int> values;
    QStringList captions;
    void setValue(int value) override { values.push_back(value); }
    void setCaption(const QString& caption) override { captions << caption; }
};

// Each pair becomes one row: the file is the row's item in column 0 and the text is its sub-item
// in column 1. addSubItem targets rowCount() - 1, so it must come after the addRow that creates
// that row.
MemoryReportList twoColumns(std::initializer_list<std::pair<const char*, const char*>> rows)
{
    MemoryReportList list;
    list.addColumn(QStringLiteral("Source Filename"), 3000);
    list.addColumn(QStringLiteral("Extraction Results"), 4400);
    for (const auto& [file, text] : rows) {
        list.addRow(QString::fromUtf8(file));
        list.addSubItem(list.rowCount() - 1, QString::fromUtf8(text));
    }
    return list;
}

// A single column captioned Results; with no rows the list holds only the column, so the export
// writes just the header.
MemoryReportList oneColumn(std::initializer_list<const char*> rows)
{
    MemoryReportList list;
    list.addColumn(QStringLiteral("Results"), 7000);
    for (const char* text : rows)
        list.addRow(QString::fromUtf8(text));
    return list;
}

// A failed open is recorded as a test failure, and the read that follows returns nothing, so the
// comparison after it fails too.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// Every cell is padded with blanks to the widest text in its column, caption included, and then
// followed by a TAB; every line ends TAB CRLF. Widths count characters, not UTF-8 bytes. For
// example, "Zürich" is 6 characters against the 7 of "Results", so it gets one blank even though
// it is 7 bytes. "Line one\nLine two" is 17 characters, newline included, against the 18 of
// "Extraction Results", so it also gets one blank.
TEST(AlignedTextExport, WritesPaddedColumnsByteForByte)
{
    struct Case {
        const char* what;
        MemoryReportList list;
        QByteArray expected;
    };
    const Case cases[] = {
        {"empty list: the header alone", oneColumn({}), "Results\t\r\n"},
        {"caption wider than every cell", oneColumn({"a", "Zürich"}), "Results\t\r\na      \t\r\nZ\xc3\xbcrich \t\r\n"},
        {"a cell as long as its column is followed directly by the TAB", oneColumn({"exactly", "longest!"}),
         "Results \t\r\nexactly \t\r\nlongest!\t\r\n"},
        {"two columns: full path and result", twoColumns({{"/d/a.ods", "x"}, {"/d/longer.ods", "Line one\nLine two"}}),
         "Source Filename\tExtraction Results\t\r\n"
         "/d/a.ods       \tx                 \t\r\n"
         "/d/longer.ods  \tLine one\nLine two \t\r\n"},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        ScriptedToolkit toolkit;
        const QString path = dir.filePath(QStringLiteral("out.txt"));
        // A null progress must be accepted, and an export that succeeds puts up no message at all.
        results::SaveListviewProperlySpaced(c.list, path, nullptr, toolkit);
        EXPECT_EQ(readAll(path), c.expected) << c.what;
        EXPECT_TRUE(toolkit.messages.empty()) << c.what;
    }
}

// 2500 rows is enough to reach the row-count caption at 2000.
TEST(AlignedTextExport, ShowsProgressAndEndsAtRest)
{
    MemoryReportList list;
    list.addColumn(QStringLiteral("Results"), 7000);
    for (int i = 0; i < 2500; ++i)
        list.addRow(QString::number(i));
    QTemporaryDir dir;
    ScriptedToolkit toolkit;
    RecordingProgress progress;
    results::SaveListviewProperlySpaced(list, dir.filePath(QStringLiteral("big.txt")), &progress, toolkit);
    // The first three values are set before any row is written (1, 10, 20), so the value after row
    // k sits at index 2 + k.
    EXPECT_EQ(progress.values.front(), 1);
    EXPECT_EQ(progress.values[1], 10);
    EXPECT_EQ(progress.values[2], 20);
    EXPECT_EQ(progress.values[2 + 1250], 50); // (1250 + 2500 \ 2000) / 2500 * 100, truncated
    EXPECT_EQ(progress.values[2 + 2500], 100);
    // Once the file is written the progress is reset to 0. The last two captions are "Done."
    // followed by the bar's resting caption.
    EXPECT_EQ(progress.values.back(), 0);
    EXPECT_TRUE(progress.captions.contains(QStringLiteral("Writing file: big.txt")));
    EXPECT_TRUE(progress.captions.contains(QStringLiteral("Writing file: big.txt (2000)")));
    EXPECT_EQ(progress.captions.mid(progress.captions.size() - 2),
              (QStringList{QStringLiteral("Done."), QStringLiteral("Progress Bar")}));
    // More yields than rows means the export yields at least once per row.
    EXPECT_GT(toolkit.yields, 2500);
}

TEST(AlignedTextExport, AFileThatCannotBeCreatedIsReportedWithoutABoxPerRow)
{
    MemoryReportList list = oneColumn({"a", "b", "c"});
    ScriptedToolkit toolkit;
    RecordingProgress progress;
    // The directory does not exist, so the file cannot be opened. Exactly two messages are
    // expected, not one for each of the three rows.
    results::SaveListviewProperlySpaced(list, QStringLiteral("/nonexistent/dir/out.txt"), &progress, toolkit);
    ASSERT_EQ(toolkit.messages.size(), 2u);
    EXPECT_TRUE(toolkit.messages[0].text.startsWith(QStringLiteral("Cannot create /nonexistent/dir/out.txt")));
    EXPECT_TRUE(toolkit.messages[0].text.contains(
        QStringLiteral("in Cellwick2021/08/31.Main.SaveListviewProperlySpaced at line 118")));
    EXPECT_EQ(toolkit.messages[0].title, QStringLiteral("Application Error"));
    // The progress is reset to 0 on this failure path as well.
    EXPECT_EQ(progress.values.back(), 0);
}

TEST(CommaDelimitedAndClipboard, FollowTheirOwnLayouts)
{
    ScriptedToolkit toolkit;
    // Texts are written as they stand, each followed by a comma, with no quoting: "b,c" goes out
    // unchanged. Only column 0 is used, and an empty list gives an empty string.
    EXPECT_EQ(results::commaDelimitedLine(oneColumn({"a", "b,c", "d"}), toolkit), QStringLiteral("a,b,c,d,"));
    EXPECT_EQ(results::commaDelimitedLine(twoColumns({{"/d/a.ods", "x"}}), toolkit), QStringLiteral("/d/a.ods,"));
    EXPECT_EQ(results::commaDelimitedLine(oneColumn({}), toolkit), QString());

    // The clipboard text keeps the last column unpadded and trims its trailing blanks ("b "
    // becomes "b"). With two columns, column 0 is padded to its widest text: "/d/a.ods" (8) gets
    // one blank to match "/d/bb.ods" (9), then a TAB.
    EXPECT_EQ(results::clipboardText(oneColumn({"a", "longer", "b "}), toolkit),
              QStringLiteral("a\r\nlonger\r\nb\r\n"));
    EXPECT_EQ(results::clipboardText(twoColumns({{"/d/a.ods", "x"}, {"/d/bb.ods", "yy  "}}), toolkit),
              QStringLiteral("/d/a.ods \tx\r\n/d/bb.ods\tyy\r\n"));
}

TEST(CommaDelimitedAndClipboard, ClipboardRetriesUpToAThousandTimes)
{
    const MemoryReportList list = oneColumn({"a"});
    struct Case {
        int failures;
        QString clipboard;
    };
    // clipboardFailures makes the toolkit fail that many clipboard attempts. With 1998 failures
    // the text still arrives, with 2000 the old text stays, and neither case shows a message.
    for (const Case& c : {Case{0, QStringLiteral("a\r\n")}, Case{999 + 999, QStringLiteral("a\r\n")},
                          Case{1000 + 1000, QStringLiteral("old")}}) {
        ScriptedToolkit toolkit;
        toolkit.clipboard = QStringLiteral("old");
        toolkit.clipboardFailures = c.failures;
        results::CopyListToClipboard(list, toolkit);
        EXPECT_EQ(toolkit.clipboard, c.clipboard) << c.failures;
        EXPECT_TRUE(toolkit.messages.empty());
    }
    ScriptedToolkit toolkit;
    toolkit.clipboard = QStringLiteral("old");
    // An empty list leaves the clipboard as it was.
    results::CopyListToClipboard(oneColumn({}), toolkit);
    EXPECT_EQ(toolkit.clipboard, QStringLiteral("old"));
}

} // namespace

namespace {

// A field is quoted only when it holds a comma, a quote, CR, LF, or a leading or trailing blank;
// quotes inside are doubled. An empty text stays empty and unquoted.
TEST(OriginsExport, QuotesOnlyWhatNeedsQuotes)
{
    const std::pair<const char*, const char*> cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\rhere", "\"cr\rhere\""},
        {" lead", "\" lead\""},
        {"trail ", "\"trail \""},
        {"=1+1", "=1+1"}, // a cell's text as it stands: the export keeps every letter
    };
    for (const auto& [text, field] : cases)
        EXPECT_EQ(results::csvField(QString::fromUtf8(text)), QString::fromUtf8(field)) << text;
}

// Three rows: one with a full origin, one with a file only (empty sheet and cell), and one with no
// origin. The test checks both the displayed layout and the CSV that SaveWithOrigins writes.
TEST(OriginsExport, EveryRowWithItsFileSheetAndCellInEitherLayout)
{
    MemoryReportList list = oneColumn({});
    list.addRow(QStringLiteral("Total, 5"));
    list.setOrigin(0, {QStringLiteral("/d/a.ods"), QStringLiteral("My \"sheet\""), QStringLiteral("B2")}, false);
    list.addRow(QStringLiteral("between cells"));
    // An origin with only a file: its sheet and cell become empty CSV fields.
    list.setOrigin(1, {QStringLiteral("/d/b,c.ods"), {}, {}}, false);
    list.addRow(QStringLiteral("no origin"));

    // Laid out beside the file: the rows that know it change, the texts stay.
    results::showBesideFile(list, true);
    EXPECT_EQ(list.text(0, 0), QStringLiteral("/d/a.ods"));
    EXPECT_EQ(list.text(0, 1), QStringLiteral("Total, 5"));
    // After the move the row is found by its file and result pair, and no longer by the result
    // text as an item.
    EXPECT_TRUE(list.containsRow(QStringLiteral("/d/a.ods"), QStringLiteral("Total, 5")));
    EXPECT_FALSE(list.containsItem(QStringLiteral("Total, 5")));
    EXPECT_EQ(list.text(2, 0), QStringLiteral("no origin"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.csv"));
    ScriptedToolkit toolkit;
    // Writes a File, Sheet, Cell, Result header and then one line per row, each field going
    // through the same quoting as csvField. A row with no origin gets three empty fields.
    results::SaveWithOrigins(list, path, toolkit);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("File,Sheet,Cell,Result\r\n"
                                         "/d/a.ods,\"My \"\"sheet\"\"\",B2,\"Total, 5\"\r\n"
                                         "\"/d/b,c.ods\",,,between cells\r\n"
                                         ",,,no origin\r\n"));

    // And back: the same rows as before.
    results::showBesideFile(list, false);
    EXPECT_EQ(list.text(0, 0), QStringLiteral("Total, 5"));
    // Switching back takes the sub-item away again, so the row has the shape it had before
    // showBesideFile(true).
    EXPECT_EQ(list.subItemCount(0), 0);
    EXPECT_TRUE(list.containsItem(QStringLiteral("Total, 5")));
}

} // namespace
