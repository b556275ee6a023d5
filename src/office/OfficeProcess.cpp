#include "OfficeProcess.h"

#include "Office.h"
#include "OfficeGroup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QUuid>

#include <array>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sched.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace office {

namespace {

// The launcher's child ends itself with this code when it cannot give the office a sandbox.
constexpr int kNoSandbox = 121;

// A text to write from the child between fork and exec, where only plain system calls are safe.
struct ChildText {
    std::array<char, 64> text{};
    explicit ChildText(const QByteArray& value) { qstrncpy(text.data(), value.constData(), text.size()); }
};

void writeChildFile(const char* path, const char* text)
{
    const int fd = ::open(path, O_WRONLY);
    if (fd < 0)
        return;
    const ssize_t ignored = ::write(fd, text, ::strlen(text));
    (void)ignored;
    ::close(fd);
}

} // namespace

qint64 Bounds::defaultMemoryBound()
{
    return qint64(::sysconf(_SC_PHYS_PAGES)) * ::sysconf(_SC_PAGESIZE) / 4;
}

QString durationText(std::chrono::milliseconds time)
{
    return QString::number(time.count() / 1000.0, 'g', 6) + QStringLiteral(" s");
}

QString sizeText(qint64 bytes)
{
    constexpr double gb = 1024.0 * 1024 * 1024;
    constexpr double mb = 1024.0 * 1024;
    if (bytes >= gb)
        return QString::number(bytes / gb, 'g', 3) + QStringLiteral(" GB");
    return QString::number(bytes / mb, 'g', 4) + QStringLiteral(" MB");
}

struct OfficeProcess::Impl {
    QString programDir;
    std::unique_ptr<QTemporaryDir> work;
    std::unique_ptr<QProcess> process;
    std::unique_ptr<QProcess> watcher;
    bool toldGroup = false; // the watcher knows the office's group
    QString pipe;
    std::atomic<pid_t> group{0};
    QString ended;

    // The watchdog.
    std::mutex mutex;
    std::condition_variable wake;
    std::thread watchdog;
    bool quitting = false;
    bool watching = false;
    Bounds bounds;
    // Only the time the office spends on the file counts, not the time a message box waits.
    std::chrono::steady_clock::duration spent{};
    bool inCall = false;
    std::chrono::steady_clock::time_point callStart;
    QString breach;

    ~Impl()
    {
        {
            std::lock_guard lock(mutex);
            quitting = true;
        }
        wake.notify_all();
        if (watchdog.joinable())
            watchdog.join();
    }

    void watch()
    {
        std::unique_lock lock(mutex);
        int tick = 0;
        while (!quitting) {
            wake.wait_for(lock, std::chrono::milliseconds(50));
            const pid_t leader = group.load();
            if (!watching || leader <= 0)
                continue;
            QString reason;
            const auto now = std::chrono::steady_clock::now();
            if (spent + (inCall ? now - callStart : std::chrono::steady_clock::duration{}) > bounds.time)
                reason = QStringLiteral("took longer than ") + durationText(bounds.time);
            else if (++tick % 2 == 0 && groupMemory(leader) > bounds.memoryBytes)
                reason = QStringLiteral("needed more than ") + sizeText(bounds.memoryBytes);
            if (!reason.isEmpty()) {
                breach = reason;
                watching = false;
                ::kill(-leader, SIGKILL);
            }
        }
    }

    // A shell that outlives this program, started before the office: it learns the office's group
    // as the office starts, and when its input closes (this program has ended, however) it ends
    // that group, unless told that the group has ended already (its id may be another's by
    // then), and removes the office's folder and every pipe file the folder lists.
    void startWatcher()
    {
        watcher = std::make_unique<QProcess>();
        watcher->setProgram(QStringLiteral("/bin/sh"));
        watcher->setArguments({QStringLiteral("-c"),
                               QStringLiteral("trap '' INT TERM HUP QUIT; read group; read state; "
                                              "[ -n \"$group\" ] && [ \"$state\" != ended ] && "
                                              "kill -KILL -\"$group\" 2>/dev/null; "
                                              "[ -f \"$1/pipes\" ] && while IFS= read -r f; do rm -f -- \"$f\"; "
                                              "done < \"$1/pipes\"; rm -rf -- \"$1\" \"$2\""),
                               QStringLiteral("tabulynx-watcher"), work->path(), pipeFile(pipe)});
        watcher->setStandardOutputFile(QProcess::nullDevice());
        watcher->setStandardErrorFile(QProcess::nullDevice());
        watcher->setChildProcessModifier([] { ::setpgid(0, 0); }); // not ended by a Ctrl-C meant for us
        watcher->start(QIODevice::WriteOnly);
        watcher->waitForStarted(5000);
        toldGroup = false;
    }

