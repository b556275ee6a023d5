/*
 * Turns a report list into text for a file or the clipboard: a blank-padded table written through
 * LineWriter, a comma-separated file carrying each result's origin, a single comma line, or
 * aligned clipboard text. The table and the clipboard text both measure every column first with
 * columnWidths, then pad each cell with padCell. Only checked rows reach the table, the CSV file
 * and the clipboard text.
 */
#include "Exports.h"

#include "base/Paths.h"
#include "base/Procedure.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <stdexcept>
#include <vector>

namespace results {

// Example: "ab" at width 4 gives "ab  \t"; "abcdef" at width 4 gives "abcdef\t", so a cell longer
// than its width pushes the rest of its line to the right.
QString padCell(const QString& text, int width)
{
    if (width >= text.size())
        return text + QString(width - text.size(), QLatin1Char(' ')) + QLatin1Char('\t');
    return text + QLatin1Char('\t');
}

namespace {

// Column widths in characters: the longest text of each column, its caption counted or not.
std::vector<int> columnWidths(base::Procedure* p, const ReportList& list, bool countCaptions, base::Toolkit& toolkit,
                              int firstNumber)
{
    std::vector<int> widths;
    const int columns = list.columnCount();
    for (int c = 0; c < columns; ++c) {
        int width = 0;
        // With countCaptions the caption's length is the starting width, so a caption "Result"
        // over the texts "a" and "abcdefgh" gives 8, and over "a" alone gives 6.
        auto measure = [&] {
            if (countCaptions)
                width = int(list.columnCaption(c).size());
            for (int row = 0; row < list.rowCount(); ++row) {
                toolkit.yield();
                width = std::max(width, int(list.text(row, c).size()));
            }
        };
        if (p)
            p->step(firstNumber, measure);
        else
            measure();
        widths.push_back(width);
    }
    return widths;
}

} // namespace

void LineWriter::create(const QString& path)
{
    file_.setFileName(path);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(
            (QStringLiteral("Cannot create ") + path + QStringLiteral(": ") + file_.errorString()).toStdString());
}

void LineWriter::writeLine(const QString& line)
{
    if (!file_.isOpen())
        throw std::runtime_error("The file is not open for writing.");
    // Lines collect in memory and reach the file once 65536 bytes have built up, or on close.
    buffer_ += line.toUtf8();
    buffer_ += "\r\n";
    if (buffer_.size() >= (1 << 16))
        flush();
}

void LineWriter::close()
{
    flush();
    file_.close();
}

void LineWriter::flush()
{
    if (!buffer_.isEmpty() && file_.write(buffer_) != buffer_.size())
        throw std::runtime_error(
            (QStringLiteral("Cannot write ") + file_.fileName() + QStringLiteral(": ") + file_.errorString())
                .toStdString());
    buffer_.clear();
}

void SaveListviewProperlySpaced(const ReportList& list, const QString& path, Progress* progress, base::Toolkit& toolkit)
{
    base::Procedure p{toolkit, QStringLiteral("Main"), QStringLiteral("SaveListviewProperlySpaced")};
    const QString caption = QStringLiteral("Writing file: ") + base::GetFileName(path);
    // Each progress update is four numbered steps, at number, +2, +4 and +6; without a progress
    // bar none of them runs.
    auto showProgress = [&](int number, int value) {
        if (!progress)
            return;
        p.step(number, [&] { toolkit.yield(); });
        p.step(number + 2, [&] { progress->setValue(value); });
        p.step(number + 4, [&] { progress->setCaption(caption); });
        p.step(number + 6, [&] { toolkit.yield(); });
    };

    showProgress(100, 1);
    const std::vector<int> widths = columnWidths(&p, list, true, toolkit, 108);
    showProgress(110, 10);

    LineWriter out;
    p.step(118, [&] { out.create(path); });
    QString header;
    // Each header cell keeps its TAB, the last one included; only the clipboard text drops it.
    for (int c = 0; c < int(widths.size()); ++c)
        p.step(120, [&] {
            toolkit.yield();
            header += padCell(list.columnCaption(c), widths[c]);
        });
    p.step(122, [&] { out.writeLine(header); });
    showProgress(124, 20);

    // Without a file, one report for the header is enough: the rows would fail the same way.
    const int rows = out.isOpen() ? list.rowCount() : 0;
    for (int r = 1; r <= rows; ++r) {
        p.step(132, [&] { toolkit.yield(); });
        QString line;
        if (!p.test(134, [&] { return list.isChecked(r - 1); }))
            continue;
        for (int c = 0; c < int(widths.size()); ++c)
            p.step(136, [&] {
                toolkit.yield();
                line += padCell(list.text(r - 1, c), widths[c]);
            });
        if (progress) {
            // With 4000 rows, rows / 2000 is 2, so row r = 2000 shows int(2002 / 4000.0 * 100) =
            // 50.
            p.step(138, [&] { toolkit.yield(); });
            // Whole-number division as written; the value passes 100 near the end of long lists.
            // NOLINTNEXTLINE(bugprone-integer-division)
            p.step(140, [&] { progress->setValue(int((r + rows / 2000) / double(rows) * 100)); });
            if (r % 1000 == 0)
                p.step(142, [&] { progress->setCaption(caption + QStringLiteral(" (%1)").arg(r)); });
            p.step(144, [&] { toolkit.yield(); });
        }
        p.step(146, [&] { out.writeLine(line); });
    }
    if (progress) {
        p.step(148, [&] { progress->setValue(100); });
        p.step(150, [&] { progress->setCaption(QStringLiteral("Done.")); });
    }
    p.step(152, [&] { out.close(); });
    if (progress) {
        p.step(154, [&] { progress->setValue(0); });
        p.step(156, [&] { progress->setCaption(QStringLiteral("Progress Bar")); });
    }
}

QString csvField(const QString& text)
{
    // A blank at either end is quoted too, so readers that trim fields keep it; for example, say
    // "hi" becomes "say ""hi""".
    const bool quoted = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
                        text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')) ||
                        text.startsWith(QLatin1Char(' ')) || text.endsWith(QLatin1Char(' '));
    if (!quoted)
        return text;
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

void SaveWithOrigins(const ReportList& list, const QString& path, base::Toolkit& toolkit)
{
    LineWriter out;
    out.create(path);
    out.writeLine(QStringLiteral("File,Sheet,Cell,Result"));
    for (int row = 0; row < list.rowCount(); ++row) {
        toolkit.yield();
        if (!list.isChecked(row))
            continue;
        const std::optional<Origin> origin = list.origin(row);
        // A row with no origin but with sub-items is also read as file, then result: the texts
        // "b.ods" and "x" give b.ods,,,x, while a lone "y" gives ,,,y.
        const bool besideFile = list.besideFile(row) || (!origin && list.subItemCount(row) > 0);
        // An origin's own file is used before the row's text; sheet and cell stay empty without an
        // origin.
        const QString file = origin ? origin->file : besideFile ? list.text(row, 0) : QString();
        QStringList fields{file, origin ? origin->sheet : QString(), origin ? origin->cell : QString(),
                           list.text(row, besideFile ? 1 : 0)};
        for (QString& field : fields)
            field = csvField(field);
        out.writeLine(fields.join(QLatin1Char(',')));
    }
    out.close();
}

QString commaDelimitedLine(const ReportList& list, base::Toolkit& toolkit)
{
    QString line;
    // Every row counts here, checked or not, and each text is followed by a comma: "a" and "b"
    // give "a,b,"; an empty list gives an empty string.
    for (int row = 0; row < list.rowCount(); ++row) {
        toolkit.yield();
        line += list.text(row, 0) + QLatin1Char(',');
    }
    return line;
}

QString clipboardText(const ReportList& list, base::Toolkit& toolkit)
{
    // Captions are left out of the widths, since the clipboard text has no header.
    const std::vector<int> widths = columnWidths(nullptr, list, false, toolkit, 0);
    QString text;
    for (int row = 0; row < list.rowCount(); ++row) {
        toolkit.yield();
        if (!list.isChecked(row))
            continue;
        QString line;
        for (int c = 0; c < int(widths.size()); ++c)
            line += padCell(list.text(row, c), widths[c]);
        line.chop(1); // the last TAB
        // The last cell's padding goes too: with widths 3 and 2, "a" and "b" pad to "a  \tb \t",
        // the chop gives "a  \tb ", and this loop leaves "a  \tb".
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        text += line + QStringLiteral("\r\n");
    }
    return text;
}

namespace {
template <typename F> bool retry(F&& attempt)
{
    // Only a ClipboardError leads to another attempt, made at once with no pause; any other
    // exception leaves immediately. After 1000 failed attempts the result is false.
    for (int attempts = 0; attempts < 1000; ++attempts) {
        try {
            attempt();
            return true;
        } catch (const base::ClipboardError&) {
        }
    }
    return false;
}
} // namespace

bool ClipboardClearRetry(base::Toolkit& toolkit)
{
    return retry([&] { toolkit.clearClipboard(); });
}

bool ClipboardSetTextRetry(base::Toolkit& toolkit, const QString& text)
{
    return retry([&] { toolkit.setClipboardText(text); });
}

void CopyListToClipboard(const ReportList& list, base::Toolkit& toolkit)
{
    // An empty list leaves the clipboard as it was, without clearing it.
    if (list.rowCount() == 0)
        return;
    const QString text = clipboardText(list, toolkit);
    ClipboardClearRetry(toolkit);
    ClipboardSetTextRetry(toolkit, text);
}

} // namespace results
