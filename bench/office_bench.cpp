// Times the office link: starting the office, and load + read of every cell + close for one
// file with the office already running. Run by hand; prints medians in milliseconds.
//
//   office_bench [FILE] [RUNS]
#include "office/CellWalk.h"
#include "office/LibreOfficeSuite.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    std::ranges::sort(values);
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double ms(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// The ways of reading every text: the plain walk of the used rectangle, the content cells only,
// and whole sheets at once (the way the program reads).
size_t walkEveryCell(office::Document& document)
{
    size_t texts = 0;
    for (int i = 0; i < document.sheetCount(); ++i) {
        const auto sheet = document.sheet(i);
        const office::UsedAreaEnd end = sheet->usedAreaEnd();
        for (int row = 0; row <= end.row; ++row)
            for (int column = 0; column <= end.column; ++column)
                texts += !sheet->cellText(column, row).isEmpty();
    }
    return texts;
}

size_t readContentCells(office::Document& document)
{
    size_t texts = 0;
    for (int i = 0; i < document.sheetCount(); ++i)
        texts += office::contentCellsInReadingOrder(*document.sheet(i)).size();
    return texts;
}

size_t readWholeSheets(office::Document& document)
{
    size_t texts = 0;
    for (int i = 0; i < document.sheetCount(); ++i)
        texts += office::nonEmptyCells(*document.sheet(i)).size();
    return texts;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QString file = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(TABULYNX_BENCH_FIXTURE);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;

    std::vector<double> starts;
    for (int i = 0; i < 3; ++i) {
        office::LibreOfficeSuite suite;
        QElapsedTimer timer;
        timer.start();
        if (!suite.isReachable()) {
            std::fprintf(stderr, "office_bench: the office cannot be started\n");
            return 1;
        }
        starts.push_back(ms(timer));
    }
    std::printf("office start: median %.0f ms of %zu\n", median(starts), starts.size());

    office::LibreOfficeSuite suite;
    suite.isReachable();
    suite.loadHidden(file)->close(); // the first load also warms the office's filters

    struct Way {
        const char* name;
        size_t (*read)(office::Document&);
    };
    for (const Way way : {Way{"per-cell walk", walkEveryCell}, Way{"content-cell query", readContentCells},
                          Way{"whole-sheet read", readWholeSheets}}) {
        std::vector<double> loads, reads, closes, totals;
        size_t texts = 0;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer timer;
            timer.start();
            const auto document = suite.loadHidden(file);
            const double loaded = ms(timer);
            texts = way.read(*document);
            const double read = ms(timer);
            document->close();
            const double closed = ms(timer);
            loads.push_back(loaded);
            reads.push_back(read - loaded);
            closes.push_back(closed - read);
            totals.push_back(closed);
        }
        std::printf("%s, %zu texts: load %.1f ms, read %.1f ms, close %.1f ms, total %.1f ms (medians of %d)\n",
                    way.name, texts, median(loads), median(reads), median(closes), median(totals), runs);
    }
    return 0;
}
