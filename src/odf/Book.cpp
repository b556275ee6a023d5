#include "Book.h"

#include "DataStyle.h"
#include "Package.h"
#include "Paragraphs.h"
#include "Xml.h"
#include "Zip.h"

#include <QHash>
#include <QSet>
#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <set>

namespace odf {

namespace {

// Cell styles and the data styles they name, found where the office finds them.
class Styles {
public:
    using Where = DataStyles::Where;

    void readStyles(XmlStream& in, Where where)
    {
        while (in.nextChild()) {
            if (in.is(Ns::Style, "style")) {
                if (in.attribute(Ns::Style, "family") == "table-cell") {
                    // An empty data style name names none: the parent's holds.
                    const XmlValue data = in.attribute(Ns::Style, "data-style-name");
                    Cell cell{in.attribute(Ns::Style, "parent-style-name").toString(), data.toString(), !data.isEmpty(),
                              where == Where::Common && !data.isNull() && data.isEmpty(), where};
                    auto& cells = where == Where::Content ? automatic_ : common_;
                    const QString name = in.attribute(Ns::Style, "name").toString();
                    // Measured: a nameless style, and an automatic one named as the document's
                    // default, change what the office shows of other cells.
                    if (name.isEmpty())
                        needOffice(QStringLiteral("a cell style without a name"));
                    if (where == Where::Content && name == QLatin1String("Default"))
                        needOffice(QStringLiteral("an automatic cell style named Default"));
                    // Of two automatic styles of one name the office keeps the first; of two
                    // common ones the last, which only it knows for certain.
                    if (!cells.contains(name))
                        cells.insert(name, cell);
                    else if (where == Where::Common)
                        twiceCommon_.insert(name);
                }
                in.skip();
            } else if (in.is(Ns::Style, "default-style")) {
                // The office takes the default style from the common styles only.
                if (where == Where::Common && in.attribute(Ns::Style, "family") == "table-cell") {
                    defaultData_ = in.attribute(Ns::Style, "data-style-name").toString();
                    readDefaultCellProperties(in);
                } else {
                    in.skip();
                }
            } else if (in.ns() == Ns::Number && in.name().ends_with("-style")) {
                data_.read(in, where);
            } else {
                in.skip();
            }
        }
    }

    // The document's decimal places for the general format, which it keeps in its default cell style.
    void readDefaultCellProperties(XmlStream& in)
    {
        while (in.nextChild()) {
            if (in.is(Ns::Style, "table-cell-properties")) {
                const XmlValue decimals = in.attribute(Ns::Style, "decimal-places");
                int n = -1;
                if (!decimals.isNull() && (!decimals.toInteger(n) || n < -1 || n > 20)) // -1: no limit
                    needOffice(QStringLiteral("an unusual count of decimal places for the general format"));
                data_.setGeneralDecimals(n);
            }
            in.skip();
        }
    }

    // The data style that a cell of this style (or of none) is shown with; null for the office's
    // general format.
    const DataStyles::Style* dataStyle(const QString& cellStyle) const
    {
        auto find = [](const QHash<QString, Cell>& styles, const QString& name) -> const Cell* {
            const auto it = styles.constFind(name);
            return it == styles.constEnd() ? nullptr : &*it;
        };
        const Cell* cell = find(automatic_, cellStyle);
        if (!cell)
            cell = common(cellStyle);
        // Parents are common styles; a chain longer than there are of them goes round.
        for (qsizetype depth = 0; cell; ++depth) {
            if (depth > common_.size())
                needOffice(QStringLiteral("cell styles that are their own parents"));
            if (cell->hasData)
                return data_.lookup(cell->data, cell->where);
            // Measured both ways: an automatic style inherits its parent's, a common one may not.
            if (cell->emptyCommonData)
                needOffice(QStringLiteral("a common cell style with an empty data style name"));
            if (cell->parent.isEmpty())
                break;
            cell = common(cell->parent);
            if (!cell)
                needOffice(QStringLiteral("a cell style whose parent is not there"));
        }
        if (const auto it = common_.find(QStringLiteral("Default")); it != common_.end() && it->hasData)
            return data_.lookup(it->data, Where::Common);
        // The default style's data style is not the office's default format.
        if (!defaultData_.isEmpty())
            needOffice(QStringLiteral("a data style in the default style"));
        return nullptr;
    }
    const DataStyles& data() const { return data_; }
    bool has(const QString& cellStyle) const { return automatic_.contains(cellStyle) || common_.contains(cellStyle); }

private:
    struct Cell {
        QString parent;
        QString data;
        bool hasData = false;
        bool emptyCommonData = false;
        Where where = Where::Content;
    };

