#include "Reading.h"

#include "base/Paths.h"

#include <QThread>

#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>

#include <unistd.h>

namespace cli {

namespace {

// Runs read, turning every way it can end early into the outcome.
template <typename Read> Outcome outcomeOf(Printer& out, Read read)
{
    Outcome outcome;
    try {
        read();
        outcome.problem = out.takeProblem();
    } catch (const OutputClosed&) {
        outcome.outputClosed = true;
    } catch (const Interrupted&) {
        outcome.interrupted = true;
    } catch (const office::OfficeUnavailable& e) {
        outcome.unavailable = QString::fromUtf8(e.what());
    } catch (const std::exception& e) {
        out.takeProblem();
        outcome.problem = base::decodePath(e.what());
    } catch (...) {
        out.takeProblem();
        outcome.problem = QStringLiteral("an unexpected failure without a description");
    }
    // A file cut short by the stop has no fault of its own to report.
    if (stopSignal())
        outcome.interrupted = true;
    return outcome;
}

void runMode(const ModeCall& call, office::Document& document, const QString& file, Printer& out)
{
    call.mode(document, file, out);
    document.close();
}

// A thread without an office of its own was asked for one.
struct WantsOffice {};

} // namespace

Outcome readFile(office::Suite& suite, const ModeCall& call, const QString& file, Printer& out)
{
    return outcomeOf(out, [&] { runMode(call, *suite.loadHidden(file), file, out); });
}

// The office as one file's engine sees it: the office of the thread that reads the file, then,
// once the document is handed over, the printing thread's; a thread without one throws
// WantsOffice. Notes whether the file asked for it, so that only a document the built-in reader
// took alone is handed over.
class ParallelReader::Seat : public office::Suite {
public:
    explicit Seat(office::Suite* office) : office_(office) {}
    void moveTo(office::Suite* office) { office_ = office; }
    bool asked() const { return asked_; }
    bool isReachable() override { return office_ && office_->isReachable(); }
    bool unavailable() const override { return office_ && office_->unavailable(); }
    std::unique_ptr<office::Document> loadHidden(const QString& path) override
    {
        asked_ = true;
        if (!office_)
            throw WantsOffice{};
        return office_->loadHidden(path);
    }

private:
    office::Suite* office_;
    bool asked_ = false;
};

namespace {
// What a parsed document holds, for each byte of its file: about 30 for a sheet of short texts
// (measured), and never more than the reader keeps before it reads a sheet again as it is visited.
constexpr qint64 kDocumentBytesPerFileByte = 32;
constexpr qint64 kMaxDocumentBytes = 64 << 20;
constexpr qsizetype kLookAhead = 256; // files among which the largest is read first
constexpr std::chrono::milliseconds kSignalCheck{100};
} // namespace

// Entries appended by one thread and read back by another, in order. Each is its line's length,
// the line, its text's length in UTF-16 units and the text. Only the part already written, up to
// written(), is ever read.
class ParallelReader::Spill {
public:
    Spill() : fd_(anonymousFile()) {}
    ~Spill() { ::close(fd_); }
    // Entries reach the file in large pieces; what is written becomes readable.
    void append(const Entry& entry)
    {
        const auto lineSize = uint64_t(entry.line.size());
        const auto textSize = uint64_t(entry.text.size());
        pending_.append(reinterpret_cast<const char*>(&lineSize), sizeof lineSize);
        pending_.append(entry.line.data(), qsizetype(lineSize));
        pending_.append(reinterpret_cast<const char*>(&textSize), sizeof textSize);
        pending_.append(reinterpret_cast<const char*>(entry.text.constData()), 2 * qsizetype(textSize));
        if (pending_.size() >= (1 << 20))
            flush();
    }
    void flush()
    {
        put(pending_);
        pending_.clear();
    }
    // The whole entries from an offset on, up to about a bounded amount and never beyond the
    // offset to (an entry's end); moves from past them. Throws when the file cannot be read.
    std::deque<Entry> read(uint64_t& from, uint64_t to) const
    {
        constexpr uint64_t kPiece = 4 << 20;
        QByteArray held(qsizetype(std::min(to - from, kPiece)), Qt::Uninitialized);
        fill(held, 0, from);
        std::deque<Entry> entries;
        qsizetype at = 0;
        while (from + uint64_t(at) < to) {
            // An entry longer than what is held is read whole, however long.
            auto need = [&](qsizetype end) {
                if (end <= held.size())
                    return;
                const qsizetype had = held.size();
                held.resize(end);
                fill(held, had, from + uint64_t(had));
            };
            uint64_t lineSize = 0, textSize = 0;
            need(at + qsizetype(sizeof lineSize));
            std::memcpy(&lineSize, held.constData() + at, sizeof lineSize);
            const qsizetype textAt = at + qsizetype(sizeof lineSize + lineSize);
            need(textAt + qsizetype(sizeof textSize));
            std::memcpy(&textSize, held.constData() + textAt, sizeof textSize);
            const qsizetype end = textAt + qsizetype(sizeof textSize + 2 * textSize);
            need(end);
            Entry entry;
            entry.line.assign(held.constData() + at + sizeof lineSize, size_t(lineSize));
            entry.text = QString(reinterpret_cast<const QChar*>(held.constData() + textAt + sizeof textSize),
                                 qsizetype(textSize));
            entries.push_back(std::move(entry));
            at = end;
            if (uint64_t(at) >= kPiece)
                break;
        }
        from += uint64_t(at);
        return entries;
    }
    uint64_t written() const { return written_; }

private:
    // Reads the bytes from offset on into buffer, from its index start to its end.
    void fill(QByteArray& buffer, qsizetype start, uint64_t offset) const
    {
        while (start < buffer.size()) {
            const ssize_t got = ::pread(fd_, buffer.data() + start, size_t(buffer.size() - start), off_t(offset));
            if (got <= 0)
                throw std::runtime_error("cannot read back the results kept in a temporary file");
            start += got;
            offset += uint64_t(got);
        }
    }

