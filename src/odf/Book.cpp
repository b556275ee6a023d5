#include "Book.h"

#include "DataStyle.h"
#include "Xml.h"
#include "Zip.h"
#include "base/Paths.h"

#include <QHash>
#include <QSet>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cmath>
#include <functional>

namespace odf {

namespace {

// Cell styles and the data styles they name.
class Styles {
public:
    void readStyles(XmlStream& in, bool automatic)
    {
        while (in.nextChild()) {
            const QString name = in.attribute(kStyle, "name").toString();
            if (in.is(kStyle, "style")) {
                if (in.attribute(kStyle, "family") == QLatin1String("table-cell")) {
                    Cell cell{in.attribute(kStyle, "parent-style-name").toString(),
                              in.attribute(kStyle, "data-style-name").toString(),
                              in.xml().attributes().hasAttribute(kStyle, QStringLiteral("data-style-name"))};
                    (automatic ? automatic_ : common_).insert(name, cell);
                }
                in.skip();
            } else if (in.is(kStyle, "default-style")) {
                if (in.attribute(kStyle, "family") == QLatin1String("table-cell"))
                    defaultData_ = in.attribute(kStyle, "data-style-name").toString();
                in.skip();
            } else if (in.xml().namespaceUri() == kNumber && in.xml().name().endsWith(QLatin1String("-style"))) {
                data_.read(in);
            } else {
                in.skip();
            }
        }
    }

    // The data style that a cell of this style (or of none) is shown with; empty for the
    // office's general format.
    QString dataStyle(const QString& cellStyle) const
    {
        auto find = [](const QHash<QString, Cell>& styles, const QString& name) -> const Cell* {
            const auto it = styles.constFind(name);
            return it == styles.constEnd() ? nullptr : &*it;
        };
        const Cell* cell = find(automatic_, cellStyle);
        if (!cell)
            cell = find(common_, cellStyle);
        for (int depth = 0; cell && depth < 32; ++depth) {
            if (cell->hasData)
                return cell->data;
            cell = find(common_, cell->parent);
        }
        if (const auto it = common_.find(QStringLiteral("Default")); it != common_.end() && it->hasData)
            return it->data;
        return defaultData_;
    }
    const DataStyles& data() const { return data_; }

private:
    struct Cell {
        QString parent;
        QString data;
        bool hasData = false;
    };

    QHash<QString, Cell> automatic_;
    QHash<QString, Cell> common_;
    DataStyles data_;
    QString defaultData_;
};

// A cell's paragraphs as the office shows them. Where the file leaves white space to be
// collapsed, or holds fields or other content, the office is asked instead.
class ParagraphText {
public:
    void paragraph(XmlStream& in)
    {
        if (paragraphs_++ > 0)
            text_ += QLatin1Char('\n');
        lastFromCharacters_ = false;
        atStart_ = true;
        content(in);
        if (lastFromCharacters_ && text_.endsWith(QLatin1Char(' ')))
            needOffice(QStringLiteral("white space at the end of a paragraph"));
    }
    const QString& text() const { return text_; }
    bool empty() const { return paragraphs_ == 0; }

private:
    void content(XmlStream& in)
    {
        for (;;) {
            const auto token = in.next();
            if (token == QXmlStreamReader::EndElement)
                return;
            if (token == QXmlStreamReader::Characters) {
                characters(in.xml().text());
            } else if (token == QXmlStreamReader::StartElement) {
                if (in.is(kText, "s")) {
                    const QStringView count = in.attribute(kText, "c");
                    bool ok = true;
                    const int n = count.isEmpty() ? 1 : count.toInt(&ok);
                    if (!ok || n < 1 || n > 10000)
                        needOffice(QStringLiteral("an unusual space count"));
                    append(QString(n, QLatin1Char(' ')));
                    in.skip();
                } else if (in.is(kText, "span") || in.is(kText, "a")) {
                    content(in);
                } else if (in.is(kText, "bookmark") || in.is(kText, "bookmark-start") ||
                           in.is(kText, "bookmark-end")) {
                    in.skip();
                } else {
                    needOffice(QStringLiteral("<%1> in a cell's text").arg(in.xml().qualifiedName()));
                }
            } else if (token == QXmlStreamReader::EndDocument) {
                return;
            }
        }
    }
    void characters(QStringView chars)
    {
        if (chars.isEmpty())
            return;
        for (const QChar c : chars)
            if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
                needOffice(QStringLiteral("white space to collapse in a cell's text"));
        if (chars.contains(QLatin1String("  ")) ||
            (chars.front() == QLatin1Char(' ') && (atStart_ || (lastFromCharacters_ && text_.endsWith(QLatin1Char(' '))))))
            needOffice(QStringLiteral("white space to collapse in a cell's text"));
        text_ += chars;
        lastFromCharacters_ = true;
        atStart_ = false;
    }
    void append(const QString& text)
    {
        text_ += text;
        lastFromCharacters_ = false;
        atStart_ = false;
    }

