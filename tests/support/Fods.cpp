/*
 * Writes small flat OpenDocument spreadsheets for tests. writeFods turns each sheet's text rows
 * into table-row markup, giving each line of a cell its own paragraph, and passes the result to
 * writeFodsMarkup. writeFodsMarkup wraps the sheets in a fixed document head with namespace
 * declarations and the two style blocks, then writes the result as UTF-8 to path, throwing
 * std::runtime_error if opening or writing fails.
 */
#include "Fods.h"

#include <QFile>

#include <stdexcept>

namespace {

// One paragraph's text: blank runs as text:s, since the format collapses plain blanks.
QString paragraph(const QString& text)
{
    QString xml;
    // A run of blanks becomes one text:s element with its length: "a   b" becomes a<text:s
    // text:c="3"/>b, and a single blank becomes text:c="1". An empty line gives an empty
    // paragraph.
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
            // Any other character is escaped on its own, so &, < and > cannot break the markup.
            xml += QString(text[i]).toHtmlEscaped();
            ++i;
        }
    }
    return QStringLiteral("<text:p>") + xml + QStringLiteral("</text:p>");
}

} // namespace

QString writeFods(const QString& path, const std::vector<FodsSheet>& sheets)
{
    std::vector<std::pair<QString, QStringList>> markup;
    for (const FodsSheet& sheet : sheets) {
        QStringList rows;
        for (const QStringList& row : sheet.rows) {
            QString cells;
            for (const QString& cell : row) {
                // An empty text is written as a cell with no value type, which the format reads as
                // an empty cell.
                if (cell.isEmpty()) {
                    cells += QStringLiteral("<table:table-cell/>");
                    continue;
                }
                cells += QStringLiteral("<table:table-cell office:value-type=\"string\">");
                // Splitting on line feeds gives one paragraph per line. "a\nb" gives two, and a
                // trailing line feed gives an empty last paragraph.
                for (const QString& line : cell.split(QLatin1Char('\n')))
                    cells += paragraph(line);
                cells += QStringLiteral("</table:table-cell>");
            }
            // An empty row stays a row.
            rows << QStringLiteral("<table:table-row>") + cells + QStringLiteral("</table:table-row>");
        }
        markup.push_back({sheet.name, rows});
    }
    // The rows are already whole table-row elements, so writeFodsMarkup passes them through
    // unchanged.
    return writeFodsMarkup(path, markup);
}

QString writeFodsMarkup(const QString& path, const std::vector<std::pair<QString, QStringList>>& sheets,
                        const QString& styles, const QString& commonStyles)
{
    QString xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
        "xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\" "
        "xmlns:loext=\"urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0\" "
        "xmlns:xlink=\"http://www.w3.org/1999/xlink\" xmlns:of=\"urn:oasis:names:tc:opendocument:xmlns:of:1.2\" "
        "office:version=\"1.3\" office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\">");
    // commonStyles and styles are inserted as raw markup. They are the only way a test can give
    // cells styles or data formats.
    xml += QStringLiteral("<office:styles>") + commonStyles + QStringLiteral("</office:styles>");
    xml += QStringLiteral("<office:automatic-styles>") + styles + QStringLiteral("</office:automatic-styles>");
    xml += QStringLiteral("<office:body><office:spreadsheet>");
    for (const auto& [name, rows] : sheets) {
        // The sheet name is escaped because it is placed inside an attribute value.
        xml += QStringLiteral("<table:table table:name=\"%1\">").arg(name.toHtmlEscaped());
        // A row that is already a table-row or table-column element is kept as it is. Anything
        // else is taken as a row's cells and wrapped in one table-row.
        for (const QString& row : rows)
            xml += row.startsWith(QLatin1String("<table:table-row")) ||
                           row.startsWith(QLatin1String("<table:table-column"))
                       ? row
                       : QStringLiteral("<table:table-row>") + row + QStringLiteral("</table:table-row>");
        xml += QStringLiteral("</table:table>");
    }
    xml += QStringLiteral("</office:spreadsheet></office:body></office:document>\n");
    QFile file(path);
    // Both a failed open and a failed write throw, naming the path.
    if (!file.open(QIODevice::WriteOnly) || file.write(xml.toUtf8()) < 0)
        throw std::runtime_error("cannot write " + path.toStdString());
    return path;
}
