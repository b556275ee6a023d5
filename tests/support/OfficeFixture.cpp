/*
 * Gives each test binary one office, started lazily and held in a file-local pointer that a
 * googletest global environment resets after the last test. windowSuite hands out that same
 * office, or a static engine suite built around it when TABULYNX_TEST_ENGINE is exactly "auto".
 * The fixture and corpus helpers turn names into paths. corpusFiles reads the corpus manifest's
 * table rows. officePids scans /proc for the office's processes in one process group.
 */
#include "OfficeFixture.h"

#include "office/EngineSuite.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <memory>

namespace {
// Null until the first sharedOffice call, and null again once TearDown has run.
std::unique_ptr<office::LibreOfficeSuite> g_office;

class OfficeEnvironment : public ::testing::Environment {
public:
    void TearDown() override { g_office.reset(); }
};
// The variable exists only so that registration happens during static initialisation; googletest
// owns the environment from then on.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new OfficeEnvironment);
} // namespace

office::LibreOfficeSuite& sharedOffice()
{
    // Only the first call creates the office and sets its bounds; every later call returns the
    // same instance.
    if (!g_office) {
        g_office = std::make_unique<office::LibreOfficeSuite>();
        // Some tests read large sheets cell by cell, the slow way, on a machine busy with other
        // tests: more than a person's run would ever need of one file.
        g_office->setBounds({std::chrono::minutes(10), office::Bounds::defaultMemoryBound()});
    }
    return *g_office;
}

office::Suite& windowSuite()
{
    // Any other value, including an unset variable, gives the office alone.
    if (qgetenv("TABULYNX_TEST_ENGINE") != "auto")
        return sharedOffice();
    // Built on the first call in auto mode and kept for the rest of the binary, around the same
    // shared office.
    static office::EngineSuite engines(sharedOffice(), office::Engine::Auto);
    return engines;
}

QString fixture(const QString& name)
{
    return QStringLiteral(TABULYNX_FIXTURES) + QLatin1Char('/') + name;
}

QString corpusDir()
{
    const QString dir = QStringLiteral(TABULYNX_SOURCE_DIR "/../shared/corpus");
    // canonicalPath resolves the "..", so the paths built from it are absolute. A missing folder
    // gives the empty text that corpusFiles reads as no corpus.
    return QDir(dir).exists() ? QDir(dir).canonicalPath() : QString();
}

std::vector<CorpusFile> corpusFiles()
{
    std::vector<CorpusFile> files;
    const QString dir = corpusDir();
    QFile manifest(dir + QStringLiteral("/MANIFEST.md"));
    if (dir.isEmpty() || !manifest.open(QIODevice::ReadOnly))
        return files;
    static const QRegularExpression broken(QStringLiteral("BROKEN|DEGENERATE|NOT ODF|ENCRYPTED|PASSWORD"));
    for (const QString& line : QString::fromUtf8(manifest.readAll()).split(QLatin1Char('\n'))) {
        // Splitting a row such as "| a.ods | … | BROKEN |" on '|' leaves cells[0] empty, so
        // cells[1] is the first column (the file's name) and cells[5] is the fifth. Header and
        // rule rows are skipped unless a file of that name exists.
        const QStringList cells = line.split(QLatin1Char('|'));
        if (cells.size() < 6 || !QFile::exists(dir + QLatin1Char('/') + cells[1].trimmed()))
            continue;
        files.push_back({dir + QLatin1Char('/') + cells[1].trimmed(), cells[5].contains(broken)});
    }
    return files;
}

std::vector<int> officePids(qint64 group)
{
    std::vector<int> pids;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const int pid = entry.toInt(&isPid);
        if (!isPid)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // "pid (comm) state ppid pgrp ..."; comm may hold blanks, so split after the last ')'.
        const qsizetype close = line.lastIndexOf(')');
        const QByteArray comm = line.mid(line.indexOf('(') + 1, close - line.indexOf('(') - 1);
        // After the ") " that follows comm, fields[0] is the state, fields[1] the parent pid and
        // fields[2] the process group. Zombies (state Z) have already ended and are left out.
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (comm == "soffice.bin" && fields.size() > 2 && fields[2].toLongLong() == group && fields[0] != "Z")
            pids.push_back(pid);
    }
    return pids;
}
