#pragma once

#include <QString>

#include <chrono>
#include <memory>

namespace office {

// Ends every office this program runs, at once; safe inside a signal handler. The calls waiting
// for them fail, so that a program asked to stop can stop without waiting for the current file.
void killAllOffices();

// What one file may cost the office before it is ended.
struct Bounds {
    std::chrono::milliseconds time{60000};
    qint64 memoryBytes = defaultMemoryBound(); // resident memory of the office's processes together
    static qint64 defaultMemoryBound();        // a quarter of the machine's memory
};

// "60 s", "1.5 s"; "6 GB", "512 MB": the bounds as a reason names them.
QString durationText(std::chrono::milliseconds time);
QString sizeText(qint64 bytes);

// The office as a supervised worker: started through its launcher in a process group of its own,
// without network (a network namespace), on a private profile, with its temporary files in a
// private folder. A watchdog ends it when a file passes its bounds; a small watcher process that
// outlives this program cleans up after it however it ends, and leftovers of earlier runs that
// died are removed at the next start.
class OfficeProcess {
public:
    explicit OfficeProcess(QString programDir);
    ~OfficeProcess();
    OfficeProcess(const OfficeProcess&) = delete;
    OfficeProcess& operator=(const OfficeProcess&) = delete;

    // Starts a new office (ending any earlier one); throws OfficeError when it cannot.
    void start();
    // True while the launcher's process runs.
    bool running() const;
    // Ends the office's whole process group and removes its files.
    void stop();

    // Once connected: notes any pipe file the office listens on beyond those named at its start.
    void noteConnected();
    QString pipeName() const;
    // The private folder where the office's exports of sheets go.
    QString exportDir() const;
    // The launcher's pid, which leads the group; 0 when none runs.
    qint64 group() const;
    // How the office ended, when it did: its exit code, or that it crashed.
    QString endDescription() const;
    // Waits until the launcher has ended, at most this long.
    void waitForEnd(int milliseconds);

    // The watch over one file: from here until endFile(), the office is ended when the file
    // passes a bound. Time counts between enterCall() and leaveCall(), so that a run waiting for
    // the person does not use up the file's time; memory counts throughout.
    void beginFile(const Bounds& bounds);
    void enterCall();
    void leaveCall();
    void endFile();
    // Why the watchdog ended the office during the current or last file ("took longer than
    // 60 s", "needed more than 6 GB"), or empty.
    QString breach() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace office