    void put(const QByteArray& record)
    {
        qsizetype done = 0;
        while (done < record.size()) {
            const ssize_t put = ::pwrite(fd_, record.constData() + done, size_t(record.size() - done),
                                         off_t(written_ + uint64_t(done)));
            if (put <= 0)
                throw std::runtime_error("cannot keep results in a temporary file (is the disk full?)");
            done += put;
        }
        written_ += uint64_t(record.size());
    }

    int fd_;
    std::atomic<uint64_t> written_{0};
    QByteArray pending_; // entries not yet written, of the writing thread alone
};

ParallelReader::ParallelReader(const QStringList& files, const ModeCall& call, const ReadingOptions& options,
                               office::Suite& printerOffice)
    : files_(files), call_(call), options_(options), printerOffice_(printerOffice),
      handsOver_(call.visitsOnly && options.engine != office::Engine::Office), slots_(size_t(files.size())),
      taken_(size_t(files.size()))
{
    sizes_.reserve(size_t(files.size()));
    for (const QString& file : files)
        sizes_.push_back(base::pathFacts(file).size);
    for (int j = 0; j < options.jobs; ++j) {
        threads_.emplace_back(QThread::create([this] { work(); }));
        threads_.back()->start();
    }
}

ParallelReader::~ParallelReader()
{
    quit();
    for (auto& thread : threads_)
        thread->wait();
}

bool ParallelReader::readHere(qsizetype index, Printer& out, Outcome& outcome)
{
    Seat none(nullptr);
    office::EngineSuite suite(none, options_.engine);
    suite.setBounds(options_.bounds.time, options_.bounds.memoryBytes);
    bool wantsOffice = false;
    outcome = outcomeOf(out, [&] {
        std::unique_ptr<office::Document> document;
        try {
            document = suite.loadHidden(files_[index]);
        } catch (const WantsOffice&) {
            wantsOffice = true;
            return;
        }
        runMode(call_, *document, files_[index], out);
    });
    return !wantsOffice;
}

Outcome ParallelReader::drain(qsizetype index, Printer& out)
{
    Slot& slot = slots_[size_t(index)];
    uint64_t spillRead = 0;
    std::unique_lock lock(mutex_);
    head_ = index;
    changed_.notify_all();
    // Its turn came before any reading thread took it: read it here, unless it needs the office.
    if (handsOver_ && !taken_[size_t(index)] && !slot.needsOffice) {
        taken_[size_t(index)] = true;
        printerReads_ = true; // the reading threads wait for it rather than end
        lock.unlock();
        Outcome outcome;
        const bool read = readHere(index, out, outcome);
        lock.lock();
        printerReads_ = false;
        changed_.notify_all();
        if (read)
            return outcome;
        taken_[size_t(index)] = false;
        slot.needsOffice = true;
        firstUntaken_ = std::min(firstUntaken_, index);
        changed_.notify_all();
    }
    for (;;) {
        // A stop signal cannot wake the wait, so the wait looks now and then.
        while (!changed_.wait_for(lock, kSignalCheck, [&] {
            return slot.document || !slot.entries.empty() || slot.done ||
                   (slot.spill && slot.spill->written() > spillRead);
        }))
            if (stopSignal()) {
                Outcome stopped;
                stopped.interrupted = true;
                return stopped;
            }
        if (slot.document) {
            // Parsed ahead: its results go out as the mode finds them.
            const std::unique_ptr<Seat> seat = std::move(slot.seat);
            const std::unique_ptr<office::Document> document = std::move(slot.document);
            heldDocumentBytes_ -= documentBytes(index);
            changed_.notify_all();
            lock.unlock();
            return outcomeOf(out, [&] { runMode(call_, *document, files_[index], out); });
        }
        std::deque<Entry> ready;
        ready.swap(slot.entries);
        heldBytes_ -= slot.bytes;
        slot.bytes = 0;
        changed_.notify_all(); // the file's reader may go on
        const bool done = slot.done;
        Spill* spill = slot.spill.get();
        lock.unlock();
        if (std::optional<Outcome> ended = writeOut(ready, spill, spillRead, out))
            return std::move(*ended);
        lock.lock();
        if (done && slot.entries.empty() && (!slot.spill || slot.spill->written() == spillRead))
            return std::move(slot.outcome);
    }
}

std::optional<Outcome> ParallelReader::writeOut(const std::deque<Entry>& ready, Spill* spill, uint64_t& spillRead,
                                                Printer& out)
{
    try {
        for (const Entry& entry : ready)
            out.write(entry);
        // What went to the temporary file came after everything kept in memory.
        if (spill) {
            const uint64_t written = spill->written();
            while (spillRead < written)
                for (const Entry& entry : spill->read(spillRead, written))
                    out.write(entry);
        }
    } catch (const OutputClosed&) {
        Outcome closed;
        closed.outputClosed = true;
        return closed;
    } catch (const std::exception& e) {
        Outcome failed;
        failed.problem = QString::fromUtf8(e.what());
        return failed;
    }
    return std::nullopt;
}

void ParallelReader::quit()
{
    std::lock_guard lock(mutex_);
    quit_ = true;
    changed_.notify_all();
}

void ParallelReader::keep(qsizetype index, Entry entry)
{
    Slot& slot = slots_[size_t(index)];
    if (!options_.keepTexts)
        entry.text.clear();
    std::unique_lock lock(mutex_);
    if (quit_)
        throw Interrupted{};
    const size_t size = entry.line.size() + 2 * size_t(entry.text.size()) + sizeof(Entry);
    if (!slot.spill && (heldBytes_ + size <= options_.readAheadBytes || head_ == index)) {
        // The file whose turn it is streams, as fast as the output takes it.
        while (!changed_.wait_for(lock, kSignalCheck, [&] {
            return slot.bytes == 0 || heldBytes_ + size <= options_.readAheadBytes || quit_;
        }))
            if (stopSignal())
                throw Interrupted{};
        if (quit_)
            throw Interrupted{};
        slot.bytes += size;
        heldBytes_ += size;
        slot.entries.push_back(std::move(entry));
    } else {
        if (!slot.spill)
            slot.spill = std::make_unique<Spill>();
        lock.unlock(); // only this thread writes the file; the drain reads what is written
        slot.spill->append(entry);
        lock.lock();
    }
    changed_.notify_all();
}

size_t ParallelReader::documentBytes(qsizetype index) const
{
    return size_t(std::min(sizes_[size_t(index)] * kDocumentBytesPerFileByte, kMaxDocumentBytes));
}

qsizetype ParallelReader::take()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        while (firstUntaken_ < files_.size() && taken_[size_t(firstUntaken_)])
            ++firstUntaken_;
        if (quit_ || (firstUntaken_ == files_.size() && !printerReads_))
            return -1;
        // The printing thread may yet hand back the file it reads.
        if (firstUntaken_ == files_.size()) {
            changed_.wait(lock);
            continue;
        }
        // Parsed documents wait in memory, as results do: past the bound, only the file whose
        // turn it is may be taken, once the printing thread found that it needs the office.
        if (heldDocumentBytes_ <= options_.readAheadBytes ||
            (firstUntaken_ == head_ && slots_[size_t(head_)].needsOffice))
            break;
        changed_.wait(lock);
    }
    qsizetype pick = firstUntaken_;
    if (!handedAny_) {
        const qsizetype end = std::min(files_.size(), firstUntaken_ + kLookAhead);
        for (qsizetype i = firstUntaken_ + 1; i < end; ++i)
            if (!taken_[size_t(i)] && sizes_[size_t(i)] > sizes_[size_t(pick)])
                pick = i;
    }
    taken_[size_t(pick)] = true;
    return pick;
}

