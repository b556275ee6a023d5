#include "PackageCheck.h"

#include "base/Paths.h"

#include <QFile>
#include <QtEndian>

#include <zlib.h>

namespace office {

namespace {
constexpr qint64 kManifestLimit = 1 << 20; // a manifest is a few kilobytes; more is not read

quint32 u32(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}
quint16 u16(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

QByteArray inflateRaw(const QByteArray& data, qint64 limit)
{
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return {};
    QByteArray out(limit, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = inflate(&stream, Z_FINISH);
    out.truncate(qsizetype(stream.total_out));
    inflateEnd(&stream);
    return result == Z_STREAM_END || result == Z_BUF_ERROR ? out : QByteArray();
}

// The inflated content of one entry of a zip file, or empty.
QByteArray zipEntry(QFile& file, const QByteArray& wanted)
{
    const qint64 size = file.size();
    const qint64 tail = std::min<qint64>(size, 65557);
    if (!file.seek(size - tail))
        return {};
    const QByteArray end = file.read(tail);
    const qsizetype eocd = end.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (eocd < 0 || eocd + 22 > end.size())
        return {};
    qint64 at = u32(end, eocd + 16);
    const quint16 entries = u16(end, eocd + 10);
    if (!file.seek(at))
        return {};
    const QByteArray directory = file.read(std::min<qint64>(u32(end, eocd + 12), 16 << 20));
    qsizetype p = 0;
    for (int i = 0; i < entries && p + 46 <= directory.size(); ++i) {
        if (u32(directory, p) != 0x02014b50)
            return {};
        const quint16 method = u16(directory, p + 10);
        const quint32 compressed = u32(directory, p + 20);
        const quint16 nameLength = u16(directory, p + 28);
        const qsizetype next = p + 46 + nameLength + u16(directory, p + 30) + u16(directory, p + 32);
        if (directory.mid(p + 46, nameLength) == wanted) {
            at = u32(directory, p + 42);
            if (!file.seek(at))
                return {};
            const QByteArray local = file.read(30);
            if (local.size() < 30 || u32(local, 0) != 0x04034b50 ||
                !file.seek(at + 30 + u16(local, 26) + u16(local, 28)))
                return {};
            const QByteArray data = file.read(std::min<qint64>(compressed, kManifestLimit));
            if (method == 0)
                return data;
            return method == 8 ? inflateRaw(data, kManifestLimit) : QByteArray();
        }
        p = next;
    }
    return {};
}
} // namespace

QString packageProblem(const QString& path)
{
    QFile file;
    if (!base::openForReading(file, path))
        return {};
    const QByteArray head = file.read(4);
    if (head != QByteArray("PK\x03\x04", 4))
        return {};
    const QByteArray manifest = zipEntry(file, QByteArrayLiteral("META-INF/manifest.xml"));
    if (manifest.contains("encryption-data"))
        return QStringLiteral("%1 is password-protected.").arg(path);
    return {};
}

} // namespace office