    QString text_;
    int paragraphs_ = 0;
    bool lastFromCharacters_ = false;
    bool atStart_ = true;
};

class BookReader {
public:
    explicit BookReader(const Limits& limits) : limits_(limits) {}

    // A part of the package; styles.xml gives the common styles, content.xml the rest.
    void readPart(XmlStream& in, bool stylesPart)
    {
        while (in.next() != QXmlStreamReader::EndDocument) {
            if (!in.xml().isStartElement())
                continue;
            if (in.is(kOffice, "styles")) {
                styles_.readStyles(in, false);
            } else if (in.is(kOffice, "automatic-styles")) {
                if (stylesPart)
                    in.skip(); // the page styles of headers and footers
                else
                    styles_.readStyles(in, true);
            } else if (in.is(kTable, "table")) {
                readTable(in);
            } else if (in.is(kTable, "calculation-settings")) {
                readCalculationSettings(in);
            } else if (in.is(kOffice, "document") || in.is(kOffice, "document-content") ||
                       in.is(kOffice, "document-styles") || in.is(kOffice, "body") ||
                       in.is(kOffice, "spreadsheet")) {
                if (in.is(kOffice, "document")) {
                    const QStringView mime = in.attribute(kOffice, "mimetype");
                    if (!mime.startsWith(QLatin1String("application/vnd.oasis.opendocument.spreadsheet")))
                        throw ReadError("is not a spreadsheet");
                }
                continue; // into it
            } else if (in.is(kOffice, "text") || in.is(kOffice, "drawing") || in.is(kOffice, "presentation")) {
                throw ReadError("is not a spreadsheet");
            } else {
                in.skip();
            }
        }
    }

    // Numbers count days from 1899-12-30 unless the document says otherwise.
    static void readCalculationSettings(XmlStream& in)
    {
        while (in.nextChild()) {
            if (in.is(kTable, "null-date")) {
                const QStringView date = in.attribute(kTable, "date-value");
                if (!date.isEmpty() && date != QLatin1String("1899-12-30"))
                    needOffice(QStringLiteral("days counted from another date"));
            }
            in.skip();
        }
    }

    Book take()
    {
        // The office gives a workbook without sheets one empty sheet of its own naming.
        if (book_.sheets.empty())
            needOffice(QStringLiteral("a workbook without sheets"));
        return std::move(book_);
    }

private:
    struct ColumnStyles {
        qint64 end; // the first column after them
        QString style;
    };

    void readTable(XmlStream& in)
    {
        book_.sheets.push_back({in.attribute(kTable, "name").toString(), {}});
        columns_.clear();
        row_ = 0;
        readRowsAndColumns(in);
    }

