/*
 * Runs the built command-line program as a child process and checks its exit status, standard
 * output and standard error for every subcommand. Results are JSON lines by default, with csv, tsv
 * and aligned text as alternatives. They are compared with fixtures, with the window's text
 * export, with a Python csv reader, and with the same run under another job count or engine. Other
 * cases cover names read from a list on stdin, names that look like options, break lines or are
 * not UTF-8, and a stop by signal, which must leave no temporary run folder.
 */
#include "Fods.h"
#include "OfficeFixture.h"
#include "ScriptedToolkit.h"
#include "results/Exports.h"

#include <QTemporaryDir>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>

#include <csignal>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

struct CliRun {
    // The exit code, or -1 when the process did not exit normally.
    int status;
    QString out;
    QString err;
};

// Extra environment entries are appended to the system environment only when given; an empty list
// leaves the inherited one alone.
CliRun cli(const QStringList& args, const QStringList& environment = {})
{
    QProcess process;
    if (!environment.isEmpty())
        process.setEnvironment(QProcess::systemEnvironment() + environment);
    process.start(QStringLiteral(TABULYNX_CLI), args);
    // The 300-second wait is only an expectation, so whatever output exists is still returned on
    // timeout.
    EXPECT_TRUE(process.waitForFinished(300000));
    // A crash maps to -1, which no expected status uses, so a crashed run cannot pass as exit
    // status 1.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

TEST(Cli, PrintsEveryNonEmptyCellAsJsonLinesAndReportsBadFilesOnStderr)
{
    const QString cells = fixture(QStringLiteral("cells.ods"));
    const QString legacy = fixture(QStringLiteral("legacy.sxc"));
    const QString missing = fixture(QStringLiteral("no such file.ods"));
    const CliRun run = cli({QStringLiteral("cells"), missing, legacy, cells});

    // Status 1 means some file failed, yet the missing name, given first, does not stop the two
    // readable files from being printed.
    EXPECT_EQ(run.status, 1);
    // Each failure is one stderr line: program name, the path, then the message.
    EXPECT_EQ(run.err, QStringLiteral("tabulynx-cli: %1: The file %1 does not exist.\n").arg(missing));

    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Three results from the legacy file plus eighteen from cells.ods. The fixed indices below
    // depend on results coming sheet by sheet, then row by row and column by column.
    ASSERT_EQ(lines.size(), 3 + 18);
    const QString legacyJson = QStringLiteral("{\"file\": \"%1\", \"sheet\": \"Legacy\", ").arg(legacy);
    EXPECT_EQ(lines[0], legacyJson + QStringLiteral("\"row\": 0, \"column\": 0, \"text\": \"Old format\"}"));
    const QString texts = QStringLiteral("{\"file\": \"%1\", \"sheet\": \"Texts\", ").arg(cells);
    EXPECT_EQ(lines[3], texts + QStringLiteral("\"row\": 0, \"column\": 0, \"text\": \"Plain text\"}"));
    // A line break inside a cell is escaped in the JSON text, so each result stays on one output
    // line.
    EXPECT_EQ(lines[7], texts + QStringLiteral("\"row\": 1, \"column\": 1, \"text\": \"Line one\\nLine two\"}"));
    EXPECT_EQ(lines[9], texts + QStringLiteral("\"row\": 2, \"column\": 0, \"text\": \"Ünïcødé ÿ €\"}"));
    EXPECT_EQ(
        lines[14],
        QStringLiteral("{\"file\": \"%1\", \"sheet\": \"Corner\", \"row\": 7, \"column\": 3, \"text\": \"only D8\"}")
            .arg(cells));
    EXPECT_TRUE(
        lines.last().endsWith(QStringLiteral("\"sheet\": \"Block\", \"row\": 2, \"column\": 2, \"text\": \"c3\"}")));
}

// The texts a run prints, one per result.
QStringList texts(const CliRun& run)
{
    // A line that is not a JSON object gives an empty text here instead of stopping the
    // collection.
    QStringList found;
    for (const QString& line : run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        found << QJsonDocument::fromJson(line.toUtf8()).object().value(QStringLiteral("text")).toString();
    return found;
}

TEST(Cli, TheSamplesShowOffEveryModeWithItsExampleValues)
{
    QStringList samples;
    // Every .ods in the Samples folder is passed at once; at least five are required, so each mode
    // sees several layouts.
    for (const QString& name : QDir(QStringLiteral(TABULYNX_SOURCE_DIR "/Samples")).entryList({"*.ods"}, QDir::Files))
        samples << QStringLiteral(TABULYNX_SOURCE_DIR "/Samples/") + name;
    ASSERT_GE(samples.size(), 5);
    auto run = [&](const QStringList& mode) {
        const CliRun result = cli(mode + samples);
        // Any stderr output fails the mode; only the text field of each result is kept.
        EXPECT_EQ(result.err, QString()) << mode.join(' ').toStdString();
        return texts(result);
    };
    // By location, the help's C2 to C7: the same cells on every sheet of the same layout.
    const QStringList location = run({"location", "C2, C3, C4, C5, C6, C7"});
    EXPECT_TRUE(location.contains("North!C2 $1,020.00"));
    EXPECT_TRUE(location.contains("West!C7 $239.76"));
    EXPECT_TRUE(location.contains("March!C3 $498.12"));
    // The cell block dialog's sample: B1 to D4 of Sheet1 (files without that sheet say so).
    const CliRun block = cli(QStringList{"block", "B1", "D4", "Sheet1"} + samples);
    EXPECT_TRUE(texts(block).contains("Item, Copper kettles, Enamel mugs, Linen tea towels, In stock, 14, 230, 48, "
                                      "Reorder at, 5, 60, 20"));
    // Between the between dialog's sample markers, and the help's two examples.
    EXPECT_EQ(run({"between", "Super", "Coin"}),
              (QStringList{"b toned Morgan dollar, a ", " Eagle gold ", "fluous die crack; "}));
    const QStringList rain = run({"between", "p", "n"});
    EXPECT_TRUE(rain.contains("ai") && rain.contains("lai"));
    EXPECT_TRUE(run({"between", "remove=", " target"}).contains("maria.keller@example.com\""));
    // Text sets with the help's i, width and misery; numbers, dates and currencies as shown.
    const QStringList sets = run({"sets", "--text", "i", "--text", "width", "--text", "misery"});
    // Leading spaces in a matched cell are part of its text and must be kept.
    for (const char* line : {"An instant 's width of warmth disclosed", "   Enlightening misery.",
                             "   I, lost, was passing by--", "The door as sudden shut, and I,"})
        EXPECT_TRUE(sets.contains(line)) << line;
    const QStringList cells = run({"cells"});
    // Numbers, dates and currencies are expected as displayed, not as stored values.
    for (const char* shown : {"1 Jan 2024", "245.00 €", "100.0%", "$1,250.00", "1881"})
        EXPECT_TRUE(cells.contains(shown)) << shown;
}

TEST(Cli, ExitsZeroWhenEveryFileWasReadAndExplainsItself)
{
    const CliRun good = cli({QStringLiteral("cells"), fixture(QStringLiteral("legacy.sxc"))});
    EXPECT_EQ(good.status, 0);
    EXPECT_EQ(good.err, QString());

    // Help goes to stdout with status 0; an unknown subcommand exits 2 with the usage on stderr.
    const CliRun help = cli({QStringLiteral("--help")});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.contains(QStringLiteral("Usage: tabulynx-cli [OPTION]... SUBCOMMAND")));
    EXPECT_TRUE(help.out.contains(QStringLiteral("  cells FILE...")));

    const CliRun wrong = cli({QStringLiteral("cellz")});
    EXPECT_EQ(wrong.status, 2);
    EXPECT_TRUE(wrong.err.contains(QStringLiteral("Usage")));
}

TEST(Cli, EachModeNamesWhereItsResultsCameFrom)
{
    QTemporaryDir dir;
    // One sheet S, read row by row as A1 "<a>", B1 "<b", A2 "c>", B2 "<a>", so markers occur both
    // inside cells and across them.
    const QString book =
        writeFods(dir.filePath(QStringLiteral("book.fods")), {{QStringLiteral("S"), {{"<a>", "<b"}, {"c>", "<a>"}}}});
    const QString head = QStringLiteral("{\"file\": \"%1\", ").arg(book);
    struct Case {
        QStringList args;
        int status;
        QStringList lines;
        QString err;
    };
    // Between < and >, the results are a in A1, then "b c" spanning B1 and A2 with the cells
    // joined by a space, then a again in B2. The spanning result names only the file, and --unique
    // drops the repeated a. block lists its range column by column, A1, A2, B1, B2. location keeps
    // the address as typed, b1. The sheet name "s" does not match "S", so that file fails with
    // status 1.
    const Case cases[] = {
        // Within one cell the result names it; across cells it names the file only.
        {{"between", "<", ">"},
         0,
         {head + R"("sheet": "S", "row": 0, "column": 0, "text": "a"})", head + R"("text": "b c"})",
          head + R"("sheet": "S", "row": 1, "column": 1, "text": "a"})"},
         {}},
        {{"--unique", "between", "<", ">"},
         0,
         {head + R"("sheet": "S", "row": 0, "column": 0, "text": "a"})", head + R"("text": "b c"})"},
         {}},
        {{"location", "b1"}, 0, {head + R"("sheet": "S", "address": "b1", "text": "S!b1 <b"})"}, {}},
        {{"sets", "--text", "A", "--text", "<"},
         0,
         {head + R"("sheet": "S", "row": 0, "column": 0, "set": "A", "text": "<a>"})",
          head + R"("sheet": "S", "row": 0, "column": 0, "set": "<", "text": "<a>"})",
          head + R"("sheet": "S", "row": 0, "column": 1, "set": "<", "text": "<b"})",
          head + R"("sheet": "S", "row": 1, "column": 1, "set": "A", "text": "<a>"})",
          head + R"("sheet": "S", "row": 1, "column": 1, "set": "<", "text": "<a>"})"},
         {}},
        {{"block", "A1", "B2", "S"}, 0, {head + R"("sheet": "S", "range": "A1:B2", "text": "<a>, c>, <b, <a>"})"}, {}},
        {{"block", "A1", "B2", "s"}, 1, {}, QStringLiteral("tabulynx-cli: %1: Sheet does not exist\n").arg(book)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        // The book is always the last argument, after the mode and its values.
        const CliRun run = cli(c.args + QStringList{book});
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts), c.lines);
        EXPECT_EQ(run.err, c.err);
    }
}

