#pragma once

#include "JsonLine.h"
#include "office/Office.h"

#include <QSet>
#include <QStringList>

#include <functional>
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

// How results are written: JSON Lines, or comma- or tab-separated values with a header row.
enum class Format { Jsonl, Csv, Tsv };

// A separated-values record of the given columns (quoted where a value needs it), ended by a line feed.
std::string separatedLine(const QStringList& values, char separator);

// One result: its finished line and its text.
struct Entry {
    std::string line;
    QString text;
};

// Prints results as JSON lines; with --unique a text printed before is dropped, as the window
// drops it when duplicates are not kept. Problems that do not stop a file are kept for its report.
// A printer that reads files beside others keeps its results, to be written in file order.
class Printer {
public:
    explicit Printer(bool unique, std::function<void(Entry)> keep = {}) : unique_(unique), keep_(std::move(keep)) {}
    // Separated values give each result the named columns, in that order.
    void setFormat(Format format, const QStringList& columns)
    {
        format_ = format;
        columns_ = columns;
    }
    // Prints (or keeps) the line with the text as its last field; throws OutputClosed when output
    // fails and Interrupted once a stop signal has come.
    void print(JsonLine line, const QString& text);
    // Writes one result; throws OutputClosed when output fails.
    void write(const Entry& entry);
    void problem(const QString& reason);
    // The first problem of the file since the last call, or an empty text.
    QString takeProblem();

private:
    std::string render(JsonLine& line) const;

    bool unique_;
    Format format_ = Format::Jsonl;
    QStringList columns_;
    std::function<void(Entry)> keep_;
    QSet<QString> printed_;
    QString problem_;
};

// One mode, run over one loaded document; a failure that ends the file is thrown.
using Mode = std::function<void(office::Document& document, const QString& file, Printer& out)>;

struct ModeCall {
    Mode mode;
    bool dropsDuplicates; // whether --unique means anything for the mode
    QStringList columns;  // the fields of its results, for separated values
};

// The mode a subcommand names, with its leading arguments taken from args; false with a reason
// when the subcommand is unknown or its arguments do not fit.
bool makeMode(const QString& name, QStringList& args, const QStringList& setTexts, ModeCall& call, QString& reason);

} // namespace cli
