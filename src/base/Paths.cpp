/*
 * Handles file names as bytes. A decoding keeps bytes that are not UTF-8 as lone surrogates, and
 * its inverse restores them. POSIX stat and open calls are fed the re-encoded bytes, so such names
 * reach the file system unchanged.
 */
#include "Paths.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace base {

QString GetFileName(const QString& path, QChar separator)
{
    // lastIndexOf gives -1 without a separator, so mid starts at 0; a trailing separator gives an
    // empty name.
    return path.mid(path.lastIndexOf(separator) + 1);
}

bool FileExists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && info.lastModified().isValid();
}

QString lowerCase(const QString& text)
{
    QString lower = text;
    for (QChar& c : lower)
        c = c.toLower();
    return lower;
}

namespace {
// The length of the well-formed UTF-8 sequence at the start of text, or 0.
int utf8Sequence(const unsigned char* text, qsizetype left)
{
    const unsigned char lead = text[0];
    int length = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // no overlong forms
        if (lead == 0xED)
            high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F; // nothing above U+10FFFF
    } else {
        return 0;
    }
    // left is checked before text[1] is read. For example, C3 A9 gives 2, while E0 80 80 fails
    // because its second byte is below A0.
    if (left < length || text[1] < low || text[1] > high)
        return 0;
    for (int i = 2; i < length; ++i)
        if ((text[i] & 0xC0) != 0x80)
            return 0;
    return length;
}
} // namespace

QString decodePath(const QByteArray& bytes)
{
    QString path;
    path.reserve(bytes.size());
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    qsizetype i = 0;
    while (i < bytes.size()) {
        qsizetype run = i; // the longest well-formed stretch from here
        int length = 0;
        // Bytes below 0x80 always form a sequence, so the byte that stops a run is at least 0x80
        // and lands in U+DC80..U+DCFF, the range rawByte accepts: 'a', 0xFF, 'b' gives "a",
        // U+DCFF, "b".
        while (run < bytes.size() && (length = utf8Sequence(data + run, bytes.size() - run)) > 0)
            run += length;
        path += QString::fromUtf8(bytes.constData() + i, run - i);
        if (run < bytes.size())
            path += QChar(char16_t(0xDC00 + data[run++]));
        i = run;
    }
    return path;
}

int rawByte(QChar c)
{
    return c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF ? c.unicode() - 0xDC00 : -1;
}

bool holdsRawBytes(const QString& path)
{
    return std::any_of(path.begin(), path.end(), [](QChar c) { return rawByte(c) >= 0; });
}

QByteArray encodePath(const QString& path)
{
    if (!holdsRawBytes(path))
        return path.toUtf8();
    QByteArray bytes;
    splitRawBytes(
        path, [&](QStringView text) { bytes += text.toUtf8(); }, [&](int byte) { bytes += char(byte); });
    return bytes;
}

std::string messageBytes(const QString& message)
{
    return encodePath(message).toStdString();
}

PathFacts pathFacts(const QString& path)
{
    struct stat st {};
    if (::stat(encodePath(path).constData(), &st) != 0)
        return {};
    return {true, S_ISREG(st.st_mode), qint64(st.st_size)};
}

bool openForReading(QFile& file, const QString& path)
{
    // Without O_NONBLOCK, opening a FIFO waits for a writer for ever.
    const int fd = ::open(encodePath(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st {};
    // Checking the opened descriptor rather than the name tests the very file that will be read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // With AutoCloseHandle the QFile owns the descriptor on success; otherwise it is closed here.
    if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return true;
    ::close(fd);
    return false;
}

} // namespace base
