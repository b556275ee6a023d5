#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace odf {

// Where the names of LocaleFacts::names stand: AM and PM, the months (full, then abbreviated), the
// days of the week from Sunday (full, then abbreviated).
enum LocaleName {
    kAmName = 0,
    kPmName = 1,
    kMonthNames = 2,
    kShortMonthNames = 14,
    kDayNames = 26,
    kShortDayNames = 33,
    kNameCount = 40
};

// What the office's locale data says of a locale, as far as numbers in its data styles need it:
// the separators it shows and the currency symbol it puts where a style leaves the symbol empty.
// The table is the installed office's own answer (the office tests compare it with the office
// again); a locale not in it is left to the office.
struct LocaleFacts {
    QString language;  // ISO 639 code, as number:language gives it
    QString country;   // ISO 3166 code, as number:country gives it
    QString decimal;   // the decimal separator
    QString thousands; // the thousands separator
    QString currency;  // the currency symbol the office's number formats of the locale use
    // The names its dates and times show, kNameCount of them in the order of LocaleName; none
    // where the office names them otherwise in a date (months of another grammatical case).
    QStringList names;
    // The currencies of the locale as "symbol code" pairs ("€ EUR"), legacy ones among them.
    QStringList currencies;
    // Its system date of day, month and year, as "{D2}.{M2}.{Y4}": the parts in its order, with
    // their digits at least, and the texts between and around them; empty where not known.
    QString dateForm;
    // The words a boolean style shows for true and false.
    QString trueWord;
    QString falseWord;

    // Whether one of the locale's currencies has that symbol and ISO code.
    bool hasCurrency(const QString& symbol, const QString& code) const
    {
        return currencies.contains(symbol + QLatin1Char(' ') + code);
    }
};

// Every locale of the table.
const std::vector<LocaleFacts>& localeFactsTable();
// The locale of that language and country, or null when the table lacks it.
const LocaleFacts* localeFacts(QStringView language, QStringView country);

} // namespace odf
