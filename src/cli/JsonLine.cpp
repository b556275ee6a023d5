#include "JsonLine.h"

#include <cstdio>

namespace cli {

void JsonLine::key(const char* name)
{
    line_ += line_.empty() ? "{\"" : ", \"";
    line_ += name;
    line_ += "\": ";
}

JsonLine& JsonLine::text(const char* name, const QString& value)
{
    fields_.emplace_back(name, value);
    key(name);
    line_ += '"';
    for (const char ch : value.toStdString()) {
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
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                line_ += escaped;
            } else {
                line_ += ch;
            }
        }
    }
    line_ += '"';
    return *this;
}

JsonLine& JsonLine::number(const char* name, long long value)
{
    fields_.emplace_back(name, QString::number(value));
    key(name);
    line_ += std::to_string(value);
    return *this;
}

const std::string& JsonLine::finish()
{
    line_ += "}\n";
    return line_;
}

} // namespace cli
