#pragma once

#include <QStringView>
#include <QtGlobal>

// The calendar of the office's date values: serial day numbers counted from 1899-12-30 in the
// proleptic Gregorian calendar, and the ISO forms a document writes dates and times in.
namespace odf {

namespace calendar {
// Days since 1970-01-01 of a proleptic Gregorian date.
constexpr qint64 daysFromCivil(qint64 y, int m, int d)
{
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}
} // namespace calendar

struct CivilDate {
    qint64 year = 0;
    int month = 0; // 1 to 12
    int day = 0;   // 1 to 31
};

// The serial day number of a date, and back.
constexpr qint64 serialOf(qint64 year, int month, int day)
{
    return calendar::daysFromCivil(year, month, day) - calendar::daysFromCivil(1899, 12, 30);
}
CivilDate dateOf(qint64 serial);
// The day of the week of a serial day number, 0 for Sunday.
int weekdayOf(qint64 serial);

// The office shows dates before the Gregorian reform in the Julian calendar.
inline constexpr qint64 kFirstGregorianSerial = serialOf(1582, 10, 15);
inline constexpr qint64 kLastSerial = serialOf(9999, 12, 31);

// An ISO date ("2024-03-05", "2024-03-05T13:45:30.5") as the office's serial day number; a time
// ("PT13H45M30S") as a fraction of days. Throw NeedsOffice for other forms.
double dateSerial(QStringView iso);
double durationDays(QStringView iso);

} // namespace odf
