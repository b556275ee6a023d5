#pragma once

#include <QString>

#include <vector>

namespace odf {

// How many names LocaleFacts::names holds.
inline constexpr int kNameCount = 40;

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
    // The names its dates and times show: AM and PM, the months (full, then abbreviated) and the
    // days of the week from Sunday (full, then abbreviated), "|" between them. Empty where the
    // office names them otherwise in a date (months of another grammatical case).
    QString names;

    // One of the names: 0 AM, 1 PM, 2..13 months, 14..25 abbreviated months, 26..32 days,
    // 33..39 abbreviated days; empty when the names are not known.
    QString name(int index) const;
};

// Every locale of the table.
const std::vector<LocaleFacts>& localeFactsTable();
// The locale of that language and country, or null when the table lacks it.
const LocaleFacts* localeFacts(QStringView language, QStringView country);

} // namespace odf
