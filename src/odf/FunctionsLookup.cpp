// Dates and the functions that look through ranges by a criterion.
#include "Calendar.h"
#include "Interpreter.h"

#include <QHash>
#include <QRegularExpression>

#include <cmath>

namespace odf::formula {

namespace {

Token dateOfParts(Interpreter& in, const Node& call)
{
    arity(call, 3, 3);
    const std::vector<Token> args = evalAll(in, call);
    // The parts are read last first, day before month before year, and each is truncated toward
    // zero, so 2024.9 reads as 2024.
    const double day = std::trunc(in.number(args[2]));
    const double month = std::trunc(in.number(args[1]));
    const double year = std::trunc(in.number(args[0]));
    // Two-digit years, months past twelve and days past the month's end: the office's own rules.
    if (year < 1583 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 28)
        unsure(QStringLiteral("DATE of an unusual date"));
    // Only days 1 to 28 of months 1 to 12 in years 1583 to 9999 reach this point, so the serial
    // day number needs no rollover; it is shown in the date format.
    return number(double(serialOf(qint64(year), int(month), int(day))), FormatType::Date);
}

// YEAR, MONTH and DAY share this: floor drops the time of day, the serial must lie within the
// calendar's range, and call.text picks the part of the civil date, any name but YEAR or MONTH
// giving the day.
Token partOfDate(Interpreter& in, const Node& call)
{
    arity(call, 1, 1);
    const double serial = std::floor(in.number(in.eval(call.args[0])));
    if (serial < double(kFirstGregorianSerial) || serial > double(kLastSerial))
        unsure(QStringLiteral("%1 of a date out of the calendar's range").arg(call.text));
    const CivilDate date = dateOf(qint64(serial));
    const QString& name = call.text;
    return number(name == QLatin1String("YEAR")    ? double(date.year)
                  : name == QLatin1String("MONTH") ? date.month
                                                   : date.day);
}

// A criterion of COUNTIF and SUMIF: a number, or a text with an optional comparison before it.
struct Criterion {
    // The comparison; it stays "=" when the criterion names none.
    QString op = QStringLiteral("=");
    // Chooses which of number and text is compared; text holds the criterion without its operator.
    bool isNumber = false;
    double number = 0;
    QString text;

    // A number criterion matches only numeric cells, except that "<>" also accepts any nonempty
    // value of another type. A text criterion compares ignoring case, and because criterionOf lets
    // only "=" and "<>" through for text, equality alone decides.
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
            // Only ">=" is left by here, as criterionOf admits no other operator.
            return x >= number;
        }
        if (value.type != Value::Type::Text)
            return op == QLatin1String("<>") && value.type != Value::Type::Empty;
        const bool equal = in.compareTexts(value.text, text, true) == 0;
        return op == QLatin1String("=") ? equal : !equal;
    }
};

// A single-cell reference is read through its entry and anything else by its own value. A missing
// criterion or a multi-cell reference is refused, and an error value is raised as the formula's
// result.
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
    // A numeric criterion always compares with "=": 5 matches only cells holding exactly 5.
    if (value.type == Value::Type::Number) {
        c.isNumber = true;
        c.number = value.number;
        return c;
    }
    if (value.type != Value::Type::Text)
        unsure(QStringLiteral("an empty criterion"));
    // The two-letter operators come first in the alternation, so "<=5" splits as "<=" and "5", not
    // as "<" and "=5". With no operator the whole text is the operand and op stays "=".
    static const QRegularExpression form(QStringLiteral("^(<>|<=|>=|<|>|=)?(.*)$"),
                                         QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = form.match(value.text);
    if (!m.captured(1).isEmpty())
        c.op = m.captured(1);
    c.text = m.captured(2);
    static const QRegularExpression plainNumber(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    static const QRegularExpression plainText(QStringLiteral("^[A-Za-z][A-Za-z ]*$"));
    // Operands such as "5", "-3" or "2.5" become number criteria, so ">=2.5" compares numerically;
    // "1e3" is not plain, so it is refused below.
    if (plainNumber.match(c.text).hasMatch()) {
        c.isNumber = true;
        c.number = c.text.toDouble();
    } else if (!plainText.match(c.text).hasMatch() || (c.op != QLatin1String("=") && c.op != QLatin1String("<>")) ||
               !in.settings().wholeCell) {
        unsure(QStringLiteral("a criterion the reader does not read"));
    }
    return c;
}

// COUNTIF(range; criterion) and SUMIF(range; criterion; sum range). The range must be a reference
// because its cells are walked with forEachIn, which visits only cells with content.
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
    // A sum range must be a reference with as many rows and columns as the range, since each
    // matching cell is paired with the cell at the same offset in it.
    if (sumRange && (sumRange->kind != Token::Kind::Reference ||
                     sumRange->lastRow - sumRange->firstRow != range.lastRow - range.firstRow ||
                     sumRange->lastColumn - sumRange->firstColumn != range.lastColumn - range.firstColumn))
        unsure(QStringLiteral("SUMIF over ranges of other shapes"));
    // forEachIn skips empty cells, yet the office counts empty cells for "<>", so the total would
    // come out short; such criteria are refused.
    if (criterion.op == QLatin1String("<>"))
        unsure(QStringLiteral("a criterion that counts empty cells"));
    double total = 0;
    qint64 count = 0;
    // Returning true keeps the walk going through every cell.
    in.forEachIn(range, [&](int row, int column, const CellEntry& cell) {
        if (!criterion.matches(in, cell.value))
            return true;
        ++count;
        if (!sum)
            return true;
        // The offset from the range's first cell carries over: with range A2:A5 and sum range
        // B2:B5, a match in A4 adds B4. Without a sum range the matching cell itself is summed.
        const CellEntry summed = sumRange ? in.entry(sumRange->sheet, sumRange->firstRow + row - range.firstRow,
                                                     sumRange->firstColumn + column - range.firstColumn)
                                          : cell;
        // An error in a summed cell is raised as the result; text and empty cells add nothing.
        if (summed.value.type == Value::Type::Error)
            throw Raised{summed.value.error};
        if (summed.value.type == Value::Type::Number)
            total += summed.value.number;
        return true;
    });
    return number(sum ? total : double(count));
}