    const Cell* common(const QString& name) const
    {
        if (twiceCommon_.contains(name))
            needOffice(QStringLiteral("two common cell styles of one name"));
        const auto it = common_.constFind(name);
        return it == common_.constEnd() ? nullptr : &*it;
    }

    QHash<QString, Cell> automatic_;
    QHash<QString, Cell> common_;
    QSet<QString> twiceCommon_;
    DataStyles data_;
    QString defaultData_;
};

// A visit ended early by its visitor.
struct StopVisit {};

class BookReader {
public:
    explicit BookReader(const Limits& limits) : limits_(limits) {}
    std::chrono::steady_clock::time_point deadline() const { return start_ + limits_.time; }
    // Instead of keeping texts, gives those of one sheet to the visitor, which may stop the reading.
    void visitOnly(int sheet, std::function<bool(const office::CellText&)> visit)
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
                    if (!in.attribute(Ns::Office, "mimetype").startsWith("application/vnd.oasis.opendocument.spreadsheet"))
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
        std::vector<office::CellText>& cells = rowCells_; // this row's texts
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
            for (office::CellText& cell : cells) {
                cell.row = int(row_);
                keep(std::move(cell));
            }
        } else {
            for (qint64 r = row_; r < row_ + rows && !cells.empty(); ++r)
                for (office::CellText cell : cells) {
                    cell.row = int(r);
                    keep(std::move(cell));
                }
        }
        row_ += rows;
    }

    // The cell's shown text, read to its end; nothing for a cell without content.
    std::optional<QString> readCell(XmlStream& in, qint64 column, bool repeated)
    {
        // What the cell's attributes say, taken before its children are read.
        const XmlValue typeName = in.attribute(Ns::Office, "value-type");
        const ValueType type = valueType(typeName);
        const XmlValue formula = in.attribute(Ns::Table, "formula");
        if (!formula.isNull())
            checkFormula(formula.bytes(), repeated);
        // The office computes an array formula again as it loads it, whatever its stored results.
        if (!in.attribute(Ns::Table, "number-matrix-columns-spanned").isNull() ||
            !in.attribute(Ns::Table, "number-matrix-rows-spanned").isNull())
            needOffice(QStringLiteral("an array formula"));
        const XmlValue stringValue = in.attribute(Ns::Office, "string-value");
        // An empty separate value is no value: the office shows the paragraphs.
        const bool hasStringValue = !stringValue.isEmpty();
        const bool textual = type == ValueType::None || type == ValueType::String;
        QString separate;
        if (hasStringValue)
            separate = stringValue.toString();
        double number = 0;
        if (!textual)
            number = cellValue(in, type, typeName);
        const QString currency = type == ValueType::Currency ? in.attribute(Ns::Office, "currency").toString() : QString();
        const XmlValue styleName = in.attribute(Ns::Table, "style-name");
        const bool ownStyle = !styleName.isEmpty();
        const bool hasFormula = !formula.isNull();
        const DataStyle* dataStyle = nullptr;
        if (ownStyle)
            dataStyle = &dataStyleOf(styleName.bytes(), {});
        // The attributes' bytes go as the children are read: only what was taken from them stays.
        ParagraphText text(limits_.memoryBytes / 16);
        while (in.nextChild()) {
            if (in.is(Ns::Text, "p") && (hasStringValue || !textual))
                in.skip(); // the value is shown, not these paragraphs
            else if (in.is(Ns::Text, "p"))
                text.paragraph(in);
            else if (in.is(Ns::Office, "annotation") || in.ns() == Ns::Draw)
                in.skip(); // comments and shapes are no part of the cell's text
            else
                needOffice(QStringLiteral("<%1> in a cell").arg(in.qualifiedName()));
        }
        if (type == ValueType::None && text.empty() && !hasStringValue)
            return std::nullopt;
        if (!dataStyle)
            dataStyle = &dataStyleOf({}, columnStyle(column));
        // A separate value is the cell's text; its paragraphs show it formatted.
        if (textual)
        {
            // An empty text cell shows nothing, whatever its text style says; an empty paragraph
            // under a text style with words of its own is left to the office.
            if (!hasStringValue && text.text().isEmpty()) {
                if (text.empty())
                    return std::nullopt;
                if (DataStyles::family(dataStyle->style) == DataStyles::Style::Text)
                    needOffice(QStringLiteral("an empty paragraph under a text style"));
            }
            // The office leaves text of several paragraphs or with links out of a text style.
            if (!hasStringValue && text.rich() && DataStyles::family(dataStyle->style) == DataStyles::Style::Text)
                needOffice(QStringLiteral("a text style on text of several paragraphs or links"));
            return DataStyles::text(dataStyle->style, hasStringValue ? separate : text.text());
        }
        // A formula's result in the general format takes a format the office infers from the
        // formula (a comparison shows TRUE, a sum of prices a price).
        const bool general = dataStyle->general;
        if (hasFormula && general)
            needOffice(QStringLiteral("a formula's number in the general format"));
        if (!limits_.enUsNumbers)
            needOffice(QStringLiteral("numbers in the office's locale, which is not en-US here"));
        // Likewise a boolean, date, time or percentage value in a style without a data style takes
        // the default format of its type; without any style at all it is a plain number.
        if (type != ValueType::Float && general) {
            // The office gives such a value its type's format when the cell has a style of its
            // own or its column's; in a table without columns described it is a plain number.
            // Between or past described columns it may be either, which only the office knows.
            const bool styled = ownStyle || !columnStyle(column).isEmpty();
            if (!styled && !columns_.empty())
                needOffice(QStringLiteral("a %1 value without a style among described columns").arg(typeText(type)));
            // The last digit of a date's or time's fraction of a day comes of the office's own
            // arithmetic.
            if (!styled && (type == ValueType::Date || type == ValueType::Time) && number != std::floor(number))
                needOffice(QStringLiteral("a date's or time's serial number with a fraction"));
            if (!styled)
                return styles_.data().number(nullptr, number);
            if (type == ValueType::Boolean)
                return number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            switch (type) {
            case ValueType::Percentage:
                return styles_.data().number(&DataStyles::typeDefault(DataStyles::Style::Percentage), number);
            case ValueType::Date:
                return styles_.data().number(&DataStyles::typeDefault(DataStyles::Style::Date), number);
            case ValueType::Time:
                return styles_.data().number(&DataStyles::typeDefault(DataStyles::Style::Time), number);
            default:
                needOffice(QStringLiteral("a %1 value in the general format").arg(typeText(type)));
            }
        }
        // A value of another type than its data style's is shown in a format the office chooses
        // for it.
        const DataStyles::Style::Family family = dataStyle->family;
        if (!fitsFamily(type, family))
            needOffice(QStringLiteral("a %1 value in a data style of another kind").arg(typeText(type)));
        // A currency cell names its currency; the office shows one other than its style's in
        // that currency's own format.
        if (type == ValueType::Currency && !currency.isEmpty() && !showsCurrency(*dataStyle->style, currency.trimmed()))
            needOffice(QStringLiteral("a currency other than its style's"));
        return styles_.data().number(dataStyle->style, number);
    }

