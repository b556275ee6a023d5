#include "OpenAtCell.h"

#include "Office.h"

#include <QDir>
#include <QUrl>

namespace office {

QString jumpMark(const QString& sheet, const QString& cell)
{
    if (sheet.isEmpty() || cell.isEmpty())
        return {};
    // Quoted whatever the name holds, a quote doubled, as in the office's references.
    QString quoted = sheet;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QStringLiteral("$'") + quoted + QStringLiteral("'.") + cell;
}

VisibleOpen openAtCell(const QString& programDir, const QString& path, const QString& sheet, const QString& cell)
{
    VisibleOpen open;
    // An office built without windows (Debian's "nogui" packages) has no window system plug-in.
    if (QDir(programDir).entryList({QStringLiteral("libvclplug_*")}, QDir::Files).isEmpty()) {
        open.problem = QStringLiteral(
            "The office installed here cannot show windows (it was installed without them), so the file cannot "
            "be opened at the cell. Install LibreOffice Calc with its windows (on Debian: libreoffice-calc) to "
            "open results in it.");
        return open;
    }
    open.program = QDir(programDir).filePath(QStringLiteral("soffice"));
    QString address = fileUrl(path);
    if (const QString mark = jumpMark(sheet, cell); !mark.isEmpty())
        address += QLatin1Char('#') + QString::fromLatin1(QUrl::toPercentEncoding(mark, "$'.:"));
    // An address, never a bare path, so that no file name can pass for an option.
    open.arguments = {QStringLiteral("--nologo"), address};
    return open;
}

} // namespace office
