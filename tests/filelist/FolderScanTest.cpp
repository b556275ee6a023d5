/*
 * Checks the folder walk and the helpers around it against real files in a temporary folder. The
 * helper scan passes each entry that folderTree yields to addMatchingFiles and reads column 0 of
 * the report list back as paths relative to a base, so each expected list shows both the walk's
 * order and what the pattern matched. The fixture builds one tree per test. A ScriptedToolkit is
 * handed to the walk: it counts yields, calls onYield at each one and keeps the messages it is
 * given, so tests can act in the middle of a walk and check what would have been shown. Further
 * tests cover wildcard matching, file attributes, the scrambling of text, and the one-time
 * recording and loading of the sample files.
 */
#include "filelist/FolderScan.h"
#include "ScriptedToolkit.h"
#include "base/SettingsStore.h"
#include "filelist/Samples.h"
#include "results/ReportList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace filelist;

void touch(const QString& path)
{
    // mkpath first creates every missing parent folder, so a path such as
    // "alpha/deeper/deepest/e.ods" can be touched in one call. Opening for writing then creates
    // the file empty.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // An ASSERT inside a helper returns only from the helper, so a failed touch is reported but
    // the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

// What the scan adds for a folder and a pattern, relative to base.
QStringList scan(const QString& folder, const QString& pattern, ScriptedToolkit& toolkit, const QString& base)
{
    results::MemoryReportList list;
    // Each entry is searched on its own and its matches are appended, so the list's row order is
    // the walk's order followed by the order within each entry.
    for (const QString& entry : folderTree(folder, toolkit))
        addMatchingFiles(list, entry, pattern);
    QStringList paths;
    for (int row = 0; row < list.rowCount(); ++row)
        paths << QDir(base).relativeFilePath(list.text(row, 0));
    return paths;
}

// Three levels below the chosen folder, names in mixed case, a "~" lock file, hidden files and a
// hidden folder.
class FolderScanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The root gets five files (one "~" name, one hidden) and four folders: Zeta, alpha, the
        // hidden .config, and empty. The only file in empty is hidden, so empty adds nothing to
        // any scan.
        for (const char* file :
             {"b.ods", "A.ODS", "c.txt", "~lock.ods", ".hidden.ods", "Zeta/z.ods", "Zeta/zz/y.ods", "alpha/a1.ods",
              "alpha/deeper/d.ods", "alpha/deeper/deepest/e.ods", ".config/h.ods", "empty/.keep"})
            touch(root() + QLatin1Char('/') + QLatin1String(file));
    }
    // gtest makes a new fixture for each test, so the links, deletions and permission changes of
    // one test never reach the next.
    QString root() const { return dir.filePath(QStringLiteral("root")); }
    QTemporaryDir dir;
    ScriptedToolkit toolkit;
};

// On level one the order is .config, alpha, Zeta. '.' sorts before letters, and because case is
// ignored "Zeta" follows "alpha". That is why .config/h.ods comes before alpha/a1.ods, which comes
// before Zeta/z.ods.
TEST_F(FolderScanTest, BreadthFirstInNameOrderWithItsExtensionAndExclusions)
{
    // Level by level; within a folder by name, letter case ignored; "~" names and hidden files
    // left out, a hidden folder walked like any other.
    EXPECT_EQ(scan(root(), QStringLiteral("*.ods"), toolkit, root()),
              (QStringList{"A.ODS", "b.ods", ".config/h.ods", "alpha/a1.ods", "Zeta/z.ods", "alpha/deeper/d.ods",
                           "Zeta/zz/y.ods", "alpha/deeper/deepest/e.ods"}));
    // "*.*" adds c.txt but still leaves out ~lock.ods and .hidden.ods, so the exclusions do not
    // depend on the pattern.
    EXPECT_EQ(scan(root(), QStringLiteral("*.*"), toolkit, root()),
              (QStringList{"A.ODS", "b.ods", "c.txt", ".config/h.ods", "alpha/a1.ods", "Zeta/z.ods",
                           "alpha/deeper/d.ods", "Zeta/zz/y.ods", "alpha/deeper/deepest/e.ods"}));
    // "*..ods" needs two dots before "ods", which no name here has, so nothing is added.
    EXPECT_EQ(scan(root(), QStringLiteral("*..ods"), toolkit, root()), QStringList{});
    // Starting in Zeta, the paths are still made relative to root, and the upper-case pattern
    // matches lower-case names.
    EXPECT_EQ(scan(root() + QStringLiteral("/Zeta"), QStringLiteral("*.ODS"), toolkit, root()),
              (QStringList{"Zeta/z.ods", "Zeta/zz/y.ods"}));
    // The walk gave control back at least once, and none of these four scans produced a message.
    EXPECT_GT(toolkit.yields, 0);
    EXPECT_TRUE(toolkit.messages.empty());
}

