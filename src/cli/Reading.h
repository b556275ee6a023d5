#pragma once

#include "Modes.h"
#include "odf/EngineSuite.h"
#include "office/LibreOfficeSuite.h"

#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

class QThread;

namespace cli {

// What reading one file gave.
struct Outcome {
    QString problem;          // why the file was not (fully) read
    QString unavailable;      // why no file can be read: the office cannot start
    bool interrupted = false; // a stop signal came
    bool outputClosed = false;
};

// Loads one file, runs the mode over it and closes it; every failure ends up in the outcome.
Outcome readFile(office::Suite& suite, const ModeCall& call, const QString& file, Printer& out);

// Reads the files with several offices at once, each in a thread of its own, and hands the
// results over in file order: the file whose turn it is streams. Files read ahead keep their results
// in memory up to a bound for all together, the rest in unnamed temporary files, so that no office
// ever waits for another file's turn and memory stays bounded. Among the next files not yet
// taken, the largest goes first: one long file started late would hold up the end of the run.
class ParallelReader {
public:
    // Results keep their texts only when the printer needs them (to drop duplicates, or for the
    // aligned text, which prints them apart).
    ParallelReader(const QStringList& files, const ModeCall& call, const office::Bounds& bounds, int jobs,
                   Format format, bool keepTexts, odf::Engine engine);
    ~ParallelReader();
    // Writes the file's results as they come, then returns how it ended.
    Outcome drain(qsizetype index, Printer& out);
    void quit();

private:
    class Spill;
    struct Slot {
        std::deque<Entry> entries; // in memory, while they fit
        size_t bytes = 0;
        std::unique_ptr<Spill> spill; // everything after them, once they did not
        bool done = false;
        Outcome outcome;
    };

    void work(const ModeCall& call, const office::Bounds& bounds);
    // The file to read next, or -1 when all are taken.
    qsizetype take();
    void keep(qsizetype index, Entry entry);

    const QStringList& files_;
    Format format_;
    bool keepTexts_;
    odf::Engine engine_;
    std::vector<Slot> slots_;
    std::vector<qint64> sizes_;   // of the files, for the order of reading
    std::vector<bool> taken_;
    qsizetype firstUntaken_ = 0;
    std::vector<std::unique_ptr<QThread>> threads_;
    std::mutex mutex_;
    std::condition_variable changed_;
    qsizetype head_ = 0;
    size_t heldBytes_ = 0; // the results in memory, of all files
    std::atomic<bool> quit_{false};
};

} // namespace cli