    // The table's rows and columns, and those of its groups, which hold them like the table itself.
    void readRowsAndColumns(XmlStream& in)
    {
        while (in.nextChild()) {
            if (in.is(kTable, "table-row")) {
                readRow(in);
            } else if (in.is(kTable, "table-column")) {
                const qint64 repeat = repeated(in, "number-columns-repeated");
                const qint64 start = columns_.empty() ? 0 : columns_.back().end;
                columns_.push_back({start + repeat, in.attribute(kTable, "default-cell-style-name").toString()});
                in.skip();
            } else if (in.is(kTable, "table-row-group") || in.is(kTable, "table-header-rows") ||
                       in.is(kTable, "table-rows") || in.is(kTable, "table-column-group") ||
                       in.is(kTable, "table-header-columns") || in.is(kTable, "table-columns")) {
                readRowsAndColumns(in);
            } else if (in.is(kTable, "table-source") || in.is(kTable, "scenario")) {
                needOffice(QStringLiteral("a linked sheet or a scenario"));
            } else {
                in.skip(); // shapes, named ranges, forms: no cell text
            }
        }
    }

    static qint64 repeated(XmlStream& in, const char* attribute)
    {
        const QStringView value = in.attribute(kTable, attribute);
        if (value.isEmpty())
            return 1;
        bool ok = false;
        const qint64 n = value.toLongLong(&ok);
        if (!ok || n < 1)
            throw ReadError(QStringLiteral("has a damaged repeat count \"%1\"").arg(value).toStdString());
        return n;
    }

    QString columnStyle(qint64 column) const
    {
        for (const ColumnStyles& c : columns_)
            if (column < c.end)
                return c.style;
        return {};
    }

    void readRow(XmlStream& in)
    {
        const qint64 rows = repeated(in, "number-rows-repeated");
        const QString rowStyle = in.attribute(kTable, "default-cell-style-name").toString();
        std::vector<office::CellText> cells; // this row's texts
        qint64 column = 0;
        while (in.nextChild()) {
            const bool covered = in.is(kTable, "covered-table-cell");
            if (!covered && !in.is(kTable, "table-cell")) {
                in.skip();
                continue;
            }
            const qint64 repeat = repeated(in, "number-columns-repeated");
            const std::optional<QString> text = readCell(in, rowStyle, column, covered);
            if (text && !text->isEmpty()) {
                claim(repeat * rows);
                if (row_ + rows > kMaxRows || column + repeat > kMaxColumns)
                    needOffice(QStringLiteral("text past the office's last row or column"));
                for (qint64 c = column; c < column + repeat; ++c)
                    cells.push_back({0, int(c), *text});
            }
            column += repeat;
        }
        for (qint64 r = row_; r < row_ + rows && !cells.empty(); ++r)
            for (office::CellText cell : cells) {
                cell.row = int(r);
                keep(std::move(cell));
            }
        row_ += rows;
    }

