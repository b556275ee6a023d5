#include "Run.h"

#include "Report.h"
#include "base/Paths.h"

#include <QFile>
#include <QThread>

#include <csignal>

#include <unistd.h>

namespace cli {

namespace {

// The names a --files-from source lists.
bool readFileList(const QString& source, bool nulSeparated, QStringList& files)
{
    QFile in;
    const bool opened = source == QStringLiteral("-") ? in.open(stdin, QIODevice::ReadOnly)
                                                      : (in.setFileName(source), in.open(QIODevice::ReadOnly));
    if (!opened)
        return false;
    for (const QByteArray& name : in.readAll().split(nulSeparated ? '\0' : '\n'))
        if (!name.isEmpty())
            files << base::decodePath(nulSeparated ? name : (name.endsWith('\r') ? name.chopped(1) : name));
    return true;
}

// The header of separated values; false when nothing more is to be printed.
bool begin(Printer& out, const Streams& streams)
{
    try {
        out.begin();
        return true;
    } catch (const OutputClosed&) {
        return false;
    } catch (const std::exception& e) {
        std::fprintf(streams.err, "tabulynx-cli: %s\n", e.what());
        return false;
    }
}

enum class Ending {
    Read,      // every file was taken in turn, or a stop signal came
    Abandoned, // the output was closed, or no file can be read: nothing more is printed
};

// Reads the files in turn, one here or each from the parallel reader, reporting the ones that fail.
Ending readInTurn(const Options& options, office::Suite& suite, ParallelReader* parallel, Printer& out,
                  Progress& progress, const Streams& streams, bool& allRead)
{
    for (qsizetype index = 0; index < options.files.size() && !stopSignal(); ++index) {
        const QString& file = options.files[index];
        progress.show(index, file);
        const Outcome outcome = parallel ? parallel->drain(index, out) : readFile(suite, options.call, file, out);
        if (outcome.outputClosed) {
            if (parallel)
                parallel->quit();
            return Ending::Abandoned;
        }
        if (!outcome.unavailable.isEmpty()) {
            // No file can be read: say so once.
            progress.clear();
            std::fflush(streams.out);
            std::fprintf(streams.err, "tabulynx-cli: %s\n", oneLine(outcome.unavailable).constData());
            if (parallel)
                parallel->quit();
            return Ending::Abandoned;
        }
        if (outcome.interrupted)
            break;
        if (!outcome.problem.isEmpty()) {
            allRead = false;
            progress.clear();
            report(file, outcome.problem, streams.out, streams.err);
        }
    }
    return Ending::Read;
}

} // namespace

int run(Options options, const Streams& streams)
{
    for (const QString& source : options.listSources)
        if (!readFileList(source, options.nulSeparated, options.files)) {
            std::fprintf(streams.err, "tabulynx-cli: cannot read the file list %s\n", oneLine(source).constData());
            return 2;
        }

    stopOnSignals();
    ReadingOptions& reading = options.reading;
    const int jobs = options.jobs == 0 ? std::max(1, QThread::idealThreadCount()) : options.jobs;
    reading.jobs = int(std::min<qsizetype>(jobs, std::max<qsizetype>(1, options.files.size())));
    const bool unique = options.unique && options.call.dropsDuplicates;
    reading.keepTexts = unique || reading.format == Format::Text;
    // The one office of a run with one job; with more, the office of the documents the built-in
    // reader took, should one ask an office.
    office::LibreOfficeSuite office;
    office.setBounds(reading.bounds);
    office::EngineSuite suite(office, reading.engine);
    suite.setBounds(reading.bounds.time, reading.bounds.memoryBytes);
    std::unique_ptr<ParallelReader> parallel;
    if (reading.jobs > 1)
        parallel = std::make_unique<ParallelReader>(options.files, options.call, reading, office);
    Printer out(unique, {}, streams.out);
    out.setFormat(reading.format, options.call.columns);
    if (!begin(out, streams))
        return 1;
    Progress progress(!options.quiet && ::isatty(::fileno(streams.err)), options.files.size(), streams.err);
    bool allRead = true;
    if (readInTurn(options, suite, parallel.get(), out, progress, streams, allRead) == Ending::Abandoned &&
        !stopSignal())
        return 1;
    if (parallel)
        parallel->quit();
    parallel.reset();
    progress.clear();
    const bool flushed = out.end() && std::fflush(streams.out) == 0;
    if (const int sig = stopSignal()) {
        // Ended as a stopped program ends, once the office is gone and its files with it.
        office.shutdown();
        std::signal(sig, SIG_DFL);
        std::raise(sig);
    }
    return flushed && allRead ? 0 : 1;
}

} // namespace cli
