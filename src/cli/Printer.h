#pragma once

#include "JsonLine.h"

#include <QSet>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cli {

// Standard output went away (a reader such as `head` has had enough): stop reading files.
struct OutputClosed {};

// SIGINT or SIGTERM arrived: the record being written was finished, nothing more is printed.
struct Interrupted {};

// The signal that asked the program to stop, or 0.
int stopSignal();
// Makes SIGINT and SIGTERM stop the program after the record being written.
void stopOnSignals();

// How results are written: JSON Lines; comma- or tab-separated values with a header row; or the
// window's aligned text export (blank-padded, TAB-ended columns, CR LF line ends).
enum class Format { Jsonl, Csv, Tsv, Text };

// A separated-values record of the given columns (quoted where a value needs it), ended by a line feed.
std::string separatedLine(const QStringList& values, char separator);

// One result: its finished line (for aligned text, its file's name) and its text.
struct Entry {
    std::string line;
    QString text;
};

// A file without a name in the temporary folder, open for reading and writing: whatever way the
// program ends, nothing is left behind. Throws std::runtime_error when none can be made.
int anonymousFile();

// The window's aligned text export for any number of rows. Column widths are known only at the
// end, so the rows wait in an unnamed temporary file, which nothing can leave behind.
class AlignedTable {
public:
    explicit AlignedTable(const QStringList& captions);
    ~AlignedTable();
    AlignedTable(const AlignedTable&) = delete;
    AlignedTable& operator=(const AlignedTable&) = delete;
    void add(const QStringList& values);
    // The header line, then every row; false when the output failed.
    bool writeTo(std::FILE* out);

private:
    std::FILE* rows_;
    QStringList captions_;
    std::vector<qsizetype> widths_;
};

// Prints results as JSON lines; with --unique a text printed before is dropped, as the window
// drops it when duplicates are not kept. Problems that do not stop a file are kept for its report.
// A printer that reads files beside others keeps its results, to be written in file order.
class Printer {
public:
    explicit Printer(bool unique, std::function<void(Entry)> keep = {}, std::FILE* out = stdout);
    ~Printer();
    // Separated values give each result the named columns, in that order.
    void setFormat(Format format, const QStringList& columns);
    // What comes before the first result: the header row of separated values.
    void begin();
    // Prints (or keeps) the line with the text as its last field; throws OutputClosed when output
    // fails and Interrupted once a stop signal has come.
    void print(JsonLine line, const QString& text);
    // Writes one result; throws OutputClosed when output fails.
    void write(const Entry& entry);
    // What comes after the last result: the aligned table. False when the output failed.
    bool end();
    void problem(const QString& reason);
    // The first problem of the file since the last call, or an empty text.
    QString takeProblem();

private:
    std::string render(const JsonLine& line) const;

    bool unique_;
    std::FILE* out_;
    Format format_ = Format::Jsonl;
    QStringList columns_;
    std::vector<std::string> columnNames_; // the same, as the fields name them
    std::function<void(Entry)> keep_;
    std::unique_ptr<AlignedTable> table_;
    QSet<QString> printed_;
    QString problem_;
};

} // namespace cli
