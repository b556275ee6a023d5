// The built-in reader against the office on spreadsheets written as other programs write them
// (tests/support/ForeignOds): prints how many files were written, taken, handed over (by reason),
// refused and WRONG (taken, yet some text differs from the office's), describes the first wrong
// ones and keeps every wrong file in WORKDIR with its description beside it. Run by hand:
//
//   foreign_diff COUNT SEED WORKDIR [FIRST] [mild]
//                                             files FIRST .. FIRST+COUNT-1 of the seed's sample,
//                                             of every habit of other writers or only mild ones
//   foreign_diff check FILE...                the same comparison on files at hand
//   foreign_diff shrink WORKDIR FILE...       each wrong file cut down to what still shows its
//                                             first difference
#include "ForeignOds.h"

#include "odf/Zip.h"
#include "office/CellWalk.h"
#include "office/LibreOfficeSuite.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <map>

namespace {

// Encodes the text as UTF-8 and flushes at once, so each line shows up as soon as it is printed,
// even when standard output is a pipe.
void print(const QString& text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// Runs the office comparison on each given file and prints its outcome, its reason and the
// office's error when either is non-empty, then each sheet difference and each differing cell;
// returns 1 if any file was wrong, else 0, so the result can serve as the exit status.
int check(office::Suite& suite, const QStringList& paths)
{
    int wrong = 0;
    for (const QString& path : paths) {
        const ForeignVerdict verdict = compareWithOffice(suite, path);
        // Indexed by verdict.outcome, so this order relies on Taken, HandedOver and Refused being
        // 0, 1 and 2.
        static const char* const outcomes[] = {"taken", "handed over", "refused"};
        print(QStringLiteral("%1: %2%3%4\n")
                  .arg(path, QLatin1String(outcomes[verdict.outcome]),
                       verdict.reason.isEmpty() ? QString() : " (" + verdict.reason + ")",
                       verdict.officeError.isEmpty() ? QString() : "; the office: " + verdict.officeError));
        for (const QString& difference : verdict.sheetDifferences)
            print("  " + difference + "\n");
        for (const CellDifference& d : verdict.cells)
            print(QStringLiteral("  sheet %1 %2: office \"%3\", reader \"%4\"\n")
                      .arg(d.sheet + 1)
                      .arg(office::cellAddress(d.column, d.row), d.office, d.reader));
        // The bool from wrong() adds 0 or 1, so wrong counts wrong files, not differences.
        wrong += verdict.wrong();
    }
    return wrong ? 1 : 0;
}

// Each wrong file shrunk to what still shows its first difference, kept in WORKDIR as NAME-min.ods
// with its XML beside it.
int shrink(office::Suite& suite, const QDir& work, const QStringList& paths)
{
    // Creates WORKDIR and any missing parents before the scratch file and the results are written
    // into it.
    work.mkpath(QStringLiteral("."));
    for (const QString& path : paths) {
        const ForeignVerdict verdict = compareWithOffice(suite, path);
        // The first cell difference is the target to keep, so a file that is not wrong, or is
        // wrong only in its sheet differences, cannot be shrunk and is skipped.
        if (!verdict.wrong() || verdict.cells.empty()) {
            print(path + QStringLiteral(": not wrong in a cell\n"));
            continue;
        }
        std::vector<std::pair<QByteArray, QByteArray>> parts;
        try {
            odf::ZipArchive zip(path);
            for (const odf::ZipArchive::Entry& entry : zip.entries())
                parts.push_back({entry.name, zip.readAll(entry, 64 << 20)});
        } catch (const odf::ReadError& e) {
            print(path + ": " + QString::fromUtf8(e.what()) + "\n");
            continue;
        }
        const CellDifference& target = verdict.cells.front();
        // Every file shares the one scratch.ods in WORKDIR for its trial packages; it is removed
        // once, after the loop.
        const auto small = shrinkWrong(suite, parts, target, work.filePath(QStringLiteral("scratch.ods")));
        // completeBaseName keeps everything before the last dot: "a.b.ods" gives WORKDIR/a.b-min.
        const QString base = work.filePath(QFileInfo(path).completeBaseName() + QStringLiteral("-min"));
        QFile ods(base + ".ods");
        if (ods.open(QIODevice::WriteOnly | QIODevice::Truncate))
            ods.write(zipPackage(small));
        QString text = QStringLiteral("%1\noffice \"%2\", reader \"%3\"\n").arg(path, target.office, target.reader);
        // Only XML parts outside META-INF are written out as text, so the manifest is left out of
        // the description.
        for (const auto& [name, data] : small)
            if (name.endsWith(".xml") && !name.startsWith("META-INF/"))
                text += QString::fromUtf8(name) + ":\n" + QString::fromUtf8(data) + "\n";
        QFile txt(base + ".txt");
        if (txt.open(QIODevice::WriteOnly | QIODevice::Truncate))
            txt.write(text.toUtf8());
        print(text + "\n");
    }
    // Returns 0 whatever happened, because shrinking reports what it found rather than judging it.
    QFile::remove(work.filePath(QStringLiteral("scratch.ods")));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // Drops the program's own name, so args[0] is the first word the user typed.
    const QStringList args = application.arguments().mid(1);
    office::LibreOfficeSuite suite;
    // Each office comparison is bounded to 60 seconds and the default memory bound.
    suite.setBounds({std::chrono::seconds(60), office::Bounds::defaultMemoryBound()});
    // "check" needs at least one file; "foreign_diff check" alone falls through, fails the COUNT
    // parse and gets the usage text.
    if (args.size() >= 2 && args[0] == QLatin1String("check"))
        return check(suite, args.mid(1));
    if (args.size() >= 3 && args[0] == QLatin1String("shrink"))
        return shrink(suite, QDir(args[1]), args.mid(2));
    bool countOk = false, seedOk = false, firstOk = true;
    const int count = args.value(0).toInt(&countOk);
    const unsigned seed = args.value(1).toUInt(&seedOk);
    // For "100 7 out mild" the size is 4 and the last word is mild, so the mix is Mild and first
    // stays 0; "100 7 out 500 mild" gives first 500 with Mild; "100 7 out 500" gives first 500
    // with Any.
    const ForeignMix mix = args.size() > 3 && args.back() == QLatin1String("mild") ? ForeignMix::Mild : ForeignMix::Any;
    const int first = args.size() > 3 && args[3] != QLatin1String("mild") ? args[3].toInt(&firstOk) : 0;
    // firstOk starts true, so an absent FIRST passes; a COUNT below 1 is refused.
    if (args.size() < 3 || !countOk || !seedOk || !firstOk || count < 1) {
        std::fprintf(stderr,
                     "usage: foreign_diff COUNT SEED WORKDIR [FIRST] [mild]\n       foreign_diff check FILE...\n"
                     "       foreign_diff shrink WORKDIR FILE...\n");
        return 2;
    }
    const QDir work(args[2]);
    work.mkpath(QStringLiteral("."));
    // Every generated file is written to this same path, overwritten at each index and removed
    // after the run.
    const QString path = work.filePath(QStringLiteral("current.ods"));

    int taken = 0, refused = 0, wrong = 0, officeFailed = 0, crashed = 0;
    std::map<QString, int> handedOver, refusals;
    QFile wrongList(work.filePath(QStringLiteral("wrong.txt")));
    wrongList.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QElapsedTimer timer;
    timer.start();
    // The indices run from FIRST to FIRST+COUNT-1; FIRST 500 with COUNT 100 gives 500 to 599.
    // Because each file comes from the seed and its index, one file can be made again alone with
    // that index as FIRST and a COUNT of 1.
    for (int index = first; index < first + count; ++index) {
        const ForeignOds file = makeForeignOds(seed, index, mix);
        if (!writeForeignOds(file, path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        // The crash test comes before the office comparison; a crashing file is kept and skipped,
        // so it is never counted as taken, handed over or refused.
        if (readerCrashes(path)) {
            const QString kept = work.filePath(QStringLiteral("crash-%1-%2.ods").arg(seed).arg(index));
            // QFile::copy does not overwrite an existing file, hence the remove first.
            QFile::remove(kept);
            QFile::copy(path, kept);
            if (++crashed <= 5)
                print(QStringLiteral("the reader CRASHES on file %1/%2, kept as %3\n").arg(seed).arg(index).arg(kept));
            continue;
        }
        const ForeignVerdict verdict = compareWithOffice(suite, path);
        // Counted apart from the outcome: the office can fail whatever the reader did.
        officeFailed += !verdict.officeError.isEmpty();
        switch (verdict.outcome) {
        case ForeignVerdict::Taken:
            ++taken;
            break;
        case ForeignVerdict::HandedOver:
            ++handedOver[verdict.reason];
            break;
        case ForeignVerdict::Refused:
            ++refused;
            ++refusals[verdict.reason];
            break;
        }
        if (verdict.wrong()) {
            // The description for the kept .txt and for wrong.txt is built with 1000 passed; the
            // printed one for the first five uses describeWrong's default.
            const QString description = describeWrong(file, verdict, 1000);
            if (++wrong <= 5)
                print(describeWrong(file, verdict) + "\n");
            const QString kept = work.filePath(QStringLiteral("wrong-%1-%2").arg(seed).arg(index));
            QFile::remove(kept + ".ods");
            QFile::copy(path, kept + ".ods");
            QFile text(kept + ".txt");
            if (text.open(QIODevice::WriteOnly | QIODevice::Truncate))
                text.write(description.toUtf8());
            wrongList.write(description.toUtf8() + "\n");
            // Flushed after each wrong file, so the list stays complete up to the last one even if
            // the run is stopped.
            wrongList.flush();
        }
        // A progress line goes to stderr after every hundredth file, counted from FIRST.
        if ((index - first + 1) % 100 == 0)
            std::fprintf(stderr, "%d files, %d taken, %d wrong, %.0f s\n", index - first + 1, taken, wrong,
                         double(timer.elapsed()) / 1000);
    }
    QFile::remove(path);
    // The handed-over count is derived, because crashed files never reach the switch: 100 written,
    // 90 taken, 3 refused and 1 crashed gives 6 handed over. The twelfth argument, the mix, fills
    // %12 right after the seed.
    print(QStringLiteral("seed %1%12, files %2 to %3: %4 written, %5 taken, %6 handed over, %7 refused, %8 WRONG, "
                         "%9 CRASHED the reader; the office could not load %10; %11 s\n")
              .arg(seed)
              .arg(first)
              .arg(first + count - 1)
              .arg(count)
              .arg(taken)
              .arg(count - taken - refused - crashed)
              .arg(refused)
              .arg(wrong)
              .arg(crashed)
              .arg(officeFailed)
              .arg(double(timer.elapsed()) / 1000, 0, 'f', 0)
              .arg(mix == ForeignMix::Mild ? QStringLiteral(" (mild)") : QString()));
    std::vector<std::pair<int, QString>> reasons;
    for (const auto& [reason, n] : handedOver)
        reasons.push_back({n, reason});
    // Handed-over reasons are sorted by count, largest first; std::sort is not stable, so equal
    // counts come in no set order. Refusals print in the map's order, by reason text.
    std::sort(reasons.begin(), reasons.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    print(QStringLiteral("handed over, by reason:\n"));
    for (const auto& [n, reason] : reasons)
        print(QStringLiteral("%1 %2\n").arg(n, 6).arg(reason));
    if (!refusals.empty()) {
        print(QStringLiteral("refused, by reason:\n"));
        for (const auto& [reason, n] : refusals)
            print(QStringLiteral("%1 %2\n").arg(n, 6).arg(reason));
    }
    if (wrong)
        print(QStringLiteral("the wrong files and their descriptions are in %1\n").arg(work.absolutePath()));
    // Any wrong file or any crash makes the exit status 1.
    return wrong || crashed ? 1 : 0;
}
