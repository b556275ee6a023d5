// The office as a supervised worker, tried with files built to hurt it: every file ends within its
// bounds, the next file is read, nothing reaches the network, nothing is left behind.
#include "Fods.h"
#include "OfficeFixture.h"
#include "office/CellWalk.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Opens a flat ODF spreadsheet document with every namespace the test files use. Each builder
// appends a body and the closing tag.
const char* const kHead = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:xlink="http://www.w3.org/1999/xlink"
 xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0"
 xmlns:script="urn:oasis:names:tc:opendocument:xmlns:script:1.0"
 xmlns:ooo="http://openoffice.org/2004/office"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
)";

// Returns the path so a call can stand wherever the path is needed. The file is closed, and so
// flushed, when the QFile leaves scope.
QString writeText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
}

// Under a kilobyte that claims a sheet full of a kilobyte of "x" in every cell.
QString repeatBomb(const QString& path)
{
    // The row repeats 1048576 times and the cell 16384 times, so the document claims 2^34, about
    // 17 billion, cells of 1024 bytes each: some 16 TiB of text.
    return writeText(path, QByteArray(kHead) + R"(<office:body><office:spreadsheet><table:table table:name="Bomb">
<table:table-row table:number-rows-repeated="1048576"><table:table-cell office:value-type="string"
 table:number-columns-repeated="16384"><text:p>)" +
                               QByteArray(1024, 'x') +
                               R"(</text:p></table:table-cell></table:table-row>
</table:table></office:spreadsheet></office:body></office:document>)");
}

// Whether the office of a group still runs a few seconds on (an office killed with gigabytes in
// use takes a moment to go; an ended launcher may wait to be reaped).
bool groupAlive(qint64 group)
{
    // Polls the group's processes every 50 ms, and returns true only if some are still there after
    // 5 s.
    QElapsedTimer clock;
    clock.start();
    while (!officePids(group).empty()) {
        if (clock.elapsed() > 5000)
            return true;
        QThread::msleep(50);
    }
    return false;
}

class SupervisionTest : public ::testing::Test {
protected:
    // The five-sheet fixture, used to show that the office serves again after a failure.
    QString good() const { return fixture(QStringLiteral("cells.ods")); }
    // Each test gets its own temporary folder, which is removed when the fixture is destroyed.
    QTemporaryDir dir;
};

TEST_F(SupervisionTest, AFileThatNeedsTooMuchMemoryFailsWithTheBoundAndTheNextFileIsRead)
{
    office::LibreOfficeSuite suite;
    // The time bound is 120 s and the memory bound 400 << 20 bytes, which is 400 MB. Finishing
    // under the 100 s clock check below shows that the memory bound ended the read, not the time
    // bound.
    suite.setBounds({120s, 400LL << 20});
    ASSERT_TRUE(suite.isReachable());
    const qint64 group = suite.processGroup();
    QElapsedTimer clock;
    clock.start();
    const QString bomb = repeatBomb(dir.filePath(QStringLiteral("bomb.fods")));
    try {
        auto document = suite.loadHidden(bomb);
        // Visiting every sheet's texts carries the read on past the load, so the bound can strike
        // in either step.
        for (int i = 0; i < document->sheetCount(); ++i)
            document->sheet(i)->visitTexts([](const office::CellText&) {});
        ADD_FAILURE() << "the bomb was read";
    } catch (const office::OfficeError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  bomb + QStringLiteral(" needed more than 400 MB to read; the office was ended."));
    }
    EXPECT_LT(clock.elapsed(), 100000);
    // The office group must be gone, and a fresh office must then load the good file.
    EXPECT_FALSE(groupAlive(group));
    EXPECT_EQ(suite.loadHidden(good())->sheetCount(), 5);
}

TEST_F(SupervisionTest, AFrozenOfficeIsEndedAtTheTimeBound)
{
    office::LibreOfficeSuite suite;
    // Started and warm before the bound is made short: on a busy machine a first start and load
    // alone can take longer than it.
    suite.loadHidden(good())->close();
    // Only the time bound changes, to 3 s; the memory bound keeps its default.
    suite.setBounds({3s, office::Bounds::defaultMemoryBound()});
    auto document = suite.loadHidden(good());
    // A negative pid sends the signal to the whole process group. SIGSTOP freezes the office
    // without ending it, so only the time bound can end the wait.
    const qint64 group = suite.processGroup();
    ::kill(-pid_t(group), SIGSTOP);
    QElapsedTimer clock;
    clock.start();
    try {
        document->sheet(0)->visitTexts([](const office::CellText&) {});
        ADD_FAILURE() << "a stopped office answered";
    } catch (const office::OfficeError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  good() + QStringLiteral(" took longer than 3 s to read; the office was ended."));
    }
    // Finishing under 10 s shows that the 3 s bound ended the read, and not some later one.
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_FALSE(groupAlive(group));
    // Dropping the document before the next load leaves no reader tied to the ended office.
    document.reset();

    // Frozen between two files: the next file is read by a new office after the same bound.
    EXPECT_EQ(suite.loadHidden(good())->sheetCount(), 5);
    const qint64 third = suite.processGroup();
    ::kill(-pid_t(third), SIGSTOP);
    clock.restart();
    // This load meets a frozen office before any file is open. It must still finish within 10 s,
    // by ending that office and starting another.
    EXPECT_EQ(suite.loadHidden(good())->sheetCount(), 5);
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_FALSE(groupAlive(third));
}

