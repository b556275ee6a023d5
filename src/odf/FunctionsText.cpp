// Text functions: the office counts UTF-16 units and changes case by its locale, so text beyond
// ASCII where that matters is left to it.
#include "Interpreter.h"

#include <cmath>

namespace odf::formula {

namespace {

// True when every UTF-16 unit is at most 0x7e; control characters below the space count as ASCII
// too.
bool ascii(const QString& s)
{
    for (const QChar c : s)
        if (c.unicode() > 0x7e)
            return false;
    return true;
}

// Surrogates are refused, so each UTF-16 unit is one character when lengths and positions are
// counted.
void plain(const QString& s)
{
    for (const QChar c : s)
        if (c.isSurrogate())
            unsure(QStringLiteral("text beyond the basic plane"));
}

// A count argument: a whole number from zero on.
qsizetype count(Interpreter& in, const Token& token)
{
    // Truncation toward zero makes 2.9 count as 2; a negative count gives an error value, and one
    // past a million is left to the office.
    const double n = std::trunc(in.number(token));
    if (n < 0)
        throw Raised{Error::Other};
    if (n > 1e6)
        unsure(QStringLiteral("a text function asked for a million letters"));
    return qsizetype(n);
}

// The texts of every argument, pushed left to right and read last first, as the office does.
std::vector<QString> texts(Interpreter& in, const Node& call)
{
    const std::vector<Token> args = evalAll(in, call);
    std::vector<QString> out(args.size());
    // Because the conversion runs from the end, the first argument is the one read last.
    for (size_t i = args.size(); i-- > 0;) {
        if (args[i].kind == Token::Kind::Reference && !args[i].single())
            unsure(QStringLiteral("a range where one text is wanted"));
        out[i] = in.text(args[i]);
        plain(out[i]);
    }
    return out;
}

// FIND and SEARCH: the position of a text from a start; SEARCH ignores case and reads wildcards
// or regular expressions as the file says, which the reader leaves to the office.
Token findOf(Interpreter& in, const Node& call, bool search)
{
    arity(call, 2, 3);
    const std::vector<Token> args = evalAll(in, call);
    // A start of 0 passes count and is then rejected by the range check, like any start past the
    // end, so searching an empty text always gives #VALUE!.
    const qsizetype start = args.size() > 2 ? count(in, args[2]) : 1;
    const QString within = in.text(args[1]);
    const QString what = in.text(args[0]);
    plain(within);
    plain(what);
    if (start < 1 || start > within.size())
        throw Raised{Error::Value};
    if (!search) {
        // FIND is case-sensitive, and an empty sought text is found at the start position itself.
        const qsizetype at = within.indexOf(what, start - 1, Qt::CaseSensitive);
        if (at < 0)
            throw Raised{Error::Value};
        return number(double(at + 1));
    }
    // SEARCH reads its text as the file says: a "." of a regular expression, a "?" of wildcards
    // stand for any one letter; other patterns are left to the office.
    const bool regex = in.settings().regularExpressions, wildcards = in.settings().wildcards && !regex;
    static const QString specials = QStringLiteral(".*?+[](){}|^$\\~");
    // any marks the positions that stand for one character. Any other special character is refused
    // while a pattern setting is on; with neither setting on, the text is matched literally.
    std::vector<bool> any(size_t(what.size()));
    for (qsizetype i = 0; i < what.size(); ++i) {
        const QChar c = what[i];
        any[size_t(i)] = (regex && c == QLatin1Char('.')) || (wildcards && c == QLatin1Char('?'));
        if (!any[size_t(i)] && specials.contains(c) && (regex || wildcards))
            unsure(QStringLiteral("SEARCH for a pattern"));
    }
    if (!ascii(what) || !ascii(within))
        unsure(QStringLiteral("SEARCH beyond ASCII"));
    // Each start from the given one is tried while the sought text still fits: with wildcards,
    // SEARCH("b?d"; "abcd") matches at offset 1 and returns 2.
    for (qsizetype at = start - 1; at + what.size() <= within.size(); ++at) {
        bool found = true;
        for (qsizetype i = 0; i < what.size() && found; ++i) {
            const QChar c = within[at + i];
            found =
                any[size_t(i)] ? c != QLatin1Char('\n') && c != QLatin1Char('\r') : c.toLower() == what[i].toLower();
        }
        if (found)
            return number(double(at + 1));
    }
    throw Raised{Error::Value};
}

Token caseOf(const QString& name, const QString& s)
{
    if (!ascii(s))
        unsure(QStringLiteral("%1 beyond ASCII").arg(name));
    return text(name == QLatin1String("UPPER") ? s.toUpper() : s.toLower());
}

// Leading spaces are skipped and runs of spaces shrink to one, so at most one space is left at the
// end, and it is chopped: "  a  b  " gives "a b". Only the space character is trimmed.
Token trimOf(const QString& s)
{
    QString out;
    for (const QChar c : s) {
        if (c == QLatin1Char(' ') && (out.isEmpty() || out.endsWith(QLatin1Char(' '))))
            continue;
        out += c;
    }
    if (out.endsWith(QLatin1Char(' ')))
        out.chop(1);
    return text(out);
}

Token substituteOf(Interpreter& in, const Node& call)
{
    arity(call, 3, 4);
    const std::vector<Token> args = evalAll(in, call);
    // which 0 stands for every occurrence. An explicit fourth argument of 0 is refused below,
    // since count already refuses negatives.
    const qsizetype which = args.size() > 3 ? count(in, args[3]) : 0;
    const QString by = in.text(args[2]);
    const QString what = in.text(args[1]);
    QString s = in.text(args[0]);
    if (args.size() > 3 && which < 1)
        throw Raised{Error::Value};
    if (what.isEmpty())
        return text(s);
    qsizetype seen = 0;
    // After a replacement the search resumes past the inserted text, so SUBSTITUTE("aa"; "a";
    // "ba") gives "baba" without reading its own output. SUBSTITUTE("a-b-c"; "-"; "+"; 2) skips
    // the first dash and gives "a-b+c".
    for (qsizetype at = s.indexOf(what); at >= 0; at = s.indexOf(what, at)) {
        if (which == 0 || ++seen == which) {
            s.replace(at, what.size(), by);
            at += by.size();
            if (which != 0)
                break;
        } else {
            at += what.size();
        }
        if (s.size() > 1'000'000)
            unsure(QStringLiteral("a text of more than a million letters"));
    }
    return text(s);
}

Token partOf(Interpreter& in, const Node& call)
{
    const QString& name = call.text;
    const bool mid = name == QLatin1String("MID");
    arity(call, mid ? 3 : 1, mid ? 3 : 2);
    const std::vector<Token> args = evalAll(in, call);
    if (mid) {
        // A start of 0 is an error, while a start or length past the end only shortens the result,
        // as QString::mid does.
        const qsizetype length = count(in, args[2]);
        const qsizetype start = count(in, args[1]);
        const QString s = in.text(args[0]);
        plain(s);
        if (start < 1)
            throw Raised{Error::Value};
        return text(s.mid(start - 1, length));
    }
    // LEFT and RIGHT take one character when no count is given, and a count longer than the text
    // returns it whole.
    const qsizetype n = args.size() > 1 ? count(in, args[1]) : 1;
    const QString s = in.text(args[0]);
    plain(s);
    return text(name == QLatin1String("LEFT") ? s.left(n) : s.right(n));
}

Token characterOf(Interpreter& in, const Node& call)
{
    arity(call, 1, 1);
    const Token arg = in.eval(call.args[0]);
    if (call.text == QLatin1String("CHAR")) {
        const double code = std::trunc(in.number(arg));
        // Control characters show as the office's cell text keeps them, which is its own matter.
        if (code < 32 || code > 126)
            unsure(QStringLiteral("CHAR beyond printable ASCII"));
        return text(QString(QChar(char16_t(code))));
    }
    // CODE gives the number of the first UTF-16 unit; an empty text is an error.
    const QString s = in.text(arg);
    if (s.isEmpty())
        throw Raised{Error::Value};
    if (s[0].unicode() > 0x7e)
        unsure(QStringLiteral("CODE beyond ASCII"));
    return number(s[0].unicode());
}

} // namespace

// Functions are picked by name; a name handled here by none sets known to false and returns an
// empty token.
Token textFunction(Interpreter& in, const Node& call, bool& known)
{
    const QString& name = call.text;
    if (name == QLatin1String("FIND") || name == QLatin1String("SEARCH"))
        return findOf(in, call, name == QLatin1String("SEARCH"));
    if (name == QLatin1String("SUBSTITUTE"))
        return substituteOf(in, call);
    if (name == QLatin1String("LEFT") || name == QLatin1String("RIGHT") || name == QLatin1String("MID"))
        return partOf(in, call);
    if (name == QLatin1String("CHAR") || name == QLatin1String("CODE"))
        return characterOf(in, call);
    if (name == QLatin1String("CONCATENATE")) {
        QString out;
        for (const QString& s : texts(in, call))
            out += s;
        return text(out);
    }
    // LEN counts UTF-16 units, and texts refuses surrogates, so each unit is one character.
    const bool one = name == QLatin1String("LEN") || name == QLatin1String("UPPER") || name == QLatin1String("LOWER") ||
                     name == QLatin1String("TRIM") || name == QLatin1String("T");
    if (one) {
        arity(call, 1, 1);
        if (name == QLatin1String("T")) {
            const Token arg = in.eval(call.args[0]);
            // T returns a text unchanged and any other value that is not an error as an empty
            // text, so T(5) gives an empty text.
            const Value value = arg.kind == Token::Kind::Reference && arg.single()
                                    ? in.entry(arg.sheet, arg.firstRow, arg.firstColumn).value
                                    : arg.value;
            if (arg.kind == Token::Kind::Reference && !arg.single())
                unsure(QStringLiteral("T of a range"));
            if (value.type == Value::Type::Error)
                throw Raised{value.error};
            return text(value.type == Value::Type::Text ? value.text : QString());
        }
        const QString s = texts(in, call).front();
        if (name == QLatin1String("LEN"))
            return number(double(s.size()));
        if (name == QLatin1String("TRIM"))
            return trimOf(s);
        return caseOf(name, s);
    }
    if (name == QLatin1String("EXACT")) {
        arity(call, 2, 2);
        const std::vector<QString> s = texts(in, call);
        // EXACT compares unit for unit, with case, and gives 1 or 0 in the logical format.
        return Token::of(Value::ofNumber(s[0] == s[1] ? 1 : 0), {FormatType::Logical, nullptr});
    }
    if (name == QLatin1String("REPT")) {
        arity(call, 2, 2);
        const Token times = in.eval(call.args[1]);
        const Token what = in.eval(call.args[0]);
        const qsizetype n = count(in, times);
        const QString s = in.text(what);
        // The product is checked before repeating, so an oversized text is never built.
        if (double(s.size()) * double(n) > 1e6)
            unsure(QStringLiteral("a text of more than a million letters"));
        return text(s.repeated(n));
    }
    known = false;
    return {};
}

} // namespace odf::formula
