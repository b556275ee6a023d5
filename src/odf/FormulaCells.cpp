#include "FormulaCells.h"

#include "Xml.h"
#include "Zip.h"

#include <algorithm>
#include <cmath>

namespace odf {

namespace {

using formula::CellEntry;
using formula::Format;
using formula::FormatType;
using formula::Value;

// Formulas whose formats wait on formulas that wait on others, deeper than this, are left to
// the office rather than allowed to exhaust the stack.
constexpr int kMaxDepth = 256;
// The cells all formulas of a file may read through ranges together: some seconds of work.
constexpr qint64 kMaxVisits = 200'000'000;
// Places of styled empty cells kept per sheet; past them any empty cell may have a style.
constexpr size_t kMaxStyledEmptyBlocks = 256;

bool closeEnough(double a, double b)
{
    if (a == b)
        return true;
    return std::fabs(a - b) < std::fabs(a) * (1.0 / (16777216.0 * 16777216.0));
}

// The text of a formula's result in a cell of the general format, in the format the office
// infers for it.
QString shownResult(const DataStyles& styles, const formula::Value& value, const Format& format)
{
    if (value.type == Value::Type::Text)
        return value.text;
    if (value.type == Value::Type::Empty)
        return {};
    if (value.type == Value::Type::Error)
        return formula::errorText(value.error);
    const double n = value.number;
    switch (format.type) {
    case FormatType::Undefined:
    case FormatType::Number:
    case FormatType::Text:
        if (format.style)
            break;
        return styles.number(nullptr, n);
    case FormatType::Logical:
        if (format.style)
            break;
        return n != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case FormatType::Percent:
        return styles.number(format.style ? format.style : &DataStyles::typeDefault(DataStyles::Style::Percentage), n);
    case FormatType::Date:
        return styles.number(format.style ? format.style : &DataStyles::shortDate(), n);
    case FormatType::DateTime:
        return styles.number(format.style ? format.style : &DataStyles::typeDefault(DataStyles::Style::Date), n);
    case FormatType::Time:
        return styles.number(format.style ? format.style : &DataStyles::typeDefault(DataStyles::Style::Time), n);
    case FormatType::Duration:
        return styles.number(format.style ? format.style : &DataStyles::duration(), n);
    case FormatType::Currency:
        return styles.number(format.style ? format.style : &DataStyles::standardCurrency(), n);
    case FormatType::Styled:
        if (!format.style)
            needOffice(QStringLiteral("a formula's result in a format the reader does not know"));
        break;
    case FormatType::Unknown:
        needOffice(QStringLiteral("a formula's result in a format the reader does not know"));
    }
    return styles.number(format.style, n);
}

} // namespace

void FormulaCells::account(qint64 bytes)
{
    used_ += bytes;
    if (used_ > memoryBytes_)
        throw ReadError("has formulas whose cells would need more memory than its bound", ReadError::Kind::Memory);
}

void FormulaCells::addSheet(const QString& name)
{
    names_.push_back(name.toCaseFolded());
    sheets_.emplace_back();
}

void FormulaCells::add(int row, int column, const CellEntry& entry)
{
    account(qint64(sizeof(Stored)) + 2 * entry.value.text.size() + 32);
    std::vector<std::vector<Stored>>& columns = sheets_.back().columns;
    if (size_t(column) >= columns.size())
        columns.resize(size_t(column) + 1);
    columns[size_t(column)].push_back({row, -1, entry});
}

void FormulaCells::addFormula(Formula formula, const CellEntry& entry)
{
    account(qint64(sizeof(Formula)) + qint64(formula.source.size()));
    const int index = int(formulas_.size());
    const int row = formula.row, column = formula.column;
    formula.sheet = int(sheets_.size()) - 1;
    formulas_.push_back(std::move(formula));
    add(row, column, entry);
    sheets_.back().columns[size_t(column)].back().formula = index;
}

int FormulaCells::sheetIndex(const QString& name) const
{
    const QString folded = name.toCaseFolded();
    for (size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == folded)
            return int(i);
    return -1;
}

const FormulaCells::Stored* FormulaCells::find(int sheet, int row, int column) const
{
    const std::vector<std::vector<Stored>>& columns = sheets_[size_t(sheet)].columns;
    if (column < 0 || size_t(column) >= columns.size())
        return nullptr;
    const std::vector<Stored>& cells = columns[size_t(column)];
    const auto at = std::lower_bound(cells.begin(), cells.end(), row, [](const Stored& s, int r) { return s.row < r; });
    return at != cells.end() && at->row == row ? &*at : nullptr;
}

CellEntry FormulaCells::resolved(const Stored& stored)
{
    if (stored.entry.format.type == FormatType::Unknown)
        needOffice(QStringLiteral("a formula reading a value whose format the reader cannot tell"));
    if (stored.formula < 0) {
        checkPrecision(stored.entry);
        return stored.entry;
    }
    Formula& formula = formulas_[size_t(stored.formula)];
    // The office computes the formula first and reads it in the format it gave it.
    compute(formula);
    CellEntry entry{formula.result, formula.format};
    checkPrecision(entry);
    return entry;
}

// With the precision shown the office rounds a number to its format's places; a whole number in
// a format of plain digits stays as it is, anything else is left to it.
void FormulaCells::checkPrecision(const CellEntry& entry) const
{
    if (!settings_.precisionAsShown || entry.value.type != Value::Type::Number)
        return;
    const DataStyles::Style* style = entry.format.style;
    const bool plain =
        !style || ((style->family == DataStyles::Style::Number || style->family == DataStyles::Style::Currency ||
                    style->family == DataStyles::Style::Percentage) &&
                   std::all_of(style->parts.begin(), style->parts.end(), [](const DataStyles::Part& p) {
                       return p.kind != DataStyles::Part::Number || (p.displayFactor == 1 && p.exponentDigits < 0 &&
                                                                     p.denominatorDigits == 0 && p.denominator == 0);
                   }));
    if (!plain || entry.value.number != std::floor(entry.value.number) || std::fabs(entry.value.number) > 1e15)
        needOffice(QStringLiteral("formulas computed with the precision shown"));
}

CellEntry FormulaCells::cell(int sheet, int row, int column)
{
    const Stored* stored = find(sheet, row, column);
    return stored ? resolved(*stored) : CellEntry{};
}

void FormulaCells::setColumnFormat(int firstColumn, int endColumn, Format format)
{
    if (format.type != FormatType::Number || format.style)
        sheets_.back().columnFormats.push_back({firstColumn, endColumn, format});
}

void FormulaCells::markStyledEmptyCells(qint64 row, qint64 rows, qint64 column, qint64 columns)
{
    Sheet& sheet = sheets_.back();
    if (sheet.styledEmpties.size() >= kMaxStyledEmptyBlocks)
        sheet.manyStyledEmpties = true;
    else
        sheet.styledEmpties.push_back({row, row + rows, column, column + columns});
}

Format FormulaCells::formatAt(int sheet, int row, int column)
{
    if (const Stored* stored = find(sheet, row, column))
        return resolved(*stored).format;
    const Sheet& s = sheets_[size_t(sheet)];
    const bool styledEmpty =
        s.manyStyledEmpties || std::any_of(s.styledEmpties.begin(), s.styledEmpties.end(), [&](const Block& b) {
            return b.row <= row && row < b.endRow && b.column <= column && column < b.endColumn;
        });
    if (styledEmpty)
        needOffice(QStringLiteral("a formula whose format may come of an empty cell's style"));
    // Measured: a column's default style shows in the rows the file has, not past them.
    if (row >= s.rows)
        return {FormatType::Number, nullptr};
    for (const ColumnFormat& c : s.columnFormats)
        if (c.first <= column && column < c.end) {
            if (c.format.type == FormatType::Unknown)
                needOffice(QStringLiteral("a formula whose format may come of an empty cell's style"));
            return c.format;
        }
    return {FormatType::Number, nullptr};
}

const formula::Node* FormulaCells::named(const QString& name)
{
    const QString folded = name.toCaseFolded();
    if (rangeNames_.sheetLocal || rangeNames_.ranges.value(folded).isEmpty())
        return nullptr;
    auto it = parsedNames_.find(folded);
    if (it == parsedNames_.end()) {
        const QByteArray formula = "of:=[" + rangeNames_.ranges.value(folded).toUtf8() + "]";
        it = parsedNames_.insert(folded, formula::parse(std::string_view(formula.constData(), size_t(formula.size()))));
    }
    return it->kind == formula::Node::Kind::Reference ? &*it : nullptr;
}

void FormulaCells::forEach(int sheet, int firstRow, int firstColumn, int lastRow, int lastColumn,
                           const std::function<bool(int, int, const CellEntry&)>& visit)
{
    const std::vector<std::vector<Stored>>& columns = sheets_[size_t(sheet)].columns;
    const int end = std::min(lastColumn + 1, int(columns.size()));
    for (int c = std::max(firstColumn, 0); c < end; ++c) {
        const std::vector<Stored>& cells = columns[size_t(c)];
        auto at = std::lower_bound(cells.begin(), cells.end(), firstRow,
                                   [](const Stored& stored, int r) { return stored.row < r; });
        for (; at != cells.end() && at->row <= lastRow; ++at) {
            // Many formulas over large ranges cost more than the reader spends on a file; the
            // office, which keeps partial results, takes it.
            if (++visited_ > kMaxVisits)
                needOffice(QStringLiteral("formulas that read more than %1 cells together").arg(kMaxVisits));
            if (!visit(at->row, c, resolved(*at)))
                return;
        }
    }
}

void FormulaCells::compute(Formula& formula)
{
    if (formula.state == Formula::State::Done)
        return;
    if (formula.state == Formula::State::Busy)
        needOffice(QStringLiteral("a circular reference"));
    if (depth_ >= kMaxDepth)
        needOffice(QStringLiteral("formulas that wait on each other more than %1 deep").arg(kMaxDepth));
    formula.state = Formula::State::Busy;
    ++depth_;
    const formula::Node tree = formula::parse(formula.source);
    const formula::Result result =
        formula::evaluate(tree, *this, formula.sheet, formula.row, formula.column, settings_);
    --depth_;
    // The office shows what it computes; the reader takes the file only when that is what the
    // file says it computed, so that a stale or foreign value is never shown.
    const Value& stored = formula.stored;
    const QString stale = QStringLiteral("a formula whose stored result is not what it computes");
    switch (result.value.type) {
    case Value::Type::Error:
        // The file keeps an error as its text.
        if (result.value.error == formula::Error::Other)
            needOffice(QStringLiteral("a formula whose result is an error the reader does not name"));
        if (stored.type != Value::Type::Text || stored.text != formula::errorText(result.value.error))
            needOffice(stale);
        break;
    case Value::Type::Text:
        if (stored.type != Value::Type::Text || stored.text != result.value.text)
            needOffice(stale);
        break;
    case Value::Type::Empty:
        // An empty result (a lookup of an empty cell) shows nothing; the office stores a zero.
        if (!formula.blank ||
            (stored.type == Value::Type::Number ? stored.number != 0
                                                : stored.type != Value::Type::Text || !stored.text.isEmpty()))
            needOffice(stale);
        break;
    default:
        if (stored.type != Value::Type::Number || !closeEnough(result.value.number, stored.number))
            needOffice(stale);
        // Numbers a hair apart may still show apart.
        if (formula.inferred &&
            shownResult(*styles_, result.value, result.format) != shownResult(*styles_, stored, result.format))
            needOffice(QStringLiteral("a formula whose stored result shows otherwise than what it computes"));
    }
    formula.result = result.value.type == Value::Type::Number ? stored : result.value;
    formula.format = result.format;
    formula.state = Formula::State::Done;
}

void FormulaCells::computeAll(const DataStyles& styles, std::chrono::steady_clock::time_point deadline,
                              const std::function<void(int, int, int, const QString&)>& shown)
{
    styles_ = &styles;
    for (size_t i = 0; i < formulas_.size(); ++i) {
        if (i % 1024 == 0 && std::chrono::steady_clock::now() > deadline)
            throw ReadError("took longer than its bound", ReadError::Kind::Time);
        Formula& formula = formulas_[i];
        compute(formula);
        checkPrecision({formula.result, formula.format});
        // The office shows its own result; a number only in the format it infers is known here.
        if (!formula.inferred && formula.result.type == Value::Type::Number)
            needOffice(QStringLiteral("a formula's number where the reader expects an error or a text"));
        shown(formula.sheet, formula.row, formula.column, shownResult(styles, formula.result, formula.format));
    }
}

} // namespace odf
