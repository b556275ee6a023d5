// Dates and the functions that look through ranges by a criterion.
#include "Calendar.h"
#include "Interpreter.h"

#include <QRegularExpression>

#include <cmath>

namespace odf::formula {

namespace {

Token number(double value, FormatType type = FormatType::Number)
{
    return Token::of(Value::ofNumber(value), {type, nullptr});
}

void arity(const Node& call, size_t least, size_t most)
{
    if (call.args.size() < least || call.args.size() > most)
        unsure(QStringLiteral("%1 of %2 arguments").arg(call.text).arg(call.args.size()));
}

std::vector<Token> evalAll(Interpreter& in, const Node& call)
{
    std::vector<Token> args;
    for (const Node& arg : call.args)
        args.push_back(in.eval(arg));
    return args;
}

Token dateOfParts(Interpreter& in, const Node& call)
{
    arity(call, 3, 3);
    const std::vector<Token> args = evalAll(in, call);
    const double day = std::trunc(in.number(args[2]));
    const double month = std::trunc(in.number(args[1]));
    const double year = std::trunc(in.number(args[0]));
    // Two-digit years, months past twelve and days past the month's end: the office's own rules.
    if (year < 1583 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 28)
        unsure(QStringLiteral("DATE of an unusual date"));
    return number(double(serialOf(qint64(year), int(month), int(day))), FormatType::Date);
}

Token partOfDate(Interpreter& in, const Node& call)
{
    arity(call, 1, 1);
    const double serial = std::floor(in.number(in.eval(call.args[0])));
    if (serial < double(kFirstGregorianSerial) || serial > double(kLastSerial))
        unsure(QStringLiteral("%1 of a date out of the calendar's range").arg(call.text));
    const CivilDate date = dateOf(qint64(serial));
    const QString& name = call.text;
    return number(name == QLatin1String("YEAR") ? double(date.year) : name == QLatin1String("MONTH") ? date.month : date.day);
}

// A criterion of COUNTIF and SUMIF: a number, or a text with an optional comparison before it.
struct Criterion {
    QString op = QStringLiteral("=");
    bool isNumber = false;
    double number = 0;
    QString text;

    bool matches(Interpreter& in, const Value& value) const
    {
        if (isNumber) {
            if (value.type != Value::Type::Number)
                return op == QLatin1String("<>") && value.type != Value::Type::Empty;
            const double x = value.number;
            if (op == QLatin1String("="))
                return x == number;
            if (op == QLatin1String("<>"))
                return x != number;
            if (op == QLatin1String("<"))
                return x < number;
            if (op == QLatin1String(">"))
                return x > number;
            if (op == QLatin1String("<="))
                return x <= number;
            return x >= number;
        }
        if (value.type != Value::Type::Text)
            return op == QLatin1String("<>") && value.type != Value::Type::Empty;
        const bool equal = in.compareTexts(value.text, text) == 0;
        return op == QLatin1String("=") ? equal : !equal;
    }
};

Criterion criterionOf(Interpreter& in, const Token& token)
{
    Criterion c;
    const Value value = token.kind == Token::Kind::Reference && token.single()
                            ? in.entry(token.sheet, token.firstRow, token.firstColumn).value
                            : token.value;
    if (token.kind == Token::Kind::Missing || (token.kind == Token::Kind::Reference && !token.single()))
        unsure(QStringLiteral("a criterion the reader does not read"));
    if (value.type == Value::Type::Error)
        throw Raised{value.error};
    if (value.type == Value::Type::Number) {
        c.isNumber = true;
        c.number = value.number;
        return c;
    }
    if (value.type != Value::Type::Text)
        unsure(QStringLiteral("an empty criterion"));
    static const QRegularExpression form(QStringLiteral("^(<>|<=|>=|<|>|=)?(.*)$"),
                                         QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = form.match(value.text);
    if (!m.captured(1).isEmpty())
        c.op = m.captured(1);
    c.text = m.captured(2);
    static const QRegularExpression plainNumber(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    static const QRegularExpression plainText(QStringLiteral("^[A-Za-z][A-Za-z ]*$"));
    if (plainNumber.match(c.text).hasMatch()) {
        c.isNumber = true;
        c.number = c.text.toDouble();
    } else if (!plainText.match(c.text).hasMatch() || (c.op != QLatin1String("=") && c.op != QLatin1String("<>")) ||
               !in.settings().wholeCell) {
        unsure(QStringLiteral("a criterion the reader does not read"));
    }
    return c;
}

Token conditional(Interpreter& in, const Node& call)
{
    const bool sum = call.text == QLatin1String("SUMIF");
    arity(call, 2, sum ? 3 : 2);
    const std::vector<Token> args = evalAll(in, call);
    const Token& range = args[0];
    if (range.kind != Token::Kind::Reference)
        unsure(QStringLiteral("%1 of values").arg(call.text));
    const Criterion criterion = criterionOf(in, args[1]);
    const Token* sumRange = args.size() > 2 ? &args[2] : nullptr;
    if (sumRange && (sumRange->kind != Token::Kind::Reference ||
                     sumRange->lastRow - sumRange->firstRow != range.lastRow - range.firstRow ||
                     sumRange->lastColumn - sumRange->firstColumn != range.lastColumn - range.firstColumn))
        unsure(QStringLiteral("SUMIF over ranges of other shapes"));
    if (criterion.op == QLatin1String("<>"))
        unsure(QStringLiteral("a criterion that counts empty cells"));
    double total = 0;
    qint64 count = 0;
    in.forEachIn(range, [&](int row, int column, const CellEntry& cell) {
        if (!criterion.matches(in, cell.value))
            return true;
        ++count;
        if (!sum)
            return true;
        const CellEntry summed =
            sumRange ? in.entry(sumRange->sheet, sumRange->firstRow + row - range.firstRow,
                                sumRange->firstColumn + column - range.firstColumn)
                     : cell;
        if (summed.value.type == Value::Type::Error)
            throw Raised{summed.value.error};
        if (summed.value.type == Value::Type::Number)
            total += summed.value.number;
        return true;
    });
    return number(sum ? total : double(count));
}

} // namespace

Token lookupFunction(Interpreter& in, const Node& call, bool& known)
{
    const QString& name = call.text;
    if (name == QLatin1String("DATE"))
        return dateOfParts(in, call);
    if (name == QLatin1String("YEAR") || name == QLatin1String("MONTH") || name == QLatin1String("DAY"))
        return partOfDate(in, call);
    if (name == QLatin1String("COUNTIF") || name == QLatin1String("SUMIF"))
        return conditional(in, call);
    known = false;
    return {};
}

} // namespace odf::formula
