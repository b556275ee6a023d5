#pragma once

#include "Progress.h"
#include "ReportList.h"
#include "base/Toolkit.h"

#include <QFile>

// The exports only write: the window asks where to, and hands them the path chosen.
namespace results {

// A text file written line by line in UTF-8, each line ended by CR LF; lines reach the disk in
// large pieces. Failures throw with a description for the error report.
class LineWriter {
public:
    // Creates the file, or empties it when it exists.
    void create(const QString& path);
    void writeLine(const QString& line);
    bool isOpen() const { return file_.isOpen(); }
    void close();

private:
    void flush();
    QFile file_;
    QByteArray buffer_;
};

// The text padded with blanks to a width, then a TAB; longer text gets the TAB alone.
QString padCell(const QString& text, int width);

// Writes the list as a table of blank-padded, TAB-ended columns (header line first), in UTF-8
// with CR LF line ends. Failures are reported and the writing goes on, as everywhere.
void SaveListviewProperlySpaced(const ReportList& list, const QString& path, Progress* progress,
                                base::Toolkit& toolkit);

// A field of a comma-separated file: as it is, or in double quotes (each quote doubled) when it
// holds a comma, a quote, a line break or blanks at either end.
QString csvField(const QString& text);

// Writes the list as comma-separated values with a header line "File,Sheet,Cell,Result": each
// result with the file, sheet and cell it came from (empty where unknown), in UTF-8 with CR LF
// line ends. Throws with a description when the file cannot be written.
void SaveWithOrigins(const ReportList& list, const QString& path, base::Toolkit& toolkit);

// Every row's item text followed by a comma, on one line.
QString commaDelimitedLine(const ReportList& list, base::Toolkit& toolkit);

// The rows as aligned text without a header, each line trimmed at its end and ended by CR LF.
QString clipboardText(const ReportList& list, base::Toolkit& toolkit);

// Clipboard operations that try up to 1000 times while another program holds the clipboard.
bool ClipboardClearRetry(base::Toolkit& toolkit);
bool ClipboardSetTextRetry(base::Toolkit& toolkit, const QString& text);

// Puts the list's rows on the clipboard as aligned text; does nothing for an empty list.
void CopyListToClipboard(const ReportList& list, base::Toolkit& toolkit);

} // namespace results
