#include "Evaluate.h"

#include "Interpreter.h"

#include <QHash>
#include <QRegularExpression>

#include <cmath>
#include <optional>

namespace odf::formula {

namespace {

// The office's tolerance: two numbers closer than 2^-48 of their size are equal, and a sum or
// difference of such is exactly zero.
bool approxEqual(double a, double b)
{
    if (a == b)
        return true;
    const double x = a - b;
    return std::fabs(x) < std::fabs(a) * (1.0 / (16777216.0 * 16777216.0));
}

double approxAdd(double a, double b)
{
    if (((a < 0 && b > 0) || (b < 0 && a > 0)) && approxEqual(a, -b))
        return 0;
    return a + b;
}

double approxSub(double a, double b)
{
    if (((a < 0 && b < 0) || (a > 0 && b > 0)) && approxEqual(a, b))
        return 0;
    return a - b;
}

// The kind of a sum or difference of two operands of these kinds (Undefined: neither a date
// nor a time): days from a date are a date, a date less a date is days, times make a duration.
FormatType dateArithmetic(FormatType first, FormatType second)
{
    const auto undefined = FormatType::Undefined;
    if (first == undefined && second == undefined)
        return FormatType::Number;
    if (first == second)
        return first == FormatType::Date ? FormatType::Number : FormatType::Duration;
    if (first == undefined)
        return second;
    if (second == undefined)
        return first;
    const bool date = first == FormatType::Date || second == FormatType::Date || first == FormatType::DateTime ||
                      second == FormatType::DateTime;
    if (date && (first == FormatType::Time || second == FormatType::Time))
        return FormatType::DateTime;
    return FormatType::Number;
}

double finite(double value)
{
    if (!std::isfinite(value))
        unsure(QStringLiteral("a result past the numbers the office holds"));
    return value;
}

} // namespace

Error errorOf(const QString& text)
{
    static const QHash<QString, Error> errors{
        {QStringLiteral("#NULL!"), Error::Null},   {QStringLiteral("#DIV/0!"), Error::DivZero},
        {QStringLiteral("#VALUE!"), Error::Value}, {QStringLiteral("#REF!"), Error::Ref},
        {QStringLiteral("#NAME?"), Error::Name},   {QStringLiteral("#NUM!"), Error::Num},
        {QStringLiteral("#N/A"), Error::NA},
    };
    return errors.value(text, Error::Other);
}

QString errorText(Error error)
{
    switch (error) {
    case Error::Null:
        return QStringLiteral("#NULL!");
    case Error::DivZero:
        return QStringLiteral("#DIV/0!");
    case Error::Value:
        return QStringLiteral("#VALUE!");
    case Error::Ref:
        return QStringLiteral("#REF!");
    case Error::Name:
        return QStringLiteral("#NAME?");
    case Error::Num:
        return QStringLiteral("#NUM!");
    case Error::NA:
        return QStringLiteral("#N/A");
    default:
        return QStringLiteral("Err:502");
    }
}

// A result of an operator or function: as the office's, its kind is the current one until
// something else is read.
Token Interpreter::settled(Token token)
{
    if (token.kind == Token::Kind::Value)
        last_ = {token.format.type, nullptr};
    return token;
}

Token Interpreter::eval(const Node& node)
{
    switch (node.kind) {
    case Node::Kind::Number:
        return Token::of(Value::ofNumber(node.number), numberFormat());
    case Node::Kind::Text:
        return Token::of(Value::ofText(node.text), {FormatType::Text, nullptr});
    case Node::Kind::Reference:
        return reference(node);
    case Node::Kind::Function:
        return settled(callFunction(*this, node));
    case Node::Kind::Prefix: {
        Token operand = eval(node.args[0]);
        if (node.text == QLatin1String("+"))
            return operand; // the office drops a leading plus
        // A computed number keeps the kind of its format when negated, in that kind's standard
        // form; a cell's value is a plain number (measured).
        const bool computed = operand.kind == Token::Kind::Value && operand.value.type == Value::Type::Number;
        return settled(Token::of(Value::ofNumber(-number(operand)),
                                 computed ? Format{operand.format.type, nullptr} : numberFormat()));
    }
    case Node::Kind::Postfix: {
        // The office divides by a hundred: a price stays a price, in its own format.
        const double value = number(eval(node.args[0]));
        const Format format = last_.type == FormatType::Currency ? last_ : Format{FormatType::Percent, nullptr};
        return settled(Token::of(Value::ofNumber(value / 100), format));
    }
    case Node::Kind::Binary:
        return settled(binary(node));
    case Node::Kind::Missing: {
        Token missing;
        missing.kind = Token::Kind::Missing;
        return missing;
    }
    case Node::Kind::Error:
        return Token::of(Value::ofError(errorOf(node.text)), numberFormat());
    case Node::Kind::Name: {
        const Node* range = cells_.named(node.text);
        if (!range)
            unsure(QStringLiteral("a named range or expression"));
        return reference(*range);
    }
    case Node::Kind::Array:
        unsure(QStringLiteral("an array"));
    }
    unsure(QStringLiteral("a part the reader does not know"));
}

int Interpreter::sheetOf(const QString& name) const
{
    if (name.isEmpty())
        return sheet_;
    const int index = cells_.sheetIndex(name);
    if (index < 0)
        unsure(QStringLiteral("a reference to a sheet that is not there"));
    return index;
}

Token Interpreter::reference(const Node& node)
{
    Token token;
    token.kind = Token::Kind::Reference;
    token.area = node.range;
    token.sheet = sheetOf(node.from.sheet);
    const CellRef& to = node.range ? node.to : node.from;
    if (sheetOf(to.sheet) != token.sheet)
        unsure(QStringLiteral("a range across sheets"));
    token.firstRow = node.from.row < 0 ? 0 : std::min(node.from.row, to.row);
    token.lastRow = node.from.row < 0 ? kMaxRows - 1 : std::max(node.from.row, to.row);
    token.firstColumn = node.from.column < 0 ? 0 : std::min(node.from.column, to.column);
    token.lastColumn = node.from.column < 0 ? kMaxColumns - 1 : std::max(node.from.column, to.column);
    return token;
}

CellEntry Interpreter::entry(int sheet, int row, int column)
{
    if (sheet == sheet_ && row == row_ && column == column_)
        unsure(QStringLiteral("a circular reference"));
    return cells_.cell(sheet, row, column);
}

void Interpreter::forEachIn(const Token& range, const std::function<bool(int, int, const CellEntry&)>& visit)
{
    if (range.sheet == sheet_ && range.firstRow <= row_ && row_ <= range.lastRow && range.firstColumn <= column_ &&
        column_ <= range.lastColumn)
        unsure(QStringLiteral("a circular reference"));
    cells_.forEach(range.sheet, range.firstRow, range.firstColumn, range.lastRow, range.lastColumn, visit);
}

double Interpreter::number(const Token& token)
{
    Value value;
    switch (token.kind) {
    case Token::Kind::Missing:
        unsure(QStringLiteral("an empty argument"));
    case Token::Kind::Reference: {
        if (!token.single())
            unsure(QStringLiteral("a range where one value is wanted"));
        const CellEntry cell = entry(token.sheet, token.firstRow, token.firstColumn);
        // Measured: an empty cell leaves the kind of what was read or computed last in place
        // (C4-2.5-B10 with a date in C4 and B10 empty is a number: a date less a date).
        if (cell.value.type != Value::Type::Empty)
            last_ = cell.format;
        value = cell.value;
        break;
    }
    case Token::Kind::Value:
        // A computed number carries the kind of its format on, not the format itself (measured).
        last_ = {token.format.type, nullptr};
        value = token.value;
        break;
    }
    switch (value.type) {
    case Value::Type::Empty:
        return 0;
    case Value::Type::Number:
        return value.number;
    case Value::Type::Text:
        last_ = {FormatType::Text, nullptr};
        return textNumber(value.text);
    case Value::Type::Error:
        throw Raised{value.error};
    }
    return 0;
}

QString Interpreter::text(const Token& token)
{
    Value value;
    if (token.kind == Token::Kind::Missing)
        unsure(QStringLiteral("an empty argument"));
    if (token.kind == Token::Kind::Reference) {
        if (!token.single())
            unsure(QStringLiteral("a range where one value is wanted"));
        const CellEntry cell = entry(token.sheet, token.firstRow, token.firstColumn);
        value = cell.value;
        last_ = cell.format;
    } else {
        value = token.value;
        last_ = token.format;
    }
    switch (value.type) {
    case Value::Type::Empty:
        return {};
    case Value::Type::Number:
        return numberText(value.number);
    case Value::Type::Text:
        return value.text;
    case Value::Type::Error:
        throw Raised{value.error};
    }
    return {};
}

QString Interpreter::numberText(double value)
{
    // Where the general format turns to scientific notation, a number's text in a formula differs.
    QString text = generalNumber(value);
    if (text.contains(QLatin1Char('E')))
        unsure(QStringLiteral("a large or tiny number as text"));
    return text;
}

bool Interpreter::truth(const Token& token)
{
    const double value = number(token);
    if (last_.type == FormatType::Text)
        unsure(QStringLiteral("a text as a condition"));
    return value != 0;
}

double Interpreter::textNumber(const QString& text)
{
    // Only a plain decimal converts without doubt; dates, times, fractions, grouped digits and
    // blanks are read by the office's own rules.
    static const QRegularExpression plain(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?([eE][-+]?[0-9]{1,3})?$"));
    static const QRegularExpression hasDigit(QStringLiteral("[0-9]"));
    if (plain.match(text).hasMatch())
        return finite(text.toDouble());
    if (text.isEmpty() || text.contains(hasDigit))
        unsure(QStringLiteral("text read as a number"));
    throw Raised{Error::Value};
}

int Interpreter::compareTexts(const QString& a, const QString& b, bool ignoreCase) const
{
    if (a == b)
        return 0;
    if (settings_.caseSensitive && !ignoreCase)
        return 2;
    // The office ignores case by its locale's rules, which only for ASCII are plain.
    for (const QString* s : {&a, &b})
        for (const QChar c : *s)
            if (c.unicode() > 0x7e)
                unsure(QStringLiteral("texts beyond ASCII compared without case"));
    // Unequal texts are ordered by the locale's collation, which the reader leaves to the office.
    return a.compare(b, Qt::CaseInsensitive) == 0 ? 0 : 2;
}

Token Interpreter::binary(const Node& node)
{
    const Token left = eval(node.args[0]);
    const Token right = eval(node.args[1]);
    const QString& op = node.text;
    if (op == QLatin1String("&")) {
        const QString second = text(right);
        return Token::of(Value::ofText(text(left) + second), {FormatType::Text, nullptr});
    }
    if (op == QLatin1String("+") || op == QLatin1String("-"))
        return addOrSubtract(op == QLatin1String("-"), left, right);
    if (op == QLatin1String("*") || op == QLatin1String("/") || op == QLatin1String("^"))
        return arithmetic(op, left, right);
    return compare(op, left, right);
}

// An operand's number, or the error reading it gave, and how strongly that error holds against
// the other operand's (measured): a computed error beats a cell's error or text, which beats a
// text written in the formula.
double Interpreter::operandNumber(const Token& token, std::optional<Failed>& failed)
{
    try {
        return number(token);
    } catch (const Raised& raised) {
        const int strength = token.kind == Token::Kind::Value && token.value.type == Value::Type::Error ? 3
                             : token.kind == Token::Kind::Reference                                     ? 2
                                                                                                        : 1;
        failed = Failed{raised.error, strength};
        return 0;
    }
}

// Of two operands' errors the stronger one, of two alike the left one (measured).
void Interpreter::raiseStronger(const std::optional<Failed>& left, const std::optional<Failed>& right)
{
    if (left && (!right || left->strength >= right->strength))
        throw Raised{left->error};
    if (right)
        throw Raised{right->error};
}

Token Interpreter::addOrSubtract(bool subtract, const Token& left, const Token& right)
{
    Format currency;
    bool percent = false;
    FormatType dates[2] = {FormatType::Undefined, FormatType::Undefined};
    double values[2] = {0, 0};
    // A number in a style of the file's own lends its style to a date's or time's sum (measured).
    const DataStyles::Style* styled = nullptr;
    std::optional<Failed> failed[2];
    for (int i = 1; i >= 0; --i) {
        values[i] = operandNumber(i == 0 ? left : right, failed[i]);
        if (failed[i])
            continue;
        if (dateLike(last_.type))
            dates[i] = last_.type;
        else if (last_.type == FormatType::Currency)
            currency = last_;
        else if (last_.type == FormatType::Percent)
            percent = true;
        else if (last_.type == FormatType::Styled && styled && styled != last_.style)
            unsure(QStringLiteral("a sum of numbers in two styles"));
        else if (last_.type == FormatType::Styled)
            styled = last_.style;
    }
    raiseStronger(failed[0], failed[1]);
    const double result = finite(subtract ? approxSub(values[0], values[1]) : approxAdd(values[0], values[1]));
    if (currency.type == FormatType::Currency)
        return Token::of(Value::ofNumber(result), currency);
    FormatType type = dateArithmetic(dates[0], dates[1]);
    if (percent && type == FormatType::Number)
        type = FormatType::Percent;
    if (styled && dateLike(type))
        return Token::of(Value::ofNumber(result), {FormatType::Styled, styled});
    return Token::of(Value::ofNumber(result), {type, nullptr});
}

Token Interpreter::arithmetic(const QString& op, const Token& left, const Token& right)
{
    Format currency;
    std::optional<Failed> failedLeft, failedRight;
    const double second = operandNumber(right, failedRight);
    // A product keeps either factor's currency; a quotient the dividend's, unless it divides
    // prices by prices.
    const bool divisorCurrency = last_.type == FormatType::Currency;
    if (op == QLatin1String("*") && divisorCurrency)
        currency = last_;
    const double first = operandNumber(left, failedLeft);
    raiseStronger(failedLeft, failedRight);
    if (op != QLatin1String("^") && last_.type == FormatType::Currency)
        currency = last_;
    if (op == QLatin1String("/") && divisorCurrency)
        currency = {};
    double result = 0;
    if (op == QLatin1String("*")) {
        result = first * second;
    } else if (op == QLatin1String("/")) {
        if (second == 0)
            throw Raised{Error::DivZero};
        result = first / second;
    } else {
        if (first == 0 && second <= 0)
            unsure(QStringLiteral("zero to a power below one"));
        if (first < 0 && second != std::floor(second))
            unsure(QStringLiteral("a negative number to a fractional power"));
        result = std::pow(first, second);
        return Token::of(Value::ofNumber(finite(result)), numberFormat());
    }
    return Token::of(Value::ofNumber(finite(result)),
                     currency.type == FormatType::Currency ? currency : numberFormat());
}

Token Interpreter::compare(const QString& op, const Token& left, const Token& right)
{
    // Each side as the office compares it: nothing, a number, or a text; numbers before texts.
    auto side = [this](const Token& token) {
        if (token.kind == Token::Kind::Reference && token.single()) {
            const CellEntry cell = entry(token.sheet, token.firstRow, token.firstColumn);
            if (cell.value.type == Value::Type::Error)
                throw Raised{cell.value.error};
            last_ = cell.format;
            return cell.value;
        }
        if (token.kind == Token::Kind::Value) {
            if (token.value.type == Value::Type::Error)
                throw Raised{token.value.error};
            last_ = token.format;
            return token.value;
        }
        return Value::ofNumber(number(token)); // refuses ranges and missing arguments
    };
    const Value b = side(right);
    const Value a = side(left);
    int order = 0; // <0, 0, >0; 2: unequal texts of unknown order
    const bool aText = a.type == Value::Type::Text, bText = b.type == Value::Type::Text;
    if (aText || bText) {
        if (aText && bText)
            order = compareTexts(a.text, b.text);
        else if (aText)
            order = b.type == Value::Type::Empty ? (a.text.isEmpty() ? 0 : 1) : 1;
        else
            order = a.type == Value::Type::Empty ? (b.text.isEmpty() ? 0 : -1) : -1;
    } else {
        const double x = a.number, y = b.number;
        order = approxEqual(x, y) ? 0 : (x < y ? -1 : 1);
    }
    bool result = false;
    if (op == QLatin1String("=") || op == QLatin1String("<>")) {
        result = (order == 0) == (op == QLatin1String("="));
    } else {
        if (order == 2)
            unsure(QStringLiteral("texts ordered by the locale"));
        if (op == QLatin1String("<"))
            result = order < 0;
        else if (op == QLatin1String(">"))
            result = order > 0;
        else if (op == QLatin1String("<="))
            result = order <= 0;
        else
            result = order >= 0;
    }
    return Token::of(Value::ofNumber(result ? 1 : 0), {FormatType::Logical, nullptr});
}

Result evaluate(const Node& formula, Cells& cells, int sheet, int row, int column, const Settings& settings)
{
    Interpreter in(cells, sheet, row, column, settings);
    try {
        const Token token = in.eval(formula);
        if (token.kind == Token::Kind::Missing)
            unsure(QStringLiteral("an empty result"));
        if (token.kind == Token::Kind::Reference) {
            // A formula that is a reference shows the cell in the cell's own format.
            if (!token.single())
                unsure(QStringLiteral("a range as its result"));
            const CellEntry cell = in.entry(token.sheet, token.firstRow, token.firstColumn);
            if (cell.value.type == Value::Type::Empty)
                return {Value::ofNumber(0), numberFormat()};
            return {cell.value, cell.format};
        }
        return {token.value, token.format};
    } catch (const Raised& raised) {
        return {Value::ofError(raised.error), {}};
    }
}

} // namespace odf::formula