    // The cell's shown text, read to its end; nothing for a cell without content.
    std::optional<QString> readCell(XmlStream& in, const QString& rowStyle, qint64 column, bool covered)
    {
        const QXmlStreamAttributes attributes = in.xml().attributes();
        const QString valueType = attributes.value(kOffice, QStringLiteral("value-type")).toString();
        const bool formula = attributes.hasAttribute(kTable, QStringLiteral("formula"));
        const bool stringValue = attributes.hasAttribute(kOffice, QStringLiteral("string-value"));
        QString style = attributes.value(kTable, QStringLiteral("style-name")).toString();
        if (style.isEmpty())
            style = rowStyle.isEmpty() ? columnStyle(column) : rowStyle;
        ParagraphText text;
        while (in.nextChild()) {
            if (in.is(kText, "p") && (stringValue || !(valueType.isEmpty() || valueType == QLatin1String("string"))))
                in.skip(); // the value is shown, not these paragraphs
            else if (in.is(kText, "p"))
                text.paragraph(in);
            else if (in.is(kOffice, "annotation") || in.xml().namespaceUri() == kDraw)
                in.skip(); // comments and shapes are no part of the cell's text
            else
                needOffice(QStringLiteral("<%1> in a cell").arg(in.xml().qualifiedName()));
        }
        if (formula)
            checkFormula(attributes.value(kTable, QStringLiteral("formula")));
        if (valueType.isEmpty() && text.empty() && !stringValue)
            return std::nullopt;
        if (covered)
            needOffice(QStringLiteral("content in a merged cell's hidden part"));
        const QString dataStyle = styles_.dataStyle(style);
        if (valueType.isEmpty() || valueType == QLatin1String("string")) {
            // A separate value is the cell's text; its paragraphs show it formatted.
            return styles_.data().text(
                dataStyle, stringValue ? attributes.value(kOffice, QStringLiteral("string-value")).toString() : text.text());
        }
        // A formula's result in the general format takes a format the office infers from the
        // formula (a comparison shows TRUE, a sum of prices a price).
        if (formula && styles_.data().isGeneral(dataStyle))
            needOffice(QStringLiteral("a formula's number in the general format"));
        // Likewise a boolean, date, time, percentage or currency value takes a format of its type;
        // booleans and dates are taken only with a style of their own kind.
        const DataStyles::Style::Family family = styles_.data().family(dataStyle);
        if ((valueType != QLatin1String("float") && styles_.data().isGeneral(dataStyle)) ||
            (valueType == QLatin1String("boolean") && family != DataStyles::Style::Boolean) ||
            ((valueType == QLatin1String("date") || valueType == QLatin1String("time")) &&
             family != DataStyles::Style::Date && family != DataStyles::Style::Time))
            needOffice(QStringLiteral("a %1 value in the general format").arg(valueType));
        if (!limits_.enUsNumbers)
            needOffice(QStringLiteral("numbers in the office's locale, which is not en-US here"));
        return styles_.data().number(dataStyle, cellValue(attributes, valueType));
    }

    // The number a cell holds, whatever its type: the office shows each through its data style.
    double cellValue(const QXmlStreamAttributes& attributes, const QString& valueType) const
    {
        if (valueType == QLatin1String("float") || valueType == QLatin1String("percentage") ||
            valueType == QLatin1String("currency")) {
            bool ok = false;
            const double number = attributes.value(kOffice, QStringLiteral("value")).toDouble(&ok);
            if (!ok)
                needOffice(QStringLiteral("a number the built-in reader cannot read"));
            return number;
        }
        if (valueType == QLatin1String("date"))
            return dateSerial(attributes.value(kOffice, QStringLiteral("date-value")));
        if (valueType == QLatin1String("time"))
            return durationDays(attributes.value(kOffice, QStringLiteral("time-value")));
        if (valueType == QLatin1String("boolean")) {
            const QStringView flag = attributes.value(kOffice, QStringLiteral("boolean-value"));
            if (flag == QLatin1String("true"))
                return 1;
            if (flag == QLatin1String("false"))
                return 0;
            bool ok = false;
            const double number = flag.toDouble(&ok); // the office writes numbers shown as booleans so
            if (ok)
                return number;
        }
        needOffice(QStringLiteral("a cell of type \"%1\"").arg(valueType));
    }

    // A formula whose stored result the office shows as it is: the office recalculates functions
    // such as RAND or NOW at every load, shows an error for a reference it cannot resolve
    // (#REF!), and references to other files are left to it.
    static void checkFormula(QStringView formula)
    {
        static const QRegularExpression volatileOrLinked(
            QStringLiteral("\\b(RAND|RANDBETWEEN|RAND\\.NV|RANDBETWEEN\\.NV|NOW|TODAY|OFFSET|INDIRECT|INFO|CELL|"
                           "WEBSERVICE|FILTERXML|DDE|HYPERLINK|ENCODEURL)\\b|file:|#"),
            QRegularExpression::CaseInsensitiveOption);
        if (volatileOrLinked.match(formula).hasMatch())
            needOffice(QStringLiteral("a formula that the office recalculates or links elsewhere"));
    }

    void claim(qint64 texts)
    {
        claimed_ += texts;
        if (texts > limits_.maxTexts || claimed_ > limits_.maxTexts)
            throw ReadError(QStringLiteral("claims %1 texts through repeated rows and cells, more than the bound of %2")
                                .arg(std::max(texts, claimed_))
                                .arg(limits_.maxTexts)
                                .toStdString());
    }

