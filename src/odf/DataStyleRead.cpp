// How the data style elements of a document become styles the reader can show values with, and
// what of them it leaves to the office.
#include "DataStyle.h"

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

// The office arranges an automatically ordered day, month and year as its en-US locale does:
// month, day, year, apart by "/", each in the form the style gives it.
void arrangeAutomatically(DataStyles::Style& style)
{
    using Part = DataStyles::Part;
    auto dayMonthYear = [](const Part& part) {
        return part.kind == Part::Day || part.kind == Part::Month || part.kind == Part::Year;
    };
    std::vector<Part>& parts = style.parts;
    const auto first = std::find_if(parts.begin(), parts.end(), dayMonthYear);
    if (first == parts.end())
        return;
    const auto last = std::find_if(parts.rbegin(), parts.rend(), dayMonthYear).base();
    const Part* found[3] = {}; // month, day, year
    for (auto it = first; it != last; ++it) {
        if (it->kind == Part::Literal)
            continue;
        if (!dayMonthYear(*it))
            return; // something else among them: the checks that follow decide
        const int slot = it->kind == Part::Month ? 0 : it->kind == Part::Day ? 1 : 2;
        if (found[slot])
            return;
        found[slot] = &*it;
    }
    if (!found[0] || !found[1] || !found[2] || found[0]->textual)
        return;
    Part slash;
    slash.text = QStringLiteral("/");
    std::vector<Part> arranged(parts.begin(), first);
    arranged.insert(arranged.end(), {*found[0], slash, *found[1], slash, *found[2]});
    arranged.insert(arranged.end(), last, parts.end());
    parts = std::move(arranged);
}

// An automatically ordered date of another language with a two-digit day and month and a
// four-digit year, and nothing else: measured for every locale of the table, the office shows its
// locale's system date in its place (hu-HU 2008.08.13., zh-CN 2008/8/13). With a two-digit year
// the office's forms differ more (eras, four digits) and are left to it.
void systemDateOfLocale(DataStyles::Style& style, bool longYear)
{
    using Part = DataStyles::Part;
    const QString& form = style.locale->dateForm;
    const bool alone = std::all_of(style.parts.begin(), style.parts.end(), [](const Part& p) {
        return p.kind != Part::Literal || p.text == QLatin1String(".") || p.text == QLatin1String("/") ||
               p.text == QLatin1String("-");
    });
    if (form.isEmpty() || !longYear || !alone || style.parts.empty() || style.parts.front().kind == Part::Literal ||
        style.parts.back().kind == Part::Literal) {
        style.refuse(QStringLiteral("a date or time style of another language"));
        return;
    }
    static const QRegularExpression pieces(QStringLiteral("\\{([DMY])(\\d)\\}|[^{]+"));
    std::vector<Part> parts;
    for (auto it = pieces.globalMatch(form); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        Part part;
        if (m.captured(1).isEmpty()) {
            part.text = m.captured();
        } else {
            const QChar kind = m.captured(1).front();
            part.kind = kind == u'D' ? Part::Day : kind == u'M' ? Part::Month : Part::Year;
            part.longForm = kind == u'Y' ? m.captured(2) == QLatin1String("4") : m.captured(2) == QLatin1String("2");
        }
        parts.push_back(part);
    }
    style.parts = std::move(parts);
}

// How many parts of each kind a style has.
using PartCounts = std::array<int, DataStyles::Part::AmPm + 1>;
PartCounts partCounts(const DataStyles::Style& style)
{
    PartCounts counts{};
    for (const DataStyles::Part& part : style.parts)
        ++counts[part.kind];
    return counts;
}

// A part of one of the office's own formats, put in place of a style's.
DataStyles::Part ownPart(DataStyles::Part::Kind kind, const char* text = "", bool longForm = false,
                         bool textual = false)
{
    DataStyles::Part part;
    part.kind = kind;
    part.text = QString::fromLatin1(text);
    part.longForm = longForm;
    part.textual = textual;
    return part;
}

