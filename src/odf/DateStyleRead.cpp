// How the office arranges the parts of date and time styles as it reads them: automatically
// ordered dates, its own formats taking the place of a style's, years side by side, and what of
// such styles the reader leaves to it.
#include "DateStyleRead.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace odf {

namespace {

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

} // namespace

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

} // namespace odf
