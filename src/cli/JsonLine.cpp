#include "JsonLine.h"

#include "base/Paths.h"

#include <charconv>
#include <cstdio>
#include <stdexcept>

namespace cli {

void JsonLine::key(const char* name)
{
    line_ += line_.empty() ? "{\"" : ", \"";
    line_ += name;
    line_ += "\": ";
}

JsonLine& JsonLine::text(const char* name, const QString& value)
{
    add({name, value, 0, false});
    key(name);
    line_ += '"';
    // Most texts are printable ASCII: they go in as they are, a character a byte; any other
    // character sends the whole text the long way.
    const QChar* chars = value.constData();
    const qsizetype size = value.size();
    const size_t at = line_.size();
    line_.resize(at + size_t(size));
    char* out = line_.data() + at;
    qsizetype plain = 0;
    for (; plain < size; ++plain) {
        const char16_t c = chars[plain].unicode();
        if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\')
            break;
        out[plain] = char(c);
    }
    if (plain == size) {
        line_ += '"';
        return *this;
    }
    line_.resize(at);
    base::splitRawBytes(
        value,
        [&](QStringView stretch) {
            for (const char ch : stretch.toUtf8()) {
                const auto c = static_cast<unsigned char>(ch);
                switch (c) {
                case '"':
                    line_ += "\\\"";
                    break;
                case '\\':
                    line_ += "\\\\";
                    break;
                case '\n':
                    line_ += "\\n";
                    break;
                case '\r':
                    line_ += "\\r";
                    break;
                case '\t':
                    line_ += "\\t";
                    break;
                default:
                    if (c < 0x20)
                        escape(c);
                    else
                        line_ += ch;
                }
            }
        },
        // The bytes of a name that is not UTF-8, as \udc80..\udcff: Python, for one, reads
        // them back into the very bytes (os.fsencode).
        [&](int byte) { escape(0xDC00 + byte); });
    line_ += '"';
    return *this;
}

void JsonLine::add(Field field)
{
    if (fieldCount_ == fields_.size())
        throw std::logic_error("a JSON line with more fields than it holds");
    fields_[fieldCount_++] = std::move(field);
}

void JsonLine::escape(int unit)
{
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\u%04x", unit);
    line_ += escaped;
}

JsonLine& JsonLine::number(const char* name, long long value)
{
    add({name, QString(), value, true});
    key(name);
    char digits[24];
    line_.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    return *this;
}

std::string JsonLine::finish()
{
    line_ += "}\n";
    return std::move(line_);
}

std::vector<std::pair<const char*, QString>> JsonLine::fields() const
{
    std::vector<std::pair<const char*, QString>> fields;
    for (size_t i = 0; i < fieldCount_; ++i) {
        const Field& field = fields_[i];
        fields.emplace_back(field.name, field.isNumber ? QString::number(field.number) : field.text);
    }
    return fields;
}

} // namespace cli
