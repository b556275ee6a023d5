#include "JsonLine.h"

#include "base/Paths.h"

#include <charconv>
#include <cstring>
#include <stdexcept>

namespace cli {

namespace {

// \u and four lower-case hex digits.
void escape(std::string& line, int unit)
{
    static const char digits[] = "0123456789abcdef";
    const char escaped[] = {
        '\\', 'u', digits[(unit >> 12) & 15], digits[(unit >> 8) & 15], digits[(unit >> 4) & 15], digits[unit & 15]};
    line.append(escaped, sizeof escaped);
}

void appendNumber(std::string& line, long long value)
{
    char digits[24];
    line.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// Appends the characters of text as bytes while each is printable ASCII that plain() allows;
// false, with nothing appended, as soon as one is not.
template <typename Plain> bool appendPlain(std::string& line, const QString& text, Plain plain)
{
    const QChar* chars = text.constData();
    const qsizetype size = text.size();
    const size_t at = line.size();
    line.resize(at + size_t(size));
    char* out = line.data() + at;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = chars[i].unicode();
        if (c >= 0x80 || !plain(c)) {
            line.resize(at);
            return false;
        }
        out[i] = char(c);
    }
    return true;
}

void appendJsonText(std::string& line, const QString& value)
{
    line += '"';
    // Most texts are printable ASCII: they go in as they are, a character a byte; any other
    // character sends the whole text the long way.
    if (appendPlain(line, value, [](char16_t c) { return c >= 0x20 && c != 0x7F && c != '"' && c != '\\'; })) {
        line += '"';
        return;
    }
    base::splitRawBytes(
        value,
        [&](QStringView stretch) {
            for (const char ch : stretch.toUtf8()) {
                const auto c = static_cast<unsigned char>(ch);
                switch (c) {
                case '"':
                    line += "\\\"";
                    break;
                case '\\':
                    line += "\\\\";
                    break;
                case '\n':
                    line += "\\n";
                    break;
                case '\r':
                    line += "\\r";
                    break;
                case '\t':
                    line += "\\t";
                    break;
                default:
                    if (c < 0x20)
                        escape(line, c);
                    else
                        line += ch;
                }
            }
        },
        // The bytes of a name that is not UTF-8, as \udc80..\udcff: Python, for one, reads
        // them back into the very bytes (os.fsencode).
        [&](int byte) { escape(line, 0xDC00 + byte); });
    line += '"';
}

} // namespace

JsonLine& JsonLine::text(const char* name, const QString& value)
{
    add({name, value, 0, false});
    return *this;
}

JsonLine& JsonLine::number(const char* name, long long value)
{
    add({name, QString(), value, true});
    return *this;
}

void JsonLine::add(Field field)
{
    if (fieldCount_ == fields_.size())
        throw std::logic_error("a JSON line with more fields than it holds");
    fields_[fieldCount_++] = std::move(field);
}

std::string JsonLine::finish() const
{
    std::string line;
    line.reserve(160);
    for (size_t i = 0; i < fieldCount_; ++i) {
        const Field& field = fields_[i];
        line += i == 0 ? "{\"" : ", \"";
        line += field.name;
        line += "\": ";
        if (field.isNumber)
            appendNumber(line, field.number);
        else
            appendJsonText(line, field.text);
    }
    line += "}\n";
    return line;
}

std::string JsonLine::separated(const std::vector<std::string>& columns, char separator) const
{
    std::string line;
    line.reserve(128);
    for (size_t c = 0; c < columns.size(); ++c) {
        if (c > 0)
            line += separator;
        // The last field of the name, should a name come twice.
        for (size_t i = fieldCount_; i-- > 0;) {
            const Field& field = fields_[i];
            if (std::strcmp(field.name, columns[c].c_str()) != 0)
                continue;
            if (field.isNumber)
                appendNumber(line, field.number); // digits and a sign never need quotes
            else
                appendSeparated(line, field.text, separator);
            break;
        }
    }
    line += '\n';
    return line;
}

const QString& JsonLine::firstText() const
{
    if (fieldCount_ == 0)
        throw std::logic_error("a JSON line without fields");
    return fields_[0].text;
}

void appendSeparated(std::string& line, const QString& value, char separator)
{
    auto special = [separator = char16_t(static_cast<unsigned char>(separator))](char16_t c) {
        return c == '"' || c == '\r' || c == '\n' || c == separator;
    };
    // Most values are ASCII: they go in as they are, or quoted (numbers with grouping, in csv),
    // a character a byte.
    if (appendPlain(line, value, [&](char16_t c) { return !special(c); }))
        return;
    std::string bytes;
    bool quoted = false;
    const QChar* chars = value.constData();
    qsizetype ascii = 0;
    for (; ascii < value.size() && chars[ascii].unicode() < 0x80; ++ascii)
        quoted = quoted || special(chars[ascii].unicode());
    if (ascii == value.size()) {
        bytes.reserve(size_t(value.size()));
        for (qsizetype i = 0; i < value.size(); ++i)
            bytes += char(chars[i].unicode());
    } else {
        base::splitRawBytes(
            value, [&](QStringView stretch) { bytes += stretch.toUtf8().toStdString(); },
            [&](int) { bytes += "\xEF\xBF\xBD"; });
        const char specials[] = {'"', '\r', '\n', separator, '\0'};
        quoted = bytes.find_first_of(specials) != std::string::npos;
    }
    if (!quoted) {
        line += bytes;
        return;
    }
    line += '"';
    for (const char c : bytes) {
        if (c == '"')
            line += '"';
        line += c;
    }
    line += '"';
}

} // namespace cli