// TIME: the truncated parts must make a nonnegative time under one day, and the result is a
// fraction of a day. TIME(12; 30; 0) gives 45000 / 86400 = 0.520833 in the time format.
Token timeOfParts(Interpreter& in, const Node& call)
{
    arity(call, 3, 3);
    const std::vector<Token> args = evalAll(in, call);
    const double second = std::trunc(in.number(args[2]));
    const double minute = std::trunc(in.number(args[1]));
    const double hour = std::trunc(in.number(args[0]));
    // Negative parts and whole days: the office's own rules.
    if (hour < 0 || minute < 0 || second < 0 || hour * 3600 + minute * 60 + second >= 86400)
        unsure(QStringLiteral("TIME past a day or below zero"));
    return number((hour * 3600 + minute * 60 + second) / 86400, FormatType::Time);
}

// HOUR, MINUTE and SECOND: the time of day to the nearest second.
Token partOfTime(Interpreter& in, const Node& call)
{
    arity(call, 1, 1);
    const double serial = in.number(in.eval(call.args[0]));
    if (serial < 0 || serial > 1e7)
        unsure(QStringLiteral("%1 of a time out of the usual range").arg(call.text));
    // Whole days are dropped and the rest is rounded to seconds: 1.75 gives 0.75 * 86400 = 64800
    // seconds, so HOUR is 18.
    const double fraction = serial - std::floor(serial);
    // The gap between the exact second count and its rounding lies between -0.5 and 0.5; values
    // within 1e-6 of either end are refused below.
    const double seconds = std::round(fraction * 86400);
    // A time a hair from a second's edge could round the other way in the office.
    if (std::fabs(fraction * 86400 - std::round(fraction * 86400) - 0.5) < 1e-6 ||
        std::fabs(fraction * 86400 - std::round(fraction * 86400) + 0.5) < 1e-6)
        unsure(QStringLiteral("%1 on a second's edge").arg(call.text));
    // A fraction just under a whole day rounds to 86400 seconds, and the modulo turns that into
    // midnight, 0, rather than hour 24.
    const qint64 total = qint64(seconds) % 86400;
    const QString& name = call.text;
    return number(double(name == QLatin1String("HOUR")     ? total / 3600
                         : name == QLatin1String("MINUTE") ? total / 60 % 60
                                                           : total % 60));
}

// Type 1 counts Sunday as 1 through Saturday as 7, type 2 Monday as 1 through Sunday as 7, and
// type 3 Monday as 0 through Sunday as 6. A truncated type outside 1 to 3, or a date outside the
// calendar, is left to the office.
Token weekdayFunction(Interpreter& in, const Node& call)
{
    arity(call, 1, 2);
    const std::vector<Token> args = evalAll(in, call);
    const double type = args.size() > 1 ? std::trunc(in.number(args[1])) : 1;
    const double serial = std::floor(in.number(args[0]));
    if (serial < double(kFirstGregorianSerial) || serial > double(kLastSerial) || type < 1 || type > 3)
        unsure(QStringLiteral("WEEKDAY of an unusual date or kind"));
    const int sunday0 = odf::weekdayOf(qint64(serial)); // 0 for Sunday
    if (type == 1)
        return number(sunday0 + 1);
    // Adding six moves Sunday to the end: Sunday 0 gives 6 % 7 + 1 = 7, and Monday 1 gives 7 % 7 +
    // 1 = 1.
    if (type == 2)
        return number((sunday0 + 6) % 7 + 1);
    return number((sunday0 + 6) % 7);
}

