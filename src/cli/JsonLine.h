#pragma once

#include <QString>

#include <array>
#include <string>
#include <vector>

namespace cli {

// One result's fields, in the order they are added, written out as one JSON object on one line or
// as one record of separated values. Nothing is written before the form is chosen, so that each
// form costs only its own work.
class JsonLine {
public:
    JsonLine& text(const char* key, const QString& value);
    JsonLine& number(const char* key, long long value);
    // The object, closed and ended by a line feed.
    std::string finish() const;
    // The fields named by columns, in their order (one not given is empty), separated by
    // separator and ended by a line feed; see appendSeparated for the quoting.
    std::string separated(const std::vector<std::string>& columns, char separator) const;
    // The first field's text (the file, for every result).
    const QString& firstText() const;

private:
    struct Field {
        const char* name = nullptr;
        QString text;
        long long number = 0;
        bool isNumber = false;
    };
    void add(Field field);
    // A result has a handful of fields: they live in the line itself, not on the heap.
    std::array<Field, 8> fields_;
    size_t fieldCount_ = 0;
};

// Appends one separated value: quoted when it holds the separator, a quote or a line break, its
// quotes then doubled; the raw bytes of a name that is not UTF-8 show as U+FFFD.
void appendSeparated(std::string& line, const QString& value, char separator);

} // namespace cli
