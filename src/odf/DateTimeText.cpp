// The text of a date or time value in a date or time style, as the office shows it.
#include "DateTimeText.h"

#include "Calendar.h"
#include "Xml.h"

#include <cmath>
#include <cstdio>

namespace odf {

namespace {

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
const char* const kWeekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

QString padded(qint64 n, int width)
{
    return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
}

bool isTimePart(DataStyles::Part::Kind kind)
{
    return kind == DataStyles::Part::Hours || kind == DataStyles::Part::Minutes || kind == DataStyles::Part::Seconds;
}

using Part = DataStyles::Part;

// What a date or time style shows.
struct Shown {
    int secondDecimals = 0;
    bool seconds = false;
    bool amPm = false;
    bool date = false; // a day, month, year or weekday
    const Part* firstTime = nullptr;
};

Shown shownOf(const DataStyles::Style& style)
{
    Shown shown;
    for (const Part& part : style.parts) {
        if (part.kind == Part::Seconds) {
            shown.seconds = true;
            shown.secondDecimals = part.decimals;
        }
        if (part.kind == Part::AmPm)
            shown.amPm = true;
        if (!shown.firstTime && isTimePart(part.kind))
            shown.firstTime = &part;
    }
    shown.date = std::any_of(style.parts.begin(), style.parts.end(), [](const Part& p) {
        return p.kind == Part::Day || p.kind == Part::Month || p.kind == Part::Year || p.kind == Part::DayOfWeek;
    });
    return shown;
}

// The value in units of the shortest shown time, as the office counts them: first to fifteen
// significant digits as it approximates, then whole seconds cut off and fractions rounded (a
// clock), or rounded (a duration, made positive).
qint64 shownUnits(const DataStyles::Style& style, const Shown& shown, double serial)
{
    if (shown.secondDecimals > 6)
        needOffice(QStringLiteral("seconds with more than six decimals"));
    // The office gives up on durations of 2^32 seconds or more ("#FMT", measured).
    if (style.duration && std::fabs(serial) * 86400 >= 4294967295.0)
        needOffice(QStringLiteral("a duration of 2^32 seconds or more"));
    if (style.duration && serial < 0)
        serial = -serial;
    const double scale = 86400.0 * std::pow(10.0, shown.secondDecimals);
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.14e", serial * scale);
    const double units = std::strtod(buffer, nullptr);
    // Far from the null date a double no longer holds the seconds exactly.
    if (std::fabs(units) > 1e12)
        needOffice(QStringLiteral("a time too far from the null date"));
    const bool rounds = style.duration || shown.secondDecimals > 0;
    // Halfway between two shown units, the office's arithmetic may round either way.
    if (rounds && std::fabs(units - std::floor(units) - 0.5) < 1e-6 + 1e-12 * std::fabs(units))
        needOffice(QStringLiteral("a time on the edge of rounding"));
    double whole = rounds ? std::floor(units + 0.5) : std::floor(units);
    // A clock's fraction of a second is rounded apart from its whole seconds, and short of the
    // next second it stays at the last fraction shown (measured: 0.996 s as "00.99").
    if (!style.duration && shown.secondDecimals > 0) {
        const double perSecond = std::pow(10.0, shown.secondDecimals);
        const double seconds = std::floor(units / perSecond);
        whole = std::min(whole, seconds * perSecond + perSecond - 1);
    }
    // A clock cut off just before midnight is shown as the next day where the date is shown too
    // (measured): such values are left to the office.
    const double days = units / scale;
    if (shown.date && shown.firstTime && (days - std::floor(days)) * 86400 >= 86399.5)
        needOffice(QStringLiteral("a time just before midnight"));
    if (!std::isfinite(whole) || std::fabs(whole) > 1e17)
        needOffice(QStringLiteral("a date out of range"));
    // With a date, the office takes the second of the day from the value's last bits, not from
    // its approximation (measured: 1972-04-02T17:27:35 shows 17:27:34); where the two differ,
    // it is asked.
    if (shown.date && shown.seconds && !style.duration) {
        const double ofDay = (serial - std::floor(serial)) * 86400.0;
        const double perSecond = std::pow(10.0, shown.secondDecimals);
        const double shownSecond = std::floor(std::floor(whole / perSecond) - std::floor(serial) * 86400.0);
        if (std::floor(ofDay) != shownSecond)
            needOffice(QStringLiteral("a date's time on the edge of a second"));
    }
    return qint64(whole);
}

// A value as the parts of a date and a clock.
struct Moment {
    qint64 day = 0; // serial day number
    CivilDate date;
    qint64 hours = 0;
    qint64 minutes = 0;
    qint64 seconds = 0;
    qint64 fraction = 0; // of a second, in the units shown
};

// The moment of a value in shown units (total).
Moment momentOf(const DataStyles::Style& style, const Shown& shown, qint64 total)
{
    const qint64 perDay = qint64(86400.0 * std::pow(10.0, shown.secondDecimals));
    const qint64 perSecond = qint64(std::pow(10.0, shown.secondDecimals));
    Moment moment;
    moment.day = total / perDay;
    qint64 rest = total % perDay;
    if (rest < 0) {
        rest += perDay;
        --moment.day;
    }
    if (shown.date && (moment.day < kFirstGregorianSerial || moment.day > kLastSerial))
        needOffice(QStringLiteral("a date before 1582 or after 9999"));
    moment.hours = rest / (3600 * perSecond);
    moment.minutes = rest / (60 * perSecond) % 60;
    moment.seconds = rest / perSecond % 60;
    moment.fraction = rest % perSecond;
    // An elapsed time counts its first part, hours or minutes, past the next unit.
    if (style.duration && shown.firstTime->kind == Part::Hours)
        moment.hours = total / perSecond / 3600;
    else if (style.duration)
        moment.minutes = total / perSecond / 60;
    moment.date = dateOf(moment.day);
    return moment;
}

// A name of the style's language: a month, a day or AM/PM.
QString localName(const DataStyles::Style& style, int index)
{
    if (style.locale->names.size() != kNameCount)
        needOffice(QStringLiteral("a date style naming in another language"));
    return style.locale->names[index];
}

// The parts of a date or time style, filled in with a moment.
QString render(const DataStyles::Style& style, const Shown& shown, const Moment& moment)
{
    QString out;
    for (const Part& part : style.parts) {
        switch (part.kind) {
        case Part::Literal:
            out += part.text;
            break;
        case Part::Day:
            out += padded(moment.date.day, part.longForm ? 2 : 1);
            break;
        case Part::Month: {
            const int month = moment.date.month;
            if (part.textual && style.locale)
                out += localName(style, (part.longForm ? kMonthNames : kShortMonthNames) + month - 1);
            else if (part.textual)
                out += part.longForm ? QLatin1String(kMonths[month - 1]) : QLatin1String(kMonths[month - 1], 3);
            else
                out += padded(month, part.longForm ? 2 : 1);
            break;
        }
        case Part::Year:
            out += part.longForm ? padded(moment.date.year, 4) : padded(moment.date.year % 100, 2);
            break;
        case Part::DayOfWeek: {
            const int weekday = weekdayOf(moment.day);
            if (style.locale)
                out += localName(style, (part.longForm ? kDayNames : kShortDayNames) + weekday);
            else
                out += part.longForm ? QLatin1String(kWeekdays[weekday]) : QLatin1String(kWeekdays[weekday], 3);
            break;
        }
        case Part::Hours: {
            qint64 h = moment.hours;
            if (shown.amPm && !style.duration)
                h = h % 12 == 0 ? 12 : h % 12;
            out += padded(h, part.longForm ? 2 : 1);
            break;
        }
        case Part::Minutes:
            out += padded(moment.minutes, part.longForm ? 2 : 1);
            break;
        case Part::Seconds:
            out += padded(moment.seconds, part.longForm ? 2 : 1);
            if (part.decimals > 0)
                out += QLatin1Char('.') + padded(moment.fraction, part.decimals);
            break;
        case Part::AmPm:
            if (style.locale)
                out += localName(style, moment.hours < 12 ? kAmName : kPmName);
            else
                out += moment.hours < 12 ? QLatin1String("AM") : QLatin1String("PM");
            break;
        default:
            needOffice(QStringLiteral("a date style with a number"));
        }
    }
    return out;
}

} // namespace

QString formatDateTime(const DataStyles::Style& style, double serial)
{
    const Shown shown = shownOf(style);
    const qint64 total = shownUnits(style, shown, serial);
    QString out = render(style, shown, momentOf(style, shown, total));
    // A negative duration shows its sign, unless it rounds to nothing.
    if (style.duration && serial < 0 && total != 0)
        out.prepend(QLatin1Char('-'));
    return out;
}

} // namespace odf