    enum class ValueType { None, String, Float, Percentage, Currency, Date, Time, Boolean, Other };
    static constexpr std::pair<std::string_view, ValueType> kValueTypes[] = {
        {"string", ValueType::String},     {"float", ValueType::Float}, {"percentage", ValueType::Percentage},
        {"currency", ValueType::Currency}, {"date", ValueType::Date},   {"time", ValueType::Time},
        {"boolean", ValueType::Boolean},
    };
    static ValueType valueType(const XmlValue& name)
    {
        if (name.isEmpty())
            return ValueType::None;
        for (const auto& [text, type] : kValueTypes)
            if (name == text)
                return type;
        return ValueType::Other;
    }
    static QLatin1String typeText(ValueType type)
    {
        for (const auto& [text, known] : kValueTypes)
            if (known == type)
                return QLatin1String(text.data(), qsizetype(text.size()));
        return QLatin1String("unknown");
    }

    static bool fitsFamily(ValueType type, DataStyles::Style::Family family)
    {
        using Family = DataStyles::Style::Family;
        switch (type) {
        case ValueType::Float:
            return true;
        case ValueType::Percentage:
            return family == Family::Percentage;
        case ValueType::Currency:
            return family == Family::Currency;
        case ValueType::Date:
        case ValueType::Time:
            return family == Family::Date || family == Family::Time;
        case ValueType::Boolean:
            return family == Family::Boolean;
        default:
            return false;
        }
    }

