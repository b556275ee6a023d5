#include "cli/Reading.h"
#include "Fods.h"
#include "OfficeFixture.h"

#include <QDir>
#include <QTemporaryDir>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <random>

#include <gtest/gtest.h>

namespace {

using cli::Format;

// What a printer wrote into memory.
class Captured {
public:
    Captured() : file_(::open_memstream(&data_, &size_)) {}
    ~Captured()
    {
        std::fclose(file_);
        std::free(data_);
    }
    Captured(const Captured&) = delete;
    Captured& operator=(const Captured&) = delete;
    std::FILE* file() const { return file_; }
    QByteArray bytes()
    {
        std::fflush(file_);
        return QByteArray(data_, qsizetype(size_));
    }

private:
    char* data_ = nullptr;
    size_t size_ = 0;
    std::FILE* file_;
};

// What reading the files printed, and the problem of each file that had one, by its index.
struct Read {
    QByteArray out;
    std::map<qsizetype, QString> problems;
    QString unavailable;
};

struct Mode {
    QStringList args; // the subcommand and its arguments
    QStringList setTexts;
    Format format;
    bool unique;
};

cli::ModeCall modeCall(const Mode& mode)
{
    QStringList args = mode.args;
    const QString name = args.takeFirst();
    cli::ModeCall call;
    QString reason;
    EXPECT_TRUE(cli::makeMode(name, args, mode.setTexts, true, call, reason)) << reason.toStdString();
    return call;
}

// Reads the files as drain(index, out) hands each over, in order, as the command line does.
template <typename Drain>
Read readInTurn(const QStringList& files, const Mode& mode, const cli::ModeCall& call, Drain drain)
{
    Read read;
    Captured captured;
    {
        cli::Printer out(mode.unique && call.dropsDuplicates, {}, captured.file());
        out.setFormat(mode.format, call.columns);
        out.begin();
        for (qsizetype i = 0; i < files.size(); ++i) {
            const cli::Outcome outcome = drain(i, out);
            EXPECT_FALSE(outcome.outputClosed || outcome.interrupted);
            if (!outcome.problem.isEmpty())
                read.problems[i] = outcome.problem;
            read.unavailable = outcome.unavailable;
            if (!outcome.unavailable.isEmpty())
                break;
        }
        EXPECT_TRUE(out.end());
    }
    read.out = captured.bytes();
    return read;
}

// One file after another with one suite, as one job reads them.
Read readOneByOne(const QStringList& files, const Mode& mode, office::Suite& office, office::Engine engine)
{
    const cli::ModeCall call = modeCall(mode);
    office::EngineSuite suite(office, engine);
    return readInTurn(files, mode, call,
                      [&](qsizetype i, cli::Printer& out) { return cli::readFile(suite, call, files[i], out); });
}

Read readInParallel(const QStringList& files, const Mode& mode, cli::ReadingOptions options,
                    office::Suite& printerOffice)
{
    const cli::ModeCall call = modeCall(mode);
    options.format = mode.format;
    options.keepTexts = (mode.unique && call.dropsDuplicates) || mode.format == Format::Text;
    cli::ParallelReader reader(files, call, options, printerOffice);
    const Read read =
        readInTurn(files, mode, call, [&](qsizetype i, cli::Printer& out) { return reader.drain(i, out); });
    reader.quit();
    return read;
}

// Books of a seeded variety: from a few cells to some thousands (the largest are read first),
// texts with separators, quotes, line breaks and letters beyond ASCII, and empty cells.
QStringList generatedBooks(const QString& folder, int count, unsigned seed)
{
    std::mt19937 random(seed);
    auto below = [&](int n) { return int(random() % unsigned(n)); };
    const QStringList pieces{"a", "e", "o", "To", ",", "\"", "\n", "é", "€", " ", "x", "😀"};
    QStringList books;
    for (int b = 0; b < count; ++b) {
        std::vector<FodsSheet> sheets;
        const int rows = below(4) == 0 ? 100 + below(300) : 1 + below(12);
        for (int s = 1 + below(3); s > 0; --s) {
            FodsSheet sheet{QStringLiteral("S%1").arg(sheets.size()), {}};
            for (int r = 0; r < rows; ++r) {
                QStringList row;
                for (int c = 1 + below(4); c > 0; --c) {
                    QString text;
                    for (int k = below(5); k > 0; --k)
                        text += pieces[below(int(pieces.size()))];
                    row << text;
                }
                sheet.rows.push_back(row);
            }
            sheets.push_back(sheet);
        }
        books << writeFods(QStringLiteral("%1/book%2.fods").arg(folder).arg(b), sheets);
    }
    return books;
}

const std::vector<Mode> kModes{
    {{"cells"}, {}, Format::Jsonl, false},
    {{"containing", "e"}, {}, Format::Csv, false},
    {{"location", "A1, B2"}, {}, Format::Tsv, false},
    {{"block", "A1", "C3", "S2"}, {}, Format::Jsonl, true},
    {{"between", "a", "e"}, {}, Format::Text, false},
    {{"sets"}, {"e", "o"}, Format::Jsonl, true},
};

TEST(ParallelReader, KeepsTheFileOrderAndReportsAFailingFileWhileTheOthersAreRead)
{
    QTemporaryDir dir;
    QStringList files = generatedBooks(dir.path(), 24, 20240611);
    // A file that is not there, and one the built-in reader cannot read exactly, among the others.
    const QString missing = dir.filePath("no such book.fods");
    const QString random = writeFodsMarkup(
        dir.filePath("random.fods"),
        {{"S0",
          {"<table:table-cell table:formula=\"of:=RAND()\" office:value-type=\"float\" office:value=\"0.5\"/>"}}});
    files.insert(3, missing);
    files.insert(11, random);
    files << fixture("cells.ods") << fixture("runs.fods");
    // Every mode finds something in the last file.
    const QString last = writeFods(dir.filePath("last.fods"),
                                   {{"S0", {{"a e o To"}}}, {"S1", {{"x,y"}}}, {"S2", {{"a e o To", "x,y"}}}});
    files << last;
    office::LibreOfficeSuite noOffice(QStringLiteral("/nonexistent/program"));
    for (const Mode& mode : kModes) {
        const Read one = readOneByOne(files, mode, noOffice, office::Engine::Builtin);
        ASSERT_TRUE(one.problems.count(3) && one.problems.count(11)) << mode.args.join(' ').toStdString();
        // The built-in reader leaves a cell block to the office: every file fails, and is reported.
        if (mode.args[0] == "block")
            EXPECT_EQ(one.problems.size(), size_t(files.size()));
        else
            EXPECT_TRUE(one.out.contains(QFile::encodeName(last))) << mode.args.join(' ').toStdString();
        for (const int jobs : {2, 3})
            for (const size_t readAhead : {size_t(0), size_t(4096), cli::ReadingOptions().readAheadBytes}) {
                SCOPED_TRACE(mode.args.join(' ').toStdString() + ", " + std::to_string(jobs) + " jobs, " +
                             std::to_string(readAhead) + " bytes read ahead");
                cli::ReadingOptions options;
                options.jobs = jobs;
                options.engine = office::Engine::Builtin;
                options.readAheadBytes = readAhead;
                const Read several = readInParallel(files, mode, options, noOffice);
                EXPECT_EQ(several.out, one.out);
                EXPECT_EQ(several.problems, one.problems);
                EXPECT_EQ(several.unavailable, QString());
            }
    }
}

// Sets environment variables for as long as it lives.
class Environment {
public:
    explicit Environment(std::map<const char*, QByteArray> values)
    {
        for (const auto& [name, value] : values) {
            before_[name] = qgetenv(name);
            qputenv(name, value);
        }
    }
    ~Environment()
    {
        for (const auto& [name, value] : before_)
            value.isNull() ? qunsetenv(name) : qputenv(name, value);
    }

private:
    std::map<const char*, QByteArray> before_;
};

TEST(ParallelReader, ReadsWhatTheBuiltinReaderTakesWithoutOfficeOrTemporaryFilesWhateverTheMemory)
{
    // No office to start, a file where the temporary folder should be, and no memory for results
    // read ahead: reading that started an office or kept results in a temporary file would fail.
    QTemporaryDir dir;
    QFile notAFolder(dir.filePath("not-a-folder"));
    ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
    notAFolder.close();
    const Environment environment(
        {{"TMPDIR", QFile::encodeName(notAFolder.fileName())}, {"TABULYNX_OFFICE_PROGRAM", "/nonexistent/program"}});
    QStringList files;
    for (int i = 0; i < 8; ++i)
        files << fixture("cells.ods") << fixture("runs.fods") << fixture("runs.ods")
              << QStringLiteral(TABULYNX_SOURCE_DIR "/Samples/Inventory.ods");
    files << fixture("no such file.ods") << fixture("cells.fods");
    office::LibreOfficeSuite noOffice;
    const Mode modes[] = {{{"cells"}, {}, Format::Jsonl, false},
                          {{"containing", "e"}, {}, Format::Csv, false},
                          {{"sets"}, {"o"}, Format::Jsonl, true}};
    for (const Mode& mode : modes) {
        const Read one = readOneByOne(files, mode, noOffice, office::Engine::Auto);
        EXPECT_EQ(one.problems.size(), 1u); // the missing file alone
        EXPECT_FALSE(one.out.isEmpty());
        for (const int jobs : {2, 3}) {
            SCOPED_TRACE(mode.args.join(' ').toStdString() + ", " + std::to_string(jobs) + " jobs");
            cli::ReadingOptions options;
            options.jobs = jobs;
            options.readAheadBytes = 0;
            const Read several = readInParallel(files, mode, options, noOffice);
            EXPECT_EQ(several.out, one.out);
            EXPECT_EQ(several.problems, one.problems);
            EXPECT_EQ(several.unavailable, QString());
        }
    }
}

TEST(ParallelReader, ResultsReadAheadGoToATemporaryFileOnlyPastTheMemoryGivenForThem)
{
    // Without a temporary folder, a file whose results had to wait there fails with that reason.
    QTemporaryDir dir;
    QFile notAFolder(dir.filePath("not-a-folder"));
    ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
    notAFolder.close();
    const Environment environment({{"TMPDIR", QFile::encodeName(notAFolder.fileName())}});
    const QStringList files(6, fixture("runs.fods"));
    office::LibreOfficeSuite noOffice(QStringLiteral("/nonexistent/program"));
    // A mode that does more than visit the texts is run by the reading threads, which keep its results.
    const Mode location{{"location", "A1, B2"}, {}, Format::Jsonl, false};
    for (const size_t readAhead : {size_t(0), cli::ReadingOptions().readAheadBytes}) {
        SCOPED_TRACE(std::to_string(readAhead) + " bytes read ahead");
        cli::ReadingOptions options;
        options.jobs = 2;
        options.engine = office::Engine::Builtin;
        options.readAheadBytes = readAhead;
        const Read read = readInParallel(files, location, options, noOffice);
        if (readAhead == 0) {
            ASSERT_FALSE(read.problems.empty());
            for (const auto& [index, problem] : read.problems)
                EXPECT_TRUE(problem.startsWith("cannot make a temporary file")) << problem.toStdString();
        } else {
            EXPECT_TRUE(read.problems.empty());
            EXPECT_EQ(read.out, readOneByOne(files, location, noOffice, office::Engine::Builtin).out);
        }
    }
}

TEST(ParallelReader, TwoJobsPrintWhatOneJobPrintsWhateverTheMemoryForReadingAhead)
{
    // Files the built-in reader takes, and files that only the office reads (exactly): these go
    // to the reading threads' own offices, and their results to a temporary file once memory is
    // used up, here at once.
    QTemporaryDir dir;
    QStringList samples;
    for (const QString& name : QDir(QStringLiteral(TABULYNX_SOURCE_DIR "/Samples")).entryList({"*.ods"}, QDir::Files))
        samples << QStringLiteral(TABULYNX_SOURCE_DIR "/Samples/") + name;
    samples << fixture("cells.ods") << fixture("no such file.ods") << fixture("legacy.sxc") << fixture("runs.ods");
    const QString tabbed = writeFods(dir.filePath("tabbed.fods"), {{"T", {{"a\tb", "c"}}}});
    QStringList mixed;
    for (int i = 0; i < 3; ++i)
        mixed << fixture("cells.ods") << tabbed << fixture("runs.ods") << fixture("legacy.sxc") << fixture("runs.fods");
    struct Case {
        QStringList files;
        Mode mode;
        size_t readAhead;
    };
    const Case cases[] = {
        {samples, {{"cells"}, {}, Format::Jsonl, false}, 0},
        {samples, {{"containing", "e"}, {}, Format::Jsonl, true}, 0},
        {mixed, {{"cells"}, {}, Format::Jsonl, false}, 0},
        {mixed, {{"cells"}, {}, Format::Jsonl, false}, 100000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode.args.join(' ').toStdString() + ", " + std::to_string(c.readAhead) + " bytes read ahead");
        const Read one = readOneByOne(c.files, c.mode, sharedOffice(), office::Engine::Auto);
        EXPECT_FALSE(one.out.isEmpty());
        EXPECT_EQ(one.unavailable, QString());
        cli::ReadingOptions options;
        options.bounds.time = std::chrono::minutes(10);
        options.jobs = 2;
        options.readAheadBytes = c.readAhead;
        const Read two = readInParallel(c.files, c.mode, options, sharedOffice());
        EXPECT_EQ(two.out, one.out);
        EXPECT_EQ(two.problems, one.problems);
        EXPECT_EQ(two.unavailable, one.unavailable);
    }
    // The mixed files are all read, the tabbed one by an office.
    const Read mixedRead =
        readOneByOne(mixed, {{"cells"}, {}, Format::Jsonl, false}, sharedOffice(), office::Engine::Auto);
    EXPECT_TRUE(mixedRead.problems.empty());
    EXPECT_TRUE(mixedRead.out.contains("\"sheet\": \"T\""));
}

TEST(ParallelReader, AClosedOutputStopsTheReadingOfFurtherFiles)
{
    QTemporaryDir dir;
    QStringList files;
    for (int i = 0; i < 20; ++i)
        files << writeFods(dir.filePath(QStringLiteral("book%1.fods").arg(i)), {{"S", {{"text"}}}});
    // Each file but the first is held in its mode until the test lets it go on, so that the
    // reading threads cannot run ahead of the printing thread.
    std::mutex mutex;
    std::condition_variable released;
    bool goOn = false;
    std::atomic<int> read{0};
    const cli::ModeCall call{[&](office::Document&, const QString& file, cli::Printer& out) {
                                 ++read;
                                 if (file != files[0]) {
                                     std::unique_lock lock(mutex);
                                     released.wait_for(lock, std::chrono::seconds(60), [&] { return goOn; });
                                 }
                                 out.print(cli::JsonLine().text("file", file), "text");
                             },
                             false,
                             {"file", "text"},
                             false};
    office::LibreOfficeSuite noOffice(QStringLiteral("/nonexistent/program"));
    cli::ReadingOptions options;
    options.jobs = 2;
    options.engine = office::Engine::Builtin;
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed" : "open");
        read = 0;
        goOn = !closed;
        Captured captured;
        // Writing to /dev/full fails as a closed pipe does, at once when nothing is buffered.
        std::FILE* full = std::fopen("/dev/full", "w");
        ASSERT_NE(full, nullptr);
        std::setvbuf(full, nullptr, _IONBF, 0);
        {
            cli::ParallelReader reader(files, call, options, noOffice);
            cli::Printer out(false, {}, closed ? full : captured.file());
            qsizetype drained = 0;
            for (; drained < files.size(); ++drained)
                if (reader.drain(drained, out).outputClosed)
                    break;
            reader.quit();
            {
                std::lock_guard lock(mutex);
                goOn = true;
            }
            released.notify_all();
            EXPECT_EQ(drained, closed ? 0 : files.size());
        } // the reading threads end here
        std::fclose(full);
        if (closed)
            EXPECT_LE(read, 1 + options.jobs); // the first file, and those the threads had begun
        else
            EXPECT_EQ(read, files.size());
        EXPECT_EQ(captured.bytes().count('\n'), closed ? 0 : files.size());
    }
}

} // namespace
