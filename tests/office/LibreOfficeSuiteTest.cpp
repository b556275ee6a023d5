/*
 * Exercises the LibreOffice-backed suite through the shared office from the fixture. Documents
 * load hidden, sheets come out in order with their names, cells give their displayed text, and
 * ranges are looked up by address. Content cells are read both in the office's order and in
 * reading order, and both must agree with a cell-by-cell walk. Bad files must fail with a readable
 * reason without spoiling the next load, a closed document must refuse reads, a killed office must
 * be replaced by a new process group, and shutdown must leave no process behind.
 */
#include "office/LibreOfficeSuite.h"
#include "OfficeFixture.h"
#include "office/CellWalk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include <sys/wait.h>

namespace {

using office::CellText;

// Searches the sheets in index order and returns the first with that name. On no match it records
// a test failure and returns null, so callers follow it with ASSERT_TRUE.
std::unique_ptr<office::Sheet> sheetNamed(office::Document& document, const QString& name)
{
    for (int i = 0; i < document.sheetCount(); ++i) {
        auto sheet = document.sheet(i);
        if (sheet->name() == name)
            return sheet;
    }
    ADD_FAILURE() << "no sheet " << name.toStdString();
    return nullptr;
}

TEST(LibreOfficeSuite, ReadsSheetsInOrderWithTheirNames)
{
    const auto document = sharedOffice().loadHidden(fixture(QStringLiteral("cells.ods")));
    // cells.ods holds five sheets, and later tests use this count to tell that a load worked.
    ASSERT_EQ(document->sheetCount(), 5);
    QStringList names;
    for (int i = 0; i < document->sheetCount(); ++i)
        names << document->sheet(i)->name();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Texts"), QStringLiteral("Second sheet"), QStringLiteral("Empty"),
                                  QStringLiteral("Corner"), QStringLiteral("Block")}));
}

