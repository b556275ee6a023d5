#pragma once

#include "Modes.h"
#include "office/EngineSuite.h"
#include "office/LibreOfficeSuite.h"

#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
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

// How a ParallelReader reads.
struct ReadingOptions {
    office::Bounds bounds;
    int jobs = 1;
    Format format = Format::Jsonl;
    // Results keep their texts only when the printer needs them (to drop duplicates, or for the
    // aligned text, which prints them apart).
    bool keepTexts = false;
    office::Engine engine = office::Engine::Auto;
    // What results and documents read ahead may hold in memory, for all files together; past it,
    // results wait in a temporary file and no document is parsed ahead.
    size_t readAheadBytes = size_t(32) << 20;
};

// Reads the files with several threads at once and hands the results over in file order. A file
// that the built-in reader takes, for a mode that only visits texts, costs no office and no copy of
// its results: a reading thread parses it ahead, and the printing thread runs the mode over it when
// its turn comes, printing as it goes (or reads it itself, when its turn comes first). A file that
// needs the office is read by a reading thread with an office of its own, started for the first
// such file; its results wait in memory up to a bound for all files together, the rest in unnamed
// temporary files, so that no office ever waits for another file's turn. Among the next files not
// yet taken, the largest goes first (one long file started late would hold up the end of the run),
// except while parsed documents wait: then the files go in order, as they will be printed.
class ParallelReader {
public:
    // A document handed to the printing thread asks printerOffice, should it ask an office at all.
    ParallelReader(const QStringList& files, const ModeCall& call, const ReadingOptions& options,
                   office::Suite& printerOffice);
    ~ParallelReader();
    // Writes the file's results as they come, then returns how it ended.
    Outcome drain(qsizetype index, Printer& out);
    void quit();

private:
    class Spill;
    class Seat;
    struct Slot {
        std::deque<Entry> entries; // in memory, while they fit
        size_t bytes = 0;
        std::unique_ptr<Spill> spill; // everything after them, once they did not
        // A document the built-in reader took, waiting for its turn, and the office it would ask.
        std::unique_ptr<Seat> seat;
        std::unique_ptr<office::Document> document;
        bool needsOffice = false; // the printing thread found it so: a reading thread's file now
        bool done = false;
        Outcome outcome;
    };

    void work();
    // The file to read next, or -1 when all are taken.
    qsizetype take();
    // About what the file's document holds in memory once parsed.
    size_t documentBytes(qsizetype index) const;
    void keep(qsizetype index, Entry entry);
    // Reads the file whose turn it is in this thread; false (nothing printed) when it needs the office.
    bool readHere(qsizetype index, Printer& out, Outcome& outcome);
    // Writes the results taken from a file's slot, then those its temporary file holds past
    // spillRead; how the file ended when the writing ended it.
    static std::optional<Outcome> writeOut(const std::deque<Entry>& ready, Spill* spill, uint64_t& spillRead,
                                           Printer& out);

    const QStringList& files_;
    const ModeCall& call_;
    ReadingOptions options_;
    office::Suite& printerOffice_;
    bool handsOver_; // whether documents go to the printing thread
    std::vector<Slot> slots_;
    std::vector<qint64> sizes_; // of the files, for the order of reading
    std::vector<bool> taken_;
    qsizetype firstUntaken_ = 0;
    std::vector<std::unique_ptr<QThread>> threads_;
    std::mutex mutex_;
    std::condition_variable changed_;
    qsizetype head_ = 0;
    size_t heldBytes_ = 0;         // the results in memory, of all files
    size_t heldDocumentBytes_ = 0; // about, of the documents parsed ahead
    bool handedAny_ = false;       // files go in order from the first document handed over
    bool printerReads_ = false;    // the printing thread reads a file it may hand back
    std::atomic<bool> quit_{false};
};

} // namespace cli
