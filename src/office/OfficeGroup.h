#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

// The office's processes as the system sees them: their group's memory and pipes, their end
// however this program ends, and what the runs of a program that died left behind.
namespace office {

// The start of the name of each run's own temporary folder ("tabulynx-run-<pid>-...").
extern const QString kRunPrefix;

// The groups ended by the emergency handlers should this program end without its shutdown.
void registerGroup(pid_t group);
void unregisterGroup(pid_t group);
// However the program ends (a signal, exit() from deep inside a library, quick_exit), the offices
// it started go with it. A program that handles SIGINT and SIGTERM itself installs its own
// handlers after this.
void installEmergencyHandlers();

// The socket file of an office pipe of that name.
QString pipeFile(const QString& pipe);
// The pipe an office listens on for a second office started on the same profile.
QString singleInstancePipe(const QString& profileUrl);
// The pipe files a run's folder lists, removed.
void removeListedPipes(const QString& workDir);
// Folders and pipe files of earlier runs whose program has died, removed.
void sweepLeftovers();

// Resident memory of every process in a group.
qint64 groupMemory(pid_t group);
// The socket files the group's processes listen on.
QStringList listeningPipes(pid_t group);

} // namespace office