void ParallelReader::work()
{
    office::LibreOfficeSuite office; // started by the first file that needs it
    office.setBounds(options_.bounds);
    for (;;) {
        const qsizetype i = take();
        if (i < 0)
            break;
        Slot& slot = slots_[size_t(i)];
        Outcome outcome;
        if (quit_) {
            outcome.interrupted = true;
        } else {
            auto seat = std::make_unique<Seat>(&office);
            office::EngineSuite suite(*seat, options_.engine);
            suite.setBounds(options_.bounds.time, options_.bounds.memoryBytes);
            std::unique_ptr<office::Document> parsed;
            Printer out(false, [this, i](Entry entry) { keep(i, std::move(entry)); });
            out.setFormat(options_.format, call_.columns);
            outcome = outcomeOf(out, [&] {
                auto document = suite.loadHidden(files_[i]);
                if (handsOver_ && !seat->asked())
                    parsed = std::move(document);
                else
                    runMode(call_, *document, files_[i], out);
            });
            if (parsed) {
                // This thread's office may be gone by the time the mode runs.
                seat->moveTo(&printerOffice_);
                std::lock_guard lock(mutex_);
                slot.seat = std::move(seat);
                slot.document = std::move(parsed);
                heldDocumentBytes_ += documentBytes(i);
                handedAny_ = true;
                changed_.notify_all();
                continue;
            }
            if (slot.spill) { // only this thread writes it
                try {
                    slot.spill->flush();
                } catch (const std::exception& e) {
                    outcome.problem = QString::fromUtf8(e.what());
                }
            }
        }
        std::lock_guard lock(mutex_);
        slot.outcome = std::move(outcome);
        slot.done = true;
        changed_.notify_all();
    }
    office.shutdown();
}

} // namespace cli