TEST(Cli, RefusesArgumentsThatDoNotFit)
{
    const QString book = fixture(QStringLiteral("runs.ods"));
    const QStringList wrong[] = {
        {"sets", book},                 // no --text
        {"containing", "Tot"},          // no file
        {"between", "", "x", book},     // an empty marker
        {"cells", "--text", "a", book}, // --text belongs to sets
        {"--fast", "cells", book},      // no such option
        {"--timeout", "0", "cells", book},
        {"--max-memory", "lots", "cells", book},
        {"cells", "-x.ods"}, // a name like an option needs "--" before it
    };
    // Each refusal must exit 2 with the usage on stderr and print no results, even where a
    // readable book is named.
    for (const QStringList& args : wrong) {
        const CliRun run = cli(args);
        EXPECT_EQ(run.status, 2) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("Usage")));
        EXPECT_EQ(run.out, QString());
    }
    // Help after a subcommand exits 0 and shows that subcommand's synopsis.
    const CliRun help = cli({QStringLiteral("block"), QStringLiteral("--help")});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.contains(QStringLiteral("block UPPER-LEFT BOTTOM-RIGHT SHEET FILE...")));
}

TEST(Cli, NamesFromAListAndNamesThatLookLikeOptionsOrBreakLines)
{
    QTemporaryDir dir;
    // A copy of the legacy file named -h, passed after --, must be read as a file rather than
    // taken as the help option.
    const QString dash = dir.filePath(QStringLiteral("-h"));
    // This name with a line break is listed but never created, so it gives the run's one error
    // line.
    const QString broken = dir.filePath(QStringLiteral("two\nlines.ods"));
    QFile::copy(fixture(QStringLiteral("legacy.sxc")), dash);
    QFile::copy(fixture(QStringLiteral("legacy.sxc")), dir.filePath(QStringLiteral("plain.sxc")));
    QProcess process;
    process.setWorkingDirectory(dir.path());
    // Names come from stdin separated by NUL, so a name holding a newline stays whole.
    process.start(QStringLiteral(TABULYNX_CLI), {"cells", "--files-from", "-", "--null", "--", "-h"});
    process.write(QFile::encodeName(dir.filePath(QStringLiteral("plain.sxc"))) + '\0' + QFile::encodeName(broken) +
                  '\0');
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(300000));
    // Two readable files of three results each give six lines.
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // "-h" is a file here, read first; then the listed names in their order.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_TRUE(lines[0].contains("\"file\": \"-h\""));
    EXPECT_TRUE(lines[3].contains("plain.sxc"));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
    // The line break in the name is written as a backslash and n, keeping the error on one line.
    EXPECT_TRUE(err.startsWith("tabulynx-cli: " + dir.filePath("two\\nlines.ods") + ": ")) << err.toStdString();
    // The unreadable listed name alone makes the status 1.
    EXPECT_EQ(process.exitCode(), 1);
}

