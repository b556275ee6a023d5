#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>
#include <stdexcept>
#include <vector>

namespace odf {

// Why a file cannot be read: one line a person understands ("not a zip file", "truncated").
class ReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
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
    };

    // Reads the directory; throws ReadError when the file is no zip file or is cut short.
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
        // entry is damaged.
        QByteArray next();

    private:
        QFile& file_;
        Entry entry_;
        quint64 compressedLeft_;
        qint64 pos_ = 0;
        quint64 produced_ = 0;
        struct Inflater;
        std::unique_ptr<Inflater> inflater_;
        bool ended_ = false;
    };
    std::unique_ptr<Stream> open(const Entry& entry);
    // A small entry whole (a manifest, a style sheet up to the limit); throws ReadError past it.
    QByteArray readAll(const Entry& entry, qint64 limit);

private:
    QFile file_;
    std::vector<Entry> entries_;
};

} // namespace odf