TEST_F(SupervisionTest, AnOfficeKilledDuringAFileFailsThatFileOnlyAndIsNotLoadedAgain)
{
    office::LibreOfficeSuite suite;
    auto document = suite.loadHidden(good());
    // SIGKILL to the group ends the office while the document is still open, so the next call on
    // that document must fail and name the file.
    const qint64 group = suite.processGroup();
    ::kill(-pid_t(group), SIGKILL);
    try {
        document->sheetCount();
        ADD_FAILURE() << "a dead office answered";
    } catch (const office::OfficeError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("The office ended while reading ") + good()))
            << e.what();
    }
    document.reset();
    // After the reset, the next load must start a new office group rather than reuse the dead one.
    EXPECT_EQ(suite.loadHidden(good())->sheetCount(), 5);
    EXPECT_NE(suite.processGroup(), group);
}

TEST_F(SupervisionTest, ReasonsAPersonUnderstands)
{
    office::LibreOfficeSuite& suite = sharedOffice();
    const QString empty = writeText(dir.filePath(QStringLiteral("empty.ods")), {});
    // EXPECT_THROW checks the exception's type, while the inner catch checks its message and
    // rethrows so that the type check still sees the exception.
    EXPECT_THROW(
        {
            try {
                suite.loadHidden(empty);
            } catch (const office::OfficeError& e) {
                EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("The file %1 is empty.").arg(empty));
                throw;
            }
        },
        office::OfficeError);
    // A package whose manifest carries encryption data, as a password-protected file's does.
    const QString locked = dir.filePath(QStringLiteral("locked.ods"));
    QProcess zip;
    QDir().mkpath(dir.filePath(QStringLiteral("pkg/META-INF")));
    writeText(dir.filePath(QStringLiteral("pkg/mimetype")), "application/vnd.oasis.opendocument.spreadsheet");
    writeText(dir.filePath(QStringLiteral("pkg/content.xml")), "\x01\x02 not readable without the key");
    writeText(dir.filePath(QStringLiteral("pkg/META-INF/manifest.xml")),
              R"(<?xml version="1.0" encoding="UTF-8"?>
<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.3">
 <manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>
 <manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml" manifest:size="1234">
  <manifest:encryption-data manifest:checksum-type="SHA1/1K" manifest:checksum="AAAA">
   <manifest:algorithm manifest:algorithm-name="Blowfish CFB" manifest:initialisation-vector="AAAA"/>
   <manifest:key-derivation manifest:key-derivation-name="PBKDF2" manifest:iteration-count="1024" manifest:salt="AAAA"/>
  </manifest:encryption-data>
 </manifest:file-entry>
</manifest:manifest>)");
    zip.setWorkingDirectory(dir.filePath(QStringLiteral("pkg")));
    // By default python3's zipfile stores mimetype uncompressed, and the other two entries are
    // deflated. The result is a package whose manifest lists encryption data for content.xml.
    zip.start(QStringLiteral("python3"),
              {QStringLiteral("-c"),
               QStringLiteral("import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w')\n"
                              "z.write('mimetype')\nz.write('content.xml',compress_type=zipfile.ZIP_DEFLATED)\n"
                              "z.write('META-INF/manifest.xml',compress_type=zipfile.ZIP_DEFLATED)\nz.close()"),
               locked});
    // If python3 is missing or the build fails, the test stops here rather than trying to load a
    // file that was never made.
    ASSERT_TRUE(zip.waitForFinished(30000) && zip.exitCode() == 0);
    try {
        suite.loadHidden(locked);
        ADD_FAILURE() << "an encrypted file was read";
    } catch (const office::OfficeError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), locked + QStringLiteral(" is password-protected."));
    }
}