TEST(Cli, AFileNamedLikeTheListOptionIsReadAfterTheDoubleDash)
{
    QTemporaryDir dir;
    // A copy of runs.ods named --files-from: after -- this word is a file, before it an option.
    QFile::copy(fixture("runs.ods"), dir.filePath("--files-from"));
    QFile::copy(fixture("cells.ods"), dir.filePath("plain.ods"));
    QFile list(dir.filePath("list"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("plain.ods\n");
    list.close();
    auto run = [&](const QStringList& args) {
        QProcess process;
        process.setWorkingDirectory(dir.path());
        // Builtin engine and one job for every run, so repeated runs print the same bytes.
        process.start(QStringLiteral(TABULYNX_CLI), QStringList{"--engine", "builtin", "--jobs", "1"} + args);
        EXPECT_TRUE(process.waitForFinished(60000));
        return CliRun{process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                      QString::fromUtf8(process.readAllStandardError())};
    };
    // What the mode prints for each file, named by its full path, then by its name as given.
    auto expected = [&](const QStringList& mode, const QStringList& files) {
        // Each file is run alone by its full path, and the folder prefix is stripped, so names
        // match those given relative to the working directory.
        QString out;
        for (const QString& file : files)
            out += run(mode + QStringList{dir.filePath(file)}).out.replace(dir.path() + "/", QString());
        return out;
    };
    struct Case {
        QStringList args;
        QStringList mode;
        QStringList files; // in the order they are read
    };
    // In the third case, the two --files-from names after -- are read before the listed plain.ods,
    // so names on the command line come before listed ones. In the containing cases, the first
    // argument after -- is the text to look for, and only later ones are files.
    const Case cases[] = {
        {{"cells", "--", "--files-from"}, {"cells"}, {"--files-from"}},
        {{"cells", "--files-from", "list", "--", "--files-from"}, {"cells"}, {"--files-from", "plain.ods"}},
        {{"--files-from", "list", "cells", "--", "--files-from", "--files-from"},
         {"cells"},
         {"--files-from", "--files-from", "plain.ods"}},
        {{"--files-from", "list", "cells"}, {"cells"}, {"plain.ods"}},
        {{"containing", "--files-from", "list", "--", "Plain"}, {"containing", "Plain"}, {"plain.ods"}},
        {{"containing", "--files-from", "list", "--", "e", "--files-from"},
         {"containing", "e"},
         {"--files-from", "plain.ods"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const QString want = expected(c.mode, c.files);
        // An empty expectation would make the comparison below pass without checking anything.
        ASSERT_FALSE(want.isEmpty());
        const CliRun got = run(c.args);
        EXPECT_EQ(got.status, 0);
        EXPECT_EQ(got.err, QString());
        EXPECT_EQ(got.out, want);
    }
}

TEST(Cli, NamesThatAreNotUtf8AreReadAndNamedBackByteForByte)
{
    // Python passes and reads names as bytes; the program must keep them.
    QTemporaryDir dir;
    // A Python child works with names as raw bytes throughout. It copies the fixture under two
    // non-UTF-8 names and passes one on the command line and one through a NUL-separated stdin
    // list, with a missing name after them. It then reports, as JSON, the status, whether the
    // printed file names equal the given bytes in order, and stderr.
    QProcess python;
    python.start("python3", {"-c", R"(
import json, os, shutil, subprocess, sys
cli, fixture, folder = sys.argv[1:4]
d = os.fsencode(folder)
given = d + b'/caf\xe9.sxc'             # Latin-1, on the command line
listed = d + b'/\xff\xfe list.sxc'      # never UTF-8, from a NUL-separated list
missing = d + b'/gone\xe9\nx.sxc'
for name in (given, listed):
    shutil.copy(fixture, name)
run = subprocess.run([os.fsencode(cli), b'cells', b'--jobs', b'1', b'--files-from', b'-', b'--null', b'--', given, missing],
                     input=listed + b'\0', capture_output=True)
files = []
for line in run.stdout.decode().splitlines():
    name = os.fsencode(json.loads(line)['file'])
    if name not in files:
        files.append(name)
for name in (given, listed):
    os.remove(name)
print(json.dumps({'status': run.returncode, 'same': files == [given, listed],
                  'err': run.stderr.decode('utf-8', 'replace')}))
)",
                             QStringLiteral(TABULYNX_CLI), fixture("legacy.sxc"), dir.path()});
    ASSERT_TRUE(python.waitForFinished(300000));
    const QJsonObject result = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    // An empty result means the script itself failed, so its stderr is shown instead.
    ASSERT_FALSE(result.isEmpty()) << python.readAllStandardError().toStdString();
    EXPECT_TRUE(result["same"].toBool()); // both files read, and named with their own bytes
    // The missing name alone accounts for status 1.
    EXPECT_EQ(result["status"].toInt(), 1);
    // The missing one is reported on one line, its odd bytes written out.
    EXPECT_EQ(result["err"].toString(), "tabulynx-cli: " + dir.path() + "/gone\\xe9\\nx.sxc: The file " + dir.path() +
                                            "/gone\\xe9\\nx.sxc does not exist.\n");
}

TEST(Cli, AStopSignalEndsAfterTheLineBeingPrintedAndLeavesNothing)
{
    QTemporaryDir dir;
    QStringList files{"cells"};
    // Forty copies of one sample give enough output that the signal lands while lines are still
    // being printed.
    for (int i = 0; i < 40; ++i) {
        files << dir.filePath(QStringLiteral("book%1.ods").arg(i));
        QFile::copy(QStringLiteral(TABULYNX_SOURCE_DIR "/Samples/Quarterly Sales.ods"), files.last());
    }
    for (const int sig : {SIGTERM, SIGINT}) {
        QProcess process;
        process.start(QStringLiteral(TABULYNX_CLI), files);
        ASSERT_TRUE(process.waitForStarted());
        QByteArray out;
        // Stop it in the middle of its output.
        while (out.count('\n') < 200 && process.state() == QProcess::Running) {
            process.waitForReadyRead(1000);
            out += process.readAllStandardOutput();
        }
        ::kill(pid_t(process.processId()), sig);
        ASSERT_TRUE(process.waitForFinished(60000));
        out += process.readAllStandardOutput();
        // The signal must end the process itself, so QProcess sees a crash exit, for SIGTERM and
        // SIGINT alike.
        EXPECT_EQ(process.exitStatus(), QProcess::CrashExit) << sig; // ended by the signal, as usual
        // Output ending in a newline means no line was cut off midway; each remaining line must be
        // a whole JSON object.
        EXPECT_TRUE(out.endsWith('\n'));
        EXPECT_LT(out.count('\n'), 40 * 128);
        for (const QByteArray& line : out.split('\n')) {
            if (!line.isEmpty()) {
                EXPECT_TRUE(line.startsWith("{\"file\": ") && line.endsWith("\"}")) << line.constData();
            }
        }
        EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()), QString());
        // No temporary run folder named after this process id may be left in the temporary
        // directory.
        EXPECT_EQ(QDir::temp().entryList({QStringLiteral("tabulynx-run-%1-*").arg(process.processId())}, QDir::Dirs),
                  QStringList{});
    }
}

// Whether a spreadsheet holds a function that the office recalculates at every load.
bool hasVolatileFunctions(const QString& file)
{
    // Reads the flat file itself, or content.xml from the zip, and searches case-insensitively for
    // RAND, RANDBETWEEN, NOW or TODAY followed by an opening parenthesis. Exit 0 means found; a
    // timeout or a failed Python counts as not found.
    QProcess python;
    python.start(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import re,sys,zipfile\np=sys.argv[1]\n"
                        "d=open(p,'rb').read() if p.endswith('.fods') else zipfile.ZipFile(p).read('content.xml')\n"
                        "sys.exit(0 if re.search(rb'(RAND|RANDBETWEEN|NOW|TODAY)\\(',d,re.I) else 1)"),
         file});
    return python.waitForFinished(60000) && python.exitCode() == 0;
}

