#include "Book.h"

#include "CellStyles.h"
#include "CellValue.h"
#include "DataStyle.h"
#include "Package.h"
#include "Paragraphs.h"
#include "Xml.h"
#include "Zip.h"

#include <QRegularExpression>

#include <cmath>
#include <functional>
#include <limits>
#include <set>

namespace odf {

namespace {

// A visit ended early by its visitor.
struct StopVisit {};

class BookReader {
public:
    explicit BookReader(const Limits& limits) : limits_(limits) {}
    std::chrono::steady_clock::time_point deadline() const { return start_ + limits_.time; }
    // Instead of keeping texts, gives those of one sheet to the visitor, which may stop the reading.
    void visitOnly(int sheet, std::function<bool(const Cell&)> visit)
    {
        visitSheet_ = sheet;
        visit_ = std::move(visit);
    }

    // A part of the package; styles.xml gives the common styles, content.xml the rest.
    void readPart(XmlStream& in, bool stylesPart)
    {
        for (XmlStream::Token token; (token = in.next()) != XmlStream::EndDocument;) {
            if (token != XmlStream::StartElement)
                continue;
            if (in.is(Ns::Office, "styles")) {
                styles_.readStyles(in, DataStyles::Where::Common);
                cellKnown_ = inheritedKnown_ = false;
            } else if (in.is(Ns::Office, "automatic-styles")) {
                if (stylesPart)
                    in.skip(); // the page styles of headers and footers
                else
                    styles_.readStyles(in, DataStyles::Where::Content);
                cellKnown_ = inheritedKnown_ = false;
            } else if (in.is(Ns::Table, "table")) {
                readTable(in);
            } else if (in.is(Ns::Table, "calculation-settings")) {
                readCalculationSettings(in);
            } else if (in.is(Ns::Office, "document") || in.is(Ns::Office, "document-content") ||
                       in.is(Ns::Office, "document-styles") || in.is(Ns::Office, "body") ||
                       in.is(Ns::Office, "spreadsheet")) {
                if (in.is(Ns::Office, "document")) {
                    if (!in.attribute(Ns::Office, "mimetype")
                             .startsWith("application/vnd.oasis.opendocument.spreadsheet"))
                        throw ReadError("is not a spreadsheet");
                }
                continue; // into it
            } else if (in.is(Ns::Office, "text") || in.is(Ns::Office, "drawing") || in.is(Ns::Office, "presentation")) {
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
            if (in.is(Ns::Table, "null-date")) {
                const XmlValue date = in.attribute(Ns::Table, "date-value");
                if (!date.isEmpty() && date != "1899-12-30")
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
        if (book_.sheets.size() >= kMaxSheets)
            needOffice(QStringLiteral("more sheets than the office keeps"));
        const QString name = in.attribute(Ns::Table, "name").toString();
        // The office renames a sheet whose name it does not take, or takes already in any case.
        static const QRegularExpression invalid(QStringLiteral("[\\[\\]*?:/\\\\]|^'|'$"));
        if (name.isEmpty() || name.contains(invalid))
            needOffice(QStringLiteral("a sheet name the office does not take"));
        if (!sheetNames_.insert(name.toCaseFolded()).second)
            needOffice(QStringLiteral("two sheets of one name"));
        book_.sheets.push_back({name, {}});
        sheetBytes_ = 0;
        columns_.clear();
        row_ = 0;
        readRowsAndColumns(in);
        if (visit_ && int(book_.sheets.size()) - 1 == visitSheet_)
            throw StopVisit{}; // the rest of the file is no part of this sheet
    }

    // The table's rows and columns, and those of its groups, which hold them like the table itself.
    void readRowsAndColumns(XmlStream& in)
    {
        while (in.nextChild()) {
            if (in.is(Ns::Table, "table-row")) {
                readRow(in);
            } else if (in.is(Ns::Table, "table-column")) {
                const qint64 repeat = repeated(in, "number-columns-repeated");
                const qint64 start = columns_.empty() ? 0 : columns_.back().end;
                columns_.push_back({start + repeat, in.attribute(Ns::Table, "default-cell-style-name").toString()});
                in.skip();
            } else if (in.is(Ns::Table, "table-row-group") || in.is(Ns::Table, "table-header-rows") ||
                       in.is(Ns::Table, "table-rows") || in.is(Ns::Table, "table-column-group") ||
                       in.is(Ns::Table, "table-header-columns") || in.is(Ns::Table, "table-columns")) {
                readRowsAndColumns(in);
            } else if (in.is(Ns::Table, "table-source") || in.is(Ns::Table, "scenario")) {
                needOffice(QStringLiteral("a linked sheet or a scenario"));
            } else {
                in.skip(); // shapes, named ranges, forms: no cell text
            }
        }
    }

    static qint64 repeated(XmlStream& in, const char* attribute)
    {
        const XmlValue value = in.attribute(Ns::Table, attribute);
        if (value.isNull())
            return 1;
        qint64 n = 0;
        if (!value.toInteger(n) || n < 1)
            throw ReadError(QStringLiteral("has a damaged repeat count \"%1\"").arg(value.toString()).toStdString());
        if (n > std::numeric_limits<qint32>::max())
            needOffice(QStringLiteral("a repeat count larger than the office reads"));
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
        const QString rowStyle = in.attribute(Ns::Table, "default-cell-style-name").toString();
        // Measured: a row's default style also changes cells of the rows before it.
        if (!rowStyle.isEmpty())
            needOffice(QStringLiteral("a row's default cell style"));
        std::vector<Cell>& cells = rowCells_; // this row's texts
        cells.clear();
        rowBytes_ = 0;
        qint64 column = 0;
        while (in.nextChild()) {
            // A merged cell's hidden part keeps its content, and the office shows it.
            if (!in.is(Ns::Table, "table-cell") && !in.is(Ns::Table, "covered-table-cell")) {
                in.skip();
                continue;
            }
            const qint64 repeat = repeated(in, "number-columns-repeated");
            const std::optional<QString> text = readCell(in, column, repeat * rows > 1);
            if (text && !text->isEmpty()) {
                claim(repeat * rows);
                holdInRow(*text);
                if (row_ + rows > kMaxRows || column + repeat > kMaxColumns)
                    needOffice(QStringLiteral("text past the office's last row or column"));
                for (qint64 c = column; c < column + repeat; ++c)
                    cells.push_back({0, int(c), *text});
            }
            column += repeat;
        }
        if (rows == 1) {
            for (Cell& cell : cells) {
                cell.row = int(row_);
                keep(std::move(cell));
            }
        } else {
            for (qint64 r = row_; r < row_ + rows && !cells.empty(); ++r)
                for (Cell cell : cells) {
                    cell.row = int(r);
                    keep(std::move(cell));
                }
        }
        row_ += rows;
    }

    // The data style of a cell's own style or, when it names none, of its row's or column's.
    // Cells of one style follow each other, so the last answer is kept.
    struct DataStyle {
        const DataStyles::Style* style = nullptr;
        bool general = true;
        DataStyles::Style::Family family = DataStyles::Style::Number;
    };
    const DataStyle& dataStyleOf(std::string_view cellStyle, const QString& inherited)
    {
        auto resolve = [this](DataStyle& to, const QString& style) {
            // The office leaves a cell of a style it does not know without one.
            if (!style.isEmpty() && !styles_.has(style))
                needOffice(QStringLiteral("a cell style that is not there"));
            to.style = styles_.dataStyle(style);
            to.general = DataStyles::isGeneral(to.style);
            to.family = DataStyles::family(to.style);
        };
        if (!cellStyle.empty()) {
            if (cellStyle != lastCellStyle_ || !cellKnown_) {
                lastCellStyle_ = cellStyle;
                cellKnown_ = true;
                resolve(lastData_, QString::fromUtf8(cellStyle.data(), qsizetype(cellStyle.size())));
            }
            return lastData_;
        }
        if (inherited != lastInherited_ || !inheritedKnown_) {
            lastInherited_ = inherited;
            inheritedKnown_ = true;
            resolve(lastInheritedData_, inherited);
        }
        return lastInheritedData_;
    }

    // What a cell's attributes say, taken before its children are read: their bytes go as the
    // children are read.
    struct CellFacts {
        ValueType type = ValueType::None;
        bool hasFormula = false;
        bool hasStringValue = false; // an empty separate value is no value: the paragraphs show
        QString separate;
        double number = 0;
        QString currency;
        bool ownStyle = false;
        const DataStyle* dataStyle = nullptr; // of the cell's own style

        bool textual() const { return type == ValueType::None || type == ValueType::String; }
    };

    CellFacts readCellFacts(XmlStream& in, bool repeated)
    {
        CellFacts cell;
        const XmlValue typeName = in.attribute(Ns::Office, "value-type");
        cell.type = valueType(typeName);
        const XmlValue formula = in.attribute(Ns::Table, "formula");
        cell.hasFormula = !formula.isNull();
        if (cell.hasFormula) {
            checkFormula(formula.bytes(), repeated);
            // The office reads "of:" as a namespace prefix: unbound, the formula is an error.
            if (in.prefixNamespace("of") != Ns::Formula)
                needOffice(QStringLiteral("a formula whose of: prefix names no OpenFormula namespace"));
        }
        // The office computes an array formula again as it loads it, whatever its stored results.
        if (!in.attribute(Ns::Table, "number-matrix-columns-spanned").isNull() ||
            !in.attribute(Ns::Table, "number-matrix-rows-spanned").isNull())
            needOffice(QStringLiteral("an array formula"));
        const XmlValue stringValue = in.attribute(Ns::Office, "string-value");
        cell.hasStringValue = !stringValue.isEmpty();
        if (cell.hasStringValue)
            cell.separate = stringValue.toString();
        if (!cell.textual())
            cell.number = cellValue(in, cell.type, typeName);
        if (cell.type == ValueType::Currency)
            cell.currency = in.attribute(Ns::Office, "currency").toString();
        const XmlValue styleName = in.attribute(Ns::Table, "style-name");
        cell.ownStyle = !styleName.isEmpty();
        if (cell.ownStyle)
            cell.dataStyle = &dataStyleOf(styleName.bytes(), {});
        return cell;
    }

    // The cell's shown text, read to its end; nothing for a cell without content.
    std::optional<QString> readCell(XmlStream& in, qint64 column, bool repeated)
    {
        const CellFacts cell = readCellFacts(in, repeated);
        ParagraphText text(limits_.memoryBytes / 16);
        while (in.nextChild()) {
            if (in.is(Ns::Text, "p") && (cell.hasStringValue || !cell.textual()))
                in.skip(); // the value is shown, not these paragraphs
            else if (in.is(Ns::Text, "p"))
                text.paragraph(in);
            else if (in.is(Ns::Office, "annotation") || in.ns() == Ns::Draw)
                in.skip(); // comments and shapes are no part of the cell's text
            else
                needOffice(QStringLiteral("<%1> in a cell").arg(in.qualifiedName()));
        }
        if (cell.type == ValueType::None && text.empty() && !cell.hasStringValue)
            return std::nullopt;
        const DataStyle& style = cell.dataStyle ? *cell.dataStyle : dataStyleOf({}, columnStyle(column));
        if (cell.textual())
            return shownText(cell, text, style);
        return shownValue(cell, column, style);
    }

    // A text cell: a separate value is its text; its paragraphs show it formatted.
    static std::optional<QString> shownText(const CellFacts& cell, const ParagraphText& text, const DataStyle& style)
    {
        const bool textStyle = DataStyles::family(style.style) == DataStyles::Style::Text;
        // An empty text cell shows nothing, whatever its text style says; an empty paragraph
        // under a text style with words of its own is left to the office.
        if (!cell.hasStringValue && text.text().isEmpty()) {
            if (text.empty())
                return std::nullopt;
            if (textStyle)
                needOffice(QStringLiteral("an empty paragraph under a text style"));
        }
        // The office leaves text of several paragraphs or with links out of a text style.
        if (!cell.hasStringValue && text.rich() && textStyle)
            needOffice(QStringLiteral("a text style on text of several paragraphs or links"));
        return DataStyles::text(style.style, cell.hasStringValue ? cell.separate : text.text());
    }

    // A typed value through its data style.
    QString shownValue(const CellFacts& cell, qint64 column, const DataStyle& style) const
    {
        // A formula's result in the general format takes a format the office infers from the
        // formula (a comparison shows TRUE, a sum of prices a price).
        if (cell.hasFormula && style.general)
            needOffice(QStringLiteral("a formula's number in the general format"));
        if (!limits_.enUsNumbers)
            needOffice(QStringLiteral("numbers in the office's locale, which is not en-US here"));
        if (cell.type != ValueType::Float && style.general)
            return shownInGeneral(cell, column);
        // A value of another type than its data style's is shown in a format the office chooses
        // for it.
        if (!fitsFamily(cell.type, style.family))
            needOffice(QStringLiteral("a %1 value in a data style of another kind").arg(typeText(cell.type)));
        // A currency cell names its currency; the office shows one other than its style's in
        // that currency's own format.
        if (cell.type == ValueType::Currency && !cell.currency.isEmpty() &&
            !showsCurrency(styles_.data(), *style.style, cell.currency.trimmed()))
            needOffice(QStringLiteral("a currency other than its style's"));
        return styles_.data().number(style.style, cell.number);
    }

    // A boolean, date, time or percentage value in a style without a data style takes the
    // default format of its type; without any style at all it is a plain number.
    QString shownInGeneral(const CellFacts& cell, qint64 column) const
    {
        // The office gives such a value its type's format when the cell has a style of its own
        // or its column's; in a table without columns described it is a plain number. Between
        // or past described columns it may be either, which only the office knows.
        const bool styled = cell.ownStyle || !columnStyle(column).isEmpty();
        if (!styled && !columns_.empty())
            needOffice(QStringLiteral("a %1 value without a style among described columns").arg(typeText(cell.type)));
        // The last digit of a date's or time's fraction of a day comes of the office's own
        // arithmetic.
        if (!styled && (cell.type == ValueType::Date || cell.type == ValueType::Time) &&
            cell.number != std::floor(cell.number))
            needOffice(QStringLiteral("a date's or time's serial number with a fraction"));
        if (!styled)
            return styles_.data().number(nullptr, cell.number);
        switch (cell.type) {
        case ValueType::Boolean:
            return cell.number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        case ValueType::Percentage:
            return styles_.data().number(&DataStyles::typeDefault(DataStyles::Style::Percentage), cell.number);
        case ValueType::Date:
            return styles_.data().number(&DataStyles::typeDefault(DataStyles::Style::Date), cell.number);
        case ValueType::Time:
            return styles_.data().number(&DataStyles::typeDefault(DataStyles::Style::Time), cell.number);
        default:
            needOffice(QStringLiteral("a %1 value in the general format").arg(typeText(cell.type)));
        }
    }

    void claim(qint64 texts)
    {
        claimed_ += texts;
        if (texts > limits_.maxTexts || claimed_ > limits_.maxTexts)
            throw ReadError(QStringLiteral("claims %1 texts through repeated rows and cells, more than the bound of %2")
                                .arg(std::max(texts, claimed_))
                                .arg(limits_.maxTexts)
                                .toStdString(),
                            ReadError::Kind::Refused);
    }

    void keep(Cell cell)
    {
        if (visit_) {
            if (int(book_.sheets.size()) - 1 == visitSheet_ && !visit_(cell))
                throw StopVisit{};
            return;
        }
        BookSheet& sheet = book_.sheets.back();
        if (sheet.streamed)
            return;
        // The cell, its text and the allocator's share of it.
        const qint64 bytes = 2 * cell.text.size() + qint64(sizeof cell) + 32;
        bytes_ += bytes;
        sheetBytes_ += bytes;
        if (bytes_ <= limits_.keepBytes) {
            sheet.cells.push_back(std::move(cell));
            return;
        }
        // Too much to keep: this sheet's texts are read again when it is visited, and the
        // sheets after it are kept while they fit.
        bytes_ -= sheetBytes_;
        sheet.streamed = book_.streamed = true;
        std::vector<Cell>().swap(sheet.cells);
    }

    // A row holds its texts until it is known how often it repeats.
    void holdInRow(const QString& text)
    {
        rowBytes_ += 2 * text.size();
        if (rowBytes_ > limits_.memoryBytes / 4)
            throw ReadError("has a row whose texts would need more memory than its bound", ReadError::Kind::Memory);
    }

    Limits limits_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    Book book_;
    CellStyles styles_;
    std::vector<ColumnStyles> columns_;
    std::vector<Cell> rowCells_;
    qint64 row_ = 0;
    std::string lastCellStyle_;
    DataStyle lastData_;
    bool cellKnown_ = false;
    QString lastInherited_;
    DataStyle lastInheritedData_;
    bool inheritedKnown_ = false;
    qint64 claimed_ = 0;
    qint64 bytes_ = 0;      // of the texts kept, all sheets together
    qint64 sheetBytes_ = 0; // of the texts kept of the current sheet
    qint64 rowBytes_ = 0;   // of the current row's texts
    std::set<QString> sheetNames_;
    int visitSheet_ = -1;
    std::function<bool(const Cell&)> visit_;
};

} // namespace

Book readBook(const QString& path, const Limits& limits)
{
    BookReader reader(limits);
    try {
        readSpreadsheetParts(path, reader.deadline(),
                             [&](XmlStream& in, bool stylesPart) { reader.readPart(in, stylesPart); });
        return reader.take();
    } catch (const NeedsOffice& needs) {
        Book book;
        book.needsOffice = needs.reason;
        return book;
    }
}

void visitSheet(const QString& path, int sheet, const std::function<bool(const Cell&)>& visit, const Limits& limits)
{
    BookReader reader(limits);
    reader.visitOnly(sheet, visit);
    try {
        readSpreadsheetParts(path, reader.deadline(),
                             [&](XmlStream& in, bool stylesPart) { reader.readPart(in, stylesPart); });
    } catch (const StopVisit&) {
    } catch (const NeedsOffice& needs) {
        throw ReadError(QStringLiteral("changed since it was read: it now needs the office for %1")
                            .arg(needs.reason)
                            .toStdString());
    }
}

} // namespace odf
