#pragma once

#include <QString>

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace cli {

// One JSON object on one line, built field by field in the order they are added.
class JsonLine {
public:
    JsonLine() { line_.reserve(160); }
    JsonLine& text(const char* key, const QString& value);
    JsonLine& number(const char* key, long long value);
    // The object, closed and ended by a line feed; the line is left empty.
    std::string finish();
    // The fields as plain texts, numbers written out, in the order they were added.
    std::vector<std::pair<const char*, QString>> fields() const;

private:
    struct Field {
        const char* name = nullptr;
        QString text;
        long long number = 0;
        bool isNumber = false;
    };
    void add(Field field);
    void key(const char* name);
    void escape(int unit);
    std::string line_;
    // A result has a handful of fields: they live in the line itself, not on the heap.
    std::array<Field, 8> fields_;
    size_t fieldCount_ = 0;
};

} // namespace cli
