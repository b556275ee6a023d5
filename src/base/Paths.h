#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include <string>

namespace base {

// The part of a path after its last separator; the whole path when it has none.
QString GetFileName(const QString& path, QChar separator = QDir::separator());

// True when the file system can tell the file's (or folder's) modification time.
bool FileExists(const QString& path);

// Lower case, one character at a time (simple case mapping), so lengths and positions never change.
QString lowerCase(const QString& text);

// File names are bytes, and not every name is UTF-8. A name's bytes that are not part of a UTF-8
// sequence are held one by one as the lone surrogates U+DC80..U+DCFF, so that the name reaches
// the file system unchanged; encodePath gives the bytes back.
QString decodePath(const QByteArray& bytes);
QByteArray encodePath(const QString& path);
// A message as the bytes an exception carries: the bytes of a name that is not UTF-8 stay as
// they are, for a reader that wants them back (decodePath).
std::string messageBytes(const QString& message);
// Whether a decoded name holds such bytes.
bool holdsRawBytes(const QString& path);
// The raw byte a character holds, or -1 for an ordinary character.
int rawByte(QChar c);

// Walks a decoded name: text(QStringView) for each stretch of ordinary characters, byte(int) for
// each raw byte, in order.
template <typename Text, typename Byte> void splitRawBytes(const QString& path, Text&& text, Byte&& byte)
{
    qsizetype start = 0; // the ordinary stretch not yet handed over
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (const int raw = rawByte(path[i]); raw >= 0) {
            if (i > start)
                text(QStringView(path).mid(start, i - start));
            byte(raw);
            start = i + 1;
        }
    }
    if (start < path.size())
        text(QStringView(path).mid(start));
}

// What the file system says of a name that may hold raw bytes (QFileInfo would lose them).
struct PathFacts {
    bool exists = false;
    bool isFile = false;
    qint64 size = 0;
};
PathFacts pathFacts(const QString& path);
// Opens a regular file for reading by a name that may hold raw bytes; false for anything else
// (a folder, a FIFO, a device), without waiting on it.
bool openForReading(QFile& file, const QString& path);

} // namespace base