// The same bytes on both streams, whether one office reads the files or two; only a cell whose
// formula the office recalculates at every load (RAND, NOW, ...) may show another value.
void expectSameWithTwoJobs(const QStringList& files, const QString& mode = "cells")
{
    // Bounds that a busy test machine cannot reach on the corpus's largest sheet.
    const QStringList options{"--timeout", "600", "--jobs"};
    const CliRun one = cli(options + QStringList{"1"} + mode.split(' ') + files);
    const CliRun two = cli(options + QStringList{"2"} + mode.split(' ') + files);
    // Only the job count differs between the two runs, so status and stderr must match exactly.
    EXPECT_EQ(one.status, two.status);
    EXPECT_EQ(one.err, two.err);
    EXPECT_FALSE(one.out.isEmpty());
    const QStringList a = one.out.split('\n');
    const QStringList b = two.out.split('\n');
    // Equal line counts mean every file gave the same number of results under either job count.
    ASSERT_EQ(a.size(), b.size());
    QSet<QString> recalculated;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) {
            // Everything before the text field names the file and place of the result; that prefix
            // must match, and only the text may differ.
            const qsizetype text = a[i].indexOf(QStringLiteral("\"text\": "));
            ASSERT_EQ(a[i].left(text), b[i].left(text)) << "line " << i; // the same cell, in the same place
            // A differing line is allowed only when its file holds a volatile function, checked
            // after the loop.
            recalculated << QJsonDocument::fromJson(a[i].toUtf8()).object().value("file").toString();
        }
    for (const QString& file : recalculated)
        EXPECT_TRUE(hasVolatileFunctions(file)) << file.toStdString();
}

