#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>
#include <stdexcept>
#include <vector>

namespace odf {

// Why a file cannot be read: one line a person understands ("not a zip file", "truncated"), and
// its kind, on which the choice of what to do next depends, never on the wording.
class ReadError : public std::runtime_error {
public:
    enum class Kind {
        Damaged, // the file is not what it should be; the office may still repair it
        Refused, // it claims more than any spreadsheet needs (a repeat or zip bomb)
        Time,    // reading it took longer than its bound
        Memory,  // reading it would need more memory than its bound
    };
    explicit ReadError(const std::string& what, Kind kind = Kind::Damaged) : std::runtime_error(what), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// A zip file's directory, and its entries read as streams: an entry is inflated piece by piece
// as it is read, never held whole.
class ZipArchive {
public:
    struct Entry {
        QByteArray name;
        quint16 method = 0; // 0 stored, 8 deflated
        quint16 flags = 0;
        quint64 compressedSize = 0;
        quint64 size = 0;
        quint64 localHeader = 0;
        quint32 crc = 0;
        quint64 end = 0; // where the next entry or the directory begins
    };

    // Reads the directory; throws ReadError when the file is no zip file, is cut short, names an
    // entry twice, or holds entries that lie outside it or over each other (as zip bombs do);
    // refuses (ReadError::Refused) one that would inflate far more than a spreadsheet's part does.
    explicit ZipArchive(const QString& path);
    ~ZipArchive();

    const std::vector<Entry>& entries() const { return entries_; }
    // The entry of that name, or null.
    const Entry* find(const QByteArray& name) const;

    // Reads one entry piece by piece.
    class Stream {
    public:
        Stream(QFile& file, const Entry& entry);
        ~Stream();
        Stream(const Stream&) = delete;
        Stream& operator=(const Stream&) = delete;
        // The next piece of the entry's content; empty at its end. Throws ReadError when the
        // entry is damaged: its size, checksum or local header differ from the directory's.
        QByteArray next();

    private:
        // Counts a piece produced and, at the end, checks the size and checksum.
        void account(const QByteArray& piece);
        QFile& file_;
        Entry entry_;
        quint64 compressedLeft_;
        qint64 pos_ = 0;
        quint64 produced_ = 0;
        quint32 crc_ = 0;
        struct Inflater;
        std::unique_ptr<Inflater> inflater_;
        bool ended_ = false;
    };
    std::unique_ptr<Stream> open(const Entry& entry);
    // A small entry whole (a manifest, a style sheet up to the limit); throws ReadError past it.
    QByteArray readAll(const Entry& entry, qint64 limit);

private:
    void checkLayout(quint64 directoryAt);
    QFile file_;
    std::vector<Entry> entries_;
};

} // namespace odf