// A value looked for in a vector, as lookups compare: numbers with numbers, texts with texts
// ignoring case; texts that the file reads as patterns are left to the office.
bool sameAs(Interpreter& in, const Value& wanted, const Value& cell)
{
    // A number never equals a text, not even a text such as "5".
    if (wanted.type == Value::Type::Number)
        return cell.type == Value::Type::Number && cell.number == wanted.number;
    return cell.type == Value::Type::Text && in.compareTexts(cell.text, wanted.text, true) == 0;
}

// The value a lookup searches for. A multi-cell reference, an empty value or an empty text is
// refused and an error is raised. Texts are also refused when a pattern setting would read one of
// their special characters as a pattern, or when any character is past ASCII.
Value wantedOf(Interpreter& in, const Token& token)
{
    if (token.kind == Token::Kind::Reference && !token.single())
        unsure(QStringLiteral("a range looked up"));
    Value value = token.kind == Token::Kind::Reference ? in.entry(token.sheet, token.firstRow, token.firstColumn).value
                                                       : token.value;
    if (value.type == Value::Type::Error)
        throw Raised{value.error};
    if (value.type == Value::Type::Empty || (value.type == Value::Type::Text && value.text.isEmpty()))
        unsure(QStringLiteral("nothing looked up"));
    if (value.type == Value::Type::Text && (in.settings().wildcards || in.settings().regularExpressions)) {
        static const QString specials = QStringLiteral(".*?+[](){}|^$\\~");
        for (const QChar c : value.text)
            if (specials.contains(c))
                unsure(QStringLiteral("a pattern looked up"));
    }
    // For a number the loop runs over an empty text, so only texts are checked.
    for (const QChar c : value.type == Value::Type::Text ? value.text : QString())
        if (c.unicode() > 0x7e)
            unsure(QStringLiteral("a text beyond ASCII looked up"));
    return value;
}

// The position (from 0) of the first cell of a row or column of a range that holds the value.
int position(Interpreter& in, const Token& range, bool down, int line, const Value& wanted)
{
    // A copy of the range is narrowed to one column (down) or one row, with line counted from the
    // range's first column or row. Positions count from the range's first row or column, and -1
    // means no match.
    Token vector = range;
    if (down)
        vector.firstColumn = vector.lastColumn = range.firstColumn + line;
    else
        vector.firstRow = vector.lastRow = range.firstRow + line;
    int found = -1;
    in.forEachIn(vector, [&](int row, int column, const CellEntry& cell) {
        const int at = down ? row - range.firstRow : column - range.firstColumn;
        // Keeping the smallest position makes the first match win, whatever order forEachIn visits
        // the cells in.
        if ((found < 0 || at < found) && sameAs(in, wanted, cell.value))
            found = at;
        return true;
    });
    return found;
}

// The match-type argument at the given position must be present and numerically zero, as in
// MATCH(x; A1:A9; 0). An omitted one, which means sorted data, is refused.
void exactOnly(Interpreter& in, const std::vector<Token>& args, size_t at)
{
    if (args.size() <= at || args[at].kind == Token::Kind::Missing || in.number(args[at]) != 0)
        unsure(QStringLiteral("a lookup in sorted data"));
}

// The range must be a reference of one row or one column; a single column, and so also a single
// cell, is searched downward. The result is the 1-based position, or #N/A when the value is
// absent.
Token matchOf(Interpreter& in, const Node& call)
{
    arity(call, 2, 3);
    const std::vector<Token> args = evalAll(in, call);
    exactOnly(in, args, 2);
    const Token& range = args[1];
    if (range.kind != Token::Kind::Reference ||
        (range.firstRow != range.lastRow && range.firstColumn != range.lastColumn))
        unsure(QStringLiteral("MATCH in other than a row or column"));
    const Value wanted = wantedOf(in, args[0]);
    const int at = position(in, range, range.firstColumn == range.lastColumn, 0, wanted);
    if (at < 0)
        throw Raised{Error::NA};
    return number(at + 1);
}