TEST(Cli, TwoJobsPrintWhatOneJobPrints)
{
    QStringList files;
    for (const QString& name : QDir(QStringLiteral(TABULYNX_SOURCE_DIR "/Samples")).entryList({"*.ods"}, QDir::Files))
        files << QStringLiteral(TABULYNX_SOURCE_DIR "/Samples/") + name;
    // A missing file is included, so error output and status must also agree.
    files << fixture("cells.ods") << fixture("no such file.ods") << fixture("legacy.sxc") << fixture("runs.ods");
    // With less memory for reading ahead, in ReadingTest.
    expectSameWithTwoJobs(files);
}

TEST(Cli, TwoJobsPrintWhatOneJobPrintsOnTheCorpus)
{
    QStringList files;
    for (const CorpusFile& file : corpusFiles())
        files << file.path;
    // Skipped rather than failed when no corpus files are found.
    if (files.isEmpty())
        GTEST_SKIP() << "the shared corpus is not here";
    expectSameWithTwoJobs(files);
}

TEST(Cli, SeveralJobsReadWhatTheBuiltinReaderTakesWithoutOfficeOrTemporaryFiles)
{
    // No office to start, and a file where the temporary folder should be: a run that started an
    // office or kept results in a temporary file would fail (without memory for reading ahead, in
    // ReadingTest).
    QTemporaryDir dir;
    // A plain file stands where TMPDIR points, so creating any temporary file or folder under it
    // fails.
    QFile notAFolder(dir.filePath("not-a-folder"));
    ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
    notAFolder.close();
    // The office program path leads nowhere, so any attempt to start the office fails.
    const QStringList environment{"TMPDIR=" + notAFolder.fileName(), "TABULYNX_OFFICE_PROGRAM=/nonexistent/program"};
    QStringList files;
    // Eight rounds of the same four files give several jobs enough work to run at once.
    for (int i = 0; i < 8; ++i)
        files << fixture("cells.ods") << fixture("runs.fods") << fixture("runs.ods")
              << QStringLiteral(TABULYNX_SOURCE_DIR "/Samples/Inventory.ods");
    files << fixture("no such file.ods") << fixture("cells.fods");
    const QStringList modes[] = {
        {"cells"}, {"--format", "csv", "containing", "e"}, {"--unique", "sets", "--text", "o"}};
    for (const QStringList& mode : modes) {
        const CliRun one = cli(QStringList{"--jobs", "1"} + mode + files, environment);
        EXPECT_EQ(one.status, 1);
        // Exactly one error line, from the missing file: every other file must be read by the
        // built-in reader.
        EXPECT_EQ(one.err.count('\n'), 1) << one.err.toStdString(); // the missing file alone
        EXPECT_FALSE(one.out.isEmpty());
        for (const char* jobs : {"2", "3"}) {
            SCOPED_TRACE(mode.join(' ').toStdString() + " --jobs " + jobs);
            const CliRun several = cli(QStringList{"--jobs", jobs} + mode + files, environment);
            EXPECT_EQ(several.status, one.status);
            EXPECT_EQ(several.err, one.err);
            // Two and three jobs must match one job byte for byte on every stream and in status.
            EXPECT_EQ(several.out, one.out);
        }
    }
}

