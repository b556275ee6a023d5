// How the data style elements of a document become styles the reader can show values with, and
// what of them it leaves to the office.
#include "DataStyle.h"
#include "DateStyleRead.h"

#include "Xml.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace odf {

namespace {

bool readInt(const XmlValue& text, int& value)
{
    return text.toInteger(value) && value >= 0;
}

// The element's attribute in the data style namespace or, for LibreOffice's own extensions,
// in its namespace.
XmlValue numberAttribute(XmlStream& in, const char* name)
{
    const XmlValue value = in.attribute(Ns::Number, name);
    return value.isNull() ? in.attribute(Ns::Loext, name) : value;
}

// A literal text or a currency symbol.
void readText(XmlStream& in, DataStyles::Style& style, const QString& name, DataStyles::Part& part)
{
    using Part = DataStyles::Part;
    const XmlValue language = in.attribute(Ns::Number, "language");
    const XmlValue country = in.attribute(Ns::Number, "country");
    const bool enUsSymbol = (language.isEmpty() || language == "en") && (country.isEmpty() || country == "US");
    part.foreignSymbol = !enUsSymbol;
    if (part.foreignSymbol)
        part.symbolLocale = localeFacts(language.toString(), country.toString());
    // The symbol of the style's own language, named again or not.
    const bool localeSymbol = style.locale && (language.isEmpty() || language.toString() == style.locale->language) &&
                              (country.isEmpty() || country.toString() == style.locale->country) &&
                              in.attribute(Ns::Number, "script").isEmpty() &&
                              in.attribute(Ns::Number, "rfc-language-tag").isEmpty();
    part.text = in.elementText(); // the attributes are gone after it
    if (name == QLatin1String("currency-symbol")) {
        part.kind = Part::Currency;
        // Without a symbol of its own, the office shows its locale's, or that of the
        // language the element names.
        if (part.text.isEmpty()) {
            part.filledIn = true;
            // The office unquotes a literal right before the symbol it fills in; measured in
            // a style of another language, that changes the literal's text.
            if (style.locale && !style.parts.empty() && style.parts.back().kind == Part::Literal)
                style.refuse(QStringLiteral("a literal right before the locale's currency symbol"));
            if (localeSymbol)
                part.text = style.locale->currency;
            else if (enUsSymbol && !style.locale)
                part.text = QStringLiteral("$");
            else
                style.refuse(QStringLiteral("a currency symbol of another language"));
        }
        if (std::any_of(style.parts.begin(), style.parts.end(), [](const Part& p) { return p.kind == Part::Currency; }))
            style.refuse(QStringLiteral("a data style with two currency symbols"));
    }
    if (name == QLatin1String("text") && style.family == DataStyles::Style::Number &&
        part.text.contains(QLatin1Char('%')))
        style.refuse(QStringLiteral("a percent sign in a number style"));
    // The office leaves a lone separator or space unquoted in some styles, where the format
    // code of another language may read it as one of its own separators.
    if (name == QLatin1String("text") && style.locale && style.family != DataStyles::Style::Date &&
        style.family != DataStyles::Style::Time) {
        const QString bare = part.text.trimmed();
        if (bare.size() <= 1 && (bare.isEmpty() || QStringLiteral(".,'").contains(bare) ||
                                 bare == style.locale->decimal || bare == style.locale->thousands))
            style.refuse(QStringLiteral("a lone separator in a data style of another language"));
        // Measured: the office shows a no-break space of such a literal as a plain one.
        if (part.text.contains(QChar(0x00A0)) || part.text.contains(QChar(0x202F)))
            style.refuse(QStringLiteral("a no-break space in a data style of another language"));
    }
}

// A number: its decimal places, integer digits, grouping and display factor.
void readNumber(XmlStream& in, DataStyles::Style& style, DataStyles::Part& part)
{
    using Part = DataStyles::Part;
    part.kind = Part::Number;
    // Without decimal places the number is shown in the general format.
    // The office reads decimal places only in the data style namespace; LibreOffice's own
    // attribute alone means something else to it.
    const XmlValue decimals = in.attribute(Ns::Number, "decimal-places");
    if (decimals.isNull() && !in.attribute(Ns::Loext, "decimal-places").isNull())
        style.refuse(QStringLiteral("decimal places only in LibreOffice's namespace"));
    if (decimals.isNull())
        part.decimals = -1;
    else if (!readInt(decimals, part.decimals) || part.decimals > 15)
        style.refuse(QStringLiteral("a number with an unusual count of decimal places"));
    const XmlValue minInteger = numberAttribute(in, "min-integer-digits");
    if (minInteger.isNull())
        style.noIntegerDigits = true;
    part.minInteger = 0;
    if (!minInteger.isNull() && (!readInt(minInteger, part.minInteger) || part.minInteger > 30))
        style.refuse(QStringLiteral("a number with an unusual count of integer digits"));
    const XmlValue minDecimals = numberAttribute(in, "min-decimal-places");
    if (!minDecimals.isNull() && !readInt(minDecimals, part.minDecimals))
        style.refuse(QStringLiteral("a damaged count of decimal places"));
    // The office then shows more decimals than the style's own count.
    if (!minDecimals.isNull() && (part.decimals < 0 || part.minDecimals > part.decimals))
        style.refuse(QStringLiteral("more decimal places kept than shown"));
    // An empty decimal replacement drops the trailing zeros that no minimum keeps (measured).
    const XmlValue replacement = in.attribute(Ns::Number, "decimal-replacement");
    if (minDecimals.isNull() && !replacement.isNull() && replacement.isEmpty() && part.decimals > 0)
        part.minDecimals = 0;
    part.grouping = in.attribute(Ns::Number, "grouping") == "true";
    // The office keeps only factors of thousands, as the commas after a format's digits.
    const XmlValue factor = in.attribute(Ns::Number, "display-factor");
    if (!factor.isNull()) {
        if (factor == "1000" || factor == "1000000" || factor == "1000000000")
            part.displayFactor = factor.toString().toDouble();
        else if (factor != "1")
            style.refuse(QStringLiteral("a display factor other than thousands"));
        if ((style.family != DataStyles::Style::Number && style.family != DataStyles::Style::Currency) ||
            part.decimals < 0)
            style.refuse(QStringLiteral("a display factor outside a number or currency style"));
        // The office writes the factor as trailing thousands separators; measured, a locale's
        // no-break space there is not read back as a factor, and others are not proved.
        if (style.locale && style.locale->thousands != QLatin1String(",") &&
            style.locale->thousands != QLatin1String("."))
            style.refuse(QStringLiteral("a display factor in a locale whose thousands separator is no comma or point"));
    }
    for (const XmlStream::Attribute& a : in.attributes())
        if (a.name != "decimal-places" && a.name != "min-integer-digits" && a.name != "min-decimal-places" &&
            a.name != "grouping" && a.name != "display-factor" && !(a.name == "decimal-replacement" && a.value.empty()))
            style.refuse(QStringLiteral("a number with %1")
                             .arg(QString::fromUtf8(a.qualified.data(), qsizetype(a.qualified.size()))));
    // Texts among the digits, as in "00000-0000".
    while (in.nextChild()) {
        int position = -1;
        if (in.is(Ns::Number, "embedded-text") && readInt(in.attribute(Ns::Number, "position"), position) &&
            position <= 30 && !style.locale) {
            const QString text = in.elementText();
            // The office quotes the text in its format code; quotes and escapes within are not proved.
            if (text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\\')))
                style.refuse(QStringLiteral("a quote within a number"));
            part.embedded.emplace_back(position, text);
        } else {
            style.refuse(QStringLiteral("text within a number"));
            in.skip();
        }
    }
}

// Whether the element just started holds nothing more: the office's vocabulary within a
// number part, other than its texts, is not the reader's.
void expectNoChildren(XmlStream& in, DataStyles::Style& style)
{
    while (in.nextChild()) {
        style.refuse(QStringLiteral("text within a number"));
        in.skip();
    }
}

// Scientific notation as "0.00E+00": one integer digit, the given decimals and exponent
// digits; the rest of its vocabulary (engineering intervals, forced signs) is the office's.
void readScientific(XmlStream& in, DataStyles::Style& style, DataStyles::Part& part)
{
    using Part = DataStyles::Part;
    part.kind = Part::Number;
    int exponent = 0;
    bool usual = readInt(in.attribute(Ns::Number, "decimal-places"), part.decimals) && part.decimals <= 15 &&
                 readInt(in.attribute(Ns::Number, "min-exponent-digits"), exponent) && exponent >= 1 && exponent <= 5 &&
                 in.attribute(Ns::Number, "min-integer-digits") == "1" && style.family == DataStyles::Style::Number;
    // What the office writes itself, with the values that change nothing.
    for (const XmlStream::Attribute& a : in.attributes()) {
        const std::string_view value = a.value;
        usual = usual &&
                (a.name == "decimal-places" || a.name == "min-exponent-digits" ||
                 (a.name == "min-integer-digits" && value == "1") || (a.name == "exponent-interval" && value == "1") ||
                 (a.name == "forced-exponent-sign" && value == "true") ||
                 (a.name == "min-decimal-places" && value == std::to_string(part.decimals)));
    }
    if (!usual)
        style.refuse(QStringLiteral("scientific notation of an unusual form"));
    part.minInteger = 1;
    part.exponentDigits = exponent;
    expectNoChildren(in, style);
}

// A fraction as the office writes the forms "# ?/?", "?/??" and "# ?/8": a whole part or none,
// numerator digits, and a fixed denominator or the closest of up to three digits. Other forms
// (numerators of optional digits, own separators) are the office's.
void readFraction(XmlStream& in, DataStyles::Style& style, DataStyles::Part& part)
{
    part.kind = DataStyles::Part::Number;
    part.decimals = 0;
    bool usual = style.family == DataStyles::Style::Number && !style.locale;
    const XmlValue minInteger = in.attribute(Ns::Number, "min-integer-digits");
    part.minInteger = -1;
    if (!minInteger.isNull())
        usual = usual && readInt(minInteger, part.minInteger) && part.minInteger <= 30;
    usual = usual && readInt(in.attribute(Ns::Number, "min-numerator-digits"), part.minNumerator) &&
            part.minNumerator >= 1 && part.minNumerator <= 9;
    const XmlValue fixed = in.attribute(Ns::Number, "denominator-value");
    if (!fixed.isNull()) {
        usual = usual && readInt(fixed, part.denominator) && part.denominator >= 1 && part.denominator <= 9999 &&
                in.attribute(Ns::Number, "min-denominator-digits").isNull();
    } else {
        usual = usual && readInt(in.attribute(Ns::Number, "min-denominator-digits"), part.minDenominator) &&
                part.minDenominator <= 3;
        // The largest denominator is all nines; measured, the office takes it over the minimum.
        part.denominatorDigits = std::max(part.minDenominator, 1);
        const XmlValue largest = in.attribute(Ns::Number, "max-denominator-value");
        int value = 0;
        if (!largest.isNull()) {
            usual = usual && readInt(largest, value);
            const QByteArray nines = QByteArray::number(value);
            usual = usual && nines.count('9') == nines.size() && nines.size() >= part.denominatorDigits &&
                    nines.size() <= 3;
            part.denominatorDigits = int(nines.size());
        }
    }
    for (const XmlStream::Attribute& a : in.attributes()) {
        const std::string_view name = a.name;
        int digits = 0;
        if (name == "max-numerator-digits" || name == "max-denominator-digits")
            usual = usual && readInt(XmlValue(a.value), digits) &&
                    (name == "max-numerator-digits" ? digits == part.minNumerator
                                                    : digits == part.denominatorDigits && part.denominator == 0);
        else if (name == "grouping")
            part.grouping = a.value == "true";
        else
            usual = usual &&
                    (name == "min-integer-digits" || name == "min-numerator-digits" || name == "denominator-value" ||
                     name == "min-denominator-digits" || name == "max-denominator-value");
    }
    if (!usual)
        style.refuse(QStringLiteral("a fraction of an unusual form"));
    expectNoChildren(in, style);
}

DataStyles::Part readPart(XmlStream& in, DataStyles::Style& style)
{
    using Part = DataStyles::Part;
    const QString name = QString::fromUtf8(in.name().data(), qsizetype(in.name().size()));
    Part part;
    part.kind = Part::Literal;
    part.longForm = in.attribute(Ns::Number, "style") == "long";
    const XmlValue calendar = in.attribute(Ns::Number, "calendar");
    if (!calendar.isEmpty() && calendar != "gregorian")
        style.refuse(QStringLiteral("a calendar other than the Gregorian"));
    if (name == QLatin1String("text") || name == QLatin1String("currency-symbol")) {
        readText(in, style, name, part);
        return part;
    }
    if (name == QLatin1String("number")) {
        readNumber(in, style, part);
        return part;
    }
    if (name == QLatin1String("scientific-number")) {
        readScientific(in, style, part);
        return part;
    }
    if (name == QLatin1String("fraction")) {
        readFraction(in, style, part);
        return part;
    }
    static const QHash<QString, Part::Kind> kinds = {
        {QStringLiteral("text-content"), Part::TextContent},
        {QStringLiteral("boolean"), Part::Boolean},
        {QStringLiteral("day"), Part::Day},
        {QStringLiteral("month"), Part::Month},
        {QStringLiteral("year"), Part::Year},
        {QStringLiteral("day-of-week"), Part::DayOfWeek},
        {QStringLiteral("hours"), Part::Hours},
        {QStringLiteral("minutes"), Part::Minutes},
        {QStringLiteral("seconds"), Part::Seconds},
        {QStringLiteral("am-pm"), Part::AmPm},
    };
    const auto kind = kinds.constFind(name);
    if (kind == kinds.constEnd()) {
        style.refuse(QStringLiteral("<number:%1>").arg(name));
    } else {
        part.kind = *kind;
        part.textual = in.attribute(Ns::Number, "textual") == "true";
        if (part.kind == Part::Seconds && !readInt(numberAttribute(in, "decimal-places"), part.decimals))
            part.decimals = 0;
    }
    in.skip();
    return part;
}

// The locale a style names by language and country, by number:rfc-language-tag, or by both
// where they agree; null for anything else (a script, a variant, a locale not in the table).
const LocaleFacts* otherLocale(const QString& language, const QString& country, const QString& tag, XmlStream& in)
{
    // Measured: the office shows a style that names its language by style:rfc-language-tag in
    // en-US, but what it makes of one that also names it otherwise is not.
    if (!in.attribute(Ns::Number, "script").isEmpty() || !in.attribute(Ns::Style, "rfc-language-tag").isEmpty())
        return nullptr;
    QString fromTag[2];
    if (!tag.isEmpty()) {
        const QStringList parts = tag.split(QLatin1Char('-'));
        if (parts.size() != 2 || (!language.isEmpty() && parts[0] != language) ||
            (!country.isEmpty() && parts[1] != country))
            return nullptr;
        fromTag[0] = parts[0];
        fromTag[1] = parts[1];
    }
    const QString& lang = language.isEmpty() ? fromTag[0] : language;
    const QString& land = country.isEmpty() ? fromTag[1] : country;
    if (lang.isEmpty() || land.isEmpty())
        return nullptr;
    return localeFacts(lang, land);
}

// What the office shows its own way, seen once the style is whole.
void checkWhole(DataStyles::Style& style)
{
    using Style = DataStyles::Style;
    using Part = DataStyles::Part;
    if ((style.family == Style::Date || style.family == Style::Time) && style.unsupported.isEmpty())
        checkDateParts(style);
    // Measured: the office shows a style of one bare number without integer digits in a
    // format of its own ("#,###.00"), and a text style without the text's place in it its own way.
    if (style.family == Style::Number && style.noIntegerDigits && style.parts.size() == 1 && style.maps.empty())
        style.refuse(QStringLiteral("a number without integer digits alone"));
    // Measured in every section: it leaves the literals " ", "  " and " -" unquoted in its format
    // code, where leading blanks fall away; any other literal it keeps as written.
    // Before a symbol it fills in, it drops them from other literals too (" €" shows as "€").
    if (style.family == Style::Currency && !style.parts.empty() && style.parts.front().kind == Part::Literal) {
        QString& text = style.parts.front().text;
        if (text == QLatin1String(" ") || text == QLatin1String("  ") || text == QLatin1String(" -"))
            text = text.trimmed();
        else if ((text.isEmpty() || text.front().isSpace()) && style.parts.size() > 1 &&
                 style.parts[1].kind == Part::Currency && style.parts[1].filledIn)
            style.refuse(QStringLiteral("a currency style beginning with blanks"));
    }
    // The office keeps the sections of a format in this order; others it arranges its own way.
    QStringList conditions;
    for (const DataStyles::Map& map : style.maps)
        conditions << map.condition;
    const QString pattern = conditions.join(QLatin1Char(';'));
    // A text style with sections for positive, negative and zero numbers is the office's
    // four-part format (numbers; negatives; zero; text), as accounting formats are written.
    const bool fourParts = style.family == Style::Text && pattern == QLatin1String(">0;<0;=0");
    // (A four-part format's text part without the text matters only to a text, which it hands over.)
    // A text style of words alone shows them for a number, alone or as a section (measured).
    if (style.family == Style::Text && !fourParts && !DataStyles::wordsOnly(style) &&
        std::none_of(style.parts.begin(), style.parts.end(), [](const Part& p) { return p.kind == Part::TextContent; }))
        style.refuse(QStringLiteral("a text style without the text"));
    if (!pattern.isEmpty() && pattern != QLatin1String(">=0") && pattern != QLatin1String(">0;<0") && !fourParts)
        style.refuse(QStringLiteral("a data style with the conditions %1").arg(pattern));
}

} // namespace

void DataStyles::read(XmlStream& in, Where where)
{
    static const QHash<QString, Style::Family> families = {
        {QStringLiteral("number-style"), Style::Number},     {QStringLiteral("percentage-style"), Style::Percentage},
        {QStringLiteral("currency-style"), Style::Currency}, {QStringLiteral("date-style"), Style::Date},
        {QStringLiteral("time-style"), Style::Time},         {QStringLiteral("boolean-style"), Style::Boolean},
        {QStringLiteral("text-style"), Style::Text},
    };
    const QString name = in.attribute(Ns::Style, "name").toString();
    Style style;
    style.where = where;
    const QString element = QString::fromUtf8(in.name().data(), qsizetype(in.name().size()));
    const auto family = families.constFind(element);
    if (family == families.constEnd())
        style.refuse(QStringLiteral("<number:%1>").arg(element));
    else
        style.family = *family;
    // The office's own locale is en-US; a style of another language has other separators and
    // names. A number, percentage or currency style of a language in the table of locale facts is
    // shown with that locale's separators; names and orders of dates are not known here.
    const XmlValue language = in.attribute(Ns::Number, "language");
    const XmlValue country = in.attribute(Ns::Number, "country");
    const QString tag = in.attribute(Ns::Number, "rfc-language-tag").toString();
    if ((!language.isEmpty() && language != "en") || (!country.isEmpty() && country != "US") ||
        !in.attribute(Ns::Number, "script").isEmpty() || !tag.isEmpty() ||
        !in.attribute(Ns::Style, "rfc-language-tag").isEmpty()) {
        style.locale = otherLocale(language.toString(), country.toString(), tag, in);
        if (!style.locale || (style.family == Style::Boolean && style.locale->trueWord.isEmpty()))
            style.refuse(QStringLiteral("a data style of another language"));
    }
    if (!in.attribute(Ns::Number, "transliteration-format").isEmpty())
        style.refuse(QStringLiteral("a data style with other numerals"));
    style.duration = in.attribute(Ns::Number, "truncate-on-overflow") == "false";
    style.isVolatile = in.attribute(Ns::Style, "volatile") == "true";
    style.automaticOrder = in.attribute(Ns::Number, "automatic-order") == "true";
    // A style without a language is shown in the office's own, en-US; one taken whole from its
    // language's formats is left to the office unless it is a date style of en-US.
    const bool fromLocale = in.attribute(Ns::Number, "format-source") == "language";
    while (in.nextChild()) {
        if (in.is(Ns::Style, "text-properties")) {
            in.skip(); // colours do not change the text
        } else if (in.is(Ns::Style, "map")) {
            QString condition = in.attribute(Ns::Style, "condition").toString();
            condition.remove(QLatin1Char(' '));
            if (condition.startsWith(QLatin1String("value()")))
                condition = condition.mid(7);
            style.maps.push_back({condition, in.attribute(Ns::Style, "apply-style-name").toString()});
            in.skip();
        } else if ((in.ns() == Ns::Number || in.ns() == Ns::Loext) && in.name() == "fill-character" &&
                   (style.family == Style::Number || style.family == Style::Currency ||
                    style.family == Style::Percentage)) {
            in.skip(); // measured: the text of a cell leaves the filling out
        } else if (in.ns() == Ns::Number || in.is(Ns::Loext, "text")) {
            style.parts.push_back(readPart(in, style)); // LibreOffice's own text is a text too
        } else {
            style.refuse(QStringLiteral("<%1> in a data style").arg(in.qualifiedName()));
            in.skip();
        }
    }
    checkLocaleDateParts(style);
    if (fromLocale && !style.locale && style.family == Style::Date && style.automaticOrder) {
        if (!systemDate(style))
            style.refuse(QStringLiteral("a data style arranged by its locale"));
    } else if (fromLocale && (style.locale || (style.family != Style::Date && (language != "en" || country != "US")))) {
        style.refuse(QStringLiteral("a data style arranged by its locale"));
    }
    checkWhole(style);
    if (name.isEmpty())
        return; // no cell can name it
    if (!styles_[int(where)].contains(name))
        styles_[int(where)].insert(name, style);
}

} // namespace odf
