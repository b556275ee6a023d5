/*
 * Writes a file's name or a reason as one printable line, for the error reports and for the
 * progress line on the error stream. A report flushes the output stream first, so results printed
 * before a failure come out ahead of its message.
 */
#include "Report.h"

#include "base/Paths.h"

namespace cli {

QByteArray oneLine(const QString& text)
{
    QByteArray out;
    // Writes a byte as \x and two lowercase hex digits: 7 becomes "\x07".
    auto hex = [&](int byte) { out += "\\x" + QByteArray::number(byte, 16).rightJustified(2, '0'); };
    base::splitRawBytes(
        text,
        [&](QStringView stretch) {
            // Bytes of 128 and up, from UTF-8 sequences, pass unchanged, since the cast makes them
            // neither below 32 nor 127.
            for (const char c : stretch.toUtf8()) {
                if (c == '\n')
                    out += "\\n";
                else if (c == '\r')
                    out += "\\r";
                else if (static_cast<unsigned char>(c) < 32 || c == 127)
                    hex(static_cast<unsigned char>(c));
                else
                    out += c;
            }
        },
        hex); // a byte of a name that is not UTF-8
    return out;
}

void report(const QString& file, const QString& reason, std::FILE* out, std::FILE* err)
{
    std::fflush(out);
    std::fprintf(err, "tabulynx-cli: %s: %s\n", oneLine(file).constData(), oneLine(reason).constData());
}

void Progress::show(qsizetype index, const QString& file)
{
    if (!shown_)
        return;
    // "\r\033[K" goes to the line's start and erases it, so each file overwrites the last; the
    // count is one-based.
    std::fprintf(err_, "\r\033[K[%lld/%lld] %s", static_cast<long long>(index + 1), static_cast<long long>(total_),
                 oneLine(file).constData());
    std::fflush(err_);
}

void Progress::clear()
{
    if (shown_)
        std::fputs("\r\033[K", err_);
}

} // namespace cli