// VLOOKUP and HLOOKUP, exact.
Token tableLookup(Interpreter& in, const Node& call)
{
    // The value is sought in the range's first column for VLOOKUP or its first row for HLOOKUP,
    // and the result lies index columns or rows in, counting from 1.
    arity(call, 3, 4);
    const bool down = call.text == QLatin1String("VLOOKUP");
    const std::vector<Token> args = evalAll(in, call);
    exactOnly(in, args, 3);
    const Token& range = args[1];
    if (range.kind != Token::Kind::Reference)
        unsure(QStringLiteral("a lookup in values"));
    const double index = std::trunc(in.number(args[2]));
    const int width = down ? range.lastColumn - range.firstColumn + 1 : range.lastRow - range.firstRow + 1;
    // An index below 1 gives #VALUE! and one past the range's width gives #REF!; both are checked
    // before the wanted value is read.
    if (index < 1)
        throw Raised{Error::Value};
    if (index > width)
        throw Raised{Error::Ref};
    const Value wanted = wantedOf(in, args[0]);
    // VLOOKUP(x; A1:C10; 3; 0) finding x at position 4 reads row 1 + 4 = 5 of column A + 3 - 1 =
    // C, that is C5.
    const int at = position(in, range, down, 0, wanted);
    if (at < 0)
        throw Raised{Error::NA};
    // The value found, in no format of its cell's (measured); an empty cell gives an empty result.
    const CellEntry found = in.entry(range.sheet, down ? range.firstRow + at : range.firstRow + int(index) - 1,
                                     down ? range.firstColumn + int(index) - 1 : range.firstColumn + at);
    if (found.value.type == Value::Type::Error)
        throw Raised{found.value.error};
    // Text results take the text format and every other value takes the number format.
    return Token::of(found.value,
                     {found.value.type == Value::Type::Text ? FormatType::Text : FormatType::Number, nullptr});
}

// INDEX returns a single-cell reference rather than a value, so the cell is read where the result
// is used. A single column may be indexed by row alone; any other range needs both a row and a
// column.
Token indexOf(Interpreter& in, const Node& call)
{
    arity(call, 2, 3);
    const std::vector<Token> args = evalAll(in, call);
    const Token& range = args[0];
    if (range.kind != Token::Kind::Reference)
        unsure(QStringLiteral("INDEX of values"));
    const bool column = range.firstColumn == range.lastColumn;
    if (args.size() < 3 && !column)
        unsure(QStringLiteral("INDEX of a row or area by one number"));
    const double row = std::trunc(in.number(args[1]));
    const double col = args.size() > 2 ? std::trunc(in.number(args[2])) : 1;
    // A zero index, which the office reads as a whole row or column, is refused; an index past the
    // range gives #REF!.
    if (row < 1 || col < 1)
        unsure(QStringLiteral("INDEX of a whole row or column"));
    if (row > range.lastRow - range.firstRow + 1 || col > range.lastColumn - range.firstColumn + 1)
        throw Raised{Error::Ref};
    Token cell = range;
    // INDEX(B2:D5; 2; 3) narrows the copy to row 2 + 2 - 1 = 3 and column B + 3 - 1 = D, that is
    // D3.
    cell.firstRow = cell.lastRow = range.firstRow + int(row) - 1;
    cell.firstColumn = cell.lastColumn = range.firstColumn + int(col) - 1;
    return cell;
}

// VALUE converts only a text, given directly or held in a single cell. A range or a missing
// argument is refused, an error is raised, and any other value is left to the office.
Token valueOfText(Interpreter& in, const Node& call)
{
    arity(call, 1, 1);
    const Token arg = in.eval(call.args[0]);
    const Value value = arg.kind == Token::Kind::Reference && arg.single()
                            ? in.entry(arg.sheet, arg.firstRow, arg.firstColumn).value
                            : arg.value;
    if (arg.kind != Token::Kind::Value && !arg.single())
        unsure(QStringLiteral("VALUE of a range"));
    if (value.type == Value::Type::Error)
        throw Raised{value.error};
    if (value.type == Value::Type::Text)
        return number(Interpreter::textNumber(value.text));
    unsure(QStringLiteral("VALUE of other than a text"));
}

} // namespace

// Names in the table go to their handlers, and DATE, the date parts and the two criterion
// functions are matched by name afterwards. A name that none of them handles sets known to false
// and returns an empty token.
Token lookupFunction(Interpreter& in, const Node& call, bool& known)
{
    static const QHash<QString, Token (*)(Interpreter&, const Node&)> handlers{
        {QStringLiteral("TIME"), timeOfParts},        {QStringLiteral("HOUR"), partOfTime},
        {QStringLiteral("MINUTE"), partOfTime},       {QStringLiteral("SECOND"), partOfTime},
        {QStringLiteral("WEEKDAY"), weekdayFunction}, {QStringLiteral("MATCH"), matchOf},
        {QStringLiteral("VLOOKUP"), tableLookup},     {QStringLiteral("HLOOKUP"), tableLookup},
        {QStringLiteral("INDEX"), indexOf},           {QStringLiteral("VALUE"), valueOfText},
    };
    if (const auto it = handlers.constFind(call.text); it != handlers.constEnd())
        return (*it)(in, call);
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
