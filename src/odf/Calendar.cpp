#include "Calendar.h"

#include "Xml.h"

#include <QRegularExpression>

namespace odf {

namespace {
constexpr qint64 kSerialEpoch = calendar::daysFromCivil(1899, 12, 30);

CivilDate civilFromDays(qint64 z)
{
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    CivilDate date;
    date.day = int(doy - (153 * mp + 2) / 5 + 1);
    date.month = int(mp < 10 ? mp + 3 : mp - 9);
    date.year = yoe + era * 400 + (date.month <= 2);
    return date;
}
} // namespace

CivilDate dateOf(qint64 serial)
{
    return civilFromDays(serial + kSerialEpoch);
}

int weekdayOf(qint64 serial)
{
    return int(((serial + kSerialEpoch) % 7 + 7 + 4) % 7); // 1970-01-01 was a Thursday
}

double dateSerial(QStringView iso)
{
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:T(\\d{2}):(\\d{2}):(\\d{2}(?:\\.\\d+)?))?$"));
    const QRegularExpressionMatch m = form.match(iso.toString());
    if (!m.hasMatch())
        needOffice(QStringLiteral("a date of an unusual form"));
    const int year = m.capturedView(1).toInt(), month = m.capturedView(2).toInt(), day = m.capturedView(3).toInt();
    if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1583)
        needOffice(QStringLiteral("a date before 1583 or out of range"));
    // Measured: the office reads a day that does not exist (February 31st, Excel's February 29th
    // of 1900) as zero, whatever the time of day; 25 o'clock it reads its own way.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    static const int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (day > monthDays[month - 1] + (month == 2 && leap ? 1 : 0))
        return 0;
    if (m.hasCaptured(4) &&
        (m.capturedView(4).toInt() > 23 || m.capturedView(5).toInt() > 59 || m.capturedView(6).toDouble() >= 60))
        needOffice(QStringLiteral("a time of day that does not exist"));
    // Hours, minutes and seconds added one after the other, as the office adds them: the last
    // bits of the sum show in a date's clock.
    double serial = double(serialOf(year, month, day));
    if (m.hasCaptured(4)) {
        // Whole seconds, then their fraction in nanoseconds, as the office reads them.
        const QStringView secondsText = m.capturedView(6);
        const qsizetype point = secondsText.indexOf(QLatin1Char('.'));
        const int wholeSeconds = secondsText.left(point < 0 ? secondsText.size() : point).toInt();
        const qint64 nanoseconds =
            point < 0 ? 0 : secondsText.mid(point + 1).left(9).toString().leftJustified(9, u'0').toLongLong();
        serial = serial + m.capturedView(4).toInt() / 24.0 + m.capturedView(5).toInt() / 1440.0 +
                 wholeSeconds / 86400.0 + double(nanoseconds) / 86400e9;
    }
    return serial;
}

double durationDays(QStringView iso)
{
    static const QRegularExpression form(QStringLiteral("^(-?)PT(\\d{1,9})H(\\d{1,2})M(\\d{1,2}(?:\\.\\d+)?)S$"));
    const QRegularExpressionMatch m = form.match(iso.toString());
    if (!m.hasMatch() || m.capturedView(3).toInt() > 59 || m.capturedView(4).toDouble() >= 60)
        needOffice(QStringLiteral("a time of an unusual form"));
    const double seconds =
        m.capturedView(2).toDouble() * 3600.0 + m.capturedView(3).toInt() * 60.0 + m.capturedView(4).toDouble();
    return (m.capturedView(1).isEmpty() ? 1 : -1) * seconds / 86400.0;
}

} // namespace odf
