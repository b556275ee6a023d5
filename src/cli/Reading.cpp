#include "Reading.h"

#include "base/Paths.h"

#include <QThread>

#include <cstdint>
#include <cstring>
#include <stdexcept>

#include <unistd.h>

namespace cli {

Outcome readFile(office::Suite& suite, const ModeCall& call, const QString& file, Printer& out)
{
    Outcome outcome;
    try {
        const auto document = suite.loadHidden(file);
        call.mode(*document, file, out);
        document->close();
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

namespace {
// In memory, for all files together; tests set it lower to try the temporary file.
const size_t kReadAheadBytes = qEnvironmentVariableIsSet("TABULYNX_READ_AHEAD_BYTES")
                                   ? size_t(qEnvironmentVariableIntValue("TABULYNX_READ_AHEAD_BYTES"))
                                   : size_t(32) << 20;
constexpr qsizetype kLookAhead = 256;
constexpr std::chrono::milliseconds kSignalCheck{100};        // files among which the largest is read first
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
        pending_.append(reinterpret_cast<const char*>(entry.text.constData()), qsizetype(2 * textSize));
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
            entry.text =
                QString(reinterpret_cast<const QChar*>(held.constData() + textAt + sizeof textSize), qsizetype(textSize));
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

ParallelReader::ParallelReader(const QStringList& files, const ModeCall& call, const office::Bounds& bounds, int jobs,
                               Format format, bool keepTexts, odf::Engine engine)
    : files_(files), format_(format), keepTexts_(keepTexts), engine_(engine), slots_(size_t(files.size())), taken_(size_t(files.size()))
{
    sizes_.reserve(size_t(files.size()));
    for (const QString& file : files)
        sizes_.push_back(base::pathFacts(file).size);
    for (int j = 0; j < jobs; ++j) {
        threads_.emplace_back(QThread::create([this, &call, bounds] { work(call, bounds); }));
        threads_.back()->start();
    }
}

ParallelReader::~ParallelReader()
{
    quit();
    for (auto& thread : threads_)
        thread->wait();
}

Outcome ParallelReader::drain(qsizetype index, Printer& out)
{
    Slot& slot = slots_[size_t(index)];
    uint64_t spillRead = 0;
    std::unique_lock lock(mutex_);
    head_ = index;
    changed_.notify_all();
    for (;;) {
        // A stop signal cannot wake the wait, so the wait looks now and then.
        while (!changed_.wait_for(lock, kSignalCheck, [&] {
            return !slot.entries.empty() || slot.done || (slot.spill && slot.spill->written() > spillRead);
        }))
            if (stopSignal()) {
                Outcome stopped;
                stopped.interrupted = true;
                return stopped;
            }
        std::deque<Entry> ready;
        ready.swap(slot.entries);
        heldBytes_ -= slot.bytes;
        slot.bytes = 0;
        changed_.notify_all(); // the file's reader may go on
        const bool done = slot.done;
        Spill* spill = slot.spill.get();
        lock.unlock();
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
        lock.lock();
        if (done && slot.entries.empty() && (!slot.spill || slot.spill->written() == spillRead))
            return std::move(slot.outcome);
    }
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
    if (!keepTexts_)
        entry.text.clear();
    std::unique_lock lock(mutex_);
    if (quit_)
        throw Interrupted{};
    const size_t size = entry.line.size() + 2 * size_t(entry.text.size()) + sizeof(Entry);
    if (!slot.spill && (heldBytes_ + size <= kReadAheadBytes || head_ == index)) {
        // The file whose turn it is streams, as fast as the output takes it.
        while (!changed_.wait_for(lock, kSignalCheck, [&] {
            return slot.bytes == 0 || heldBytes_ + size <= kReadAheadBytes || quit_;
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

qsizetype ParallelReader::take()
{
    std::lock_guard lock(mutex_);
    while (firstUntaken_ < files_.size() && taken_[size_t(firstUntaken_)])
        ++firstUntaken_;
    if (firstUntaken_ == files_.size())
        return -1;
    qsizetype pick = firstUntaken_;
    const qsizetype end = std::min(files_.size(), firstUntaken_ + kLookAhead);
    for (qsizetype i = firstUntaken_ + 1; i < end; ++i)
        if (!taken_[size_t(i)] && sizes_[size_t(i)] > sizes_[size_t(pick)])
            pick = i;
    taken_[size_t(pick)] = true;
    return pick;
}

void ParallelReader::work(const ModeCall& call, const office::Bounds& bounds)
{
    office::LibreOfficeSuite office;
    office.setBounds(bounds);
    odf::EngineSuite suite(office, engine_);
    suite.setBounds(bounds);
    for (;;) {
        const qsizetype i = take();
        if (i < 0)
            break;
        Slot& slot = slots_[size_t(i)];
        Outcome outcome;
        if (quit_) {
            outcome.interrupted = true;
        } else {
            Printer out(false, [this, i](Entry entry) { keep(i, std::move(entry)); });
            out.setFormat(format_, call.columns);
            outcome = readFile(suite, call, files_[i], out);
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
