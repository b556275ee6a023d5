/*
 * Reads a zip file's central directory and then streams single entries from it, checking each
 * against that directory. The constructor finds the end record near the end of the file, takes the
 * real counts, sizes and offsets from the zip64 records where they are present, and parses every
 * directory header into an Entry. checkLayout then refuses duplicate names, overlapping entries
 * and extreme compression ratios, and stores each entry's end offset for later checks. A Stream
 * checks the entry's local header against the directory, then reads stored bytes or inflates raw
 * deflate piece by piece. It keeps its own file position and verifies the size and CRC as it goes.
 */
#include "Zip.h"

#include "base/Paths.h"

#include <QtEndian>

#include <zlib.h>

#include <algorithm>

namespace odf {

namespace {
// This is 256 KiB; the inflate output buffer in next is four times this, 1 MiB.
constexpr qsizetype kPiece = 256 << 10; // compressed bytes read at a time

// Zip stores integers little-endian; these read one at a byte position of a buffer whatever the
// host's byte order, and callers must first check that the bytes exist.
quint32 u32(const char* at)
{
    return qFromLittleEndian<quint32>(at);
}
quint16 u16(const char* at)
{
    return qFromLittleEndian<quint16>(at);
}
quint64 u64(const char* at)
{
    return qFromLittleEndian<quint64>(at);
}
} // namespace

ZipArchive::ZipArchive(const QString& path)
{
    if (!base::openForReading(file_, path))
        throw ReadError("cannot be opened as a file");
    const qint64 size = file_.size();
    // The end record is 22 bytes plus a comment of at most 65535 bytes, so it lies within this
    // tail; a smaller file is read whole.
    const qint64 tail = std::min<qint64>(size, 22 + 65535);
    if (!file_.seek(size - tail))
        throw ReadError("cannot be read");
    const QByteArray end = file_.read(tail);
    const qsizetype eocd = end.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (eocd < 0 || eocd + 22 > end.size()) {
        // With no end record, a leading local header signature tells a cut-off zip apart from some
        // other kind of file.
        file_.seek(0);
        throw ReadError(file_.read(4) == QByteArray("PK\x03\x04", 4)
                            ? "is a truncated zip file (its directory is missing)"
                            : "is not a zip file");
    }
    // End-record fields: entry count at 10, directory size at 12, directory offset at 16.
    quint64 entries = u16(end.constData() + eocd + 10);
    quint64 directorySize = u32(end.constData() + eocd + 12);
    quint64 directoryAt = u32(end.constData() + eocd + 16);
    // Zip64: the real figures are in the zip64 end record that a locator just before points to.
    if (eocd >= 20 && u32(end.constData() + eocd - 20) == 0x07064b50) {
        // Offset 8 of the locator holds the zip64 record's position; if the seek fails or the
        // signature is wrong, the 32-bit figures stand.
        const quint64 recordAt = u64(end.constData() + eocd - 20 + 8);
        if (file_.seek(qint64(recordAt))) {
            const QByteArray record = file_.read(56);
            if (record.size() == 56 && u32(record.constData()) == 0x06064b50) {
                entries = u64(record.constData() + 32);
                directorySize = u64(record.constData() + 40);
                directoryAt = u64(record.constData() + 48);
            }
        }
    }
    // The 64 MiB cap bounds the memory taken by the single read of the directory below.
    if (directoryAt + directorySize > quint64(size) || directorySize > (64u << 20))
        throw ReadError("is a truncated zip file (its directory lies past its end)");
    file_.seek(qint64(directoryAt));
    const QByteArray directory = file_.read(qint64(directorySize));
    if (quint64(directory.size()) != directorySize)
        throw ReadError("is a truncated zip file");
    // p walks the directory; each header is 46 fixed bytes followed by a name, an extra field and
    // a comment of the lengths it gives.
    qsizetype p = 0;
    for (quint64 i = 0; i < entries; ++i) {
        if (p + 46 > directory.size() || u32(directory.constData() + p) != 0x02014b50)
            throw ReadError("has a damaged zip directory");
        const char* h = directory.constData() + p;
        Entry entry;
        // Fixed-header offsets: flags 8, method 10, CRC 16, compressed size 20, size 24, name
        // length 28, extra length 30, comment length 32, local header offset 42.
        entry.flags = u16(h + 8);
        entry.method = u16(h + 10);
        entry.crc = u32(h + 16);
        entry.compressedSize = u32(h + 20);
        entry.size = u32(h + 24);
        const quint16 nameLength = u16(h + 28);
        const quint16 extraLength = u16(h + 30);
        entry.localHeader = u32(h + 42);
        if (p + 46 + nameLength + extraLength > directory.size())
            throw ReadError("has a damaged zip directory");
        entry.name = directory.mid(p + 46, nameLength);
        // Zip64 sizes and offsets, in the order of the fields that hold 0xFFFFFFFF.
        for (qsizetype x = p + 46 + nameLength; x + 4 <= p + 46 + nameLength + extraLength;) {
            const quint16 id = u16(directory.constData() + x);
            const quint16 length = u16(directory.constData() + x + 2);
            if (id == 0x0001) {
                qsizetype f = x + 4;
                // Only fields that held 0xFFFFFFFF appear in the zip64 record, always in the order
                // size, compressed size, offset. A field that is not saturated consumes nothing,
                // so if only the offset is saturated, the first 8 bytes go to it.
                auto take = [&](quint64& field) {
                    if (field == 0xFFFFFFFF && f + 8 <= x + 4 + length) {
                        field = u64(directory.constData() + f);
                        f += 8;
                    }
                };
                take(entry.size);
                take(entry.compressedSize);
                take(entry.localHeader);
            }
            x += 4 + length;
        }
        entries_.push_back(entry);
        // The comment length at 32 is skipped too, so p lands on the next header.
        p += 46 + nameLength + extraLength + u16(h + 32);
    }
    checkLayout(directoryAt);
}

// Two entries of one name are read differently by different programs, and entries that overlap
// each other or reach past the directory are how zip bombs multiply their content: all refused.
void ZipArchive::checkLayout(quint64 directoryAt)
{
    // Pointers are sorted, so entries_ keeps directory order while the entry fields are updated in
    // place.
    std::vector<Entry*> order;
    order.reserve(entries_.size());
    for (Entry& entry : entries_)
        order.push_back(&entry);
    // Sorting by name puts equal names side by side, so one pass finds any duplicate.
    std::sort(order.begin(), order.end(), [](const Entry* a, const Entry* b) { return a->name < b->name; });
    for (size_t i = 1; i < order.size(); ++i)
        if (order[i]->name == order[i - 1]->name)
            throw ReadError("has two zip entries named " + order[i]->name.toStdString());
    std::sort(order.begin(), order.end(),
              [](const Entry* a, const Entry* b) { return a->localHeader < b->localHeader; });
    for (size_t i = 0; i < order.size(); ++i) {
        // The last entry ends at the directory; Stream rechecks against this end once it knows the
        // local extra length.
        const quint64 end = i + 1 < order.size() ? order[i + 1]->localHeader : directoryAt;
        Entry& entry = *order[i];
        entry.end = end;
        // Here only the 30 fixed bytes and the name are counted. For example, an entry at 0 with a
        // 9-byte name and 100 compressed bytes needs the next header at 139 or later.
        if (entry.localHeader + 30 + quint64(entry.name.size()) + entry.compressedSize > end)
            throw ReadError("has a zip entry " + entry.name.toStdString() +
                            " that overlaps another or lies outside the file");
        // Real documents' parts pack some 10 to 50 times; a large one packed hundreds of times
        // tighter is made to be inflated, not read.
        constexpr quint64 kLarge = 64 << 20;
        constexpr quint64 kTightest = 256;
        // For example, 100 MiB packed into 300 KiB is refused, since 100 MiB / 256 = 400 KiB
        // exceeds 300 KiB; entries of 64 MiB or less always pass this check.
        if (entry.size > kLarge && entry.size / kTightest > entry.compressedSize)
            throw ReadError("has a zip entry " + entry.name.toStdString() + " that would inflate from " +
                                std::to_string(entry.compressedSize) + " to " + std::to_string(entry.size) +
                                " bytes, far tighter than any spreadsheet packs",
                            ReadError::Kind::Refused);
    }
}

ZipArchive::~ZipArchive() = default;

const ZipArchive::Entry* ZipArchive::find(const QByteArray& name) const
{
    // Duplicate names are refused when the archive is built, so at most one entry matches.
    for (const Entry& entry : entries_)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

std::unique_ptr<ZipArchive::Stream> ZipArchive::open(const Entry& entry)
{
    // The stream holds a reference to this archive's file, so the archive must outlive it.
    return std::make_unique<Stream>(file_, entry);
}

QByteArray ZipArchive::readAll(const Entry& entry, qint64 limit)
{
    // The declared size is checked first; the loop below also checks the bytes actually produced.
    if (entry.size > quint64(limit))
        throw ReadError("has an entry " + entry.name.toStdString() + " too large to read");
    Stream stream(file_, entry);
    QByteArray all;
    // next returns empty only once the entry is finished, so the loop stops exactly at its end.
    for (QByteArray piece = stream.next(); !piece.isEmpty(); piece = stream.next()) {
        all += piece;
        if (all.size() > limit)
            throw ReadError("has an entry " + entry.name.toStdString() + " too large to read");
    }
    return all;
}

// input must stay alive while z.next_in points into it; initialised records whether inflateEnd is
// owed.
struct ZipArchive::Stream::Inflater {
    z_stream z{};
    QByteArray input;
    bool initialised = false;
    ~Inflater()
    {
        if (initialised)
            inflateEnd(&z);
    }
};

ZipArchive::Stream::Stream(QFile& file, const Entry& entry)
    : file_(file), entry_(entry), compressedLeft_(entry.compressedSize)
{
    // Bit 0 of the flags marks encryption.
    if (entry.flags & 1)
        throw ReadError("is encrypted");
    if (entry.method != 0 && entry.method != 8)
        throw ReadError("uses a zip compression this program does not know");
    if (!file_.seek(qint64(entry.localHeader)))
        throw ReadError("is a truncated zip file");
    const QByteArray local = file_.read(30);
    if (local.size() < 30 || u32(local.constData()) != 0x04034b50)
        throw ReadError("has a damaged zip entry " + entry.name.toStdString());
    // The local header must tell the same story as the directory, or programs differ on the entry.
    const quint16 nameLength = u16(local.constData() + 26);
    // Bit 3 of the local flags.
    const bool describedLater = u16(local.constData() + 6) & 8; // sizes and checksum follow the data
    // A local field agrees if it equals the directory's value, or is zero under bit 3, or is
    // 0xFFFFFFFF for a size field (offsets 18 and 22) whose real value is held in zip64; the CRC
    // at 14 gets no such exemption.
    auto agrees = [&](int at, quint64 central) {
        const quint32 value = u32(local.constData() + at);
        return (describedLater && value == 0) || value == central || (value == 0xFFFFFFFF && at != 14);
    };
    // The name is read right after the 30 fixed bytes, where read(30) left the file position.
    if (file_.read(nameLength) != entry.name || u16(local.constData() + 8) != entry.method || !agrees(14, entry.crc) ||
        !agrees(18, entry.compressedSize) || !agrees(22, entry.size))
        throw ReadError("has a zip entry " + entry.name.toStdString() +
                        " whose local header differs from the directory");
    // The data starts after the local extra field, whose length at 28 may differ from the
    // directory's.
    pos_ = qint64(entry.localHeader) + 30 + nameLength + u16(local.constData() + 28);
    if (quint64(pos_) + entry.compressedSize > entry.end)
        throw ReadError("has a zip entry " + entry.name.toStdString() +
                        " that overlaps another or lies outside the file");
    if (entry.method == 8) {
        inflater_ = std::make_unique<Inflater>();
        // Negative window bits select raw deflate without a zlib header, which is how zip stores
        // it.
        if (inflateInit2(&inflater_->z, -MAX_WBITS) != Z_OK)
            throw ReadError("cannot be inflated");
        inflater_->initialised = true;
    }
}

ZipArchive::Stream::~Stream() = default;

QByteArray ZipArchive::Stream::next()
{
    if (ended_)
        return {};
    // Other entries may be read in between: each stream keeps its own place.
    auto read = [&] {
        QByteArray piece;
        // The seek comes first because other streams share the QFile and may have moved it.
        if (file_.seek(pos_))
            piece = file_.read(qint64(std::min<quint64>(compressedLeft_, kPiece)));
        pos_ += piece.size();
        return piece;
    };
    if (!inflater_) { // stored
        QByteArray piece = read();
        if (compressedLeft_ > 0 && piece.isEmpty())
            throw ReadError("is a truncated zip file");
        compressedLeft_ -= quint64(piece.size());
        ended_ = compressedLeft_ == 0;
        account(piece);
        return piece;
    }
    Inflater& in = *inflater_;
    QByteArray out(qsizetype(4 * kPiece), Qt::Uninitialized);
    in.z.next_out = reinterpret_cast<Bytef*>(out.data());
    in.z.avail_out = uInt(out.size());
    // The loop runs until at least one byte is produced or the stream ends, so a piece before the
    // end is never empty.
    while (in.z.avail_out == uInt(out.size())) {
        if (in.z.avail_in == 0) {
            // The compressed data is used up without the deflate stream having ended.
            if (compressedLeft_ == 0)
                throw ReadError("is a truncated zip file (an entry ends early)");
            in.input = read();
            if (in.input.isEmpty())
                throw ReadError("is a truncated zip file");
            compressedLeft_ -= quint64(in.input.size());
            in.z.next_in = reinterpret_cast<Bytef*>(in.input.data());
            in.z.avail_in = uInt(in.input.size());
        }
        const int result = inflate(&in.z, Z_NO_FLUSH);
        if (result == Z_STREAM_END) {
            // Compressed bytes left unread or unused after the stream end are refused.
            if (compressedLeft_ != 0 || in.z.avail_in != 0)
                throw ReadError("has a zip entry " + entry_.name.toStdString() + " with data past its end");
            ended_ = true;
            break;
        }
        // Z_BUF_ERROR is not treated as a failure; the loop refills the input and calls inflate
        // again.
        if (result != Z_OK && result != Z_BUF_ERROR)
            throw ReadError("has a damaged zip entry " + entry_.name.toStdString() + " (" +
                            (in.z.msg ? in.z.msg : "inflate failed") + ")");
    }
    out.truncate(out.size() - qsizetype(in.z.avail_out));
    account(out);
    return out;
}

void ZipArchive::Stream::account(const QByteArray& piece)
{
    // Checked on every piece, so output past the declared size fails as soon as it appears. The
    // CRC runs across all pieces starting from 0, zlib's initial value.
    produced_ += quint64(piece.size());
    if (produced_ > entry_.size)
        throw ReadError("has a zip entry " + entry_.name.toStdString() + " larger than its directory says");
    crc_ = quint32(crc32(crc_, reinterpret_cast<const Bytef*>(piece.constData()), uInt(piece.size())));
    if (ended_ && (produced_ != entry_.size || crc_ != entry_.crc))
        throw ReadError("has a damaged zip entry " + entry_.name.toStdString() +
                        (produced_ != entry_.size ? " (shorter than its directory says)" : " (its checksum is wrong)"));
}

} // namespace odf
