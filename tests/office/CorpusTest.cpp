// Real-world files nobody here wrote: every sound one loads and reads the same texts the slow
// way and the fast way; every broken one fails cleanly, and the office goes on serving.
#include "OfficeFixture.h"
#include "XmlTokens.h"
#include "odf/Book.h"
#include "odf/Xml.h"
#include "odf/Zip.h"
#include "office/CellWalk.h"
#include "xlsx/Workbook.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>

#include <cstring>

#include <gtest/gtest.h>

namespace {

// Walking a large used area cell by cell takes minutes through the office; beyond these sizes
// a sheet is checked against the content-cell query, and beyond the second it is only read.
constexpr qint64 kWalkCells = 4000;
constexpr size_t kContentCells = 15000;

// Sound by its manifest, but LibreOffice itself refuses it (its package lists a stray backup of
// content.xml and the office wants to repair it first; "soffice --convert-to" fails on it too).
const QStringList kRefusedByTheOffice{QStringLiteral("pyods-white_space.ods")};

TEST(Corpus, EverySoundFileReadsTheSameTextsBothWays)
{
    const std::vector<CorpusFile> files = corpusFiles();
    if (files.empty())
        GTEST_SKIP() << "the shared corpus is not present";

    int loaded = 0, failed = 0, onlyRead = 0;
    int builtin = 0;               // sound files the built-in reader took itself
    QMap<QString, int> handedOver; // the others, by reason
    for (const CorpusFile& file : files) {
        SCOPED_TRACE(QFileInfo(file.path).fileName().toStdString());
        std::unique_ptr<office::Document> document;
        try {
            document = sharedOffice().loadHidden(file.path);
        } catch (const office::OfficeError& e) {
            ++failed;
            EXPECT_TRUE(file.deliberatelyBroken || kRefusedByTheOffice.contains(QFileInfo(file.path).fileName()))
                << e.what();
            EXPECT_GT(std::strlen(e.what()), 10u);
            continue;
        }
        ++loaded;
        // The built-in reader either gives exactly the office's texts or hands the file over.
        odf::Book book;
        try {
            book = odf::readBook(file.path);
        } catch (const odf::ReadError& e) {
            book.needsOffice = QString::fromUtf8(e.what());
        }
        if (book.needsOffice.isEmpty()) {
            ++builtin;
            EXPECT_EQ(int(book.sheets.size()), document->sheetCount());
        } else {
            ++handedOver[book.needsOffice];
        }
        for (int i = 0; i < document->sheetCount(); ++i) {
            const auto sheet = document->sheet(i);
            const std::vector<office::CellText> fast = office::nonEmptyCells(*sheet);
            if (book.needsOffice.isEmpty() && size_t(i) < book.sheets.size()) {
                EXPECT_EQ(book.sheets[size_t(i)].name, sheet->name());
                std::vector<office::CellText> cells = odf::officeCells(book.sheets[size_t(i)].cells);
                if (book.streamed) // too many texts to keep: read again
                    odf::visitSheet(
                        file.path, i,
                        [&](const odf::Cell& cell) {
                            cells.push_back({cell.row, cell.column, cell.text});
                            return true;
                        },
                        {}, book.sheets[size_t(i)].computed);
                EXPECT_EQ(cells, fast) << "built-in reader, sheet " << i;
            }
            const office::UsedAreaEnd end = sheet->usedAreaEnd();
            if (qint64(end.row + 1) * (end.column + 1) <= kWalkCells)
                EXPECT_EQ(fast, office::walkUsedArea(*sheet)) << "sheet " << i;
            else if (fast.size() <= kContentCells)
                EXPECT_EQ(fast, office::contentCellsInReadingOrder(*sheet)) << "sheet " << i;
            else
                ++onlyRead;
        }
    }
    std::printf("corpus: %d files loaded, %d refused, %d large sheets only read\n", loaded, failed, onlyRead);
    std::printf("built-in reader: %d of the %d loaded files taken; handed to the office:\n", builtin, loaded);
    for (auto it = handedOver.begin(); it != handedOver.end(); ++it)
        std::printf("  %3d  %s\n", it.value(), qPrintable(it.key()));
    EXPECT_GT(loaded, 0);
}

// Excel workbooks nobody here wrote: what the built-in reader takes itself it reads exactly as the
// office does; the rest it hands over with a reason, or refuses as damaged.
TEST(Corpus, EveryExcelWorkbookTheReaderTakesReadsAsInTheOffice)
{
    const QString dir = QStringLiteral(TABULYNX_SOURCE_DIR "/../shared/xlcorpus");
    const QStringList names = QDir(dir).entryList({QStringLiteral("*.xlsx"), QStringLiteral("*.xlsm")}, QDir::Files);
    if (names.isEmpty())
        GTEST_SKIP() << "the shared Excel corpus is not present";
    // The office takes longer than its bound on the first (a comment's drawing) and refuses the
    // second as damaged, though its parts read as well-formed XML: nothing to compare with.
    const QStringList officeFails{QStringLiteral("xlsxwriter-comment03.xlsx"),
                                  QStringLiteral("tealeg-panic_test.xlsx")};
    int taken = 0, refused = 0;
    QMap<QString, int> handedOver;
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        odf::Book book;
        try {
            book = xlsx::readWorkbook(dir + QLatin1Char('/') + name);
        } catch (const odf::ReadError&) {
            ++refused; // damaged, encrypted or a bomb: the office path decides what it is
            continue;
        }
        if (!book.needsOffice.isEmpty()) {
            ++handedOver[book.needsOffice];
            continue;
        }
        ++taken;
        if (officeFails.contains(name))
            continue;
        const auto document = sharedOffice().loadHidden(dir + QLatin1Char('/') + name);
        ASSERT_EQ(int(book.sheets.size()), document->sheetCount());
        for (int i = 0; i < document->sheetCount(); ++i) {
            const auto sheet = document->sheet(i);
            EXPECT_EQ(book.sheets[size_t(i)].name, sheet->name());
            EXPECT_EQ(odf::officeCells(book.sheets[size_t(i)].cells), office::nonEmptyCells(*sheet)) << "sheet " << i;
        }
    }
    std::printf("Excel corpus: %d of %d workbooks taken by the built-in reader, %d refused; handed over:\n", taken,
                int(names.size()), refused);
    for (auto it = handedOver.begin(); it != handedOver.end(); ++it)
        std::printf("  %3d  %s\n", it.value(), qPrintable(it.key()));
    EXPECT_GT(taken, 0);
}