TEST(Cli, SeveralJobsGiveTheFilesThatNeedTheOfficeToTheirOffices)
{
    // Among files the built-in reader takes, some that only the office reads exactly.
    QTemporaryDir dir;
    // A cell holding a tab between a and b; sheet T must appear in the output whichever reader
    // takes it.
    const QString tabbed = writeFods(dir.filePath("tabbed.fods"), {{"T", {{"a\tb", "c"}}}});
    QStringList files;
    for (int i = 0; i < 3; ++i)
        files << fixture("cells.ods") << tabbed << fixture("runs.ods") << fixture("legacy.sxc") << fixture("runs.fods");
    {
        // Whatever the memory for reading ahead, in ReadingTest.
        const CliRun one = cli(QStringList{"--jobs", "1", "cells"} + files);
        const CliRun two = cli(QStringList{"--jobs", "2", "cells"} + files);
        EXPECT_EQ(one.status, 0);
        EXPECT_EQ(one.err, QString());
        EXPECT_TRUE(one.out.contains("\"sheet\": \"T\"")) << one.out.toStdString();
        EXPECT_EQ(two.status, one.status);
        EXPECT_EQ(two.err, one.err);
        EXPECT_EQ(two.out, one.out);
    }
    // Without an office, the run stops at the first file that needs it, with everything before it.
    const QStringList noOffice{"TABULYNX_OFFICE_PROGRAM=/nonexistent/program"};
    // With the office unreachable, one and two jobs must stop at the same file and print the same
    // output before it.
    const CliRun one = cli(QStringList{"--jobs", "1", "cells"} + files, noOffice);
    const CliRun two = cli(QStringList{"--jobs", "2", "cells"} + files, noOffice);
    EXPECT_EQ(one.status, 1);
    EXPECT_TRUE(one.err.contains("The office suite is not installed")) << one.err.toStdString();
    EXPECT_EQ(two.status, one.status);
    EXPECT_EQ(two.err, one.err);
    EXPECT_EQ(two.out, one.out);
}

