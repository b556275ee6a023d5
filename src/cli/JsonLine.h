#pragma once

#include <QString>

#include <string>

namespace cli {

// One JSON object on one line, built field by field in the order they are added.
class JsonLine {
public:
    JsonLine& text(const char* key, const QString& value);
    JsonLine& number(const char* key, long long value);
    // The object, closed and ended by a line feed.
    const std::string& finish();

private:
    void key(const char* name);
    std::string line_;
};

} // namespace cli