// The built-in reader's XML stream reads every part of every package as Qt's reader does, and
// refuses what Qt refuses; only what it leaves to the office on purpose is let through.
TEST(Corpus, EveryXmlPartReadsAsQtReadsIt)
{
    const std::vector<CorpusFile> files = corpusFiles();
    if (files.empty())
        GTEST_SKIP() << "the shared corpus is not present";
    int parts = 0, refused = 0, leftToTheOffice = 0;
    for (const CorpusFile& file : files) {
        std::unique_ptr<odf::ZipArchive> zip;
        try {
            zip = std::make_unique<odf::ZipArchive>(file.path);
        } catch (const odf::ReadError&) {
            continue; // no package
        }
        for (const char* name : {"content.xml", "styles.xml"}) {
            const auto* entry = zip->find(name);
            if (!entry || entry->size > (64u << 20))
                continue;
            QByteArray xml;
            try {
                xml = zip->readAll(*entry, 64 << 20);
            } catch (const odf::ReadError&) {
                continue; // a damaged entry
            }
            SCOPED_TRACE((QFileInfo(file.path).fileName() + " " + name).toStdString());
            ++parts;
            const std::optional<QStringList> expected = qtXmlTokens(xml);
            try {
                const QStringList tokens = builtinXmlTokens(xml, 65536);
                ASSERT_TRUE(expected) << "Qt refuses it";
                // The first token that differs, not both lists of thousands.
                qsizetype i = 0;
                while (i < tokens.size() && i < expected->size() && tokens[i] == (*expected)[i])
                    ++i;
                EXPECT_EQ(tokens.value(i), expected->value(i)) << "token " << i;
            } catch (const odf::ReadError& e) {
                ++refused;
                EXPECT_FALSE(expected) << e.what();
            } catch (const odf::NeedsOffice&) {
                ++leftToTheOffice;
            }
        }
    }
    std::printf("XML parts: %d read, %d refused, %d left to the office\n", parts, refused, leftToTheOffice);
    EXPECT_GT(parts, 0);
}

} // namespace
