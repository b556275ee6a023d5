// The calendar of the office's date values against known dates and Qt's own calendar: serial day
// numbers both ways, weekdays, and the ISO forms a document writes dates and times in.
#include "odf/Calendar.h"
#include "odf/Xml.h"

#include <QDate>

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace odf;

TEST(Calendar, KnownDatesHaveTheirSerialNumbersAndWeekdays)
{
    struct Case {
        qint64 year;
        int month;
        int day;
        qint64 serial;
        int weekday; // 0 for Sunday
    };
    const Case cases[] = {
        {1899, 12, 30, 0, 6},       // the null date
        {1900, 1, 1, 2, 1},         //
        {1900, 3, 1, 61, 4},        // 1900 is no leap year
        {1970, 1, 1, 25569, 4},     //
        {2000, 2, 29, 36585, 2},    // 2000 is one
        {2024, 2, 29, 45351, 4},    //
        {1600, 3, 1, -109511, 3},   // before the null date, past a leap century
        {1582, 10, 15, -115858, 5}, // the first Gregorian day
        {9999, 12, 31, 2958465, 5}, // the last day the office shows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << '-' << c.month << '-' << c.day);
        EXPECT_EQ(serialOf(c.year, c.month, c.day), c.serial);
        const CivilDate date = dateOf(c.serial);
        EXPECT_EQ(date.year, c.year);
        EXPECT_EQ(date.month, c.month);
        EXPECT_EQ(date.day, c.day);
        EXPECT_EQ(weekdayOf(c.serial), c.weekday);
    }
    EXPECT_EQ(kFirstGregorianSerial, -115858);
    EXPECT_EQ(kLastSerial, 2958465);
}

// Every day the office shows, and a margin on both sides, as Qt's proleptic Gregorian calendar
// has it.
TEST(Calendar, EveryDayAgreesWithQtsCalendar)
{
    const qint64 nullDate = QDate(1899, 12, 30).toJulianDay();
    for (qint64 serial = kFirstGregorianSerial - 1000; serial <= kLastSerial + 1000; ++serial) {
        const QDate expected = QDate::fromJulianDay(serial + nullDate);
        const CivilDate date = dateOf(serial);
        if (date.year != expected.year() || date.month != expected.month() || date.day != expected.day() ||
            weekdayOf(serial) != expected.dayOfWeek() % 7 || serialOf(date.year, date.month, date.day) != serial) {
            ADD_FAILURE() << "serial " << serial << ": " << date.year << '-' << date.month << '-' << date.day
                          << " weekday " << weekdayOf(serial)
                          << ", Qt: " << expected.toString(Qt::ISODate).toStdString();
            break;
        }
    }
}

// A value, or nullopt where the office must read the text itself.
template <typename Read> std::optional<double> valueOf(Read read, const QString& text)
{
    try {
        return read(text);
    } catch (const NeedsOffice&) {
        return std::nullopt;
    }
}

TEST(Calendar, IsoDatesAndTimesBecomeSerialNumbersOrGoToTheOffice)
{
    const std::optional<double> office;
    const struct {
        const char* text;
        std::optional<double> serial;
    } dates[] = {
        {"1899-12-30", 0},
        {"2024-02-29", 45351},
        {"1583-01-01", -115780},
        {"2024-03-05T13:45:30.5", 45356 + 49530.5 / 86400},
        {"2024-03-05T00:00:00", 45356},
        {"2023-02-29", 0},               // a day that does not exist is zero to the office
        {"1900-02-29T12:00:00", 0},      //
        {"1582-12-31", office},          // before 1583
        {"2024-13-01", office},          //
        {"2024-00-10", office},          //
        {"2024-03-05T24:00:00", office}, // a time of day that does not exist
        {"2024-03-05T12:60:00", office}, //
        {"2024-03-05T12:00:60", office}, //
        {"2024-3-5", office},            // forms the reader does not take
        {"2024-03-05Z", office},         //
        {"", office},                    //
    };
    for (const auto& d : dates) {
        SCOPED_TRACE(d.text);
        EXPECT_EQ(valueOf(dateSerial, QString::fromLatin1(d.text)), d.serial);
    }
    const struct {
        const char* text;
        std::optional<double> days;
    } durations[] = {
        {"PT25H00M00S", 25.0 / 24}, {"-PT1H30M00S", -0.0625}, {"PT0H0M0.5S", 0.5 / 86400}, {"PT1H60M00S", office},
        {"PT1H00M60S", office},     {"P1DT1H0M0S", office},   {"PT1H30M", office},
    };
    for (const auto& d : durations) {
        SCOPED_TRACE(d.text);
        EXPECT_EQ(valueOf(durationDays, QString::fromLatin1(d.text)), d.days);
    }
}

} // namespace
