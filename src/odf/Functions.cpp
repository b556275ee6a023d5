// The functions real files use most, each with the office's rules for empty cells, text, errors
// and the format of its result.
#include "Calendar.h"
#include "Decimal.h"
#include "Interpreter.h"

#include <QHash>

#include <cmath>

namespace odf::formula {

namespace {

using Args = std::vector<Token>;
using Handler = Token (*)(Interpreter&, const Node&);

// A truth value is the number 1 or 0 carrying the Logical format, so it computes as a number but
// keeps its logical kind.
Token truth(bool value)
{
    return number(value ? 1 : 0, FormatType::Logical);
}

// The value a single token stands for, errors included, as IS functions see it.
Value valueOf(Interpreter& in, const Token& token)
{
    // An empty argument has no value to test, so it goes to unsure instead of being guessed.
    if (token.kind == Token::Kind::Missing)
        unsure(QStringLiteral("an empty argument"));
    if (token.kind == Token::Kind::Reference) {
        if (!token.single())
            unsure(QStringLiteral("a range where one value is wanted"));
        // Only a single cell is read, through the interpreter's entry, so a formula cell yields
        // its computed value.
        return in.entry(token.sheet, token.firstRow, token.firstColumn).value;
    }
    return token.value;
}

// SUM and its kin: the numbers of every argument (the last argument first, a range column by
// column), and the format of the number read last, which the result takes.
struct Numbers {
    std::vector<double> values;
    // Stays the plain number format when no argument gives a number, e.g. SUM over empty cells.
    Format last = numberFormat();
};

// Where a range's format comes from: SUM takes its last cell's, whatever that holds; the others
// the first number's they meet (measured).
enum class RangeFormat { LastCell, FirstNumber };

Numbers numbersOf(Interpreter& in, const Args& args, bool raiseErrors,
                  RangeFormat rangeFormat = RangeFormat::FirstNumber)
{
    Numbers out;
    // Reading the arguments from last to first makes the first argument the one read last, so its
    // format wins: in SUM(A1; 5), the 5 is read first and A1's format is kept.
    for (auto it = args.rbegin(); it != args.rend(); ++it) {
        const Token& arg = *it;
        if (arg.kind == Token::Kind::Missing)
            unsure(QStringLiteral("an empty argument"));
        if (arg.kind == Token::Kind::Reference) {
            bool first = true;
            in.forEachIn(arg, [&](int, int, const CellEntry& cell) {
                if (cell.value.type == Value::Type::Number) {
                    out.values.push_back(cell.value.number);
                    // Inside an area, only the first number sets the format unless LastCell is
                    // asked for; for a reference that is not an area, every number it holds sets
                    // it.
                    if (first || !arg.area || rangeFormat == RangeFormat::LastCell)
                        out.last = cell.format;
                    first = false;
                } else if (cell.value.type == Value::Type::Error && raiseErrors) {
                    // Errors in cells are raised only when asked; COUNT passes false, so cells
                    // holding errors are just not counted.
                    throw Raised{cell.value.error};
                }
                return true;
            });
            // For LastCell the format is taken afterwards from the range's last cell through
            // formatAtEnd, whatever that cell holds, replacing what the visit found.
            if (arg.area && rangeFormat == RangeFormat::LastCell)
                out.last = in.formatAtEnd(arg);
            continue;
        }
        if (arg.value.type == Value::Type::Error)
            throw Raised{arg.value.error};
        if (arg.value.type != Value::Type::Number)
            unsure(QStringLiteral("text among the numbers of a function"));
        out.values.push_back(arg.value.number);
        // A number given directly has the plain number format, which replaces any format read from
        // a cell before it.
        out.last = numberFormat();
    }
    return out;
}

// The format a sum or extreme of numbers takes: that of the number read last, in the standard
// form of its kind except for dates, times and currencies, which keep their own.
Format iteratedFormat(Format last, bool keepsTruth = false)
{
    // A currency, date-like or (for MIN and MAX) logical format passes unchanged with its style; a
    // percent keeps only its kind, so a sum of percentages shows in the standard percent form;
    // anything else becomes a plain number.
    if (last.type == FormatType::Currency || dateLike(last.type) || (keepsTruth && last.type == FormatType::Logical))
        return last;
    if (last.type == FormatType::Percent)
        return {FormatType::Percent, nullptr};
    return numberFormat();
}

// The office adds with a running compensation (Neumaier's).
double sum(const std::vector<double>& values)
{
    // Keeps the low bits that plain addition drops. For 1e16, 1, -1e16: total becomes 1e16 (the 1
    // is lost) while compensation gains 1; then total becomes 0 and compensation gains 0, so the
    // result is 1, where plain addition gives 0.
    double total = 0, compensation = 0;
    for (const double x : values) {
        const double t = total + x;
        if (std::fabs(total) >= std::fabs(x))
            compensation += (total - t) + x;
        else
            compensation += (x - t) + total;
        total = t;
    }
    return total + compensation;
}

Token sumOf(Interpreter& in, const Node& call)
{
    // SUM raises the first error it meets and takes a range's format from the range's last cell.
    const Numbers n = numbersOf(in, evalAll(in, call), true, RangeFormat::LastCell);
    return Token::of(Value::ofNumber(sum(n.values)), iteratedFormat(n.last));
}

Token averageOf(Interpreter& in, const Node& call)
{
    const Numbers n = numbersOf(in, evalAll(in, call), true);
    // With no numbers at all, AVERAGE raises a division by zero.
    if (n.values.empty())
        throw Raised{Error::DivZero};
    return Token::of(Value::ofNumber(sum(n.values) / double(n.values.size())), iteratedFormat(n.last));
}

Token extremeOf(Interpreter& in, const Node& call)
{
    const Numbers n = numbersOf(in, evalAll(in, call), true);
    // MIN and MAX of no numbers give 0.
    double result = 0;
    if (!n.values.empty()) {
        result = n.values.front();
        for (const double x : n.values)
            result = call.text == QLatin1String("MAX") ? std::max(result, x) : std::min(result, x);
    }
    // MIN and MAX, unlike sums, keep a truth value's format (measured).
    return Token::of(Value::ofNumber(result), iteratedFormat(n.last, true));
}

Token countOf(Interpreter& in, const Node& call)
{
    const Args args = evalAll(in, call);
    // COUNT gives up on any value passed directly that is not a number; in ranges it counts only
    // numbers, and errors do not stop it.
    if (call.text == QLatin1String("COUNT")) {
        for (const Token& arg : args)
            if (arg.kind == Token::Kind::Value && arg.value.type != Value::Type::Number)
                unsure(QStringLiteral("COUNT of a value that is not a number"));
        return number(double(numbersOf(in, args, false).values.size()));
    }
    // Any other name here is COUNTA: it counts each cell forEachIn visits and each value passed
    // directly.
    qint64 count = 0;
    for (const Token& arg : args) {
        if (arg.kind == Token::Kind::Missing)
            unsure(QStringLiteral("an empty argument"));
        if (arg.kind == Token::Kind::Reference)
            in.forEachIn(arg, [&](int, int, const CellEntry&) { return ++count, true; });
        else
            ++count;
    }
    return number(double(count));
}

Token ifOf(Interpreter& in, const Node& call)
{
    // With the branch left out, IF gives a truth value instead: IF(1) gives TRUE, IF(0; 5) gives
    // FALSE.
    arity(call, 1, 3);
    const bool condition = in.truth(in.eval(call.args[0]));
    if (condition) {
        if (call.args.size() < 2)
            return truth(true);
    } else if (call.args.size() < 3) {
        return truth(false);
    }
    const Node& chosen = call.args[condition ? 1 : 2];
    // An explicitly empty branch, as in IF(1;; 2), goes to unsure.
    if (chosen.kind == Node::Kind::Missing)
        unsure(QStringLiteral("an empty argument of IF"));
    return in.eval(chosen);
}

Token chooseOf(Interpreter& in, const Node& call)
{
    arity(call, 2, 255);
    // The index is truncated and must lie from 1 to the number of choices; args counts the index
    // itself, so CHOOSE(2; a; b) picks args[2], b, and an index of 3 raises an error.
    const double index = std::trunc(in.number(in.eval(call.args[0])));
    if (index < 1 || index >= double(call.args.size()))
        throw Raised{Error::Other};
    return in.eval(call.args[size_t(index)]);
}

Token isOf(Interpreter& in, const Node& call)
{
    arity(call, 1, 1);
    const QString& name = call.text;
    Value value;
    // An error raised while the argument is evaluated becomes an error value, so every IS function
    // can test it instead of passing it on.
    try {
        const Token token = in.eval(call.args[0]);
        // ISBLANK of a value given directly, even an empty text, is FALSE without further reading.
        if (name == QLatin1String("ISBLANK") && token.kind == Token::Kind::Value)
            return truth(false);
        value = valueOf(in, token);
    } catch (const Raised& raised) {
        value = Value::ofError(raised.error);
    }
    if (name == QLatin1String("ISERROR"))
        return truth(value.type == Value::Type::Error);
    if (name == QLatin1String("ISNA"))
        return truth(value.error == Error::NA);
    if (name == QLatin1String("ISERR"))
        return truth(value.type == Value::Type::Error && value.error != Error::NA);
    if (name == QLatin1String("ISBLANK"))
        return truth(value.type == Value::Type::Empty);
    if (name == QLatin1String("ISNUMBER"))
        return truth(value.type == Value::Type::Number);
    return truth(value.type == Value::Type::Text); // ISTEXT
}

Token ifErrorOf(Interpreter& in, const Node& call)
{
    arity(call, 2, 2);
    // The value passes without the kind of its format, where that would matter (measured on a
    // date); which format a cell's value keeps through it is left to the office.
    auto passed = [&](const Token& token) {
        // An error is raised again, so an error in the first argument sends IFERROR on to the
        // second; an error in the second is not caught and leaves the function.
        const Value value = valueOf(in, token);
        if (value.type == Value::Type::Error)
            throw Raised{value.error};
        if (value.type == Value::Type::Empty)
            unsure(QStringLiteral("IFERROR of an empty cell"));
        // Any number read from a cell counts as having a format it cannot pass on, so it goes to
        // unsure; a direct number passes only in the plain or undefined format.
        const FormatType type = token.kind == Token::Kind::Reference ? FormatType::Unknown : token.format.type;
        if (value.type == Value::Type::Number && type != FormatType::Number && type != FormatType::Undefined)
            unsure(QStringLiteral("IFERROR of a number with a format"));
        return Token::of(value, {value.type == Value::Type::Text ? FormatType::Text : FormatType::Number, nullptr});
    };
    try {
        return passed(in.eval(call.args[0]));
    } catch (const Raised&) {
        return passed(in.eval(call.args[1]));
    }
}

Token logicOf(Interpreter& in, const Node& call)
{
    const QString& name = call.text;
    if (name == QLatin1String("TRUE") || name == QLatin1String("FALSE")) {
        arity(call, 0, 0);
        return truth(name == QLatin1String("TRUE"));
    }
    if (name == QLatin1String("NOT")) {
        arity(call, 1, 1);
        return truth(!in.truth(in.eval(call.args[0])));
    }
    // AND and OR read their arguments like SUM does, raising the first error; with no numbers at
    // all the result is a value error.
    const Numbers n = numbersOf(in, evalAll(in, call), true);
    if (n.values.empty())
        throw Raised{Error::Value};
    const bool all = name == QLatin1String("AND");
    bool result = all;
    // Every number is folded in, so an error anywhere is raised even when the result is already
    // decided.
    for (const double x : n.values)
        result = all ? result && x != 0 : result || x != 0;
    return truth(result);
}

Token naOf(Interpreter&, const Node& call)
{
    arity(call, 0, 0);
    throw Raised{Error::NA};
}

// A number rounded at a decimal place: up, down (toward zero) or to the nearest, as the office
// rounds, which first forgives the last bits of a product such as 0.29 × 100.
double roundAt(double value, int places, int mode)
{
    if (places < -15 || places > 15)
        unsure(QStringLiteral("rounding past fifteen places"));
    const double factor = std::pow(10.0, std::abs(places));
    const double scaled = places >= 0 ? value * factor : value / factor;
    const double nearest = std::round(scaled);
    double whole = 0;
    // A value that lies within a relative 1e-14 of a whole number snaps to it before the mode
    // applies: ROUNDDOWN(0.29; 2) scales to 28.999999999999996, snaps to 29 and gives 0.29 instead
    // of 0.28.
    if (std::fabs(scaled - nearest) <= std::fabs(scaled) * 1e-14)
        whole = nearest;
    else if (mode > 0)
        whole = scaled < 0 ? std::floor(scaled) : std::ceil(scaled);
    else if (mode < 0)
        whole = std::trunc(scaled);
    else
        whole = nearest;
    if (std::fabs(scaled) >= 4503599627370496.0)
        return value; // no fraction left to round
    // Negative places divide first and multiply back: ROUND(1234; -2) scales to 12.34, rounds to
    // 12, and gives 1200.
    return places >= 0 ? whole / factor : whole * factor;
}

Token mathOf(Interpreter& in, const Node& call)
{
    const QString& name = call.text;
    if (name == QLatin1String("PI")) {
        arity(call, 0, 0);
        return number(M_PI);
    }
    // MOD and POWER take exactly two arguments, the ROUND functions and TRUNC one or two, the rest
    // exactly one.
    const bool two = name == QLatin1String("MOD") || name == QLatin1String("POWER");
    const bool places = name.startsWith(QLatin1String("ROUND")) || name == QLatin1String("TRUNC");
    arity(call, two ? 2 : 1, two || places ? 2 : 1);
    const Args args = evalAll(in, call);
    // The second argument, the number of places, is truncated and defaults to 0, so ROUND(2.5)
    // gives 3, since std::round rounds halves away from zero.
    const double second = args.size() > 1 ? std::trunc(in.number(args[1])) : 0;
    const double x = in.number(args[0]);
    if (name == QLatin1String("ABS"))
        return number(std::fabs(x));
    if (name == QLatin1String("INT"))
        return number(std::floor(x));
    if (name == QLatin1String("SIGN"))
        return number(x > 0 ? 1 : x < 0 ? -1 : 0);
    if (name == QLatin1String("SQRT")) {
        if (x < 0)
            throw Raised{Error::Other};
        return number(std::sqrt(x));
    }
    if (name == QLatin1String("MOD")) {
        const double divisor = args.size() > 1 ? in.number(args[1]) : 0;
        if (divisor == 0)
            throw Raised{Error::DivZero};
        if (x != std::floor(x) || divisor != std::floor(divisor))
            unsure(QStringLiteral("MOD of fractions"));
        // The result takes the divisor's sign: MOD(-7; 3) is -7 - 3 × floor(-2.33) = -7 + 9 = 2.
        return number(x - divisor * std::floor(x / divisor));
    }
    if (name == QLatin1String("POWER")) {
        const double exponent = args.size() > 1 ? in.number(args[1]) : 0;
        // Zero to the power of zero or of a negative number goes to unsure.
        if (x == 0 && exponent <= 0)
            unsure(QStringLiteral("zero to a power below one"));
        if (x < 0 && exponent != std::floor(exponent))
            unsure(QStringLiteral("a negative number to a fractional power"));
        return number(std::pow(x, exponent));
    }
    // TRUNC shares the mode of ROUNDDOWN, both cutting toward zero.
    const int mode = name == QLatin1String("ROUNDUP") ? 1 : name == QLatin1String("ROUND") ? 0 : -1;
    return number(roundAt(x, int(second), mode));
}

Token positionOf(Interpreter& in, const Node& call)
{
    const QString& name = call.text;
    const bool count = name == QLatin1String("ROWS") || name == QLatin1String("COLUMNS");
    arity(call, count ? 1 : 0, 1);
    // ROW and ROWS both start with "ROW", so the prefix chooses rows over columns for both.
    const bool rows = name.startsWith(QLatin1String("ROW"));
    // With no argument, the position of the formula's own cell is given, one more than in.row() or
    // in.column().
    if (call.args.empty())
        return number(1 + (rows ? in.row() : in.column()));
    const Token ref = in.eval(call.args[0]);
    if (ref.kind != Token::Kind::Reference)
        unsure(QStringLiteral("%1 of a value").arg(name));
    if (count)
        return number(rows ? ref.lastRow - ref.firstRow + 1 : ref.lastColumn - ref.firstColumn + 1);
    // A range several rows tall goes to unsure for ROW, but one row tall, such as A3:C3, gives
    // that row.
    if (!ref.single() && (rows ? ref.firstRow != ref.lastRow : ref.firstColumn != ref.lastColumn))
        unsure(QStringLiteral("%1 of a range").arg(name));
    return number(1 + (rows ? ref.firstRow : ref.firstColumn));
}

// SUBTOTAL as the function it names, where nothing is left out: no hidden or filtered rows on
// the sheets it reads, no other subtotal in the workbook.
Token subtotalOf(Interpreter& in, const Node& call)
{
    if (call.args.size() < 2)
        unsure(QStringLiteral("SUBTOTAL without a range"));
    if (in.settings().subtotals > 1)
        unsure(QStringLiteral("SUBTOTAL in a workbook of several subtotals"));
    const double which = in.number(in.eval(call.args[0]));
    static const QHash<int, const char*> functions = {{1, "AVERAGE"}, {2, "COUNT"}, {3, "COUNTA"},
                                                      {4, "MAX"},     {5, "MIN"},   {9, "SUM"}};
    // Codes from 101 to 111 mean the same functions as 1 to 11, so 109 is SUM like 9; only codes
    // in the table pass, the rest go to unsure.
    const int code = int(which) % 100;
    if (which != std::floor(which) || (which >= 100 ? which > 111 : which < 1 || which > 11) ||
        !functions.contains(code))
        unsure(QStringLiteral("SUBTOTAL of the function %1").arg(which));
    // The call is rebuilt as the named function without its first argument; each remaining
    // argument is evaluated here for the checks below and again when the named function runs.
    Node named = call;
    named.text = QString::fromLatin1(functions.value(code));
    named.args.erase(named.args.begin());
    for (const Node& arg : named.args) {
        const Token ref = in.eval(arg);
        if (ref.kind != Token::Kind::Reference)
            unsure(QStringLiteral("SUBTOTAL of a value"));
        if (in.settings().sheetsHidingRows.contains(ref.sheet))
            unsure(QStringLiteral("SUBTOTAL on a sheet with hidden rows"));
    }
    // Its sum, unlike SUM, takes a range's format from the first number in it (measured).
    if (code == 9) {
        const Numbers n = numbersOf(in, evalAll(in, named), true, RangeFormat::FirstNumber);
        return Token::of(Value::ofNumber(sum(n.values)), iteratedFormat(n.last));
    }
    // Every other code runs as a call of the named function, through the same table.
    return callFunction(in, named);
}

} // namespace

// The caller presets known to true and keeps the token only while it stays true, trying text
// functions before lookups.
Token textFunction(Interpreter& in, const Node& call, bool& known);
Token lookupFunction(Interpreter& in, const Node& call, bool& known);

Token callFunction(Interpreter& in, const Node& call)
{
    static const QHash<QString, Handler> handlers{
        {QStringLiteral("SUM"), sumOf},
        {QStringLiteral("AVERAGE"), averageOf},
        {QStringLiteral("MIN"), extremeOf},
        {QStringLiteral("MAX"), extremeOf},
        {QStringLiteral("COUNT"), countOf},
        {QStringLiteral("COUNTA"), countOf},
        {QStringLiteral("IF"), ifOf},
        {QStringLiteral("CHOOSE"), chooseOf},
        {QStringLiteral("ISERROR"), isOf},
        {QStringLiteral("ISERR"), isOf},
        {QStringLiteral("ISNA"), isOf},
        {QStringLiteral("ISBLANK"), isOf},
        {QStringLiteral("ISNUMBER"), isOf},
        {QStringLiteral("ISTEXT"), isOf},
        {QStringLiteral("IFERROR"), ifErrorOf},
        {QStringLiteral("TRUE"), logicOf},
        {QStringLiteral("FALSE"), logicOf},
        {QStringLiteral("NOT"), logicOf},
        {QStringLiteral("AND"), logicOf},
        {QStringLiteral("OR"), logicOf},
        {QStringLiteral("NA"), naOf},
        {QStringLiteral("PI"), mathOf},
        {QStringLiteral("ABS"), mathOf},
        {QStringLiteral("INT"), mathOf},
        {QStringLiteral("SIGN"), mathOf},
        {QStringLiteral("SQRT"), mathOf},
        {QStringLiteral("MOD"), mathOf},
        {QStringLiteral("ROUND"), mathOf},
        {QStringLiteral("ROUNDUP"), mathOf},
        {QStringLiteral("ROUNDDOWN"), mathOf},
        {QStringLiteral("TRUNC"), mathOf},
        {QStringLiteral("ROW"), positionOf},
        {QStringLiteral("COLUMN"), positionOf},
        {QStringLiteral("ROWS"), positionOf},
        {QStringLiteral("COLUMNS"), positionOf},
        {QStringLiteral("POWER"), mathOf},
        {QStringLiteral("SUBTOTAL"), subtotalOf},
    };
    // The table is built once; the name must match a key exactly, as written here in capitals.
    if (const auto it = handlers.constFind(call.text); it != handlers.constEnd())
        return (*it)(in, call);
    bool known = true;
    Token token = textFunction(in, call, known);
    if (known)
        return token;
    known = true;
    token = lookupFunction(in, call, known);
    if (known)
        return token;
    // A name none of the handlers takes goes to unsure.
    unsure(QStringLiteral("the function %1").arg(call.text));
}

} // namespace odf::formula
