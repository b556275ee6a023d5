#pragma once

#include "Calendar.h" // the date values the date styles show
#include "LocaleFacts.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <vector>

namespace odf {

class XmlStream;

// The data styles of a document (number, percentage, currency, date, time, boolean and text
// styles) and the texts the office shows with them, in its en-US locale; number, percentage and
// currency styles of a language in the table of locale facts with that locale's separators. Whatever a style holds
// that is not implemented here, or a value the office might show differently, throws NeedsOffice
// when a cell asks for it: a file is never shown with a guess.
class DataStyles {
public:
    // Where a style was written: content.xml's automatic styles, the document's common styles
    // in styles.xml, or styles.xml's automatic ones (meant for headers and footers). The office
    // resolves names from content.xml in all three, from the common styles only among them.
    enum class Where { Content, Common, StylesAutomatic };

    // Reads the data style element just started, to its end. A name given twice in one place
    // keeps its first style, as the office does.
    void read(XmlStream& in, Where where);

    struct Part {
        enum Kind {
            Literal,
            Currency,
            Number,
            TextContent,
            Boolean,
            Day,
            Month,
            Year,
            DayOfWeek,
            Hours,
            Minutes,
            Seconds,
            AmPm
        };
        Kind kind = Literal;
        QString text;                              // a literal's or currency symbol's text
        bool longForm = false;                     // two digits, a full name, a four-digit year
        bool textual = false;                      // a month's name instead of its number
        bool foreignSymbol = false;                // a currency symbol that names a language other than en-US
        bool filledIn = false;                     // a currency symbol the file leaves to the locale
        const LocaleFacts* symbolLocale = nullptr; // the language a currency symbol names, if in the table
        int decimals = 0;                          // a number's or seconds' decimal places
        int minDecimals = -1;                      // decimal places kept when zero; -1: all of them
        int minInteger = 1;                        // integer digits shown at least
        bool grouping = false;                     // thousands separated by the locale's separator
        double displayFactor = 1;                  // the number shown is the value divided by it
        int exponentDigits = -1;                   // scientific notation's exponent digits at least; -1: none
        // Texts among a number's integer digits, each with the count of digits to its right.
        std::vector<std::pair<int, QString>> embedded;
        // A fraction: the largest denominator's digits (0: no fraction), or a fixed denominator;
        // numerator and denominator digits shown at least, padded with blanks. A fraction's
        // minInteger is -1 where it has no whole part (5/4 instead of 1 1/4).
        int denominatorDigits = 0;
        int denominator = 0;
        int minNumerator = 0;
        int minDenominator = 0;
    };
    struct Map {
        QString condition; // ">=0", ">0" or "<0"
        QString style;
    };
    struct Style {
        enum Family { Number, Percentage, Currency, Date, Time, Boolean, Text } family = Number;
        std::vector<Part> parts;
        std::vector<Map> maps;
        QString unsupported;                 // why the office must show values of this style
        bool duration = false;               // hours past 24 are shown, not wrapped
        bool isVolatile = false;             // kept by the office only where a common style uses it
        bool noIntegerDigits = false;        // a number part without min-integer-digits
        bool automaticOrder = false;         // the parts of a date come in the locale's order
        const LocaleFacts* locale = nullptr; // the language the style names; null for the office's en-US
        Where where = Where::Content;

        // Marks the style as one the office must show, keeping the first reason found.
        void refuse(const QString& why)
        {
            if (unsupported.isEmpty())
                unsupported = why;
        }
    };

    // The named data style as a cell style written in that place finds it, looked up once for
    // the cells that use it: null for no name (the general format); a style the office must
    // show when the document lacks it. Valid until read() is called again.
    const Style* lookup(const QString& name, Where from) const;
    // Whether the style is none or the office's own general format (one number of at least one
    // integer digit, no decimal places, no grouping, no factor), as opposed to another general one.
    static bool isStandardGeneral(const Style* style);
    // Whether the style is a text style of words alone: one literal, no conditions.
    static bool wordsOnly(const Style& style);
    // The date style of a text style's one section for values of at least zero, as other writers
    // write "YYYY-MM-DD;@"; null for any other style.
    const Style* dateSectionOfText(const Style* style) const;
    // A data style named by something of styles.xml, such as a date field of a page's header:
    // only such a style of styles.xml's automatic ones does the office load for content.xml.
    void markUsedInStylesPart(const QString& name) { usedInStylesPart_.insert(name); }
    // Whether the document holds a data style of that name, in either part.
    bool contains(const QString& name) const;
    // The text of a value shown with a looked-up data style.
    QString number(const Style* style, double value) const;
    // The family of a looked-up data style; Number for none.
    static Style::Family family(const Style* style);
    // Whether a looked-up data style is the general format (as no style is).
    static bool isGeneral(const Style* style);
    // The text of a text cell shown with a looked-up data style.
    static QString text(const Style* style, const QString& text);
    // The office's own format for values of a family in a style without a data style: 0.00% for
    // percentages, MM/DD/YY HH:MM AM/PM for dates, HH:MM:SS AM/PM for times.
    static const Style& typeDefault(Style::Family family);
    // The office's standard formats for a formula's result: a date without its time (MM/DD/YY),
    // and a duration ([HH]:MM:SS).
    static const Style& shortDate();
    static const Style& duration();
    // The office's standard currency format of en-US ($#,##0.00, negatives with a minus).
    static const Style& standardCurrency();
    // The document's limit on the general format's decimal places; -1 for none.
    void setGeneralDecimals(int decimals) { generalDecimals_ = decimals; }

private:
    const Style& find(const QString& name, Where from) const;
    static const Style& checked(const Style* style);
    QString section(const Style& style, double value, bool signShown) const;
    static QString scientific(const Style& style, const Part& number, double value, bool signShown);
    static QString fraction(const Style& style, const Part& number, double value, bool signShown);
    QHash<QString, Style> styles_[3]; // by Where
    QSet<QString> usedInStylesPart_;
    // A data style of styles.xml's automatic styles that the office loads; null for none.
    const Style* stylesPartAutomatic(const QString& name) const;
    int generalDecimals_ = -1;
};

// The office's general format: up to fifteen significant digits or, where the document limits it
// (decimals >= 0), that many decimal places at most. Throws NeedsOffice for values whose form the
// reader does not know for certain.
QString generalNumber(double value, int decimals = -1);

} // namespace odf
