/*
 * Turns a double's magnitude into decimal digits plus a point position, the form the office's
 * shown numbers are built from. Each factory starts either from the shortest digits that tell the
 * double apart (shortest) or from an integer's full digits (whole), then cuts them to a place with
 * round. That cut adds one at the last kept digit when the next digit is five or more, and trim
 * drops trailing zeros. integerPart and fractionPart then lay the digits out around the point,
 * padding with zeros.
 */
#include "Decimal.h"

#include "Xml.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace odf {

Digits Digits::shortest(double absValue)
{
    Digits d;
    if (absValue == 0)
        return d;
    char buffer[40];
    // Scientific notation puts exactly one digit before the point, so the exponent alone fixes
    // where the point goes.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, absValue, std::chars_format::scientific).ptr;
    const std::string_view text(buffer, size_t(end - buffer));
    const size_t e = text.find('e');
    for (size_t i = 0; i < e; ++i)
        if (text[i] != '.')
            d.digits += text[i];
    int exponent = 0;
    // std::from_chars rejects a leading plus, so the sign is stepped over for positive exponents.
    // For 0.25 the text "2.5e-01" gives the digits "25" and the exponent -1.
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
    // With one digit before the point, the exponent -1 of 0.25 becomes point 0, so the value is
    // 0.25 × 10^0.
    d.point = exponent + 1;
    d.trim(); // short enough to stay in the string itself
    return d;
}

Digits Digits::general(double absValue)
{
    Digits d = shortest(absValue);
    d.round(15 - d.point);
    return d;
}

Digits Digits::whole(double absValue)
{
    Digits d;
    char buffer[400];
    d.digits.assign(buffer, std::to_chars(buffer, buffer + sizeof buffer, absValue, std::chars_format::fixed, 0).ptr);
    d.point = int(d.digits.size());
    d.trim();
    return d;
}

// Whole numbers the double holds exactly keep all their digits; others are rounded once, half
// away from zero, from their shortest digits, at the place shown but at fifteen significant
// digits at most (measured on thousands of values on the edge: 2.675 shows as 2.68).
Digits Digits::rounded(double absValue, int decimals)
{
    // 9007199254740992 is 2^53. Below it every whole double is exact, so its fixed-point text is
    // its true digits.
    if (absValue < 9007199254740992.0 && absValue == std::floor(absValue))
        return whole(absValue);
    Digits digits = shortest(absValue);
    digits.round(std::min(decimals, 15 - digits.point));
    return digits;
}

Digits Digits::significant(double absValue, int count)
{
    Digits digits = shortest(absValue);
    digits.round(std::min(count, 15) - digits.point);
    return digits;
}

void Digits::round(int decimals)
{
    const int keep = point + decimals;
    if (keep >= int(digits.size()))
        return;
    // A negative keep means the value lies wholly below the kept place, so it rounds to zero. Keep
    // 0 still tests the first digit: 0.6 to 0 places gives 1.
    if (keep < 0) {
        digits.clear();
        point = 0;
        return;
    }
    // Deciding only on the first dropped digit rounds once, half away from zero. The digits "2675"
    // with point 1, kept to 2 places, test '5' and give "268".
    const bool up = digits[size_t(keep)] >= '5';
    digits.resize(size_t(keep));
    if (up)
        increment();
    trim();
}

void Digits::increment()
{
    int i = int(digits.size()) - 1;
    while (i >= 0 && digits[size_t(i)] == '9')
        digits[size_t(i--)] = '0';
    // All nines carry into a new leading digit. "999" with point 0 becomes "1" with point 1 after
    // the zeros are trimmed.
    if (i < 0) {
        digits.insert(digits.begin(), '1');
        ++point;
    } else {
        ++digits[size_t(i)];
    }
}

void Digits::trim()
{
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    if (digits.empty())
        point = 0;
}

std::string Digits::integerPart() const
{
    std::string s;
    for (int i = 0; i < point; ++i)
        s += i < int(digits.size()) ? digits[size_t(i)] : '0';
    return s;
}

std::string Digits::fractionPart(int decimals) const
{
    std::string s;
    for (int i = point; i < point + decimals; ++i)
        s += i >= 0 && i < int(digits.size()) ? digits[size_t(i)] : '0';
    return s;
}

} // namespace odf
