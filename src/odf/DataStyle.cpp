#include "DataStyle.h"

#include "DateTimeText.h"
#include "Decimal.h"
#include "Xml.h"

#include <cmath>
#include <cstdio>
#include <optional>

namespace odf {

namespace {

// The number part of a format, for a value already made positive, with the separators of the
// style's locale (en-US without one).
QString formatNumber(const DataStyles::Part& part, const Digits& rounded, const LocaleFacts* locale)
{
    std::string integer = rounded.integerPart();
    if (int(integer.size()) < part.minInteger)
        integer.insert(0, size_t(part.minInteger) - integer.size(), '0');
    std::string fraction = rounded.fractionPart(part.decimals);
    if (part.minDecimals >= 0)
        while (int(fraction.size()) > part.minDecimals && fraction.back() == '0')
            fraction.pop_back();
    const QString thousands = locale ? locale->thousands : QStringLiteral(",");
    const QString decimal = locale ? locale->decimal : QStringLiteral(".");
    // Measured: a text among the digits (not only after them) leaves them ungrouped; one with
    // more digits to its right than there are comes first.
    const bool grouping = part.grouping && std::all_of(part.embedded.begin(), part.embedded.end(),
                                                       [](const auto& text) { return text.first == 0; });
    QString out;
    out.reserve(qsizetype(integer.size()) * 4 / 3 + qsizetype(fraction.size()) + 1);
    auto embedded = [&](size_t right) {
        for (const auto& [position, text] : part.embedded)
            if (size_t(position) == right || (right == integer.size() && size_t(position) > right))
                out += text;
    };
    for (size_t i = 0; i < integer.size(); ++i) {
        if (!part.embedded.empty())
            embedded(integer.size() - i);
        if (grouping && i > 0 && (integer.size() - i) % 3 == 0)
            out += thousands;
        out += QLatin1Char(integer[i]);
    }
    if (!part.embedded.empty())
        embedded(0);
    if (!fraction.empty())
        out += decimal + QString::fromLatin1(fraction.data(), qsizetype(fraction.size()));
    return out;
}

using Part = DataStyles::Part;

} // namespace

namespace {
// A style in place of one the office must show.
DataStyles::Style refusal(const QString& why)
{
    DataStyles::Style style;
    style.refuse(why);
    return style;
}
} // namespace

const DataStyles::Style* DataStyles::lookup(const QString& name, Where from) const
{
    if (name.isEmpty())
        return nullptr;
    const QHash<QString, Style>& content = styles_[int(Where::Content)];
    const QHash<QString, Style>& common = styles_[int(Where::Common)];
    const QHash<QString, Style>& stylesAutomatic = styles_[int(Where::StylesAutomatic)];
    static const Style twice = refusal(QStringLiteral("a data style named in both content.xml and styles.xml"));
    // A volatile style of styles.xml is one the office keeps only for the common styles that
    // use it, and which it loads first of two of one name: left to it.
    static const Style unseen = refusal(QStringLiteral("content.xml naming a volatile data style of styles.xml"));
    static const Style missing = refusal(QStringLiteral("a cell style naming a data style that is not there"));
    if (from == Where::StylesAutomatic) { // a condition of such a style names one beside it
        const auto it = stylesAutomatic.constFind(name);
        return it != stylesAutomatic.constEnd() ? &*it : &missing;
    }
    const Style* loaded = stylesPartAutomatic(name);
    if (from == Where::Content) {
        const int places = int(content.contains(name)) + int(common.contains(name)) + int(loaded != nullptr);
        if (places > 1)
            return &twice;
        if (const auto it = content.constFind(name); it != content.constEnd())
            return &*it;
        if (const auto it = common.constFind(name); it != common.constEnd() && it->isVolatile)
            return &unseen;
        // Measured: a cell of content.xml finds a data style among styles.xml's automatic ones
        // that the office loaded.
        if (loaded)
            return loaded;
    }
    if (const auto it = common.constFind(name); it != common.constEnd())
        return &*it;
    // The office does not look into content.xml for a common style's data style; what it shows
    // then is left to it, as where it finds one among styles.xml's automatic styles.
    static const Style elsewhere = refusal(QStringLiteral("a common cell style naming a data style of another part"));
    return content.contains(name) || loaded ? &elsewhere : &missing;
}

const DataStyles::Style* DataStyles::dateSectionOfText(const Style* style) const
{
    if (!style || style->family != Style::Text || style->maps.size() != 1 ||
        style->maps.front().condition != QLatin1String(">=0") || style->parts.size() != 1 ||
        style->parts.front().kind != Part::TextContent)
        return nullptr;
    const Style& date = find(style->maps.front().style, style->where);
    return date.family == Style::Date && date.maps.empty() && date.locale == style->locale ? &date : nullptr;
}

bool DataStyles::contains(const QString& name) const
{
    // The office does not look into content.xml for a common style's data style, but what it
    // shows then is left to it: such a name counts as there.
    return styles_[int(Where::Common)].contains(name) || styles_[int(Where::Content)].contains(name) ||
           stylesPartAutomatic(name);
}

const DataStyles::Style* DataStyles::stylesPartAutomatic(const QString& name) const
{
    // Measured: the office loads those that styles.xml itself uses, and no others.
    if (!usedInStylesPart_.contains(name))
        return nullptr;
    const auto it = styles_[int(Where::StylesAutomatic)].constFind(name);
    return it == styles_[int(Where::StylesAutomatic)].constEnd() ? nullptr : &*it;
}

const DataStyles::Style& DataStyles::find(const QString& name, Where from) const
{
    if (name.isEmpty())
        needOffice(QStringLiteral("a condition that names no data style"));
    return checked(lookup(name, from));
}

const DataStyles::Style& DataStyles::checked(const Style* style)
{
    if (!style->unsupported.isEmpty())
        needOffice(style->unsupported);
    return *style;
}

DataStyles::Style::Family DataStyles::family(const Style* style)
{
    return style ? style->family : Style::Number;
}

bool DataStyles::isGeneral(const Style* style)
{
    // The general format of another language is not the office's general format of en-US.
    return !style || (!style->locale && style->family == Style::Number && style->maps.empty() &&
                      style->parts.size() == 1 && style->parts[0].kind == Part::Number && style->parts[0].decimals < 0);
}

// The words of a style of literals alone; none for a style with other parts.
std::optional<QString> wordsAlone(const DataStyles::Style& style)
{
    QString words;
    for (const Part& part : style.parts) {
        if (part.kind != Part::Literal)
            return std::nullopt;
        words += part.text;
    }
    return words;
}

bool DataStyles::isStandardGeneral(const Style* style)
{
    if (!style)
        return true;
    if (!isGeneral(style) || style->noIntegerDigits)
        return false;
    const Part& number = style->parts.front();
    return number.minInteger == 1 && !number.grouping && number.displayFactor == 1;
}

bool DataStyles::wordsOnly(const Style& style)
{
    return style.family == Style::Text && style.maps.empty() && style.parts.size() == 1 &&
           style.parts.front().kind == Part::Literal;
}

QString DataStyles::number(const Style* found, double value) const
{
    if (!std::isfinite(value))
        needOffice(QStringLiteral("a number that is not finite"));
    if (!found)
        return generalNumber(value, generalDecimals_);
    const Style& style = checked(found);
    if (style.maps.empty())
        return section(style, value, true);
    // Every section must be there, in the style's own part, for the office to build the
    // format, used or not: it drops a map to another part.
    for (const Map& map : style.maps)
        if (style.where != Where::Common && !styles_[int(style.where)].contains(map.style))
            needOffice(QStringLiteral("a condition naming a data style of another part"));
    // The four-part format: a text style whose sections show the numbers.
    const bool fourParts = style.family == Style::Text;
    for (const Map& map : style.maps) {
        const Style& mapped = find(map.style, style.where);
        if (!mapped.maps.empty())
            needOffice(QStringLiteral("a data style mapping to conditions of its own"));
        const bool numeric = mapped.family == Style::Number || mapped.family == Style::Currency || wordsOnly(mapped);
        if (fourParts ? !numeric : mapped.family != style.family)
            needOffice(QStringLiteral("a data style mapping to a style of another kind"));
        // The office builds one format of all sections in the first one's language.
        if (mapped.locale != style.locale)
            needOffice(QStringLiteral("a data style mapping to a style of another language"));
    }
    // The sections a map names show the value without its sign, which their own text gives.
    const Style* chosen = &style;
    for (const Map& map : style.maps) {
        const bool applies = map.condition == QLatin1String(">=0")  ? value >= 0
                             : map.condition == QLatin1String(">0") ? value > 0
                             : map.condition == QLatin1String("=0") ? value == 0
                                                                    : value < 0;
        if (applies) {
            chosen = &find(map.style, style.where);
            break;
        }
    }
    if (fourParts) {
        if (chosen == &style)
            needOffice(QStringLiteral("a number that no section of a four-part format takes"));
        // A section of words alone, as accounting formats show zero ("-").
        if (const std::optional<QString> words = wordsAlone(*chosen))
            return *words;
    }
    // A percentage's section for negative numbers that writes a minus of its own shows the sign
    // as well (number and currency sections are proved not to).
    if (value < 0 && chosen->family == Style::Percentage)
        for (const Part& part : chosen->parts)
            if (part.kind == Part::Literal && part.text.contains(QLatin1Char('-')))
                needOffice(QStringLiteral("a section for negative numbers with a minus of its own"));
    return section(*chosen, std::fabs(value), false);
}

// A boolean style's text: its locale's words for true and false (measured), the office's own
// (en-US) without one.
QString booleanText(const DataStyles::Style& style, double value)
{
    QString out;
    for (const Part& part : style.parts) {
        if (part.kind == Part::Literal)
            out += part.text;
        else if (part.kind == Part::Boolean && style.locale)
            out += value != 0 ? style.locale->trueWord : style.locale->falseWord;
        else if (part.kind == Part::Boolean)
            out += value != 0 ? QLatin1String("TRUE") : QLatin1String("FALSE");
        else
            needOffice(QStringLiteral("a boolean style with other parts"));
    }
    return out;
}

QString DataStyles::section(const Style& style, double value, bool signShown) const
{
    switch (style.family) {
    case Style::Date:
    case Style::Time:
        return formatDateTime(style, value);
    case Style::Text:
        if (wordsOnly(style))
            return style.parts.front().text;
        if (style.locale)
            needOffice(QStringLiteral("the general format of another language"));
        // A text format leaves numbers in the general one, its own words unshown (measured).
        return generalNumber(value, generalDecimals_);
    case Style::Boolean:
        return booleanText(style, value);
    default:
        break;
    }
    const Part* number = nullptr;
    for (const Part& part : style.parts) {
        if (part.kind == Part::Number) {
            if (number)
                needOffice(QStringLiteral("a data style with two numbers"));
            number = &part;
        } else if (part.kind != Part::Literal && part.kind != Part::Currency) {
            needOffice(QStringLiteral("a number style with a date or text part"));
        }
    }
    // A number style of words alone shows them for every value, without a sign (measured).
    if (!number && style.family == Style::Number)
        if (const std::optional<QString> words = wordsAlone(style))
            return *words;
    if (!number)
        needOffice(QStringLiteral("a number style without digits"));
    if (number->decimals < 0) {
        if (style.parts.size() > 1 || style.family != Style::Number)
            needOffice(QStringLiteral("the general format with other parts"));
        if (!style.locale)
            return generalNumber(signShown ? value : std::fabs(value), generalDecimals_);
        // The general format of another language shows its decimal separator (measured).
        if (generalDecimals_ >= 0)
            needOffice(QStringLiteral("the general format of another language with the document's decimal places"));
        const QString general = generalNumber(signShown ? value : std::fabs(value));
        if (general.contains(QLatin1Char('E')))
            needOffice(QStringLiteral("scientific notation in another language"));
        return QString(general).replace(QLatin1Char('.'), style.locale->decimal);
    }
    if (style.family == Style::Percentage) {
        const bool percentSign = std::any_of(style.parts.begin(), style.parts.end(), [](const Part& p) {
            return p.kind == Part::Literal && p.text.contains(QLatin1Char('%'));
        });
        if (!percentSign)
            needOffice(QStringLiteral("a percentage style without a percent sign"));
    }
    if (std::fabs(value) >= 1e300)
        needOffice(QStringLiteral("a number too large to format"));
    if (number->exponentDigits >= 0)
        return scientific(style, *number, value, signShown);
    if (number->denominatorDigits > 0 || number->denominator > 0)
        return fraction(style, *number, value, signShown);
    if (style.family == Style::Percentage)
        value *= 100;
    // A display factor shows thousands (or millions) as units: the office divides, then rounds.
    value /= number->displayFactor;
    const Digits digits = Digits::rounded(std::fabs(value), number->decimals);
    QString out;
    // A negative number shows its sign before everything else, unless it rounds to zero.
    if (signShown && value < 0 && !digits.zero())
        out += QLatin1Char('-');
    for (const Part& part : style.parts)
        out += part.kind == Part::Number ? formatNumber(part, digits, style.locale) : part.text;
    return out;
}

// Scientific notation: the digits rounded to the mantissa's places as the office rounds (as for
// fixed decimals), then the exponent with its sign.
QString DataStyles::scientific(const Style& style, const Part& number, double value, bool signShown)
{
    if (style.locale)
        needOffice(QStringLiteral("scientific notation in another language"));
    const int significant = number.decimals + 1;
    const Digits direct = Digits::significant(std::fabs(value), significant);
    const int exponent = direct.zero() ? 0 : direct.point - 1;
    std::string mantissa = direct.digits;
    mantissa.resize(size_t(significant), '0');
    QString digits = QString::fromLatin1(mantissa.substr(0, 1));
    if (number.decimals > 0)
        digits += QLatin1Char('.') + QString::fromLatin1(mantissa.substr(1));
    digits += QLatin1String(exponent < 0 ? "E-" : "E+") +
              QStringLiteral("%1").arg(std::abs(exponent), number.exponentDigits, 10, QLatin1Char('0'));
    QString out;
    if (signShown && value < 0 && !direct.zero())
        out += QLatin1Char('-');
    for (const Part& part : style.parts)
        out += part.kind == Part::Number ? digits : part.text;
    return out;
}

// A fraction as the office shows it (measured): the whole part, then the fraction of the rest
// closest to it among the denominators allowed (the smallest denominator of equally close ones),
// or of the fixed denominator, rounded with halves down. A fraction of zero leaves blanks in its
// place, and a whole part of only optional digits shows 0 for it.
QString DataStyles::fraction(const Style& style, const Part& number, double value, bool signShown)
{
    const double magnitude = std::fabs(value);
    if (magnitude >= 2147483648.0) // the office shows an error past its integers' range
        needOffice(QStringLiteral("a fraction of a number too large"));
    qint64 whole = qint64(std::floor(magnitude));
    const double rest = magnitude - double(whole);
    qint64 numerator = 0;
    qint64 denominator = number.denominator;
    if (denominator > 0) {
        const double scaled = rest * double(denominator);
        numerator = qint64(std::floor(scaled));
        if (scaled - double(numerator) > 0.5)
            ++numerator;
    } else {
        denominator = 1;
        double error = rest;
        const qint64 largest = qint64(std::pow(10, number.denominatorDigits)) - 1;
        for (qint64 q = 1; q <= largest && error > 0; ++q) {
            const qint64 below = qint64(std::floor(rest * double(q)));
            for (qint64 p = below; p <= below + 1; ++p) {
                const double e = std::fabs(rest - double(p) / double(q));
                if (e < error) {
                    error = e;
                    numerator = p;
                    denominator = q;
                }
            }
        }
    }
    if (numerator >= denominator) {
        ++whole;
        numerator = 0;
        if (number.denominator == 0)
            denominator = 1;
    }
    auto blanksBefore = [](qint64 n, int width) { return QStringLiteral("%1").arg(n, width, 10, QLatin1Char(' ')); };
    auto blanksAfter = [](qint64 n, int width) { return QStringLiteral("%1").arg(n, -width, 10, QLatin1Char(' ')); };
    const QString shownDenominator =
        number.denominator > 0 ? QString::number(denominator) : blanksAfter(denominator, number.minDenominator);
    QString digits;
    bool zero = false;
    if (number.minInteger < 0) {
        const qint64 improper = whole * denominator + numerator;
        zero = improper == 0;
        digits = blanksBefore(improper, number.minNumerator) + QLatin1Char('/') + shownDenominator;
    } else {
        zero = whole == 0 && numerator == 0;
        Part integer = number;
        integer.minInteger = numerator == 0 ? std::max(number.minInteger, 1) : number.minInteger;
        if (whole > 0 || integer.minInteger > 0)
            digits = formatNumber(integer, Digits::rounded(double(whole), 0), nullptr);
        if (numerator == 0)
            digits += QString(1 + number.minNumerator + 1 + (number.denominator > 0 ? 0 : number.minDenominator),
                              QLatin1Char(' '));
        else
            digits +=
                QLatin1Char(' ') + blanksBefore(numerator, number.minNumerator) + QLatin1Char('/') + shownDenominator;
    }
    QString out;
    if (signShown && value < 0 && !zero)
        out += QLatin1Char('-');
    for (const Part& part : style.parts)
        out += part.kind == Part::Number ? digits : part.text;
    return out;
}

const DataStyles::Style& DataStyles::typeDefault(Style::Family family)
{
    auto part = [](Part::Kind kind, const char* text = "", bool longForm = true) {
        Part p;
        p.kind = kind;
        p.text = QString::fromLatin1(text);
        p.longForm = longForm;
        return p;
    };
    static const Style percentage = [&] {
        Style style;
        style.family = Style::Percentage;
        Part number = part(Part::Number);
        number.decimals = 2;
        number.minInteger = 1;
        style.parts = {number, part(Part::Literal, "%")};
        return style;
    }();
    static const Style date = [&] {
        Style style;
        style.family = Style::Date;
        style.parts = {
            part(Part::Month),           part(Part::Literal, "/"), part(Part::Day),   part(Part::Literal, "/"),
            part(Part::Year, "", false), part(Part::Literal, " "), part(Part::Hours), part(Part::Literal, ":"),
            part(Part::Minutes),         part(Part::Literal, " "), part(Part::AmPm)};
        return style;
    }();
    static const Style time = [&] {
        Style style;
        style.family = Style::Time;
        style.parts = {part(Part::Hours),   part(Part::Literal, ":"), part(Part::Minutes), part(Part::Literal, ":"),
                       part(Part::Seconds), part(Part::Literal, " "), part(Part::AmPm)};
        return style;
    }();
    return family == Style::Percentage ? percentage : family == Style::Date ? date : time;
}

const DataStyles::Style& DataStyles::shortDate()
{
    static const Style style = [] {
        Style s = typeDefault(Style::Date);
        s.parts.resize(5); // up to the year
        return s;
    }();
    return style;
}

const DataStyles::Style& DataStyles::duration()
{
    static const Style style = [] {
        Style s = typeDefault(Style::Time);
        s.parts.resize(5); // without AM/PM
        s.duration = true;
        return s;
    }();
    return style;
}

const DataStyles::Style& DataStyles::standardCurrency()
{
    static const Style style = [] {
        Style s;
        s.family = Style::Currency;
        Part symbol;
        symbol.kind = Part::Currency;
        symbol.text = QStringLiteral("$");
        Part number;
        number.kind = Part::Number;
        number.decimals = 2;
        number.minInteger = 1;
        number.grouping = true;
        s.parts = {symbol, number};
        return s;
    }();
    return style;
}

QString DataStyles::text(const Style* found, const QString& text)
{
    if (!found)
        return text;
    const Style& style = checked(found);
    if (style.family != Style::Text)
        return text; // sections for numbers leave text as it is
    // A four-part format shows text through its own part, the text style, and so does one of
    // a section for values of at least zero and the text alone ("YYYY-MM-DD;@", measured).
    const bool sectionAndText = style.maps.size() == 1 && style.maps.front().condition == QLatin1String(">=0") &&
                                style.parts.size() == 1 && style.parts.front().kind == Part::TextContent;
    if (!style.maps.empty() && style.maps.size() != 3 && !sectionAndText)
        needOffice(QStringLiteral("a text style with conditions"));
    // A text style of words alone leaves a text as it is; a four-part format's text part
    // without the text shows its own words instead (both measured).
    if (wordsOnly(style))
        return text;
    if (std::none_of(style.parts.begin(), style.parts.end(),
                     [](const Part& p) { return p.kind == Part::TextContent; })) {
        const std::optional<QString> words = wordsAlone(style);
        if (!words)
            needOffice(QStringLiteral("a text style without the text"));
        return *words;
    }
    QString out;
    for (const Part& part : style.parts) {
        if (part.kind == Part::Literal)
            out += part.text;
        else if (part.kind == Part::TextContent)
            out += text;
        else
            needOffice(QStringLiteral("a text style with other parts"));
    }
    return out;
}

namespace {
// The digits with every decimal they have, a sign before them when asked.
QString plainDecimal(const Digits& digits, bool negative)
{
    const std::string integer = digits.integerPart();
    const std::string fraction = digits.fractionPart(std::max(0, int(digits.digits.size()) - digits.point));
    QString out = negative ? QStringLiteral("-") : QString();
    out += integer.empty() ? QStringLiteral("0") : QString::fromLatin1(integer);
    if (!fraction.empty())
        out += QLatin1Char('.') + QString::fromLatin1(fraction);
    return out;
}
} // namespace

QString generalNumber(double value, int decimals)
{
    if (!std::isfinite(value))
        needOffice(QStringLiteral("a number that is not finite"));
    const double magnitude = std::fabs(value);
    if (magnitude == 0)
        return QStringLiteral("0");
    if (decimals >= 0) {
        // Limited to that many decimal places, trailing zeros dropped; no sign for what rounds to zero.
        if (magnitude > 1e15)
            needOffice(QStringLiteral("a number the office shows in scientific notation"));
        const Digits digits = Digits::rounded(magnitude, decimals);
        if (digits.zero())
            return QStringLiteral("0");
        return plainDecimal(digits, value < 0);
    }
    // Whole numbers up to 10^15 are shown with all their digits.
    if (magnitude <= 1e15 && value == std::floor(value))
        return QString::number(qint64(value));
    if (magnitude > 1e15)
        needOffice(QStringLiteral("a number the office shows in scientific notation"));
    Digits digits = Digits::general(magnitude);
    if (digits.point > 15) // rounded up past the fixed form's last digit
        needOffice(QStringLiteral("a number the office shows in scientific notation"));
    // Measured: below 10^-4 the office writes the digits out down to 10^-9 where they end within
    // sixteen decimal places, otherwise it shows the mantissa and a two-digit exponent at least.
    const int places = int(digits.digits.size()) - digits.point;
    if (digits.point >= -3 || (digits.point >= -8 && places <= 16))
        return plainDecimal(digits, value < 0);
    const int exponent = digits.point - 1;
    QString out = value < 0 ? QStringLiteral("-") : QString();
    out += QLatin1Char(digits.digits[0]);
    if (digits.digits.size() > 1)
        out += QLatin1Char('.') + QString::fromLatin1(digits.digits.substr(1));
    return out + QStringLiteral("E-%1").arg(-exponent, 2, 10, QLatin1Char('0'));
}

} // namespace odf
