#include "Book.h"

#include "CellStyles.h"
#include "CellValue.h"
#include "DataStyle.h"
#include "FormulaCells.h"
#include "FormulaRead.h"
#include "Package.h"
#include "Paragraphs.h"
#include "Xml.h"
#include "Zip.h"

#include <QRegularExpression>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string_view>

namespace odf {

namespace {

// How often a name stands in a formula, in any case, without copying it.
int occurrences(std::string_view formula, std::string_view name)
{
    int n = 0;
    const auto same = [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; };
    for (auto it = formula.begin();
         (it = std::search(it, formula.end(), name.begin(), name.end(), same)) != formula.end(); it += name.size())
        ++n;
    return n;
}

// A visit ended early by its visitor.
struct StopVisit {};

// A formula the office computes again as it loads the file, met while the reader kept no values
// for formulas: the file is read again, keeping them.
struct NeedValues {};

// Stands for a formula's text until the formulas are computed; no XML text can hold U+FFFF.
const QString& pending()
{
    static const QString text(QChar(0xFFFF));
    return text;
}

class BookReader {
public:
    BookReader(const Limits& limits, std::chrono::steady_clock::time_point start) : limits_(limits), start_(start) {}
    std::chrono::steady_clock::time_point deadline() const { return start_ + limits_.time; }
    // Instead of keeping texts, gives those of one sheet to the visitor, which may stop the reading.
    void visitOnly(int sheet, std::function<bool(const Cell&)> visit, const std::vector<Cell>* computed)
    {
        visitSheet_ = sheet;
        visit_ = std::move(visit);
        computed_ = computed;
    }
    // Keeps every cell's value for the formulas that the office computes again.
    void keepValues() { formulas_ = std::make_unique<FormulaCells>(limits_.memoryBytes / 4); }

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
                    styles_.readStylesPartAutomatic(in);
                else
                    styles_.readStyles(in, DataStyles::Where::Content);
                cellKnown_ = inheritedKnown_ = false;
            } else if (stylesPart && in.is(Ns::Office, "master-styles")) {
                styles_.readStylesPartUses(in);
            } else if (in.is(Ns::Table, "table")) {
                readTable(in);
            } else if (in.is(Ns::Table, "calculation-settings")) {
                readCalculationSettings(in);
            } else if (in.is(Ns::Table, "named-expressions")) {
                names_.ranges = readNames(in).ranges; // the sheets' own names stay known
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

    void readCalculationSettings(XmlStream& in)
    {
        const CalculationSettings read = odf::readCalculationSettings(in);
        settings_ = read.formulas;
        precisionAsShown_ = read.precisionAsShown;
        iterative_ = read.iterative;
        otherNullDate_ = read.otherNullDate;
    }

    Book take()
    {
        // The office gives a workbook without sheets one empty sheet of its own naming (measured).
        if (book_.sheets.empty())
            book_.sheets.push_back({QStringLiteral("Sheet1"), {}, false, {}});
        if (formulas_)
            computeFormulas();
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
        QString name = in.attribute(Ns::Table, "name").toString();
        // A table named 'URL'#Sheet keeps a linked document's cells for formulas that refer to
        // it; the office shows it as no sheet (measured).
        if (name.startsWith(QLatin1Char('\'')) && name.contains(QLatin1String("'#"))) {
            in.skip();
            return;
        }
        // The office renames a sheet whose name it does not take to Sheet and its place
        // (measured: "Events [" as the 17th sheet is Sheet17).
        static const QRegularExpression invalid(QStringLiteral("[\\[\\]*?:/\\\\]|^'|'$"));
        if (name.isEmpty())
            needOffice(QStringLiteral("a sheet name the office does not take"));
        if (name.contains(invalid))
            name = QStringLiteral("Sheet%1").arg(book_.sheets.size() + 1);
        if (!sheetNames_.insert(name.toCaseFolded()).second)
            needOffice(QStringLiteral("two sheets of one name"));
        book_.sheets.push_back({name, {}, false, {}});
        if (formulas_)
            formulas_->addSheet(name);
        next_ = 0;
        sheetBytes_ = 0;
        columns_.clear();
        columnsStyled_ = false;
        row_ = 0;
        readRowsAndColumns(in);
        if (formulas_)
            formulas_->setRowCount(row_);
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
                columnsStyled_ = columnsStyled_ || !columns_.back().style.isEmpty();
                if (formulas_ && start < kMaxColumns)
                    formulas_->setColumnFormat(int(start), int(std::min(start + repeat, kMaxColumns)),
                                               styleFormat(dataStyleOf({}, columns_.back().style)));
                in.skip();
            } else if (in.is(Ns::Table, "table-row-group") || in.is(Ns::Table, "table-header-rows") ||
                       in.is(Ns::Table, "table-rows") || in.is(Ns::Table, "table-column-group") ||
                       in.is(Ns::Table, "table-header-columns") || in.is(Ns::Table, "table-columns")) {
                readRowsAndColumns(in);
            } else if (in.is(Ns::Table, "named-expressions")) {
                // A sheet's own names shadow the document's: formulas naming anything are left
                // to the office.
                names_.sheetLocal = true;
                in.skip();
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

    // Whether the columns from first up to end show a cell without a style of its own alike: one
    // data style, and for a formula, whose computing again depends on it, a style or none.
    bool oneColumnFormat(qint64 first, qint64 end) const
    {
        const QString style = columnStyle(first);
        const DataStyles::Style* firstFormat = styles_.dataStyle(style);
        for (const ColumnStyles& c : columns_) {
            if (c.end <= first || c.end >= end)
                continue;
            const QString next = columnStyle(c.end);
            const DataStyles::Style* format = styles_.dataStyle(next);
            const bool alike =
                format == firstFormat || (DataStyles::isGeneral(format) && DataStyles::isGeneral(firstFormat));
            if (next != style && (!alike || (lastFormula_ && next.isEmpty() != style.isEmpty())))
                return false;
        }
        return true;
    }

    void readRow(XmlStream& in)
    {
        const qint64 rows = repeated(in, "number-rows-repeated");
        const XmlValue visibility = in.attribute(Ns::Table, "visibility");
        if (!visibility.isNull() && visibility != "visible")
            sheetsHidingRows_.insert(int(book_.sheets.size()) - 1);
        const QString rowStyle = in.attribute(Ns::Table, "default-cell-style-name").toString();
        // Measured: a row's default style also changes cells of the rows before it.
        if (!rowStyle.isEmpty())
            needOffice(QStringLiteral("a row's default cell style"));
        std::vector<Cell>& cells = rowCells_; // this row's texts
        cells.clear();
        rowBytes_ = 0;
        qint64 column = 0;
        run_ = {};
        while (in.nextChild()) {
            // A merged cell's hidden part keeps its content, and the office shows it.
            if (!in.is(Ns::Table, "table-cell") && !in.is(Ns::Table, "covered-table-cell")) {
                in.skip();
                continue;
            }
            const qint64 repeat = repeated(in, "number-columns-repeated");
            nextRunTyped_ = false;
            const std::optional<QString> text = readCell(in, column, repeat * rows > 1);
            run_ = {column + repeat, lastType_, nextRunTyped_};
            // Each column's default style shows its part of a repeated cell without a style.
            if (text && !text->isEmpty() && repeat > 1 && !lastOwnStyle_ && !oneColumnFormat(column, column + repeat))
                needOffice(QStringLiteral("a repeated cell across columns of different styles"));
            if (text && formulas_)
                holdValue(column, repeat, rows, text->isEmpty());
            else if (formulas_ && blankStyled_)
                formulas_->markStyledEmptyCells(row_, rows, column, repeat);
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
        if (formulas_)
            keepValues(rows);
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
            // Measured: a cell style that is not there is a style of the cell's own that names
            // no data style; the default style's then shows.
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
        bool oldSyntax = false; // oooc:, an older syntax of the same formulas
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
            subtotals_ += occurrences(formula.bytes(), "SUBTOTAL") + occurrences(formula.bytes(), "AGGREGATE");
            // The office reads "of:" as a namespace prefix: unbound, the formula is an error.
            cell.oldSyntax = formula.startsWith("oooc:");
            if (cell.oldSyntax ? in.prefixNamespace("oooc") != Ns::OldFormula : in.prefixNamespace("of") != Ns::Formula)
                needOffice(QStringLiteral("a formula whose prefix names no formula namespace"));
            formulaSource_.assign(formula.bytes());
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
        lastType_ = cell.type;
        lastOwnStyle_ = cell.ownStyle;
        lastFormula_ = cell.hasFormula;
        ParagraphText text(limits_.memoryBytes / 16);
        while (in.nextChild()) {
            // A formula's paragraphs may hold the error the office computed.
            if (in.is(Ns::Text, "p") && (cell.hasStringValue || !cell.textual()) && !cell.hasFormula)
                in.skip(); // the value is shown, not these paragraphs
            else if (in.is(Ns::Text, "p"))
                text.paragraph(in);
            else if (in.is(Ns::Office, "annotation") || in.ns() == Ns::Draw)
                in.skip(); // comments and shapes are no part of the cell's text
            else
                needOffice(QStringLiteral("<%1> in a cell").arg(in.qualifiedName()));
        }
        const DataStyle& style = cell.dataStyle ? *cell.dataStyle : dataStyleOf({}, columnStyle(column));
        // Past columns that name a default style, a value without a style of its own may take
        // the style of the cells before it (measured: a number past two columns of a duration
        // style shows as a duration): left to the office.
        if (!cell.ownStyle && columnsStyled_ && column >= columns_.back().end &&
            !(cell.type == ValueType::None && text.empty() && !cell.hasStringValue))
            needOffice(QStringLiteral("a value without a style past styled columns"));
        // Days counted from another date change dates and what formulas compute, not texts or
        // plain numbers.
        if (otherNullDate_ &&
            (cell.hasFormula || cell.type == ValueType::Date ||
             (!cell.textual() && (style.family == DataStyles::Style::Date || style.family == DataStyles::Style::Time))))
            needOffice(QStringLiteral("days counted from another date"));
        if (cell.hasFormula) {
            if (std::optional<QString> computed = formulaCell(cell, text, column, style))
                return computed;
        }
        blankStyled_ = false;
        if (cell.type == ValueType::None && text.empty() && !cell.hasStringValue) {
            blankStyled_ = cell.dataStyle && !cell.dataStyle->general;
            return std::nullopt;
        }
        if (formulas_)
            entry_ = {storedValue(cell, text), cellFormat(cell, column, style)};
        if (cell.textual())
            return shownText(cell, text, style);
        return shownValue(cell, column, style);
    }

    // A formula that the office computes again as it loads the file: where it chooses the format
    // of a number in the general format, where the file says its result is an error or gives none,
    // and one of an older syntax. The reader computes it too; it stands for the text until the
    // whole file is read. Nothing for a formula shown as stored.
    std::optional<QString> formulaCell(const CellFacts& cell, const ParagraphText& paragraphs, qint64 column,
                                       const DataStyle& style)
    {
        // Measured: the office computes again a formula in its column's general format of another
        // language too, and shows the result in that language's form.
        if (!cell.ownStyle && style.style && style.style->locale)
            needOffice(QStringLiteral("a formula in a column's data style of another language"));
        const QString written = cell.hasStringValue ? cell.separate : paragraphs.text();
        // An error in the paragraph of a formula holding an error itself; a number with an error's
        // paragraph shows as the number, a text reading as an error as that text (measured). An
        // error the office wrote (a text without its separate value) is computed as any such text.
        const bool readsAsError =
            formula::errorOf(written) != formula::Error::Other || written.startsWith(QLatin1String("Err:"));
        bool error = readsAsError && formulaSource_.find('#') != std::string::npos;
        // A stored text reading as an error: whether the office computes it again depends on more
        // than the reader knows (measured both ways).
        if (readsAsError && cell.textual() && cell.hasStringValue)
            needOffice(QStringLiteral("a formula's text that reads as an error"));
        const bool none = cell.type == ValueType::None && !cell.hasStringValue;
        if (none && !paragraphs.text().isEmpty())
            needOffice(QStringLiteral("a formula without a stored result"));
        // A text result without its separate value, or without a paragraph, is computed again,
        // whatever the style (measured).
        const bool text = cell.type == ValueType::String && (!cell.hasStringValue || paragraphs.text().isEmpty());
        // A zero with an empty paragraph may be an empty result: the office computes it again.
        const bool zero = !cell.textual() && cell.number == 0 && !paragraphs.empty() && paragraphs.text().isEmpty();
        const bool inferred = style.general && computedInGeneral(cell, column);
        // A number the office computes again anyway, whose paragraph holds the error it computed
        // (NA() is stored as a zero with "#N/A"): the error is what to reproduce.
        // A zero whose paragraph reads as an error holds that error for the office, whatever the
        // style (measured): computed too, the error is what to reproduce.
        const bool zeroError = readsAsError && !cell.textual() && cell.number == 0;
        error = error || (readsAsError && !cell.textual() && inferred) || zeroError;
        const bool shown = error || none || text || zero || inferred;
        // A text style would dress the result in words of its own; one of the text alone shows a
        // text or an error as it is.
        if (shown && DataStyles::family(style.style) == DataStyles::Style::Text &&
            !(style.style->parts.size() == 1 && style.style->parts.front().kind == DataStyles::Part::TextContent))
            needOffice(QStringLiteral("a computed formula under a text style"));
        if (!shown && formulaSource_.find('#') != std::string::npos)
            needOffice(QStringLiteral("an error in a formula whose stored result is no error"));
        if (!shown)
            return std::nullopt;
        if (visit_)
            return pending(); // computed when the file was read
        if (!formulas_)
            throw NeedValues{};
        const formula::Value stored = error || none ? formula::Value::ofText(written) : storedValue(cell, paragraphs);
        formula_ = FormulaCells::Formula{0,
                                         int(row_),
                                         int(column),
                                         std::move(formulaSource_),
                                         stored,
                                         inferred,
                                         paragraphs.text().isEmpty() && !cell.hasStringValue,
                                         FormulaCells::Formula::State::Waiting,
                                         {},
                                         {}};
        entry_ = {stored, {}}; // its value and format are the ones the office computes
        return pending();
    }

    // Whether the office computes a formula in the general format again as it loads the file, to
    // choose its result's format (measured): never in a cell of its own style, nor for a text; for
    // a number, a date or a price in a cell without a style of its own; for a percentage, a time
    // or a truth value only in a cell without any style, as the other cells take their type's
    // format from the value the file gives.
    bool computedInGeneral(const CellFacts& cell, qint64 column) const
    {
        if (cell.ownStyle)
            return false;
        switch (cell.type) {
        case ValueType::Float:
        case ValueType::Date:
        case ValueType::Currency:
            return true;
        case ValueType::Percentage:
        case ValueType::Time:
        case ValueType::Boolean:
            if (cell.ownStyle || !columnStyle(column).isEmpty())
                return false;
            if (!columns_.empty())
                needOffice(
                    QStringLiteral("a formula's %1 without a style among described columns").arg(typeText(cell.type)));
            return true;
        default:
            return false;
        }
    }

    // The value the file gives a cell, as formulas read it.
    static formula::Value storedValue(const CellFacts& cell, const ParagraphText& text)
    {
        if (cell.type == ValueType::None && !cell.hasStringValue && text.empty())
            return {};
        if (cell.textual())
            return formula::Value::ofText(cell.hasStringValue ? cell.separate : text.text());
        return formula::Value::ofNumber(cell.number);
    }

    // The format a cell's value is shown in, as formulas carry it on.
    formula::Format cellFormat(const CellFacts& cell, qint64 column, const DataStyle& style) const
    {
        using formula::FormatType;
        // A text's format is its cell's, which a walk through a range may end on.
        if (cell.textual())
            return style.general ? formula::Format{FormatType::Text, nullptr} : styleFormat(style);
        if (!style.general) {
            if (!fitsFamily(cell.type, style.family))
                return {FormatType::Unknown, nullptr};
            return formatOfStyle(style.style);
        }
        if (cell.type == ValueType::Float)
            return {FormatType::Number, nullptr};
        const bool styled = cell.ownStyle || !columnStyle(column).isEmpty();
        if (!styled)
            return {columns_.empty() ? FormatType::Number : FormatType::Unknown, nullptr};
        if (cell.hasFormula && (cell.type == ValueType::Date || cell.type == ValueType::Currency))
            return {FormatType::Number, nullptr};
        switch (cell.type) {
        case ValueType::Boolean:
            return {FormatType::Logical, nullptr};
        case ValueType::Percentage:
            return {FormatType::Percent, nullptr};
        case ValueType::Date:
            return {FormatType::DateTime, nullptr};
        case ValueType::Time:
            return {FormatType::Time, nullptr};
        default:
            return {FormatType::Unknown, nullptr};
        }
    }

    static formula::Format styleFormat(const DataStyle& style) { return formatOfStyle(style.style); }

    // A cell's value held until its row is known to repeat: a formula's own, or a value's.
    void holdValue(qint64 column, qint64 repeat, qint64 rows, bool emptyText)
    {
        if (formula_) {
            rowValues_.push_back({column, 1, entry_, std::move(*formula_)});
            formula_.reset();
            return;
        }
        // A text of nothing is no empty cell to a formula; repeated, it is left to the office.
        if (emptyText && repeat * rows > 1)
            needOffice(QStringLiteral("repeated empty texts in a file with formulas"));
        rowValues_.push_back({column, repeat, entry_, std::nullopt});
    }

    void keepValues(qint64 rows)
    {
        for (qint64 r = row_; r < row_ + rows && !rowValues_.empty(); ++r)
            for (RowValue& value : rowValues_) {
                if (value.formula) { // never in a repeated row
                    formulas_->addFormula(std::move(*value.formula), value.entry);
                    continue;
                }
                for (qint64 c = value.column; c < value.column + value.repeat; ++c)
                    formulas_->add(int(r), int(c), value.entry);
            }
        rowValues_.clear();
    }

    void computeFormulas()
    {
        if (iterative_)
            needOffice(QStringLiteral("formulas computed by iteration"));
        formula::Settings settings = settings_;
        settings.sheetsHidingRows = sheetsHidingRows_;
        settings.subtotals = subtotals_;
        settings.precisionAsShown = precisionAsShown_;
        formulas_->setSettings(settings);
        formulas_->setNames(names_);
        std::vector<std::vector<Cell>> computed(book_.sheets.size());
        formulas_->computeAll(styles_.data(), deadline(), [&](int sheet, int row, int column, const QString& text) {
            computed[size_t(sheet)].push_back({row, column, text});
        });
        for (size_t i = 0; i < book_.sheets.size(); ++i) {
            BookSheet& sheet = book_.sheets[i];
            if (sheet.streamed) {
                sheet.computed = std::move(computed[i]);
                continue;
            }
            // The stand-ins come in the order the formulas were read.
            auto next = computed[i].begin();
            for (Cell& cell : sheet.cells)
                if (cell.text == pending())
                    cell.text = (next++)->text;
            std::erase_if(sheet.cells, [](const Cell& cell) { return cell.text.isEmpty(); });
        }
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
        if (!limits_.enUsNumbers)
            needOffice(QStringLiteral("numbers in the office's locale, which is not en-US here"));
        // Without a data style or with the office's own general format; a general number style
        // of another form (no integer digit, grouping) shows such a value as a number (measured),
        // which is left to the office.
        if (cell.type != ValueType::Float && style.general && DataStyles::isStandardGeneral(style.style))
            return shownInGeneral(cell, column);
        // A date under a text format whose section for other values is a date's (measured).
        if (cell.type == ValueType::Date)
            if (const DataStyles::Style* date = styles_.data().dateSectionOfText(style.style)) {
                if (cell.number < 0)
                    needOffice(QStringLiteral("a date before the null date under a text format"));
                return styles_.data().number(date, cell.number);
            }
        // A value of another type than its data style's is shown in a format the office chooses
        // for it.
        if (!fitsFamily(cell.type, style.family))
            needOffice(QStringLiteral("a %1 value in a data style of another kind").arg(typeText(cell.type)));
        // A currency cell names its currency; the office shows one other than its currency
        // style's in that currency's own format.
        if (cell.type == ValueType::Currency && style.family == DataStyles::Style::Currency &&
            !cell.currency.isEmpty() && !showsCurrency(styles_.data(), *style.style, cell.currency.trimmed()))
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
        // Measured: it takes its type's format in a described column too, with a style or not;
        // past them only where it continues a run of such values of its type in its row.
        const bool described = !columns_.empty() && column < columns_.back().end;
        const bool inRun = !described && run_.end == column && run_.type == cell.type && run_.typed;
        const bool styled = cell.ownStyle || described || inRun;
        nextRunTyped_ = !cell.ownStyle && (described || inRun);
        // The last digit of a date's or time's fraction of a day comes of the office's own
        // arithmetic.
        if (!styled && (cell.type == ValueType::Date || cell.type == ValueType::Time) &&
            cell.number != std::floor(cell.number))
            needOffice(QStringLiteral("a date's or time's serial number with a fraction"));
        // A formula's date or price in a cell of its own style is a plain number (measured).
        if (!styled || (cell.hasFormula && (cell.type == ValueType::Date || cell.type == ValueType::Currency)))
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
            if (int(book_.sheets.size()) - 1 != visitSheet_)
                return;
            if (cell.text == pending()) {
                if (!computed_ || next_ >= computed_->size() || (*computed_)[next_].row != cell.row ||
                    (*computed_)[next_].column != cell.column)
                    throw ReadError("changed since it was read: its formulas are not where they were");
                cell.text = (*computed_)[next_++].text;
                if (cell.text.isEmpty())
                    return;
            }
            if (!visit_(cell))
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
        // A file with formulas holds its cells' values for them anyway: reading it twice would
        // cost more than keeping a few times as many texts.
        if (bytes_ <= (formulas_ ? 4 * limits_.keepBytes : limits_.keepBytes)) {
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
    std::chrono::steady_clock::time_point start_;
    Book book_;
    CellStyles styles_;
    std::vector<ColumnStyles> columns_;
    bool columnsStyled_ = false; // a column names a default cell style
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
    const std::vector<Cell>* computed_ = nullptr; // a visited sheet's computed formulas
    size_t next_ = 0;                             // the next of them

    // Formulas: the cells' values, kept only for a file whose formulas the office computes again.
    struct RowValue {
        qint64 column, repeat;
        formula::CellEntry entry;
        std::optional<FormulaCells::Formula> formula;
    };
    std::unique_ptr<FormulaCells> formulas_;
    std::vector<RowValue> rowValues_;
    std::string formulaSource_;
    std::optional<FormulaCells::Formula> formula_; // the cell just read, when a formula to compute
    formula::CellEntry entry_;                     // the cell just read, otherwise
    formula::Settings settings_;
    QSet<int> sheetsHidingRows_;
    int subtotals_ = 0;
    formula::Names names_;
    bool blankStyled_ = false; // the cell just read is empty, with a data style of its own
    // The run of cells a typed value without a style continues past the described columns: the
    // office gives the cells of one type and style in a row one format together.
    struct Run {
        qint64 end = -1;                  // the column after the run
        ValueType type = ValueType::None; // the type of its values
        bool typed = false;               // shown in their type's format, without a style
    } run_;
    ValueType lastType_ = ValueType::None; // the type of the cell just read
    bool lastOwnStyle_ = false;            // the cell just read names a style of its own
    bool lastFormula_ = false;             // the cell just read holds a formula
    mutable bool nextRunTyped_ = false;    // the cell just read shows its type's format, without a style
    bool precisionAsShown_ = false;
    bool iterative_ = false;
    bool otherNullDate_ = false; // days are counted from a date other than 1899-12-30
};

} // namespace

Book readBook(const QString& path, const Limits& limits)
{
    const auto start = std::chrono::steady_clock::now();
    // Values are kept for formulas only when the file has formulas the office computes again.
    for (const bool keepValues : {false, true}) {
        BookReader reader(limits, start);
        if (keepValues)
            reader.keepValues();
        try {
            readSpreadsheetParts(path, reader.deadline(),
                                 [&](XmlStream& in, bool stylesPart) { reader.readPart(in, stylesPart); });
            return reader.take();
        } catch (const NeedValues&) {
            continue;
        } catch (const NeedsOffice& needs) {
            Book book;
            book.needsOffice = needs.reason;
            return book;
        }
    }
    throw ReadError("asked for its formulas' values twice");
}

void visitSheet(const QString& path, int sheet, const std::function<bool(const Cell&)>& visit, const Limits& limits,
                const std::vector<Cell>& computed)
{
    BookReader reader(limits, std::chrono::steady_clock::now());
    reader.visitOnly(sheet, visit, &computed);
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