TEST_F(FolderScanTest, SymbolicLinksNeitherLoopNorListAFolderTwice)
{
    // "up" points back at the root. A walk that followed it without noticing that the root was
    // already seen would never end.
    ASSERT_EQ(::symlink(root().toUtf8().constData(), (root() + "/alpha/deeper/up").toUtf8().constData()), 0);
    // "again" reaches alpha under a second name, and it sorts first.
    ASSERT_EQ(::symlink((root() + "/alpha").toUtf8().constData(), (root() + "/again").toUtf8().constData()), 0);
    // A link to a file is listed like a file. broken.ods points at nothing and is missing from the
    // expected list.
    ASSERT_EQ(::symlink((root() + "/b.ods").toUtf8().constData(), (root() + "/linked.ods").toUtf8().constData()), 0);
    ASSERT_EQ(::symlink((root() + "/gone").toUtf8().constData(), (root() + "/broken.ods").toUtf8().constData()), 0);
    // "again" comes before "alpha", so alpha's files are found through the link, once.
    EXPECT_EQ(scan(root(), QStringLiteral("*.ods"), toolkit, root()),
              (QStringList{"A.ODS", "b.ods", "linked.ods", ".config/h.ods", "again/a1.ods", "Zeta/z.ods",
                           "again/deeper/d.ods", "Zeta/zz/y.ods", "again/deeper/deepest/e.ods"}));
}

TEST_F(FolderScanTest, AFolderThatVanishesDuringTheWalkDropsOutWithoutAMessage)
{
    // The root lists its five files and four folders, each with a yield; the next yield belongs to
    // the first folder of the next level, when Zeta is already known.
    const int rootYields = 1 + 9;
    // With one yield for the root and nine for its entries, the removal happens on yield 11. By
    // then Zeta is queued but not yet listed, so Zeta and its zz folder both drop out of the
    // result.
    toolkit.onYield = [&] {
        if (toolkit.yields == rootYields + 1)
            QDir(root() + QStringLiteral("/Zeta")).removeRecursively();
    };
    EXPECT_EQ(scan(root(), QStringLiteral("*.ods"), toolkit, root()),
              (QStringList{"A.ODS", "b.ods", ".config/h.ods", "alpha/a1.ods", "alpha/deeper/d.ods",
                           "alpha/deeper/deepest/e.ods"}));
    // A folder that disappears is not treated as a failure, so nothing is shown.
    EXPECT_TRUE(toolkit.messages.empty());
}

TEST_F(FolderScanTest, AFolderThatCannotBeListedDropsOutWithoutAMessage)
{
    // Permissions bind only a user without the power to ignore them, so the walk runs as one.
    QTemporaryDir shared(QStringLiteral("/tmp/tabulynx-scan-XXXXXX"));
    const QString top = shared.filePath(QStringLiteral("top"));
    for (const char* file : {"a.ods", "closed/secret.ods", "closed/inner/deep.ods", "open/b.ods"})
        touch(top + QLatin1Char('/') + QLatin1String(file));
    ASSERT_EQ(::chmod(shared.path().toUtf8().constData(), 0755), 0);
    // Mode 0 removes every right from "closed", so neither it nor "inner" can be listed, even
    // though both hold .ods files.
    ASSERT_EQ(::chmod((top + "/closed").toUtf8().constData(), 0), 0);

    // The scan runs in a child process, because only that process gives up root. The pipe carries
    // its result back to the parent.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child drops root only when it has it. setgid comes before setuid because, once the user
    // id is dropped, the group can no longer be changed. The child exits with 2 if either call
    // fails.
    if (child == 0) {
        ::close(fds[0]);
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(2);
        ScriptedToolkit quiet;
        // The paths are sent one per line, followed by a marker line if the child's toolkit was
        // given any message, so the parent can check both from one string.
        const QByteArray found = scan(top, QStringLiteral("*.ods"), quiet, top).join(QLatin1Char('\n')).toUtf8() +
                                 (quiet.messages.empty() ? "" : "\nmessage shown");
        // _exit leaves without running the process's exit handlers and static destructors, which
        // belong to the parent's test run. Exit code 3 marks a short write.
        const bool written = ::write(fds[1], found.constData(), size_t(found.size())) == found.size();
        ::_exit(written ? 0 : 3);
    }
    ::close(fds[1]);
    QByteArray output;
    char buffer[4096];
    // read returns 0 at end of file only because the parent closed its own write end first. With
    // that end still open, the loop would block after the child exits.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, n);
    ::close(fds[0]);
    // The permissions of "closed" are restored before any ASSERT can return early, so the
    // temporary folder can still be removed whatever the outcome.
    int status = 0;
    ::waitpid(child, &status, 0);
    ::chmod((top + "/closed").toUtf8().constData(), 0755);
    // Exit code 0 means the child dropped its rights and wrote everything. Codes 2 and 3 name the
    // two ways it can fail.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // Neither closed/secret.ods nor closed/inner/deep.ods appears, and no message line follows the
    // paths.
    EXPECT_EQ(QString::fromUtf8(output), QStringLiteral("a.ods\nopen/b.ods"));
}