TEST(LibreOfficeSuite, CellTextIsWhatTheCellDisplays)
{
    const auto document = sharedOffice().loadHidden(fixture(QStringLiteral("cells.ods")));
    const auto sheet = document->sheet(0);
    // cellText takes the column first and then the row, the reverse of CellText's row-then-column
    // order.
    struct Case {
        int column, row;
        const char* what;
        QString text;
    };
    const Case cases[] = {
        {0, 0, "text", QStringLiteral("Plain text")},
        {1, 0, "number with a format", QStringLiteral("1,234.50")},
        {2, 0, "date", QStringLiteral("2024-03-05")},
        {0, 1, "percent", QStringLiteral("12.5%")},
        {1, 1, "two lines", QStringLiteral("Line one\nLine two")},
        {2, 1, "one blank", QStringLiteral(" ")},
        {0, 2, "letters beyond ASCII", QStringLiteral("Ünïcødé ÿ €")},
        {1, 2, "empty cell", QString()},
        {2, 2, "plain number", QStringLiteral("42")},
        {9, 99, "far outside the used area", QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sheet->cellText(c.column, c.row), c.text) << c.what;
}

TEST(LibreOfficeSuite, UsedAreaEndsAreSeenFromTheFirstCell)
{
    const auto document = sharedOffice().loadHidden(fixture(QStringLiteral("cells.ods")));
    // Each case gives a sheet name with the zero-based row and column of the last cell in its used
    // area.
    const std::tuple<QString, int, int> cases[] = {
        {QStringLiteral("Texts"), 2, 2},
        {QStringLiteral("Empty"), 0, 0},
        {QStringLiteral("Corner"), 7, 3},
    };
    for (const auto& [name, row, column] : cases) {
        const auto sheet = sheetNamed(*document, name);
        ASSERT_TRUE(sheet);
        EXPECT_EQ(office::UsedAreaEndRow(*sheet), row) << name.toStdString();
        EXPECT_EQ(office::UsedAreaEndColumn(*sheet), column) << name.toStdString();
    }
}

TEST(LibreOfficeSuite, RangesByNameInEitherCase)
{
    const auto document = sharedOffice().loadHidden(fixture(QStringLiteral("cells.ods")));
    const auto texts = document->sheet(0);
    EXPECT_EQ(texts->rangeText(QStringLiteral("B1")), QStringLiteral("1,234.50"));
    EXPECT_EQ(texts->rangeText(QStringLiteral("b1")), QStringLiteral("1,234.50"));
    EXPECT_EQ(texts->rangeText(QStringLiteral("a3")), QStringLiteral("Ünïcødé ÿ €"));
    EXPECT_THROW(texts->rangeText(QStringLiteral("not an address")), office::OfficeError);
    // A range has no one text; the office's own message names only its programming interface.
    try {
        texts->rangeText(QStringLiteral("A1:B2"));
        ADD_FAILURE() << "a range gave a text";
    } catch (const office::OfficeError& e) {
        EXPECT_STREQ(e.what(), "The office has no single text for what was asked: it is not one cell.");
    }
}

TEST(LibreOfficeSuite, ContentCellsComeInTheOfficesOrder)
{
    const auto document = sharedOffice().loadHidden(fixture(QStringLiteral("cells.ods")));
    const auto block = sheetNamed(*document, QStringLiteral("Block"));
    ASSERT_TRUE(block);
    // The office hands out its content cells column-wise block by block, not in reading order.
    const std::vector<CellText> expected = {
        {0, 0, QStringLiteral("a1")}, {2, 0, QStringLiteral("a3")}, {1, 1, QStringLiteral("b2")},
        {0, 2, QStringLiteral("c1")}, {1, 2, QStringLiteral("c2")}, {2, 2, QStringLiteral("c3")},
    };
    // In Block, column A holds rows 1 and 3, column B only row 2, and column C all three rows. The
    // office lists them column by column, and B1:B1 has no content, so it yields nothing.
    EXPECT_EQ(block->contentCells(QStringLiteral("a1:C3")), expected);
    EXPECT_EQ(block->contentCells(QStringLiteral("B1:B1")), std::vector<CellText>{});

    // Put in reading order, they agree with the other ways: row by row, left to right.
    const std::vector<CellText> reading = {
        {0, 0, QStringLiteral("a1")}, {0, 2, QStringLiteral("c1")}, {1, 1, QStringLiteral("b2")},
        {1, 2, QStringLiteral("c2")}, {2, 0, QStringLiteral("a3")}, {2, 2, QStringLiteral("c3")},
    };
    // Reading order sorts by row, then by column: row 1 gives A1 and C1, row 2 gives B2 and C2,
    // and row 3 gives A3 and C3.
    EXPECT_EQ(office::contentCellsInReadingOrder(*block), reading);
    EXPECT_EQ(office::nonEmptyCells(*block), reading);
}

TEST(LibreOfficeSuite, TheFastReadMatchesTheCellByCellWalk)
{
    // An ODF file and an old StarOffice file are both compared sheet by sheet, empty sheets
    // included.
    QStringList files{fixture(QStringLiteral("cells.ods")), fixture(QStringLiteral("legacy.sxc"))};
    for (const QString& file : files) {
        const auto document = sharedOffice().loadHidden(file);
        for (int i = 0; i < document->sheetCount(); ++i) {
            const auto sheet = document->sheet(i);
            EXPECT_EQ(office::nonEmptyCells(*sheet), office::walkUsedArea(*sheet)) << sheet->name().toStdString();
        }
    }
}

TEST(LibreOfficeSuite, ReadsTheOldStarOfficeFormat)
{
    QStringList files{fixture(QStringLiteral("legacy.sxc"))};
    // Sound .sxc files from the shared corpus join the fixture. Only the fixture's contents are
    // known, so the corpus files just need to load with at least one sheet.
    for (const CorpusFile& file : corpusFiles())
        if (file.path.endsWith(QStringLiteral(".sxc")) && !file.deliberatelyBroken)
            files << file.path;
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        const auto document = sharedOffice().loadHidden(file);
        ASSERT_GE(document->sheetCount(), 1);
        if (file.endsWith(QStringLiteral("legacy.sxc"))) {
            const auto sheet = document->sheet(0);
            EXPECT_EQ(sheet->name(), QStringLiteral("Legacy"));
            const std::vector<CellText> expected = {{0, 0, QStringLiteral("Old format")},
                                                    {0, 1, QStringLiteral("3.5")},
                                                    {1, 1, QStringLiteral("second row")}};
            EXPECT_EQ(office::walkUsedArea(*sheet), expected);
        }
    }
}