    void tellWatcher(const QByteArray& line)
    {
        if (!watcher)
            return;
        watcher->write(line + '\n');
        watcher->waitForBytesWritten(5000);
    }

    // Replaces the list of the office's pipe files in its folder at once, so that the watcher
    // never reads half of it.
    void listPipes(const QStringList& pipes)
    {
        QSaveFile list(work->filePath(QStringLiteral("pipes")));
        if (list.open(QIODevice::WriteOnly)) {
            list.write(QFile::encodeName(pipes.join(QLatin1Char('\n'))) + '\n');
            list.commit();
        }
    }
};

OfficeProcess::OfficeProcess(QString programDir) : d(std::make_unique<Impl>())
{
    d->programDir = std::move(programDir);
}

OfficeProcess::~OfficeProcess()
{
    stop();
}

void OfficeProcess::start()
{
    stop();
    const QString launcher = d->programDir + QStringLiteral("/soffice");
    if (!QFileInfo(launcher).isExecutable())
        throw OfficeError("The office suite is not installed: " + launcher.toStdString() + " is missing.");
    installEmergencyHandlers();
    sweepLeftovers();
    if (!d->watchdog.joinable())
        d->watchdog = std::thread([this] { d->watch(); });

    d->work = std::make_unique<QTemporaryDir>(QDir::tempPath() + QLatin1Char('/') + kRunPrefix +
                                              QString::number(QCoreApplication::applicationPid()) +
                                              QStringLiteral("-XXXXXX"));
    const QDir work(d->work->path());
    if (!d->work->isValid() || !work.mkpath(QStringLiteral("profile")) || !work.mkpath(QStringLiteral("tmp")) ||
        !work.mkpath(QStringLiteral("sheets")))
        throw OfficeError("Cannot create a working folder for the office in " + QDir::tempPath().toStdString());
    d->pipe = QStringLiteral("tabulynx-%1-%2")
                  .arg(QCoreApplication::applicationPid())
                  .arg(QUuid::createUuid().toString(QUuid::Id128));
    d->ended.clear();
    const QString profile = fileUrl(work.filePath(QStringLiteral("profile")));
    // The office's pipes are files in a shared folder, which its killed processes leave behind:
    // named before it starts, they are removed however early this program dies.
    d->listPipes({pipeFile(d->pipe), singleInstancePipe(profile)});
    d->startWatcher();

    auto process = std::make_unique<QProcess>();
    process->setProgram(launcher);
    process->setArguments({QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
                           QStringLiteral("--invisible"), QStringLiteral("--nologo"), QStringLiteral("--norestore"),
                           QStringLiteral("--nodefault"), QStringLiteral("--nolockcheck"),
                           QStringLiteral("--accept=pipe,name=%1;urp;StarOffice.ComponentContext").arg(d->pipe)});
    // Its temporary files (lock files, copies of the input) go to the private folder.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), work.filePath(QStringLiteral("tmp")));
    process->setProcessEnvironment(environment);
    // The office's own chatter (Java probes, warnings) is not for the person.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    const ChildText uidMap(QByteArray::number(::getuid()) + ' ' + QByteArray::number(::getuid()) + " 1");
    const ChildText gidMap(QByteArray::number(::getgid()) + ' ' + QByteArray::number(::getgid()) + " 1");
    process->setChildProcessModifier([uidMap, gidMap] {
        // Own group, so that the launcher and the office it restarts can be ended together.
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // No network: a namespace of its own, with nothing but a loopback that is down. Without
        // the right to make one directly, a user namespace (mapping only the own ids) grants it.
        if (::unshare(CLONE_NEWNET) != 0) {
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
                ::_exit(kNoSandbox);
            writeChildFile("/proc/self/setgroups", "deny");
            writeChildFile("/proc/self/uid_map", uidMap.text.data());
            writeChildFile("/proc/self/gid_map", gidMap.text.data());
        }
    });
    process->start();
    // The launcher leads the group from its first moment.
    if (const qint64 leader = process->processId(); leader > 0) {
        d->tellWatcher(QByteArray::number(leader));
        d->toldGroup = true;
    }
    if (!process->waitForStarted(10000))
        throw OfficeError("The office could not be started: " + process->errorString().toStdString());
    d->process = std::move(process);
    d->group = pid_t(d->process->processId());
    registerGroup(d->group);
}