TEST_F(FolderScanTest, AFailureBeforeTheFirstFolderIsEnteredIsReportedUnderItsOwnName)
{
    // The very first yield throws, before the walk has entered any folder below the root.
    toolkit.onYield = [] { throw std::runtime_error("Out of memory"); };
    // The chosen folder is never entered, so nothing below it is found; its own files still are.
    EXPECT_EQ(scan(root(), QStringLiteral("*.ods"), toolkit, root()), (QStringList{"A.ODS", "b.ods"}));
    // Exactly one message is shown. Its text starts with the exception's own text, followed by
    // "\r\n" and the place where the failure happened.
    ASSERT_EQ(toolkit.messages.size(), 1u);
    EXPECT_EQ(toolkit.messages[0].text, QStringLiteral("Out of memory\r\nin Brindlecap2021/08/31.AddFolder."
                                                       "GetSubDirectories2016 at line 112\r\rPlease email screenshot "
                                                       "of this message to support@norvessa.example"));
    EXPECT_EQ(toolkit.messages[0].title, QStringLiteral("Application Error"));
}

TEST(FolderScanRules, WildcardsIgnoreLetterCase)
{
    // Among these cases: "*.*" matches a name with no dot at all, each "?" stands for exactly one
    // character, and "*" matches the empty name.
    const struct {
        const char* name;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"book.ods", "*.ods", true},
        {"BOOK.ODS", "*.ods", true},
        {"book.ods", "*.ODS", true},
        {"book.odsx", "*.ods", false},
        {"book", "*.*", true},
        {"book.ods", "*.*", true},
        {"a.b.ods", "*.ods", true},
        {"book.ods", "b??k.*", true},
        {"bk.ods", "b??k.*", false},
        {"book.ods", "*..ods", false},
        {"Ärger.ods", "ä*", true},
        {"x", "*", true},
        {"", "*", true},
        {"book.ods", "*o*o*.ods", true},
        {"book.ods", "*x*", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wildcardMatch(QString::fromUtf8(c.name), QString::fromUtf8(c.pattern)), c.matches)
            << c.name << " " << c.pattern;
}

TEST_F(FolderScanTest, AttributesAsTheClassicDesktopSawThem)
{
    // .link has a hidden name and points to a folder.
    ASSERT_EQ(::symlink((root() + "/alpha").toUtf8().constData(), (root() + "/.link").toUtf8().constData()), 0);
    // A plain file carries only Archive. A folder carries Directory without Archive, with or
    // without a trailing separator.
    EXPECT_EQ(fileAttributes(root() + "/b.ods"), Archive);
    EXPECT_EQ(fileAttributes(root() + "/.hidden.ods"), Hidden | Archive);
    EXPECT_EQ(fileAttributes(root() + "/alpha"), Directory);
    EXPECT_EQ(fileAttributes(root() + "/alpha/"), Directory);
    EXPECT_EQ(fileAttributes(root() + "/.config"), Directory | Hidden);
    // A link to a folder counts as Directory and ReparsePoint, plus Hidden because of its leading
    // dot.
    EXPECT_EQ(fileAttributes(root() + "/.link"), Directory | Hidden | ReparsePoint);
    // A path that does not exist gives -1, not an empty set of flags.
    EXPECT_EQ(fileAttributes(root() + "/missing"), -1);
    // IsFolder follows the link to the folder it points at.
    EXPECT_TRUE(IsFolder(root() + "/.link"));
    EXPECT_FALSE(IsFolder(root() + "/b.ods"));
    EXPECT_TRUE(IsExistingFile(root() + "/b.ods"));
    // IsExistingFile is false for a folder, a missing path and the empty path.
    EXPECT_FALSE(IsExistingFile(root() + "/alpha"));
    EXPECT_FALSE(IsExistingFile(root() + "/missing"));
    EXPECT_FALSE(IsExistingFile(QString()));
    // A line break counts as unsafe. Letters outside ASCII, CJK characters and '?' do not.
    EXPECT_TRUE(HasUnsafeChars(QStringLiteral("line\nbreak")));
    EXPECT_FALSE(HasUnsafeChars(QStringLiteral("Ünïcødé 日本 what?")));
}

