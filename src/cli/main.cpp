#include "Modes.h"
#include "Reading.h"
#include "base/Paths.h"
#include "office/LibreOfficeSuite.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <csignal>
#include <cstdio>

#include <unistd.h>

namespace {

const char* const kUsage =
    "Usage: tabulynx-cli [OPTION]... SUBCOMMAND ARGUMENTS... [FILE]...\n"
    "\n"
    "Reads spreadsheets through LibreOffice (started headless for the run, ended after it) and\n"
    "prints what one extraction mode selects, as one JSON object per line, in file order.\n"
    "\n"
    "  cells FILE...                      every non-empty cell of every sheet, row by row\n"
    "  containing TEXT FILE...            the cells whose text contains TEXT (letter case counts)\n"
    "  without TEXT FILE...               the non-empty cells whose text does not contain TEXT\n"
    "  location ADDRESSES FILE...         the cells named in ADDRESSES (\"C2, C3\") on every sheet;\n"
    "                                     text is \"Sheet!address \" followed by the cell's text\n"
    "  block UPPER-LEFT BOTTOM-RIGHT SHEET FILE...\n"
    "                                     the content cells of one block on the sheet named SHEET,\n"
    "                                     joined by \", \": one result per file\n"
    "  between START END FILE...          every text between START and END, repeatedly, over the\n"
    "                                     cell texts joined by blanks; letter case ignored\n"
    "  sets --text TEXT [--text TEXT]... FILE...\n"
    "                                     the cells that contain any TEXT, letter case ignored;\n"
    "                                     a cell is listed once for every TEXT it contains\n"
    "\n"
    "Every object has \"file\" and \"text\" (what the program's results list shows for it), and\n"
    "\"sheet\" with \"row\" and \"column\" (zero-based) or \"address\" wherever the result comes from\n"
    "one cell; \"set\" names the TEXT a sets result contains; a block has \"sheet\" and \"range\".\n"
    "\n"
    "Without --unique everything is printed, as the program adds it with \"Keep duplicate\n"
    "results\" on; --unique drops a text printed before, as the program drops it with the option\n"
    "off (all cells are always printed).\n"
    "\n"
    "A file that cannot be read (or, for block, lacks the sheet) is reported on standard error\n"
    "as 'tabulynx-cli: FILE: reason'; the other files are still read. Exit status: 0 when every\n"
    "file was read and printed, 1 otherwise (also when the output is closed early, and then no\n"
    "further file is read), 2 for a usage error. SUBCOMMAND --help prints this text.\n"
    "\n"
    "Options:\n"
    "  --unique                 drop a text printed before (see above)\n"
    "  --timeout SECONDS        the time one file may take, read directly or by the office\n"
    "                           (default 60); a file that takes longer fails with that reason,\n"
    "                           and an office is started again\n"
    "  --max-memory SIZE        the memory one file may take, as 800M or 2G (default: a\n"
    "                           quarter of this machine's memory); likewise\n"
    "  --files-from FILE        read the FILEs to read from FILE, one per line ('-': standard input)\n"
    "  --null                   the names in --files-from end with NUL instead (find -print0)\n"
    "  --format jsonl|csv|tsv|text\n"
    "                           JSON Lines (the default), or comma- or tab-separated values with a\n"
    "                           header row (a value holding the separator, a quote or a line break\n"
    "                           is quoted, its quotes doubled), or the window's aligned text export\n"
    "                           (Source Filename, Extraction Results), printed once all is read\n"
    "  --engine auto|builtin|office\n"
    "                           who reads the files: the built-in reader where it is certain to\n"
    "                           give the office's texts and the office otherwise (auto, the\n"
    "                           default); the built-in reader alone, which never starts the office\n"
    "                           and reports the files it cannot read exactly as failures; or the\n"
    "                           office alone\n"
    "  --jobs N                 read N files at once, each with an office of its own (default:\n"
    "                           this machine's cores); the output stays in file order\n"
    "  --quiet                  no progress line (shown only when standard error is a terminal)\n"
    "  --                       everything after it is a FILE, even when it begins with '-'\n"
    "\n"
    "The office runs without network and is ended when the program ends. SIGINT and SIGTERM stop\n"
    "after the line being printed; the lines printed so far are whole.\n";

int usageError(const QString& reason)
{
    std::fprintf(stderr, "tabulynx-cli: %s\n\n%s", reason.toLocal8Bit().constData(), kUsage);
    return 2;
}

// A report never spans two lines, whatever a file's name or a reason holds.
QByteArray oneLine(const QString& text)
{
    QByteArray out;
    auto hex = [&](int byte) { out += "\\x" + QByteArray::number(byte, 16).rightJustified(2, '0'); };
    base::splitRawBytes(
        text,
        [&](QStringView stretch) {
            for (const char c : stretch.toUtf8()) {
                if (c == '\n')
                    out += "\\n";
                else if (c == '\r')
                    out += "\\r";
                else if (static_cast<unsigned char>(c) < 32 || c == 127)
                    hex(static_cast<unsigned char>(c));
                else
                    out += c;
            }
        },
        hex); // a byte of a name that is not UTF-8
    return out;
}

void report(const QString& file, const QString& reason)
{
    std::fflush(stdout);
    std::fprintf(stderr, "tabulynx-cli: %s: %s\n", oneLine(file).constData(), oneLine(reason).constData());
}

// "800M", "2G", "1.5G", "65536" (bytes); 0 when it is none of these.
qint64 parseSize(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^(\\d+(?:\\.\\d+)?)\\s*([KkMmGgTt]?)[Bb]?$"));
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch())
        return 0;
    const QString unit = match.captured(2).toUpper();
    const int shift = unit == QStringLiteral("K")   ? 10
                      : unit == QStringLiteral("M") ? 20
                      : unit == QStringLiteral("G") ? 30
                      : unit == QStringLiteral("T") ? 40
                                                    : 0;
    return qint64(match.captured(1).toDouble() * double(1LL << shift));
}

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