bool OfficeProcess::running() const
{
    // QProcess learns of a death only when asked, hence the zero wait.
    return d->process && d->process->state() == QProcess::Running && !d->process->waitForFinished(0);
}

void OfficeProcess::waitForEnd(int milliseconds)
{
    if (d->process && d->process->state() != QProcess::NotRunning)
        d->process->waitForFinished(milliseconds);
}

QString OfficeProcess::endDescription() const
{
    if (!d->process)
        return {};
    if (running())
        return QStringLiteral("the office stopped answering");
    if (d->process->exitStatus() == QProcess::CrashExit)
        return QStringLiteral("the office crashed");
    if (d->process->exitCode() == kNoSandbox)
        return QStringLiteral("the office could not be given a network sandbox (no network namespace)");
    return QStringLiteral("the office ended with exit code %1").arg(d->process->exitCode());
}

void OfficeProcess::stop()
{
    endFile();
    if (d->process) {
        if (d->process->state() != QProcess::NotRunning && !d->process->waitForFinished(10000))
            d->process->kill();
        // The launcher may leave the office itself behind when it was killed: end the whole group.
        if (const pid_t leader = d->group.exchange(0); leader > 0) {
            ::kill(-leader, SIGKILL);
            unregisterGroup(leader);
        }
        d->process->waitForFinished(2000);
        d->process.reset();
        // An office that was killed leaves its pipe's socket file behind.
        QFile::remove(pipeFile(d->pipe));
    }
    if (d->work) {
        removeListedPipes(d->work->path());
        d->work.reset();
    }
    if (d->watcher) {
        if (d->toldGroup)
            d->tellWatcher("ended");
        d->watcher->closeWriteChannel();
        d->watcher->waitForFinished(5000);
        d->watcher.reset();
    }
}

void OfficeProcess::noteConnected()
{
    // Any pipe the office listens on beyond those named before it started.
    if (!d->work)
        return;
    QStringList pipes;
    QFile list(d->work->filePath(QStringLiteral("pipes")));
    if (list.open(QIODevice::ReadOnly))
        pipes = QFile::decodeName(list.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    list.close();
    const qsizetype named = pipes.size();
    for (const QString& pipe : listeningPipes(d->group.load()))
        if (!pipes.contains(pipe))
            pipes << pipe;
    if (pipes.size() > named)
        d->listPipes(pipes);
}

QString OfficeProcess::pipeName() const
{
    return d->pipe;
}

QString OfficeProcess::exportDir() const
{
    return d->work ? d->work->filePath(QStringLiteral("sheets")) : QString();
}

qint64 OfficeProcess::group() const
{
    return d->group.load();
}

void OfficeProcess::beginFile(const Bounds& bounds)
{
    std::lock_guard lock(d->mutex);
    d->bounds = bounds;
    d->spent = {};
    d->inCall = false;
    d->breach.clear();
    d->watching = true;
}

void OfficeProcess::enterCall()
{
    std::lock_guard lock(d->mutex);
    d->inCall = true;
    d->callStart = std::chrono::steady_clock::now();
}

void OfficeProcess::leaveCall()
{
    std::lock_guard lock(d->mutex);
    if (d->inCall)
        d->spent += std::chrono::steady_clock::now() - d->callStart;
    d->inCall = false;
}

void OfficeProcess::endFile()
{
    std::lock_guard lock(d->mutex);
    d->watching = false;
}

QString OfficeProcess::breach() const
{
    std::lock_guard lock(d->mutex);
    return d->breach;
}

} // namespace office