TEST_F(SupervisionTest, NothingReachesTheNetworkAndNoMacroRuns)
{
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    // Every outside reference in the file points at this local listener, on a port the system
    // picked, so any attempt to fetch one shows up as a connection.
    const QByteArray base = "http://127.0.0.1:" + QByteArray::number(listener.serverPort());
    // The embedded Basic macro, set to run on load, would create this file if it ran.
    const QString marker = dir.filePath(QStringLiteral("macro-ran"));
    // The file points at the listener as a template, from a WEBSERVICE formula, as an external
    // cell link, as a linked image and as an embedded object.
    const QString path = writeText(
        dir.filePath(QStringLiteral("reaching.fods")),
        QByteArray(kHead) + R"x(<office:meta><meta:template xlink:type="simple" xlink:href=")x" + base +
            R"x(/template.ots" xlink:title="t"/></office:meta>
<office:scripts><office:script script:language="ooo:Basic"><ooo:libraries>
<ooo:library-embedded ooo:name="Standard"><ooo:module ooo:name="Module1"><ooo:source-code>Sub Main
Open ")x" + marker.toUtf8() +
            R"x(" For Output As #1
Print #1, "ran"
Close #1
End Sub</ooo:source-code></ooo:module></ooo:library-embedded></ooo:libraries></office:script>
<office:event-listeners><script:event-listener script:language="ooo:script" script:event-name="dom:load"
 xlink:href="vnd.sun.star.script:Standard.Module1.Main?language=Basic&amp;location=document"/></office:event-listeners>
</office:scripts>
<office:body><office:spreadsheet><table:table table:name="Reach"><table:table-row>
<table:table-cell table:formula="of:=WEBSERVICE(&quot;)x" +
            base + R"x(/service&quot;)" office:value-type="string" office:string-value="">
<text:p/></table:table-cell>
<table:table-cell table:formula="of:=[')x" +
            base +
            R"x(/book.ods'#$Sheet1.A1]" office:value-type="float" office:value="0"><text:p>0</text:p></table:table-cell>
<table:table-cell><draw:frame draw:name="linked" svg:width="2cm" svg:height="2cm" svg:x="0cm" svg:y="0cm">
<draw:image xlink:href=")x" +
            base + R"x(/image.png" xlink:type="simple" xlink:show="embed" xlink:actuate="onLoad"/></draw:frame>
<draw:frame draw:name="object" svg:width="2cm" svg:height="2cm" svg:x="3cm" svg:y="0cm">
<draw:object xlink:href=")x" +
            base + R"x(/object.ods" xlink:type="simple" xlink:show="embed" xlink:actuate="onLoad"/></draw:frame>
<text:p>linked</text:p></table:table-cell>
</table:table-row></table:table></office:spreadsheet></office:body></office:document>)x");
    auto document = sharedOffice().loadHidden(path);
    std::vector<office::CellText> cells = office::nonEmptyCells(*document->sheet(0));
    document->close();
    // Waiting 1 s and then processing events gives a late connection time to arrive, and
    // waitForNewConnection watches for another 500 ms.
    QThread::msleep(1000);
    QCoreApplication::processEvents();
    EXPECT_FALSE(listener.hasPendingConnections());
    EXPECT_FALSE(listener.waitForNewConnection(500));
    EXPECT_FALSE(QFile::exists(marker));
    // Non-empty cells show that the file really was read, so the silent listener and the missing
    // marker carry weight.
    EXPECT_FALSE(cells.empty());
}

TEST_F(SupervisionTest, LoadingLeavesTheInputsFolderUnchanged)
{
    const QString folder = dir.filePath(QStringLiteral("inputs"));
    QDir().mkpath(folder);
    QFile::copy(good(), folder + QStringLiteral("/book.ods"));
    QFile::copy(fixture(QStringLiteral("legacy.sxc")), folder + QStringLiteral("/old.sxc"));
    // The listing includes hidden and system entries, so a lock file or socket left beside an
    // input would count as a change.
    const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    for (const QString& name : {QStringLiteral("book.ods"), QStringLiteral("old.sxc")}) {
        auto document = sharedOffice().loadHidden(folder + QLatin1Char('/') + name);
        // The folder is compared while each document is still open, and again after both are
        // closed.
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), before) << name.toStdString();
        document->close();
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), before);
}