// "[3/100] book.ods" on a terminal, over and over on one line.
class Progress {
public:
    Progress(bool shown, qsizetype total) : shown_(shown), total_(total) {}
    ~Progress() { clear(); }
    void show(qsizetype index, const QString& file)
    {
        if (!shown_)
            return;
        std::fprintf(stderr, "\r\033[K[%lld/%lld] %s", static_cast<long long>(index + 1),
                     static_cast<long long>(total_), oneLine(file).constData());
        std::fflush(stderr);
    }
    void clear()
    {
        if (shown_)
            std::fputs("\r\033[K", stderr);
    }

private:
    bool shown_;
    qsizetype total_;
};

} // namespace

int main(int argc, char** argv)
{
    // Results go out in large pieces when no person watches them appear.
    if (!::isatty(STDOUT_FILENO)) {
        static char buffer[1 << 16];
        std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    }
    // Arguments are taken as given: a file's name need not be UTF-8.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << base::decodePath(QByteArray(argv[i]));
    QCoreApplication application(argc, argv);
    bool unique = false;
    bool quiet = false;
    bool nulSeparated = false;
    office::Bounds bounds;
    int jobs = 0; // as many as the machine has cores
    cli::Format format = cli::Format::Jsonl;
    office::Engine engine = office::Engine::Auto;
    QStringList setTexts;
    QStringList listSources;
    QStringList positional;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        auto value = [&](QString& into) {
            if (++i == args.size())
                return false;
            into = args[i];
            return true;
        };
        QString given;
        if (arg == QStringLiteral("--")) {
            positional += args.mid(i + 1);
            break;
        }
        if (arg == QStringLiteral("--help") || arg == QStringLiteral("-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == QStringLiteral("--unique")) {
            unique = true;
        } else if (arg == QStringLiteral("--quiet")) {
            quiet = true;
        } else if (arg == QStringLiteral("--null")) {
            nulSeparated = true;
        } else if (arg == QStringLiteral("--text")) {
            if (!value(given))
                return usageError(QStringLiteral("--text needs a TEXT"));
            setTexts << given;
        } else if (arg == QStringLiteral("--files-from")) {
            if (!value(given))
                return usageError(QStringLiteral("--files-from needs a FILE"));
            listSources << given;
        } else if (arg == QStringLiteral("--timeout")) {
            bool ok = false;
            const double seconds = value(given) ? given.toDouble(&ok) : 0;
            if (!ok || seconds <= 0)
                return usageError(QStringLiteral("--timeout needs a number of seconds above 0"));
            bounds.time = std::chrono::milliseconds(qint64(seconds * 1000));
        } else if (arg == QStringLiteral("--format")) {
            value(given);
            if (given == QStringLiteral("jsonl"))
                format = cli::Format::Jsonl;
            else if (given == QStringLiteral("csv"))
                format = cli::Format::Csv;
            else if (given == QStringLiteral("tsv"))
                format = cli::Format::Tsv;
            else if (given == QStringLiteral("text"))
                format = cli::Format::Text;
            else
                return usageError(QStringLiteral("--format is jsonl, csv, tsv or text"));
        } else if (arg == QStringLiteral("--engine")) {
            if (!value(given) || !office::parseEngine(given, engine))
                return usageError(QStringLiteral("--engine is auto, builtin or office"));
        } else if (arg == QStringLiteral("--jobs")) {
            bool ok = false;
            jobs = value(given) ? given.toInt(&ok) : 0;
            if (!ok || jobs < 1 || jobs > 64)
                return usageError(QStringLiteral("--jobs needs a number from 1 to 64"));
        } else if (arg == QStringLiteral("--max-memory")) {
            const qint64 bytes = value(given) ? parseSize(given) : 0;
            if (bytes <= 0)
                return usageError(QStringLiteral("--max-memory needs a size such as 800M or 2G"));
            bounds.memoryBytes = bytes;
        } else if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            return usageError(QStringLiteral("unknown option \"%1\"").arg(arg));
        } else {
            positional << arg;
        }
    }
    if (positional.isEmpty())
        return usageError(QStringLiteral("no subcommand"));

    const QString subcommand = positional.takeFirst();
    cli::ModeCall call;
    QString reason;
    if (!cli::makeMode(subcommand, positional, setTexts, !listSources.isEmpty(), call, reason))
        return usageError(reason);
    for (const QString& source : listSources)
        if (!readFileList(source, nulSeparated, positional)) {
            std::fprintf(stderr, "tabulynx-cli: cannot read the file list %s\n", oneLine(source).constData());
            return 2;
        }

    cli::stopOnSignals();
    if (jobs == 0)
        jobs = std::max(1, QThread::idealThreadCount());
    jobs = int(std::min<qsizetype>(jobs, std::max<qsizetype>(1, positional.size())));
    // The one office of a run with one job; with more, the office of the documents the built-in
    // reader took, should one ask an office.
    office::LibreOfficeSuite office;
    office.setBounds(bounds);
    office::EngineSuite suite(office, engine);
    suite.setBounds(bounds.time, bounds.memoryBytes);
    std::unique_ptr<cli::ParallelReader> parallel;
    if (jobs > 1)
        parallel = std::make_unique<cli::ParallelReader>(positional, call, bounds, jobs, format,
                                                         (unique && call.dropsDuplicates) || format == cli::Format::Text,
                                                         engine, office);
    cli::Printer out(unique && call.dropsDuplicates);
    out.setFormat(format, call.columns);
    try {
        out.begin();
    } catch (const cli::OutputClosed&) {
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tabulynx-cli: %s\n", e.what());
        return 1;
    }
    Progress progress(!quiet && ::isatty(STDERR_FILENO), positional.size());
    bool allRead = true;
    for (qsizetype index = 0; index < positional.size() && !cli::stopSignal(); ++index) {
        const QString& file = positional[index];
        progress.show(index, file);
        const cli::Outcome outcome = parallel ? parallel->drain(index, out) : readFile(suite, call, file, out);
        if (outcome.outputClosed) {
            if (parallel)
                parallel->quit();
            return 1;
        }
        if (!outcome.unavailable.isEmpty()) {
            // No file can be read: say so once.
            progress.clear();
            std::fflush(stdout);
            std::fprintf(stderr, "tabulynx-cli: %s\n", oneLine(outcome.unavailable).constData());
            if (parallel)
                parallel->quit();
            return 1;
        }
        if (outcome.interrupted)
            break;
        if (!outcome.problem.isEmpty()) {
            allRead = false;
            progress.clear();
            report(file, outcome.problem);
        }
    }
    if (parallel)
        parallel->quit();
    parallel.reset();
    progress.clear();
    const bool flushed = out.end() && std::fflush(stdout) == 0;
    if (const int sig = cli::stopSignal()) {
        // Ended as a stopped program ends, once the office is gone and its files with it.
        office.shutdown();
        std::signal(sig, SIG_DFL);
        std::raise(sig);
    }
    return flushed && allRead ? 0 : 1;
}
