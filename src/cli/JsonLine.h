#pragma once

#include <QString>

#include <string>
#include <utility>
#include <vector>

namespace cli {

// One JSON object on one line, built field by field in the order they are added.
class JsonLine {
public:
    JsonLine()
    {
        line_.reserve(160);
        fields_.reserve(6);
    }
    JsonLine& text(const char* key, const QString& value);
    JsonLine& number(const char* key, long long value);
    // The object, closed and ended by a line feed; the line is left empty.
    std::string finish();
    // The fields as plain texts, numbers written out, in the order they were added.
    std::vector<std::pair<const char*, QString>> fields() const;

private:
    struct Field {
        const char* name;
        QString text;
        long long number;
        bool isNumber;
    };
    void key(const char* name);
    void escape(int unit);
    std::string line_;
    std::vector<Field> fields_;
};

} // namespace cli
