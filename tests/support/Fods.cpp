#include "Fods.h"

#include <QFile>

#include <stdexcept>

namespace {

// One paragraph's text: blank runs as text:s, since the format collapses plain blanks.
QString paragraph(const QString& text)
{
    QString xml;
    for (qsizetype i = 0; i < text.size();) {
        if (text[i] == QLatin1Char(' ')) {
            qsizetype n = 0;
            while (i + n < text.size() && text[i + n] == QLatin1Char(' '))
                ++n;
            xml += QStringLiteral("<text:s text:c=\"%1\"/>").arg(n);
            i += n;
        } else if (text[i] == QLatin1Char('\t')) {
            xml += QStringLiteral("<text:tab/>");
            ++i;
        } else {
            xml += QString(text[i]).toHtmlEscaped();
            ++i;
        }
    }
    return QStringLiteral("<text:p>") + xml + QStringLiteral("</text:p>");
}

} // namespace

QString writeFods(const QString& path, const std::vector<FodsSheet>& sheets)
{
    QString xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" office:version=\"1.3\" "
        "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\"><office:body><office:spreadsheet>\n");
    for (const FodsSheet& sheet : sheets) {
        xml += QStringLiteral("<table:table table:name=\"%1\">\n").arg(sheet.name.toHtmlEscaped());
        for (const QStringList& row : sheet.rows) {
            xml += QStringLiteral("<table:table-row>");
            for (const QString& cell : row) {
                if (cell.isEmpty()) {
                    xml += QStringLiteral("<table:table-cell/>");
                    continue;
                }
                xml += QStringLiteral("<table:table-cell office:value-type=\"string\">");
                for (const QString& line : cell.split(QLatin1Char('\n')))
                    xml += paragraph(line);
                xml += QStringLiteral("</table:table-cell>");
            }
            xml += QStringLiteral("</table:table-row>\n");
        }
        xml += QStringLiteral("</table:table>\n");
    }
    xml += QStringLiteral("</office:spreadsheet></office:body></office:document>\n");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(xml.toUtf8()) < 0)
        throw std::runtime_error("cannot write " + path.toStdString());
    return path;
}