    void keep(office::CellText cell)
    {
        bytes_ += 2 * cell.text.size() + qint64(sizeof cell);
        if (bytes_ > limits_.maxBytes)
            needOffice(QStringLiteral("more text than the built-in reader keeps"));
        book_.sheets.back().cells.push_back(std::move(cell));
    }

    Limits limits_;
    Book book_;
    Styles styles_;
    std::vector<ColumnStyles> columns_;
    qint64 row_ = 0;
    qint64 claimed_ = 0;
    qint64 bytes_ = 0;
};

// The package's manifest: encryption is refused; a manifest that does not match the package
// makes the office ask for a repair, so such a file is left to it.
void checkManifest(const ZipArchive& zip, const QByteArray& manifest)
{
    const QString kManifest = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:manifest:1.0");
    QXmlStreamReader xml(manifest);
    QSet<QByteArray> listed;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.namespaceUri() != kManifest)
            continue;
        if (xml.name() == QLatin1String("encryption-data"))
            throw ReadError("is password-protected");
        if (xml.name() == QLatin1String("file-entry"))
            listed.insert(xml.attributes().value(kManifest, QStringLiteral("full-path")).toUtf8());
    }
    if (xml.hasError())
        needOffice(QStringLiteral("a damaged manifest"));
    for (const QByteArray& path : listed)
        if (!path.endsWith('/') && !zip.find(path))
            needOffice(QStringLiteral("a package the office would want to repair"));
    for (const ZipArchive::Entry& entry : zip.entries())
        if (!entry.name.endsWith('/') && entry.name != "mimetype" && !entry.name.startsWith("META-INF/") &&
            !listed.contains(entry.name))
            needOffice(QStringLiteral("a package the office would want to repair"));
}

} // namespace

bool officeLocaleIsEnUs()
{
    QByteArray locale;
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        locale = qgetenv(name);
        if (!locale.isEmpty())
            break;
    }
    return locale.isEmpty() || locale == "C" || locale == "POSIX" || locale.startsWith("C.") || locale.startsWith("en_US");
}

Book readBook(const QString& path, const Limits& limits)
{
    BookReader reader(limits);
    try {
        if (path.endsWith(QLatin1String(".fods"), Qt::CaseInsensitive)) {
            QFile file;
            if (!base::openForReading(file, path))
                throw ReadError("cannot be opened");
            XmlStream in([&] { return file.read(256 << 10); });
            in.setPart(QStringLiteral("the file"));
            reader.readPart(in, false);
            return reader.take();
        }
        ZipArchive zip(path);
        if (const auto* manifest = zip.find("META-INF/manifest.xml"))
            checkManifest(zip, zip.readAll(*manifest, 16 << 20));
        const auto* mimetype = zip.find("mimetype");
        if (!mimetype)
            needOffice(QStringLiteral("no mimetype entry"));
        const QByteArray mime = zip.readAll(*mimetype, 256);
        if (!mime.startsWith("application/vnd.oasis.opendocument.spreadsheet"))
            needOffice(QStringLiteral("a package of type %1").arg(QString::fromLatin1(mime)));
        const auto* content = zip.find("content.xml");
        if (!content)
            throw ReadError("has no content.xml");
        if (const auto* styles = zip.find("styles.xml")) {
            auto stream = zip.open(*styles);
            XmlStream in([&] { return stream->next(); });
            in.setPart(QStringLiteral("styles.xml"));
            reader.readPart(in, true);
        }
        auto stream = zip.open(*content);
        XmlStream in([&] { return stream->next(); });
        in.setPart(QStringLiteral("content.xml"));
        reader.readPart(in, false);
        return reader.take();
    } catch (const NeedsOffice& needs) {
        Book book;
        book.needsOffice = needs.reason;
        return book;
    }
}

} // namespace odf