TEST(Cli, SeparatedValuesCarryTheSameRecordsWithAHeader)
{
    const QStringList files{fixture("cells.ods"), fixture("runs.ods")};
    // The JSON texts of the same sets run are the reference for the last column of each
    // separated-values row.
    const QStringList json = texts(cli(QStringList{"sets", "--text", "e", "--text", "t"} + files));
    ASSERT_FALSE(json.isEmpty());
    for (const char* format : {"csv", "tsv"}) {
        const CliRun run = cli(QStringList{"--format", format, "sets", "--text", "e", "--text", "t"} + files);
        EXPECT_EQ(run.status, 0);
        // A standard reader gets the header and every text back, line breaks and quotes included.
        QProcess python;
        // Python's csv reader parses the output with the format's delimiter and prints the rows as
        // a JSON array.
        python.start("python3", {"-c",
                                 "import csv,json,sys\n"
                                 "rows=list(csv.reader(sys.stdin, delimiter=sys.argv[1]))\n"
                                 "print(json.dumps(rows))",
                                 QString::fromLatin1(format) == "csv" ? "," : "\t"});
        python.write(run.out.toUtf8());
        python.closeWriteChannel();
        ASSERT_TRUE(python.waitForFinished(30000));
        const QJsonArray rows = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
        // One row more than the JSON results: the header.
        ASSERT_EQ(rows.size(), json.size() + 1) << format;
        // The sets mode adds a set column before the text.
        EXPECT_EQ(rows[0].toArray().toVariantList(), QVariantList({"file", "sheet", "row", "column", "set", "text"}));
        for (qsizetype i = 0; i < json.size(); ++i)
            EXPECT_EQ(rows[i + 1].toArray().last().toString(), json[i]) << format << " row " << i;
    }
}

TEST(Cli, SeparatedValuesAreQuotedExactlyWhereTheyMustBe)
{
    // Names with either separator, and one whose byte is not UTF-8 (U+FFFD in a text file).
    QTemporaryDir dir;
    const std::vector<FodsSheet> sheets{{"S", {{"plain", "a,b", "say \"hi\""}, {"two\nlines", "Ünï €", "€,x", "end"}}}};
    // The same sheet under two names, one with a comma and one with a tab, so each format must
    // quote the file name only where its own separator appears.
    const QString comma = writeFods(dir.filePath("my,book.fods"), sheets);
    const QString tab = writeFods(dir.filePath("my\tbook.fods"), sheets);
    const QByteArray odd = QFile::encodeName(dir.path()) + "/caf\xe9.fods";
    // A hard link gives the comma book a Latin-1 name that can only be reached through bytes.
    ASSERT_EQ(::link(QFile::encodeName(comma).constData(), odd.constData()), 0);
    struct Unlink {
        QByteArray name;
        ~Unlink() { ::unlink(name.constData()); } // a name QDir cannot spell, so cannot remove
    } unlink{odd};
    const QString shownOdd = dir.path() + QStringLiteral("/caf\uFFFD.fods");
    auto lines = [](const QString& head, const QStringList& tails) {
        QString out;
        for (const QString& tail : tails)
            out += head + tail + "\n";
        return out;
    };
    const QString csv = "file,sheet,row,column,text\n";
    const QString tsv = "file\tsheet\trow\tcolumn\ttext\n";
    struct Case {
        QStringList args;
        QString out;
    };
    // A field is quoted only when it holds the format's separator, a double quote or a line break,
    // with inner quotes doubled. So csv quotes "a,b" and "€,x", while tsv leaves them bare; both
    // quote the say "hi" and two-line cells; and only tsv quotes the tab-named file.
    const Case cases[] = {
        {{"--format", "csv", "cells", comma},
         csv + lines("\"" + comma + "\",S,", {"0,0,plain", "0,1,\"a,b\"", "0,2,\"say \"\"hi\"\"\"",
                                              "1,0,\"two\nlines\"", "1,1,Ünï €", "1,2,\"€,x\"", "1,3,end"})},
        {{"--format", "tsv", "cells", comma},
         tsv + lines(comma + "\tS\t", {"0\t0\tplain", "0\t1\ta,b", "0\t2\t\"say \"\"hi\"\"\"", "1\t0\t\"two\nlines\"",
                                       "1\t1\tÜnï €", "1\t2\t€,x", "1\t3\tend"})},
        {{"--format", "csv", "containing", "e", tab}, csv + lines(tab + ",S,", {"1,0,\"two\nlines\"", "1,3,end"})},
        {{"--format", "tsv", "containing", "e", tab},
         tsv + lines("\"" + tab + "\"\tS\t", {"1\t0\t\"two\nlines\"", "1\t3\tend"})},
        // A result across cells has no sheet, row or column: those fields are empty.
        {{"--format", "csv", "between", "plain", "say", comma}, csv + "\"" + comma + "\",,,,\" a,b \"\n"},
        {{"--format", "csv", "containing", "e", "--files-from", "-"},
         csv + lines(shownOdd + ",S,", {"1,0,\"two\nlines\"", "1,3,end"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QProcess process;
        process.start(QStringLiteral(TABULYNX_CLI), QStringList{"--engine", "builtin"} + c.args);
        // Every case is given the odd name on stdin, but only the --files-from - case reads it.
        process.write(odd + '\n');
        process.closeWriteChannel();
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()), QString());
        EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()), c.out);
        EXPECT_EQ(process.exitCode(), 0);
    }
}