// An automatically ordered date with a time of day the office shows in one of its own formats
// (measured): with seconds as MM/DD/YYYY HH:MM:SS, with a four-digit year and minutes as
// MM/DD/YYYY HH:MM AM/PM. Other such styles it keeps as written or arranges by rules not known here.
void orderWithTime(DataStyles::Style& style)
{
    using Part = DataStyles::Part;
    const PartCounts counts = partCounts(style);
    const bool longYear = std::any_of(style.parts.begin(), style.parts.end(),
                                      [](const Part& p) { return p.kind == Part::Year && p.longForm; });
    // Numbers only, seconds without a fraction.
    const bool plain = std::none_of(style.parts.begin(), style.parts.end(), [](const Part& p) {
        return p.textual || (p.kind == Part::Seconds && p.decimals > 0);
    });
    if (!counts[Part::Hours] && !counts[Part::Minutes] && !counts[Part::Seconds] && !counts[Part::AmPm])
        return; // a date alone is arranged as the locale orders it
    // The office's own format takes the place of the whole style, its conditions too (measured).
    if (!style.maps.empty()) {
        style.refuse(QStringLiteral("an automatically ordered date with a time of day and conditions"));
        return;
    }
    const bool dateAndTime =
        plain && counts[Part::Day] == 1 && counts[Part::Month] == 1 && counts[Part::Year] == 1 &&
        counts[Part::Hours] == 1 && counts[Part::Minutes] == 1 && !counts[Part::DayOfWeek] &&
        int(style.parts.size()) - counts[Part::Literal] == 5 + counts[Part::Seconds] + counts[Part::AmPm];
    const bool withSeconds = counts[Part::Seconds] == 1 && !counts[Part::AmPm];
    if (!dateAndTime || !(withSeconds || (!counts[Part::Seconds] && longYear))) {
        style.refuse(QStringLiteral("an automatically ordered date with a time of day"));
        return;
    }
    // MM/DD/YYYY HH:MM, then :SS or AM/PM.
    style.parts = {ownPart(Part::Month, "", true), ownPart(Part::Literal, "/"),   ownPart(Part::Day, "", true),
                   ownPart(Part::Literal, "/"),    ownPart(Part::Year, "", true), ownPart(Part::Literal, " "),
                   ownPart(Part::Hours, "", true), ownPart(Part::Literal, ":"),   ownPart(Part::Minutes, "", true)};
    if (withSeconds)
        style.parts.insert(style.parts.end(), {ownPart(Part::Literal, ":"), ownPart(Part::Seconds, "", true)});
    else
        style.parts.insert(style.parts.end(), {ownPart(Part::Literal, " "), ownPart(Part::AmPm)});
    style.automaticOrder = false;
}

// An automatically ordered date the office arranges only where its parts' forms are those of
// one of its own formats (measured): day, month and year in digits, the day and month of two
// digits, as its locale orders them (month/day/year); other forms of its own formats, with
// names or without a part, it shows in that format; any other date it shows as written.
void orderDate(DataStyles::Style& style)
{
    using Part = DataStyles::Part;
    enum Form { None, Short, Long, Name, LongName };
    Form day = None, month = None, year = None, weekday = None;
    for (const Part& part : style.parts) {
        const Form form = part.longForm ? Long : Short;
        if (part.kind == Part::Day)
            day = form;
        else if (part.kind == Part::Month)
            month = part.textual ? (part.longForm ? LongName : Name) : form;
        else if (part.kind == Part::Year)
            year = form;
        else if (part.kind == Part::DayOfWeek)
            weekday = form;
    }
    style.automaticOrder = false;
    if (weekday == None && day == Long && month == Long && year != None) {
        if (!style.maps.empty())
            style.refuse(QStringLiteral("an automatically ordered date with conditions"));
        // Its locale's separators replace those of the style where it has "/", "." or "-".
        QString between;
        bool afterDatePart = false;
        for (const Part& part : style.parts) {
            if (part.kind == Part::Day || part.kind == Part::Month || part.kind == Part::Year) {
                if (afterDatePart && between != QLatin1String("/") && between != QLatin1String(".") &&
                    between != QLatin1String("-"))
                    style.refuse(QStringLiteral("a date the office separates by its locale"));
                afterDatePart = true;
                between.clear();
            } else if (part.kind == Part::Literal) {
                between += part.text;
            } else {
                afterDatePart = false;
            }
        }
        if (style.locale)
            systemDateOfLocale(style, year == Long);
        else
            arrangeAutomatically(style);
        return;
    }
    const struct {
        Form weekday, day, month, year;
    } own[] = {{None, None, Long, Short},      {None, Long, Name, None},      {None, Short, Name, Short},
               {None, Short, Name, Long},      {None, Short, LongName, Long}, {Short, Short, Name, Short},
               {Short, Short, LongName, Long}, {Long, Short, LongName, Long}};
    const bool isOwn = std::any_of(std::begin(own), std::end(own), [&](const auto& format) {
        return format.weekday == weekday && format.day == day && format.month == month && format.year == year;
    });
    if (!isOwn)
        return;
    if (style.locale) { // the office's own formats of another language are not known here
        style.refuse(QStringLiteral("a date or time style of another language"));
        return;
    }
    // Measured: the office's en-US format of these parts takes the place of the whole style,
    // whatever its order and separators. Words of the style's own and conditions are not proved.
    const PartCounts counts = partCounts(style);
    static const QRegularExpression word(QStringLiteral("\\w"));
    const bool plain = std::all_of(style.parts.begin(), style.parts.end(), [&](const Part& p) {
        return p.kind == Part::Literal ? !p.text.contains(word) : counts[p.kind] == 1;
    });
    if (!plain || !style.maps.empty() || style.locale) {
        style.refuse(QStringLiteral("an automatically ordered date in a format of the office's own"));
        return;
    }
    auto formed = [](Part::Kind kind, Form form) {
        return ownPart(kind, "", form == Long || form == LongName, form == Name || form == LongName);
    };
    if (day == None) { // MM/YY
        style.parts = {formed(Part::Month, month), ownPart(Part::Literal, "/"), formed(Part::Year, year)};
        return;
    }
    style.parts.clear();
    if (weekday != None)
        style.parts.insert(style.parts.end(), {formed(Part::DayOfWeek, weekday), ownPart(Part::Literal, ", ")});
    style.parts.insert(style.parts.end(),
                       {formed(Part::Month, month), ownPart(Part::Literal, " "), formed(Part::Day, day)});
    if (year != None)
        style.parts.insert(style.parts.end(), {ownPart(Part::Literal, ", "), formed(Part::Year, year)});
}