    // Whether every section of a currency style shows the symbol of the currency code: the code
    // itself, or the one sign that stands for it alone.
    bool showsCurrency(const DataStyles::Style& style, const QString& code) const
    {
        static const QHash<QString, QString> signs = {
            {QStringLiteral("USD"), QStringLiteral("$")}, {QStringLiteral("EUR"), QStringLiteral("\u20AC")},
            {QStringLiteral("GBP"), QStringLiteral("\u00A3")}, {QStringLiteral("JPY"), QStringLiteral("\u00A5")}};
        auto shows = [&](const DataStyles::Style* section) {
            if (!section)
                return false;
            for (const DataStyles::Part& part : section->parts)
                if (part.kind == DataStyles::Part::Currency) { // "$" of Canada is no dollar of the US
                    const QString symbol = part.text.trimmed();
                    return symbol == code || (signs.value(code) == symbol && !(part.foreignSymbol && symbol == QLatin1String("$")));
                }
            return false;
        };
        if (!shows(&style))
            return false;
        for (const DataStyles::Map& map : style.maps)
            if (!shows(styles_.data().lookup(map.style, style.where)))
                return false;
        return true;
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

    // The number a cell holds, whatever its type: the office shows each through its data style.
    static double cellValue(const XmlStream& in, ValueType type, const XmlValue& typeName)
    {
        switch (type) {
        case ValueType::Float:
        case ValueType::Percentage:
        case ValueType::Currency: {
            double number = 0;
            if (!in.attribute(Ns::Office, "value").toFiniteDouble(number))
                needOffice(QStringLiteral("a number the built-in reader cannot read"));
            return number;
        }
        case ValueType::Date:
            return dateSerial(in.attribute(Ns::Office, "date-value").toString());
        case ValueType::Time:
            return durationDays(in.attribute(Ns::Office, "time-value").toString());
        case ValueType::Boolean: {
            const XmlValue flag = in.attribute(Ns::Office, "boolean-value");
            if (flag == "true")
                return 1;
            if (flag == "false")
                return 0;
            double number = 0; // the office writes numbers shown as booleans so
            if (flag.toFiniteDouble(number))
                return number;
            break;
        }
        default:
            break;
        }
        needOffice(QStringLiteral("a cell of type \"%1\"").arg(typeName.toString()));
    }

    // A formula whose stored result the office shows as it is: the office recalculates functions
    // such as RAND or NOW at every load, shows an error for a reference it cannot resolve
    // (#REF!), and references to other files are left to it.
    static void checkFormula(std::string_view formula, bool repeated)
    {
        // Formulas of other syntaxes are computed again; repeated ones show once (measured).
        if (!formula.starts_with("of:"))
            needOffice(QStringLiteral("a formula in a syntax other than OpenFormula"));
        if (repeated)
            needOffice(QStringLiteral("a repeated formula"));
        static const QRegularExpression volatileOrLinked(
            QStringLiteral("\\b(RAND|RANDBETWEEN|RAND\\.NV|RANDBETWEEN\\.NV|NOW|TODAY|OFFSET|INDIRECT|INFO|CELL|"
                           "WEBSERVICE|FILTERXML|DDE|HYPERLINK|ENCODEURL)\\b|file:|#"),
            QRegularExpression::CaseInsensitiveOption);
        if (volatileOrLinked.match(QString::fromUtf8(formula.data(), qsizetype(formula.size()))).hasMatch())
            needOffice(QStringLiteral("a formula that the office recalculates or links elsewhere"));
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

    void keep(office::CellText cell)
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
        std::vector<office::CellText>().swap(sheet.cells);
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
    Styles styles_;
    std::vector<ColumnStyles> columns_;
    std::vector<office::CellText> rowCells_;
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
    std::function<bool(const office::CellText&)> visit_;
};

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
        readSpreadsheetParts(path, reader.deadline(), [&](XmlStream& in, bool stylesPart) { reader.readPart(in, stylesPart); });
        return reader.take();
    } catch (const NeedsOffice& needs) {
        Book book;
        book.needsOffice = needs.reason;
        return book;
    }
}

void visitSheet(const QString& path, int sheet, const std::function<bool(const office::CellText&)>& visit,
                const Limits& limits)
{
    BookReader reader(limits);
    reader.visitOnly(sheet, visit);
    try {
        readSpreadsheetParts(path, reader.deadline(), [&](XmlStream& in, bool stylesPart) { reader.readPart(in, stylesPart); });
    } catch (const StopVisit&) {
    } catch (const NeedsOffice& needs) {
        throw ReadError(QStringLiteral("changed since it was read: it now needs the office for %1").arg(needs.reason).toStdString());
    }
}

} // namespace odf