TEST(Cli, AlignedTextIsTheWindowsTextExport)
{
    // The same rows through the window's own export, as a results list with the file beside each.
    const QStringList files{fixture("cells.ods"), fixture("runs.ods")};
    const CliRun json = cli(QStringList{"cells"} + files);
    ASSERT_EQ(json.status, 0);
    // A results list like the window's: the file in the first column and each text as its
    // sub-item.
    results::MemoryReportList list;
    list.addColumn("Source Filename", 3000);
    list.addColumn("Extraction Results", 4400);
    for (const QString& line : json.out.split('\n', Qt::SkipEmptyParts)) {
        const QJsonObject object = QJsonDocument::fromJson(line.toUtf8()).object();
        list.addRow(object["file"].toString());
        list.addSubItem(list.rowCount() - 1, object["text"].toString());
    }
    ASSERT_GT(list.rowCount(), 3);
    QTemporaryDir dir;
    ScriptedToolkit toolkit;
    results::SaveListviewProperlySpaced(list, dir.filePath("window.txt"), nullptr, toolkit);
    QFile window(dir.filePath("window.txt"));
    ASSERT_TRUE(window.open(QIODevice::ReadOnly));

    for (const char* jobs : {"1", "2"}) {
        QProcess process;
        process.start(QStringLiteral(TABULYNX_CLI), QStringList{"--format", "text", "--jobs", jobs, "cells"} + files);
        ASSERT_TRUE(process.waitForFinished(300000));
        EXPECT_EQ(process.exitCode(), 0);
        // The aligned text must equal the window's export byte for byte, with one job and with
        // two.
        EXPECT_EQ(process.readAllStandardOutput(), window.readAll()) << jobs << " job(s)";
        // Rewinds the export so the next job count is compared with the whole file again.
        window.seek(0);
    }
}

TEST(Cli, EveryModeGivesTheSameResultsWithEitherEngine)
{
    QStringList files{fixture("runs.ods"), fixture("runs.fods"), fixture("cells.ods"), fixture("legacy.sxc")};
    for (const QString& name : QDir(QStringLiteral(TABULYNX_SOURCE_DIR "/Samples")).entryList({"*.ods"}, QDir::Files))
        files << QStringLiteral(TABULYNX_SOURCE_DIR "/Samples/") + name;
    // Each mode once, plus --unique.
    const QStringList modes[] = {
        {"cells"},
        {"containing", "t"},
        {"without", "a"},
        {"location", "A1, b2, C2:C3"},
        {"block", "A1", "B3", "Sheet1"},
        {"between", "a", "e"},
        {"sets", "--text", "e", "--text", "To"},
        {"--unique", "cells"},
    };
    for (const QStringList& mode : modes) {
        const CliRun office = cli(QStringList{"--engine", "office"} + mode + files);
        const CliRun automatic = cli(QStringList{"--engine", "auto"} + mode + files);
        EXPECT_FALSE(office.out.isEmpty()) << mode.join(' ').toStdString();
        // auto must print exactly what office prints for every mode, on both streams and in
        // status.
        EXPECT_EQ(automatic.out, office.out) << mode.join(' ').toStdString();
        EXPECT_EQ(automatic.err, office.err) << mode.join(' ').toStdString();
        EXPECT_EQ(automatic.status, office.status);
    }
}

TEST(Cli, TheBuiltinEngineWorksWithoutTheOffice)
{
    // A formula the office recalculates at every load: only the office can tell its text.
    QTemporaryDir dir;
    // A flat file whose only cell has a RAND formula with a cached value of 0.5; the builtin
    // engine must refuse it rather than print the cached value.
    const QString random = writeFodsMarkup(
        dir.filePath("random.fods"),
        {{"S", {"<table:table-cell table:formula=\"of:=RAND()\" office:value-type=\"float\" office:value=\"0.5\"/>"}}});
    const CliRun office = cli({"--engine", "office", "cells", fixture("runs.ods"), fixture("cells.ods")});
    // The office is unreachable here, so the two fixtures' results must come from the built-in
    // reader alone and match the office's output.
    const CliRun run = cli({"--engine", "builtin", "cells", fixture("runs.ods"), fixture("cells.ods"), random},
                           {"TABULYNX_OFFICE_PROGRAM=/nonexistent/office/program"});
    // Status 1 comes from the random book alone.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, office.out);
    // What only the office could read exactly is a failure with its reason.
    EXPECT_EQ(run.err, "tabulynx-cli: " + random + ": " + random +
                           " needs the office: a formula that the office recalculates or links elsewhere.\n");
}

} // namespace
