/*
 * Turns Excel number formats, given by a built-in id or by a workbook's own code, into
 * odf::DataStyles::Style values built from Parts. builtinFormat looks an id up in a table that
 * formats() builds once on first use. customFormat first rejects code shapes it cannot map. It
 * then hands the one remaining section to dateStyle when date letters remain outside quotes, or to
 * numberStyle otherwise, and keeps the result in the caller's cache under the whole code. Anything
 * the reader cannot map ends in unknownCode or odf::needOffice, which throw odf::NeedsOffice
 * instead of returning a style.
 */
#include "NumberFormats.h"

#include "odf/Xml.h"

#include <QRegularExpression>

#include <map>

namespace xlsx {

namespace {

using Style = odf::DataStyles::Style;
using Part = odf::DataStyles::Part;

// Sets only the kind, the long-form flag and the literal text; every other field keeps Part's
// default, which the helpers below override as needed.
Part part(Part::Kind kind, bool longForm = false, const char* text = "")
{
    Part p;
    p.kind = kind;
    p.longForm = longForm;
    p.text = QString::fromUtf8(text);
    return p;
}

Part literal(const char* text)
{
    return part(Part::Literal, false, text);
}

// Always asks for at least one integer digit; an exponentDigits of -1 means no exponent, while id
// 11 passes 2.
Part number(int decimals, bool grouping = false, int exponentDigits = -1)
{
    Part p = part(Part::Number);
    p.decimals = decimals;
    p.minInteger = 1;
    p.grouping = grouping;
    p.exponentDigits = exponentDigits;
    return p;
}

// A textual month shows its name rather than its number, as ids 15 to 17 use.
Part month(bool textual = false)
{
    Part p = part(Part::Month);
    p.textual = textual;
    return p;
}

Style style(Style::Family family, std::vector<Part> parts, bool duration = false)
{
    Style s;
    s.family = family;
    s.parts = std::move(parts);
    s.duration = duration;
    return s;
}

// As the office shows them in en-US (measured: it maps each id onto a format of its own, such
// as 14 onto M/D/YYYY).
const std::map<int, Style>& formats()
{
    // An immediately invoked lambda fills a static local, so the table is built on the first call
    // only and shared afterwards.
    static const std::map<int, Style> table = [] {
        // Long-form seconds and minutes (two digits) are shared by several entries below.
        const Part seconds = part(Part::Seconds, true);
        const Part minutes = part(Part::Minutes, true);
        // A copy of the long-form seconds with one decimal, used by id 47.
        Part tenths = seconds;
        tenths.decimals = 1;
        const std::vector<Part> date{month(), literal("/"), part(Part::Day), literal("/"), part(Part::Year, true)};
        // Id 22 is the date of id 14 followed by " ", hours, ":" and minutes.
        std::vector<Part> dateTime = date;
        dateTime.insert(dateTime.end(), {literal(" "), part(Part::Hours), literal(":"), minutes});
        const Style clock = style(Style::Time, {part(Part::Hours), literal(":"), minutes, literal(":"), seconds});
        // A fraction of `digits` digits in numerator and denominator with no required integer
        // digit: ids 12 and 13 pass 1 and 2.
        auto fraction = [](int digits) {
            Part p = number(0);
            p.minInteger = 0;
            p.denominatorDigits = digits;
            p.minNumerator = digits;
            p.minDenominator = digits;
            return style(Style::Number, {p});
        };
        std::map<int, Style> t{
            {1, style(Style::Number, {number(0)})},
            {12, fraction(1)},
            {13, fraction(2)},
            {2, style(Style::Number, {number(2)})},
            {3, style(Style::Number, {number(0, true)})},
            {4, style(Style::Number, {number(2, true)})},
            {9, style(Style::Percentage, {number(0), literal("%")})},
            {10, style(Style::Percentage, {number(2), literal("%")})},
            {11, style(Style::Number, {number(2, false, 2)})},
            {14, style(Style::Date, date)},
            {15, style(Style::Date, {part(Part::Day), literal("-"), month(true), literal("-"), part(Part::Year)})},
            {16, style(Style::Date, {part(Part::Day), literal("-"), month(true)})},
            {17, style(Style::Date, {month(true), literal("-"), part(Part::Year)})},
            {18, style(Style::Time, {part(Part::Hours), literal(":"), minutes, literal(" "), part(Part::AmPm)})},
            {19, style(Style::Time, {part(Part::Hours), literal(":"), minutes, literal(":"), seconds, literal(" "),
                                     part(Part::AmPm)})},
            {20, style(Style::Time, {part(Part::Hours), literal(":"), minutes})},
            {21, clock},
            {22, style(Style::Date, dateTime)},
            {45, style(Style::Time, {minutes, literal(":"), seconds})},
            {46, style(Style::Time, {part(Part::Hours), literal(":"), minutes, literal(":"), seconds}, true)},
            {47, style(Style::Time, {minutes, literal(":"), tenths})},
        };
        // Ids of Asian locales that the office shows in en-US as these.
        for (const int id : {27, 28, 29, 30, 31, 36})
            t.emplace(id, t.at(14));
        // Ids 32 to 35 reuse the hours:minutes:seconds clock of id 21. emplace adds them because
        // none of these ids is in the table yet.
        for (const int id : {32, 33, 34, 35})
            t.emplace(id, clock);
        return t;
    }();
    return table;
}

// Being [[noreturn]] lets callers use it where a value would otherwise have to be returned.
[[noreturn]] void unknownCode()
{
    odf::needOffice(QStringLiteral("a number format the reader does not know yet"));
}

// A code's literal text, escaped or quoted, from `at`; moves past it.
bool literalAt(const QString& code, qsizetype& at, QString& text)
{
    // A backslash takes the next character as literal text. A backslash at the very end fails
    // every later check, and the caller then gives up.
    if (code[at] == QLatin1Char('\\') && at + 1 < code.size()) {
        text += code[at + 1];
        at += 2;
        return true;
    }
    if (code[at] == QLatin1Char('"')) {
        // A quoted run without its closing quote cannot be read.
        const qsizetype end = code.indexOf(QLatin1Char('"'), at + 1);
        if (end < 0)
            unknownCode();
        // For `"ab"` at 0 the closing quote is at 3, so mid(1, 2) adds "ab" and `at` becomes 4.
        text += code.mid(at + 1, end - at - 1);
        at = end + 1;
        return true;
    }
    // Characters Excel shows as themselves.
    static const QString plain = QStringLiteral("-/:,. ()$+");
    // Only the characters listed in plain stand for themselves without quoting or escaping.
    if (plain.contains(code[at])) {
        text += code[at++];
        return true;
    }
    // `at` is left unchanged here, so every caller treats a false result as a code it cannot read.
    return false;
}

// One section of a date and time: letters d, m, y, h, s and AM/PM among literals.
Style dateStyle(const QString& code)
{
    // The family starts as Date and is settled after the whole code is read.
    Style s = style(Style::Date, {});
    bool anyDate = false;
    bool anyTime = false;
    qsizetype at = 0;
    QString text;
    // Literal characters gather in `text` until the next field, so "/" or ", " becomes one Literal
    // part; empty text adds no part.
    auto flush = [&] {
        if (!text.isEmpty())
            s.parts.push_back(literal(text.toUtf8().constData()));
        text.clear();
    };
    // "m" after an hour or before a second is the minutes.
    auto minutesHere = [&](qsizetype end) {
        // Walks back over literal parts: if the nearest field is an hour, an "m" is minutes.
        // Otherwise the next of d, m, y, h or s after the run decides. For example, "h:mm" and
        // "mm:ss" give minutes, while "m/d" gives a month.
        for (auto it = s.parts.rbegin(); it != s.parts.rend(); ++it) {
            if (it->kind == Part::Hours)
                return true;
            if (it->kind != Part::Literal)
                break;
        }
        const QString rest = code.mid(end).toLower();
        const qsizetype next = rest.indexOf(QRegularExpression(QStringLiteral("[dmyhs]")));
        return next >= 0 && rest[next] == QLatin1Char('s');
    };
    while (at < code.size()) {
        const QChar c = code[at].toLower();
        // The run counts repeats of the same letter, ignoring case, so "yyyy" gives 4 and "Dd"
        // gives 2.
        qsizetype run = 1;
        while (at + run < code.size() && code[at + run].toLower() == c)
            ++run;
        // AM/PM is tested first and consumed whole, so its M is never taken as a month or as
        // minutes.
        if (code.mid(at, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0) {
            flush();
            s.parts.push_back(part(Part::AmPm));
            at += 5;
            anyTime = true;
            continue;
        }
        // Only yy and yyyy are years; y or yyy fall through to literalAt, which rejects them.
        if (c == QLatin1Char('y') && (run == 2 || run == 4)) {
            flush();
            s.parts.push_back(part(Part::Year, run == 4));
            anyDate = true;
        } else if (c == QLatin1Char('d') && run <= 4) {
            flush();
            // d and dd are the day, ddd and dddd the weekday; dd and dddd are the long forms.
            Part p = part(run >= 3 ? Part::DayOfWeek : Part::Day, run == 2 || run == 4);
            s.parts.push_back(p);
            anyDate = true;
        } else if (c == QLatin1Char('m') && run <= 2 && minutesHere(at + run)) {
            flush();
            s.parts.push_back(part(Part::Minutes, run == 2));
            anyTime = true;
        } else if (c == QLatin1Char('m') && run <= 4) {
            flush();
            // mmm and mmmm are textual, mm and mmmm long. A run of five is no field, falls through
            // to literalAt, and is rejected.
            Part p = month(run >= 3);
            p.longForm = run == 2 || run == 4;
            s.parts.push_back(p);
            anyDate = true;
        } else if (c == QLatin1Char('h') && run <= 2) {
            flush();
            s.parts.push_back(part(Part::Hours, run == 2));
            anyTime = true;
        } else if (c == QLatin1Char('s') && run <= 2) {
            flush();
            s.parts.push_back(part(Part::Seconds, run == 2));
            anyTime = true;
        } else {
            // literalAt has already moved `at` past the literal, so continue skips the `at += run`
            // below.
            if (!literalAt(code, at, text))
                unknownCode();
            continue;
        }
        at += run;
    }
    flush();
    // A section with no date or time letter at all cannot be shown as a date or time.
    if (!anyDate && !anyTime)
        unknownCode();
    // Any date field makes the whole style a Date, even with time fields, as id 22 is.
    s.family = anyDate ? Style::Date : Style::Time;
    return s;
}

// One section of digits: 0 and # with a decimal point, grouping, a percent sign or an exponent,
// between literal texts.
Style numberStyle(const QString& code)
{
    // Anchored at the first digit: capture 1 is the integer pattern, 3 the decimals, 5 the
    // exponent digits and 6 an optional percent sign. For example "#,##0.00" gives grouping, 2
    // decimals and one required integer digit.
    static const QRegularExpression shape(QStringLiteral("^(#,##0|#,#0|#,0|#|0+|#+0+)(\\.(0+))?(E\\+(0+))?(%?)"));
    // A currency symbol of en-US ("[$$-409]", "[$USD]") before or after the digits.
    static const QRegularExpression currency(QStringLiteral("\\[\\$([^\\]\\-]+)(-409)?\\]"));
    QString symbol;
    bool symbolFirst = false;
    QString rest = code;
    // The currency tag may stand only at the very start or the very end. It is cut out of `rest`
    // before the digits are parsed, so "[$$-409]#,##0" reads as "#,##0" with "$" placed first.
    if (const QRegularExpressionMatch c = currency.match(code); c.hasMatch()) {
        symbol = c.captured(1);
        symbolFirst = c.capturedStart() == 0;
        if (!symbolFirst && c.capturedEnd() != code.size())
            unknownCode();
        rest.remove(c.capturedStart(), c.capturedLength());
    }
    QString before;
    qsizetype at = 0;
    // Everything before the first 0 or # must be literal text.
    while (at < rest.size() && rest[at] != QLatin1Char('0') && rest[at] != QLatin1Char('#'))
        if (!literalAt(rest, at, before))
            unknownCode();
    const QRegularExpressionMatch m = shape.match(rest.mid(at));
    if (!m.hasMatch())
        unknownCode();
    QString after;
    // After the digits only literal text may follow. A second percent sign is rejected, because
    // only capture 6 may carry the percent.
    for (at += m.capturedLength(); at < rest.size();)
        if (rest[at] == QLatin1Char('%') || !literalAt(rest, at, after))
            unknownCode();
    const QString integer = m.captured(1);
    Part n = number(int(m.captured(3).size()), integer.contains(QLatin1Char(',')),
                    m.captured(5).isEmpty() ? -1 : int(m.captured(5).size()));
    // Counts the zeros of the integer pattern: "#,##0" needs 1 integer digit, "00" needs 2.
    n.minInteger = int(integer.count(QLatin1Char('0')));
    if (n.minInteger == 0 && (n.decimals == 0 || n.exponentDigits >= 0))
        unknownCode(); // "#" alone or "#.##E+0": the office's own ways
    Style s = style(Style::Number, {n});
    if (!before.isEmpty())
        s.parts.insert(s.parts.begin(), literal(before.toUtf8().constData()));
    // The percent sign becomes the first character of the trailing literal, so "0%" gives a number
    // followed by the literal "%".
    if (!m.captured(6).isEmpty()) {
        s.family = Style::Percentage;
        after.prepend(QLatin1Char('%'));
    }
    if (!after.isEmpty())
        s.parts.push_back(literal(after.toUtf8().constData()));
    if (!symbol.isEmpty()) {
        // A currency symbol is accepted only with plain or grouped digits, not with a percent or
        // an exponent.
        if (s.family == Style::Percentage || n.exponentDigits >= 0)
            unknownCode();
        Part sign = part(Part::Currency);
        sign.text = symbol;
        s.family = Style::Currency;
        // The symbol goes before every other part when it led the code, and after them otherwise.
        symbolFirst ? void(s.parts.insert(s.parts.begin(), sign)) : s.parts.push_back(sign);
    }
    return s;
}

} // namespace

// "General" is answered before the cache is consulted. The cache is keyed by the full code, ";@"
// included. Its std::map nodes never move, so a returned pointer stays valid as long as the cache
// lives.
const odf::DataStyles::Style* customFormat(const QString& code, std::map<QString, odf::DataStyles::Style>& cache)
{
    if (code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
        return nullptr;
    if (const auto found = cache.find(code); found != cache.end())
        return &found->second;
    QString section = code;
    // A text section of "@" alone shows texts as they are; numbers take the first section.
    if (section.endsWith(QLatin1String(";@")))
        section.chop(2);
    // The seven characters of the en-US locale tag are dropped from the start of the section.
    if (section.startsWith(QLatin1String("[$-409]")))
        section = section.mid(7);
    // Allows at most one bracketed group, and only a currency tag, so colours, conditions or
    // elapsed-time brackets fail this match.
    static const QRegularExpression currencyOnly(QStringLiteral("^[^\\[]*(\\[\\$[^\\]\\-]+(-409)?\\])?[^\\[]*$"));
    // Rejects several sections, fill (*), padding (_), digit placeholders (?) and a text section
    // left inside.
    if (section.isEmpty() || section.contains(QLatin1Char(';')) || !currencyOnly.match(section).hasMatch() ||
        section.contains(QLatin1Char('*')) || section.contains(QLatin1Char('_')) ||
        section.contains(QLatin1Char('?')) || section.contains(QLatin1Char('@')))
        unknownCode();
    static const QRegularExpression dateLetters(QStringLiteral("[dDmMyYhHsS]"));
    QString unquoted = section;
    // Quoted texts and escaped characters are removed before looking for date letters, so in "0
    // \"days\"" the letters of days do not make it a date.
    unquoted.remove(QRegularExpression(QStringLiteral("\"[^\"]*\"|\\\\.")));
    const Style made = unquoted.contains(dateLetters) ? dateStyle(section) : numberStyle(section);
    return &cache.emplace(code, made).first->second;
}

// Ids 0, 23 to 26 and 164 or above give null for the general format. Id 49 and ids missing from
// the table throw instead. The returned pointer points into a static table, so it stays valid for
// the whole program.
const odf::DataStyles::Style* builtinFormat(int id)
{
    // The general format and the ids the office shows as general: a workbook's own id it does not
    // define among them (measured: 164, 170, 200).
    if (id == 0 || (id >= 23 && id <= 26) || id >= 164)
        return nullptr;
    // A number in the text format shows more digits than in the general one (measured).
    if (id == 49)
        odf::needOffice(QStringLiteral("a number in the text format"));
    const auto found = formats().find(id);
    if (found == formats().end())
        odf::needOffice(QStringLiteral("a number format the reader does not know yet"));
    return &found->second;
}

} // namespace xlsx
