/*
 * Writes results to the output in the chosen format, or hands each one to a keep callback instead.
 * The order of calls is setFormat, then begin, then print and problem for each result, then end. A
 * handler for SIGINT and SIGTERM records the signal and ends the office processes. print checks
 * that record before every result, so a stop shows up as Interrupted at the next result. For the
 * text format, rows go to an anonymous temporary file while the column widths grow, and the padded
 * table is written only at end(), once every width is known.
 */
#include "Printer.h"

#include "base/Paths.h"
#include "office/OfficeProcess.h"
#include "results/Exports.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <csignal>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace cli {

namespace {
// The signal handler sets this; stopSignal() and print() only read it.
volatile std::sig_atomic_t g_stopSignal = 0;

extern "C" void askToStop(int sig)
{
    // The signal's number is kept, so stopSignal() can tell which signal ended the run.
    g_stopSignal = sig;
    // The office may be in the middle of a long file: end it, so that the run notices at once.
    office::killAllOffices();
}
} // namespace

int stopSignal()
{
    return g_stopSignal;
}

void stopOnSignals()
{
    struct sigaction action {};
    action.sa_handler = askToStop;
    // A write the signal interrupts goes on to its end: the line being printed is finished.
    action.sa_flags = SA_RESTART;
    // The handler blocks no other signals while it runs.
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGINT, SIGTERM})
        ::sigaction(sig, &action, nullptr);
}

void Printer::print(JsonLine line, const QString& text)
{
    // The check comes before anything is rendered, so a stop never writes part of a result.
    if (g_stopSignal)
        throw Interrupted{};
    line.text("text", text);
    Entry entry{render(line), text};
    // keep_ receives every entry unfiltered, because --unique is applied only in write().
    if (keep_)
        keep_(std::move(entry));
    else
        write(entry);
}

namespace {
// Text files cannot hold the raw bytes of a name that is not UTF-8: each shows as U+FFFD.
std::string textBytes(const QString& text)
{
    std::string bytes;
    base::splitRawBytes(
        text, [&](QStringView stretch) { bytes += stretch.toUtf8().toStdString(); },
        [&](int) { bytes += "\xEF\xBF\xBD"; });
    return bytes;
}
} // namespace

std::string separatedLine(const QStringList& values, char separator)
{
    std::string line;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            line += separator;
        appendSeparated(line, values[i], separator);
    }
    return line + '\n';
}

int anonymousFile()
{
    // O_TMPFILE makes a file with no name in the folder, so nothing is left behind once the
    // descriptor is closed.
    const QByteArray folder = QFile::encodeName(QDir::tempPath());
    int fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) { // a file system without O_TMPFILE: a named file, unlinked at once
        QByteArray name = folder + "/tabulynx-XXXXXX";
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0)
            ::unlink(name.constData());
    }
    if (fd < 0)
        throw std::runtime_error("cannot make a temporary file in " + folder.toStdString());
    return fd;
}

// Each column's width starts at its caption's length in UTF-16 units, so a header wider than every
// value still fits.
AlignedTable::AlignedTable(const QStringList& captions) : rows_(::fdopen(anonymousFile(), "w+b")), captions_(captions)
{
    if (!rows_)
        throw std::runtime_error("cannot open a temporary file for the aligned table");
    for (const QString& caption : captions)
        widths_.push_back(caption.size());
}

AlignedTable::~AlignedTable()
{
    std::fclose(rows_);
}

// Each value is stored as its length, as raw qsizetype bytes, followed by its UTF-16 units. values
// may not have more entries than there are captions, because widths_ has one slot per caption.
void AlignedTable::add(const QStringList& values)
{
    for (qsizetype c = 0; c < values.size(); ++c) {
        const qsizetype size = values[c].size();
        widths_[size_t(c)] = std::max(widths_[size_t(c)], size);
        if (std::fwrite(&size, sizeof size, 1, rows_) != 1 ||
            std::fwrite(values[c].constData(), sizeof(QChar), size_t(size), rows_) != size_t(size))
            throw std::runtime_error("cannot write the aligned table's temporary file");
    }
}

// The captions line is written first and the spool is rewound. Values are then read back, and each
// time a full row has been gathered it is written padded and ended with CR LF.
bool AlignedTable::writeTo(std::FILE* out)
{
    auto line = [&](const QStringList& values) {
        QString text;
        for (qsizetype c = 0; c < values.size(); ++c)
            text += results::padCell(values[c], int(widths_[size_t(c)]));
        const std::string bytes = textBytes(text) + "\r\n";
        return std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    };
    if (!line(captions_) || std::fseek(rows_, 0, SEEK_SET) != 0)
        return false;
    QStringList values;
    for (;;) {
        qsizetype size = 0;
        if (std::fread(&size, sizeof size, 1, rows_) != 1)
            return values.isEmpty();
        QString value(size, Qt::Uninitialized);
        if (std::fread(value.data(), sizeof(QChar), size_t(size), rows_) != size_t(size))
            return false;
        values << value;
        if (values.size() == captions_.size()) {
            if (!line(values))
                return false;
            values.clear();
        }
    }
}

Printer::Printer(bool unique, std::function<void(Entry)> keep, std::FILE* out)
    : unique_(unique), out_(out), keep_(std::move(keep))
{
}

Printer::~Printer() = default;

// This must come before begin() and the first print(), which read format_ and columns_.
void Printer::setFormat(Format format, const QStringList& columns)
{
    format_ = format;
    columns_ = columns;
    columnNames_.clear();
    for (const QString& column : columns)
        columnNames_.push_back(column.toStdString());
}

void Printer::begin()
{
    if (format_ == Format::Csv || format_ == Format::Tsv) {
        const std::string header = separatedLine(columns_, format_ == Format::Csv ? ',' : '\t');
        // A header the output does not take whole is reported as OutputClosed.
        if (std::fwrite(header.data(), 1, header.size(), out_) != header.size())
            throw OutputClosed{};
    }
    // The window's two columns, when it shows each result's file beside it.
    if (format_ == Format::Text)
        table_ = std::make_unique<AlignedTable>(
            QStringList{QStringLiteral("Source Filename"), QStringLiteral("Extraction Results")});
}

bool Printer::end()
{
    // This is true when there is no table. For the text format, nothing reaches the output unless
    // end() is called.
    return !table_ || table_->writeTo(out_);
}

std::string Printer::render(const JsonLine& line) const
{
    if (format_ == Format::Jsonl)
        return line.finish();
    // In the text format, the rendered line is only the encoded file name, which write() decodes
    // back for the table's first column.
    if (format_ == Format::Text) // the file's name; the text comes beside it
        return base::encodePath(line.firstText()).toStdString();
    return line.separated(columnNames_, format_ == Format::Csv ? ',' : '\t');
}

void Printer::write(const Entry& entry)
{
    // Duplicates are judged by the text alone, so the same text from two files or cells is printed
    // once.
    if (unique_) {
        if (printed_.contains(entry.text))
            return;
        printed_.insert(entry.text);
    }
    if (table_) {
        table_->add({base::decodePath(QByteArray::fromStdString(entry.line)), entry.text});
        return;
    }
    if (std::fwrite(entry.line.data(), 1, entry.line.size(), out_) != entry.line.size())
        throw OutputClosed{};
}

void Printer::problem(const QString& reason)
{
    if (problem_.isEmpty())
        problem_ = reason;
}

QString Printer::takeProblem()
{
    // The reason is cleared as it is taken, so the next file starts with no problem.
    return std::exchange(problem_, QString());
}

} // namespace cli