TEST(LibreOfficeSuite, LoadsNamesWithBlanksHashPercentAndLetters)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("My #1 Böök 100%.ods"));
    // The copy's name has a blank, #, % and non-ASCII letters, so the path must reach the office
    // intact. The second sheet's name shows that the right file loaded.
    ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("cells.ods")), path));
    const auto document = sharedOffice().loadHidden(path);
    EXPECT_EQ(document->sheet(1)->name(), QStringLiteral("Second sheet"));
}

TEST(LibreOfficeSuite, UnreadableFilesFailClearlyAndTheNextFileLoads)
{
    QTemporaryDir dir;
    // The QFile closes when the lambda returns, so the bytes are on disk before loadHidden reads
    // them. The lambda returns the full path so it can go straight into the case table.
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    QFile good(fixture(QStringLiteral("cells.ods")));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray zip = good.readAll();

    // Each case pairs a path with words its error must contain: a missing path, a folder, the
    // first half of a sound package, bytes that begin with a zip signature and go on as text, and
    // the decoded base64 bytes.
    const std::pair<QString, QString> cases[] = {
        {dir.filePath(QStringLiteral("missing.ods")), QStringLiteral("does not exist")},
        {dir.path(), QStringLiteral("is not a file")},
        {write(QStringLiteral("damaged.ods"), zip.left(zip.size() / 2)), QStringLiteral("damaged")},
        {write(QStringLiteral("garbage.ods"), QByteArray("PK\3\4 not really a zip")), QStringLiteral("damaged")},
        {write(QStringLiteral("picture.ods"),
               QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlE"
                                      "QVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==")),
         QStringLiteral("not")},
    };
    for (const auto& [path, words] : cases) {
        try {
            sharedOffice().loadHidden(path);
            ADD_FAILURE() << "loaded " << path.toStdString();
        } catch (const office::OfficeError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(words)) << e.what();
        }
        // Loading the good fixture after each failure shows that a refused file leaves the shared
        // office able to serve.
        EXPECT_EQ(sharedOffice().loadHidden(fixture(QStringLiteral("cells.ods")))->sheetCount(), 5);
    }
}

TEST(LibreOfficeSuite, AClosedDocumentRefusesFurtherReads)
{
    const auto document = sharedOffice().loadHidden(fixture(QStringLiteral("cells.ods")));
    document->close();
    EXPECT_THROW(document->sheetCount(), office::OfficeError);
    document->close(); // closing twice is harmless
}

TEST(LibreOfficeSuite, AKilledOfficeIsStartedAgainForTheNextLoad)
{
    auto& suite = sharedOffice();
    ASSERT_TRUE(suite.isReachable());
    // The group is recorded before the kill so the test can check afterwards that the next load
    // started a different one.
    const qint64 group = suite.processGroup();
    const std::vector<int> pids = officePids(group);
    ASSERT_FALSE(pids.empty());
    for (const int pid : pids)
        ::kill(pid, SIGKILL);

    // loadHidden must notice the dead office and start a new one rather than fail.
    const auto document = suite.loadHidden(fixture(QStringLiteral("cells.ods")));
    EXPECT_EQ(document->sheetCount(), 5);
    EXPECT_NE(suite.processGroup(), group);
}

TEST(LibreOfficeSuite, ShutdownLeavesNoOfficeProcess)
{
    // This test uses a suite of its own, so shutting it down leaves the shared office running for
    // the other tests.
    office::LibreOfficeSuite suite;
    ASSERT_TRUE(suite.isReachable());
    const qint64 group = suite.processGroup();
    ASSERT_FALSE(officePids(group).empty());
    suite.shutdown();
    EXPECT_TRUE(officePids(group).empty());
    EXPECT_EQ(suite.processGroup(), 0);
}

} // namespace
