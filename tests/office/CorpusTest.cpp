// Real-world files nobody here wrote: every sound one loads and reads the same texts the slow
// way and the fast way; every broken one fails cleanly, and the office goes on serving.
#include "OfficeFixture.h"
#include "odf/Book.h"
#include "odf/Zip.h"
#include "office/CellWalk.h"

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
    int builtin = 0;              // sound files the built-in reader took itself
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
                EXPECT_EQ(book.sheets[size_t(i)].cells, fast) << "built-in reader, sheet " << i;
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

} // namespace
