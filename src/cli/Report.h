#pragma once

#include <QByteArray>
#include <QString>

#include <cstdio>

namespace cli {

// The text with line breaks, control characters and the bytes of a name that is not UTF-8 written
// out, so that a report never spans two lines, whatever a file's name or a reason holds.
QByteArray oneLine(const QString& text);

// "tabulynx-cli: FILE: reason" on err, once what went to out before it is out.
void report(const QString& file, const QString& reason, std::FILE* out, std::FILE* err);

// "[3/100] book.ods" on a terminal, over and over on one line.
class Progress {
public:
    Progress(bool shown, qsizetype total, std::FILE* err) : shown_(shown), total_(total), err_(err) {}
    ~Progress() { clear(); }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
    void show(qsizetype index, const QString& file);
    void clear();

private:
    bool shown_;
    qsizetype total_;
    std::FILE* err_;
};

} // namespace cli
