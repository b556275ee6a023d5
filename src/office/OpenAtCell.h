#pragma once

#include <QString>
#include <QStringList>

namespace office {

// How to show a file in the office's own window, apart from the hidden office the program reads
// with: the program and its arguments, or why this office cannot show a window.
struct VisibleOpen {
    QString program;
    QStringList arguments;
    QString problem; // empty when the office can be started this way
};

// The file opened on the person's own office profile, its view at the sheet and cell (or range)
// when they are given: the file's address carries them as its jump mark ("#$'My sheet'.C2").
VisibleOpen openAtCell(const QString& programDir, const QString& path, const QString& sheet, const QString& cell);

// The jump mark of a sheet and cell as the office's address box reads it.
QString jumpMark(const QString& sheet, const QString& cell);

} // namespace office