// The samples: which files count is fixed at the first recording.

TEST(SampleFilesTest, ScrambleAndUnscrambleRoundTripAnyText)
{
    ScriptedToolkit toolkit;
    // The texts include the empty string, which must also survive the round trip.
    for (const QString& text : {QStringLiteral("/opt/Tabulynx/Samples/a.ods|/opt/Tabulynx/Samples/b.ods"),
                                QStringLiteral("/home/jörg/Übersicht €/日本語 🙂.ods"), QString(),
                                QString::fromUtf8("\x7f\xc3\xbf ~~~ zzz \t")}) {
        const QString scrambled = ScrambleText(text, kSampleKey, toolkit);
        // The scrambled text has one character per UTF-8 byte of the input, so its size is
        // compared with toUtf8().size(), not with the QString's length.
        EXPECT_EQ(scrambled.size(), text.toUtf8().size());
        // No byte may scramble to the character 0.
        EXPECT_FALSE(scrambled.contains(QChar(0)));
        EXPECT_EQ(UnscrambleText(scrambled, kSampleKey, toolkit), text);
    }
    // Byte by byte: 'a' + 'w' = 97 + 119 = 216; '~' + 'h' = 126 + 104 = 230; wrapping above 255.
    EXPECT_EQ(ScrambleText(QStringLiteral("a~"), kSampleKey, toolkit), QString::fromLatin1("\xd8\xe6"));
    EXPECT_EQ(ScrambleText(QString::fromUtf8("\xc3\xbf"), kSampleKey, toolkit).toLatin1(),
              QByteArray("\x3b\x28")); // 195 + 119 - 255, 191 + 104 - 255
    // Scrambling yields control too, even for texts this short.
    EXPECT_GT(toolkit.yields, 0);
}

TEST(SampleFilesTest, RecordedOnceAndLoadedOnce)
{
    QTemporaryDir program;
    const QString samples = program.filePath(QStringLiteral("Samples"));
    for (const char* name : {"b.ods", "A.ods", "c.ods"})
        touch(samples + QLatin1Char('/') + QLatin1String(name));
    ScriptedToolkit toolkit;
    base::SettingsStore settings(program.filePath(QStringLiteral("settings.ini")));
    // SampleFiles is given the program folder, and the files are created under its Samples folder.
    // It keeps its record in settings under "Snapshot".
    SampleFiles files(settings, toolkit, program.path());
    EXPECT_FALSE(files.recorded());
    files.RecordSampleFiles();
    ASSERT_TRUE(files.recorded());
    // The record is sorted ignoring case, so A.ods comes first, with the full paths joined by '|'.
    const QString expected = samples + "/A.ods|" + samples + "/b.ods|" + samples + "/c.ods";
    EXPECT_EQ(UnscrambleText(settings.read(QStringLiteral("Snapshot")), kSampleKey, toolkit), expected);
    // The stored value is scrambled: it unscrambles to the list but is not equal to it.
    EXPECT_NE(settings.read(QStringLiteral("Snapshot")), expected);

    // After the recording, later.ods appears and c.ods goes. The record keeps the three files from
    // the first recording.
    touch(samples + "/later.ods");
    QFile::remove(samples + "/c.ods");
    results::MemoryReportList list;
    // b.ods is already in the list before loading.
    list.addRow(samples + "/b.ods");
    files.LoadSampleFiles(list);
    // Loading twice shows that a second load adds nothing again.
    files.LoadSampleFiles(list);
    // Two rows remain: b.ods stays where it was and A.ods is appended. c.ods no longer exists, and
    // later.ods was never recorded.
    ASSERT_EQ(list.rowCount(), 2);
    EXPECT_EQ(list.text(0, 0), samples + "/b.ods");
    EXPECT_EQ(list.text(1, 0), samples + "/A.ods");
}

TEST(SampleFilesTest, AnEmptyOrMissingFolderRecordsNothing)
{
    // This program folder has no Samples folder at all.
    QTemporaryDir program;
    ScriptedToolkit toolkit;
    base::SettingsStore settings(program.filePath(QStringLiteral("settings.ini")));
    SampleFiles files(settings, toolkit, program.path());
    files.RecordSampleFiles();
    // With nothing to record, recorded() stays false.
    EXPECT_FALSE(files.recorded());
    results::MemoryReportList list;
    files.LoadSampleFiles(list);
    // Loading from an empty record adds no rows.
    EXPECT_EQ(list.rowCount(), 0);
}

} // namespace
