#include "OfficeGroup.h"

#include "OfficeProcess.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSet>

#include <array>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <mutex>

#include <unistd.h>

namespace office {

const QString kRunPrefix = QStringLiteral("tabulynx-run-");

// Process groups of the offices this process runs, for the emergency exit below. A fixed table
// of atomics, because a signal handler may read it at any moment.
static std::array<std::atomic<pid_t>, 64> g_officeGroups{};

void registerGroup(pid_t group)
{
    for (auto& slot : g_officeGroups) {
        pid_t empty = 0;
        if (slot.compare_exchange_strong(empty, group))
            return;
    }
}

void unregisterGroup(pid_t group)
{
    for (auto& slot : g_officeGroups) {
        pid_t expected = group;
        slot.compare_exchange_strong(expected, 0);
    }
}

extern "C" void killOffices()
{
    for (auto& slot : g_officeGroups)
        if (const pid_t group = slot.exchange(0))
            ::kill(-group, SIGKILL);
}

extern "C" void killOfficeAndReraise(int sig)
{
    killOffices();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// However the program ends (a signal, exit() from deep inside a library, quick_exit), the offices
// it started go with it; the orderly shutdown has already cleared their groups by then. A program
// that handles SIGINT and SIGTERM itself installs its own handlers after this.
void installEmergencyHandlers()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE}) {
            struct sigaction current {};
            if (::sigaction(sig, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
                std::signal(sig, killOfficeAndReraise);
        }
        // The bridge may still write to the office's pipe while the office ends; that must be a
        // failed write, not the end of this program.
        std::signal(SIGPIPE, SIG_IGN);
        std::atexit(killOffices);
        std::at_quick_exit(killOffices);
    });
}

// Where the office makes its pipes' socket files, whatever TMPDIR says: /tmp, or /var/tmp when
// /tmp cannot be written.
static QString pipeFolder()
{
    return QString::fromLatin1(::access("/tmp", R_OK | W_OK) == 0 ? "/tmp" : "/var/tmp");
}

QString pipeFile(const QString& pipe)
{
    return QStringLiteral("%1/OSL_PIPE_%2_%3").arg(pipeFolder()).arg(::getuid()).arg(pipe);
}

static bool isPipeFile(const QByteArray& path)
{
    return (path.startsWith("/tmp/OSL_PIPE_") || path.startsWith("/var/tmp/OSL_PIPE_")) && !path.contains("/../");
}

// The pipe an office listens on for a second office started on the same profile, which hands its
// work over instead: its launcher and the office both name it after the profile's URL, by the MD5
// of its UTF-16 code units, each byte in hex without a leading zero. Known before the office runs,
// it is cleaned up however early the program dies (the tests check the name against the office).
QString singleInstancePipe(const QString& profileUrl)
{
    const QByteArray digest = QCryptographicHash::hash(
        QByteArrayView(reinterpret_cast<const char*>(profileUrl.utf16()), profileUrl.size() * 2),
        QCryptographicHash::Md5);
    QString name = QStringLiteral("SingleOfficeIPC_");
    for (const char byte : digest)
        name += QString::number(static_cast<unsigned char>(byte), 16);
    return pipeFile(name);
}

static bool processAlive(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

// The pipe files an office's folder names (see noteConnected).
void removeListedPipes(const QString& workDir)
{
    QFile list(workDir + QStringLiteral("/pipes"));
    if (!list.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray& line : list.readAll().split('\n'))
        if (isPipeFile(line))
            QFile::remove(QFile::decodeName(line));
}

// Folders and pipe files of earlier runs whose program has died ("tabulynx-run-<pid>-...").
void sweepLeftovers()
{
    const QDir temp(QDir::tempPath());
    for (const QString& name : temp.entryList({kRunPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        const qint64 pid = name.mid(kRunPrefix.size()).section(QLatin1Char('-'), 0, 0).toLongLong();
        if (pid > 0 && pid != QCoreApplication::applicationPid() && !processAlive(pid)) {
            removeListedPipes(temp.filePath(name));
            QDir(temp.filePath(name)).removeRecursively();
        }
    }
    const QDir pipes(pipeFolder());
    const QString pipePrefix = QStringLiteral("OSL_PIPE_%1_tabulynx-").arg(::getuid());
    for (const QString& name : pipes.entryList({pipePrefix + QLatin1Char('*')}, QDir::System | QDir::Files)) {
        const qint64 pid = name.mid(pipePrefix.size()).section(QLatin1Char('-'), 0, 0).toLongLong();
        if (pid > 0 && pid != QCoreApplication::applicationPid() && !processAlive(pid))
            QFile::remove(pipes.filePath(name));
    }
}

// The /proc folders of the processes in a group.
static QStringList groupProcesses(pid_t group)
{
    QStringList folders;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const int pid = entry.toInt(&isPid);
        if (isPid && ::getpgid(pid) == group)
            folders << proc.filePath(entry);
    }
    return folders;
}

// Resident memory of every process in a group.
qint64 groupMemory(pid_t group)
{
    static const long page = ::sysconf(_SC_PAGESIZE);
    qint64 total = 0;
    for (const QString& folder : groupProcesses(group)) {
        QFile statm(folder + QStringLiteral("/statm"));
        if (statm.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> pages = statm.readAll().split(' ');
            if (pages.size() > 1)
                total += pages[1].toLongLong() * page;
        }
    }
    return total;
}

// The socket files the office's processes listen on (its pipes), from their open files and the
// office's own view of the sockets in its namespace.
QStringList listeningPipes(pid_t group)
{
    QStringList pipes;
    for (const QString& folder : groupProcesses(group)) {
        QSet<QByteArray> inodes;
        const QDir fds(folder + QStringLiteral("/fd"));
        for (const QString& fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
            const QString target = QFile::symLinkTarget(fds.filePath(fd));
            if (target.contains(QStringLiteral("socket:[")))
                inodes.insert(target.section(QLatin1Char('['), 1).chopped(1).toLatin1());
        }
        QFile sockets(folder + QStringLiteral("/net/unix"));
        if (!sockets.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : sockets.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() >= 8 && inodes.contains(fields[6]) && isPipeFile(fields[7]))
                pipes << QFile::decodeName(fields[7]);
        }
    }
    pipes.removeDuplicates();
    return pipes;
}

void killAllOffices()
{
    for (auto& slot : g_officeGroups)
        if (const pid_t group = slot.load())
            ::kill(-group, SIGKILL);
}

} // namespace office
