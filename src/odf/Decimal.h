#pragma once

#include <string>

namespace odf {

// A value's decimal digits as the office shows them: from the shortest digits that tell the
// double, fifteen significant digits at most, rounded once, half away from zero, at the place shown.
struct Digits {
    std::string digits; // significant digits, no leading zeros; empty for zero
    int point = 0;      // the value is 0.digits × 10^point

    // The fewest significant digits that tell the double (seventeen at most).
    static Digits shortest(double absValue);
    // The value to fifteen significant digits as the office's general format shows it.
    static Digits general(double absValue);
    // An integer's exact digits.
    static Digits whole(double absValue);
    // The value rounded to that many decimal places as the office rounds them.
    static Digits rounded(double absValue, int decimals);
    // The value rounded to that many significant digits, as for scientific notation.
    static Digits significant(double absValue, int count);

    // Rounded to that many decimal places, half away from zero.
    void round(int decimals);
    // One more in the last digit.
    void increment();
    // Trailing zeros dropped.
    void trim();

    bool zero() const { return digits.empty(); }
    // The digits before the point (none for a value below one).
    std::string integerPart() const;
    // That many digits after the point, zeros past the last digit.
    std::string fractionPart(int decimals) const;
};

} // namespace odf