TEST_F(SupervisionTest, LeftoversOfARunThatDiedAreRemovedAtTheNextStart)
{
    // A pid that has surely ended: a child already waited for.
    const pid_t child = ::fork();
    // The child exits at once and waitpid reaps it, so when the stale run folder is named after
    // its pid, that pid no longer belongs to a live child of ours.
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    // The stale folder follows the run-folder name pattern with the dead pid, and its pipes file
    // lists a pipe under /tmp that must be removed too.
    const QString stale = QDir::temp().filePath(QStringLiteral("tabulynx-run-%1-abcdef").arg(child));
    QDir().mkpath(stale + QStringLiteral("/profile/user"));
    const QString stalePipe = QStringLiteral("/tmp/OSL_PIPE_%1_test-stale-%2").arg(::getuid()).arg(child);
    writeText(stalePipe, "");
    writeText(stale + QStringLiteral("/pipes"), stalePipe.toUtf8() + '\n');
    office::LibreOfficeSuite suite;
    // Leftovers are cleared when the office starts, so reachability is checked before the test
    // looks for them.
    ASSERT_TRUE(suite.isReachable());
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_FALSE(QFileInfo::exists(stalePipe));
}

TEST_F(SupervisionTest, AProgramKilledOutrightLeavesNothingBehind)
{
    const QString temp = dir.filePath(QStringLiteral("tmp"));
    QDir().mkpath(temp);
    const QString bomb = repeatBomb(dir.filePath(QStringLiteral("slow.fods")));
    QProcess cli;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // TMPDIR points the program's run folders into this test's folder, so whatever it leaves can
    // be listed.
    environment.insert(QStringLiteral("TMPDIR"), temp);
    cli.setProcessEnvironment(environment);
    cli.start(QStringLiteral(TABULYNX_CLI),
              {QStringLiteral("--engine"), QStringLiteral("office"), QStringLiteral("cells"), bomb});
    ASSERT_TRUE(cli.waitForStarted());
    // Wait until the office is at work on the file.
    QElapsedTimer clock;
    clock.start();
    QString run;
    // A run folder that holds a pipes file means the office is at work. The loop polls for one
    // every 100 ms, for up to a minute.
    while (run.isEmpty() && clock.elapsed() < 60000) {
        QThread::msleep(100);
        const QStringList runs = QDir(temp).entryList({QStringLiteral("tabulynx-run-*")}, QDir::Dirs);
        if (!runs.isEmpty() && QFileInfo::exists(temp + QLatin1Char('/') + runs.first() + QStringLiteral("/pipes")))
            run = runs.first();
    }
    ASSERT_FALSE(run.isEmpty());
    // The lambda is called at once to read the pipes list, one path per line, before the program
    // is killed.
    const QStringList pipes = QString::fromUtf8([&] {
                                  QFile list(temp + QLatin1Char('/') + run + QStringLiteral("/pipes"));
                                  list.open(QIODevice::ReadOnly);
                                  return list.readAll();
                              }())
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_FALSE(pipes.isEmpty());
    // The 1.5 s pause lets the office get deep into the bomb before the program is killed.
    QThread::msleep(1500);
    ::kill(pid_t(cli.processId()), SIGKILL);
    cli.waitForFinished();
    // The watcher ends the office and clears up within moments.
    QElapsedTimer after;
    after.start();
    // Polls every 100 ms, for up to 10 s, until the temp folder is empty; the next check looks
    // once more with hidden entries included.
    while (after.elapsed() < 10000 && !QDir(temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty())
        QThread::msleep(100);
    EXPECT_EQ(QDir(temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{});
    for (const QString& pipe : pipes)
        EXPECT_FALSE(QFileInfo::exists(pipe)) << pipe.toStdString();
    QProcess pgrep;
    // pgrep -f matches full command lines that contain tabulynx-<pid>-, so empty output means no
    // process of that run remains.
    pgrep.start(QStringLiteral("pgrep"), {QStringLiteral("-f"), QStringLiteral("tabulynx-%1-").arg(cli.processId())});
    pgrep.waitForFinished();
    EXPECT_EQ(pgrep.readAllStandardOutput(), QByteArray());
}

// The single-instance pipe an office makes for the profile folder, named as LibreOffice names it:
// the MD5 of the profile's URL in UTF-16, each byte in hex without a leading zero.
QString singleInstancePipe(const QString& profile)
{
    // The digest covers the UTF-16 code units in host byte order, two bytes each. A byte 0x0a adds
    // just "a", so the name can be shorter than 32 characters.
    const QString url = QStringLiteral("file://") + profile;
    const QByteArray digest = QCryptographicHash::hash(
        QByteArrayView(reinterpret_cast<const char*>(url.utf16()), url.size() * 2), QCryptographicHash::Md5);
    QString name;
    for (const char byte : digest)
        name += QString::number(static_cast<unsigned char>(byte), 16);
    return QStringLiteral("/tmp/OSL_PIPE_%1_SingleOfficeIPC_%2").arg(::getuid()).arg(name);
}

TEST_F(SupervisionTest, AProgramKilledWhileTheOfficeStartsLeavesNothingBehind)
{
    const QString temp = dir.filePath(QStringLiteral("tmp"));
    QDir().mkpath(temp);
    const QString book = dir.filePath(QStringLiteral("book.ods"));
    QFile::copy(good(), book);
    // Starts the command-line program on one file, with TMPDIR redirected into the test's folder.
    auto cli = [&](QProcess& process, const QString& file) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), temp);
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(TABULYNX_CLI),
                      {QStringLiteral("--engine"), QStringLiteral("office"), QStringLiteral("--jobs"),
                       QStringLiteral("1"), QStringLiteral("cells"), file});
    };
    // Lists the /tmp entries named for this program pid's accept pipes. QDir::System is needed
    // because Qt lists sockets and pipes only as system entries.
    auto acceptPipes = [](qint64 pid) {
        return QDir(QStringLiteral("/tmp"))
            .entryList({QStringLiteral("OSL_PIPE_%1_tabulynx-%2-*").arg(::getuid()).arg(pid)}, QDir::System);
    };
    // When the program dies: as soon as the office's folder is made, once the office has made its
    // single-instance pipe (before the program can connect), once it has made the pipe it accepts
    // the program on.
    enum Moment { FolderMade, SingleInstancePipeMade, AcceptPipeMade };
    for (const Moment moment : {FolderMade, SingleInstancePipeMade, AcceptPipeMade}) {
        SCOPED_TRACE(int(moment));
        QProcess killed;
        cli(killed, book);
        ASSERT_TRUE(killed.waitForStarted());
        const qint64 pid = killed.processId();
        QElapsedTimer clock;
        clock.start();
        QString run;
        QString single;
        // Polls every 5 ms, since the moments come close together. Once the run folder appears,
        // the single-instance pipe name is worked out from its profile subfolder.
        for (bool ready = false; !ready && clock.elapsed() < 60000; QThread::msleep(5)) {
            if (run.isEmpty()) {
                const QStringList runs = QDir(temp).entryList({QStringLiteral("tabulynx-run-*")}, QDir::Dirs);
                if (!runs.isEmpty()) {
                    run = temp + QLatin1Char('/') + runs.first();
                    single = singleInstancePipe(run + QStringLiteral("/profile"));
                }
            }
            ready = !run.isEmpty() &&
                    (moment == FolderMade || (moment == SingleInstancePipeMade && QFileInfo::exists(single)) ||
                     (moment == AcceptPipeMade && !acceptPipes(pid).isEmpty()));
        }
        ASSERT_FALSE(run.isEmpty());
        // Reaching 60 s means the moment was never seen, not that the office was slow to clear up.
        ASSERT_LT(clock.elapsed(), 60000) << "the office never made " << single.toStdString();
        ::kill(pid_t(pid), SIGKILL);
        killed.waitForFinished();
        // Once the office has begun, the watcher clears up within moments.
        QElapsedTimer after;
        after.start();
        while (after.elapsed() < 10000 && (QFileInfo::exists(run) || QFileInfo::exists(single)))
            QThread::msleep(100);
        // When the program is killed right after the folder is made, the office may not have
        // started yet, so nothing has to be cleared at this point.
        if (moment != FolderMade) {
            EXPECT_FALSE(QFileInfo::exists(run));
            EXPECT_FALSE(QFileInfo::exists(single)) << single.toStdString();
            EXPECT_EQ(acceptPipes(pid), QStringList{});
        }
        // Whatever is left is gone after the next start.
        QProcess next;
        // A second run must finish within 2 minutes and exit 0. It must also clear the first run's
        // leftovers, leaving the temp folder empty and the single-instance and accept pipes gone.
        cli(next, book);
        ASSERT_TRUE(next.waitForFinished(120000));
        EXPECT_EQ(next.exitCode(), 0) << next.readAllStandardError().toStdString();
        EXPECT_EQ(QDir(temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{});
        EXPECT_FALSE(QFileInfo::exists(single)) << single.toStdString();
        EXPECT_EQ(acceptPipes(pid), QStringList{});
        QProcess pgrep;
        pgrep.start(QStringLiteral("pgrep"), {QStringLiteral("-f"), QStringLiteral("tabulynx-%1-").arg(pid)});
        pgrep.waitForFinished();
        // No process with the killed run's pid in its command line may be left.
        EXPECT_EQ(pgrep.readAllStandardOutput(), QByteArray());
    }
}

} // namespace