// Years side by side are one run of Y in the office's format code, which it reads again in
// four-digit years and a last two-digit one (measured: YYYY YYYY YY YY shows 1980 three times).
void mergeAdjacentYears(DataStyles::Style& style)
{
    using Part = DataStyles::Part;
    std::vector<Part> parts;
    for (size_t i = 0; i < style.parts.size();) {
        if (style.parts[i].kind != Part::Year) {
            parts.push_back(style.parts[i++]);
            continue;
        }
        int letters = 0;
        size_t end = i;
        for (; end < style.parts.size() && style.parts[end].kind == Part::Year; ++end)
            letters += style.parts[end].longForm ? 4 : 2;
        if (end - i == 1) {
            parts.push_back(style.parts[i++]);
            continue;
        }
        Part year = style.parts[i];
        year.longForm = true;
        for (; letters >= 4; letters -= 4)
            parts.push_back(year);
        year.longForm = false;
        if (letters == 2)
            parts.push_back(year);
        i = end;
    }
    style.parts = std::move(parts);
}

// The office reads a date or time style through a format code, where "MM" is a month or minutes
// by what stands around it; only the arrangements whose reading is certain are taken: date parts
// once each, then hours, minutes and seconds in this order, then AM/PM.
void checkDateParts(DataStyles::Style& style)
{
    using Part = DataStyles::Part;
    // It separates day, month and year as its locale does where the style has "/", "." or "-"
    // between them (measured: blanks it keeps): the style's own separators are checked before
    // the parts are arranged.
    mergeAdjacentYears(style);
    if (style.automaticOrder && !style.locale)
        orderWithTime(style);
    if (style.automaticOrder)
        orderDate(style);
    // A letter a part, in the order of Part::Kind: literals count for nothing, the others of
    // a number style ('!') do not belong.
    static const char letters[] = " !!!!dmywHMSA";
    static_assert(sizeof letters == Part::AmPm + 2);
    QString sequence;
    for (const Part& part : style.parts) {
        const char letter = letters[part.kind];
        if (letter == '!') {
            style.refuse(QStringLiteral("a date style with a number or text part"));
            return;
        }
        if (letter != ' ')
            sequence += QLatin1Char(letter);
    }
    static const QRegularExpression dates(QStringLiteral("^(?!.*(.).*\\1)[dmyw]*$"));
    static const QRegularExpression times(QStringLiteral("^(|H|HM|HMS|MS|HA|HMA|HMSA)$"));
    static const QRegularExpression timeLetter(QStringLiteral("[HMSA]"));
    static const QRegularExpression notDayMonthYear(QStringLiteral("[^mdy]"));
    // Years side by side are one place of the date (see mergeAdjacentYears).
    static const QRegularExpression years(QStringLiteral("y+"));
    sequence.replace(years, QStringLiteral("y"));
    const qsizetype firstTime = sequence.indexOf(timeLetter);
    const QString datePart = firstTime < 0 ? sequence : sequence.left(firstTime);
    const QString timePart = firstTime < 0 ? QString() : sequence.mid(firstTime);
    // The office puts the parts of an automatically ordered date in its locale's order.
    QString order = datePart;
    order.remove(notDayMonthYear);
    if (style.automaticOrder && !QStringLiteral("mdy").contains(order) && order != QLatin1String("my"))
        style.refuse(QStringLiteral("a date the office orders by its locale"));
    if (!dates.match(datePart).hasMatch() || !times.match(timePart).hasMatch() || sequence.isEmpty() ||
        (style.family == DataStyles::Style::Time && !datePart.isEmpty()) ||
        (style.duration && (timePart.isEmpty() || timePart.contains(QLatin1Char('A')) || !datePart.isEmpty())))
        style.refuse(QStringLiteral("a date style of an unusual arrangement"));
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

// A date style taken from its locale's formats and ordered by it is shown in one of the office's
// own en-US formats, whatever the order and widths written (measured): day, month and year as
// the short date, with the weekday as the long date, with hours and minutes as the standard date
// and time. Other sets of parts are left to the office.
bool systemDate(DataStyles::Style& style)
{
    using Part = DataStyles::Part;
    if (style.family != DataStyles::Style::Date || !style.automaticOrder || !style.maps.empty())
        return false;
    const PartCounts counts = partCounts(style);
    const bool date = counts[Part::Day] == 1 && counts[Part::Month] == 1 && counts[Part::Year] == 1;
    const int others = int(style.parts.size()) - counts[Part::Literal] - 3;
    if (!date || counts[Part::Currency] || counts[Part::Number] || counts[Part::TextContent] || counts[Part::Boolean])
        return false;
    const bool clock = counts[Part::Hours] == 1 && counts[Part::Minutes] == 1;
    if (others == 0) {
        style.parts = {ownPart(Part::Month), ownPart(Part::Literal, "/"), ownPart(Part::Day),
                       ownPart(Part::Literal, "/"), ownPart(Part::Year)};
    } else if (others == 1 && counts[Part::DayOfWeek] == 1) {
        style.parts = {
            ownPart(Part::DayOfWeek, "", true), ownPart(Part::Literal, ", "), ownPart(Part::Month, "", true, true),
            ownPart(Part::Literal, " "),        ownPart(Part::Day),           ownPart(Part::Literal, ", "),
            ownPart(Part::Year, "", true)};
    } else if (clock && (others == 2 || (others == 3 && counts[Part::AmPm] == 1))) {
        style.parts = DataStyles::typeDefault(DataStyles::Style::Date).parts;
    } else {
        return false;
    }
    style.automaticOrder = false;
    return true;
}

// Digits read alike in every language; names and AM/PM are the locale's own, where the
// table knows them; a fraction's separator and an order of the locale's own are not known.
// Digits read alike in every language; names and AM/PM are the locale's own, where the table
// knows them; a fraction of a second's separator is not known. Measured for every locale of the
// table: an automatically ordered date of digits alone shows as the locale's system date (see
// orderDate); with a time of day it is not known.
void checkLocaleDateParts(DataStyles::Style& style)
{
    using Style = DataStyles::Style;
    using Part = DataStyles::Part;
    if (!style.locale || (style.family != Style::Date && style.family != Style::Time))
        return;
    const bool names = !style.locale->names.isEmpty();
    const bool unknown = std::any_of(style.parts.begin(), style.parts.end(), [names](const Part& p) {
        return (!names &&
                ((p.kind == Part::Month && p.textual) || p.kind == Part::DayOfWeek || p.kind == Part::AmPm)) ||
               (p.kind == Part::Seconds && p.decimals > 0);
    });
    const PartCounts counts = partCounts(style);
    const bool orderedByLocale = style.automaticOrder && !style.locale->dateForm.isEmpty() && !counts[Part::Hours] &&
                                 !counts[Part::Minutes] && !counts[Part::Seconds] && !counts[Part::AmPm] &&
                                 !counts[Part::DayOfWeek];
    if (unknown || (style.automaticOrder && !orderedByLocale))
        style.refuse(QStringLiteral("a date or time style of another language"));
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
