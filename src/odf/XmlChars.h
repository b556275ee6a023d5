#pragma once

#include <array>
#include <string>

// What the XML reader knows of single bytes and characters.
namespace odf::xmlchars {

enum : unsigned char { kTextPlain = 1, kValuePlain = 2, kNameChar = 4, kNameStart = 8, kSpace = 16 };

// What each byte is to the reader: plain text needs no attention, the rest is looked at.
constexpr std::array<unsigned char, 256> classes()
{
    std::array<unsigned char, 256> table{};
    for (int c = 0x20; c < 0x80; ++c)
        table[size_t(c)] = kTextPlain | kValuePlain;
    table['<'] = table['&'] = 0;
    table[']'] = kValuePlain;
    table['"'] = table['\''] = kTextPlain;
    table['\t'] = table['\n'] = kTextPlain | kSpace;
    table['\r'] = kSpace;
    table[' '] |= kSpace;
    for (int c = 'a'; c <= 'z'; ++c)
        table[size_t(c)] |= kNameChar | kNameStart;
    for (int c = 'A'; c <= 'Z'; ++c)
        table[size_t(c)] |= kNameChar | kNameStart;
    for (int c = '0'; c <= '9'; ++c)
        table[size_t(c)] |= kNameChar;
    table['_'] |= kNameChar | kNameStart;
    table[':'] |= kNameChar | kNameStart;
    table['-'] |= kNameChar;
    table['.'] |= kNameChar;
    return table;
}
inline constexpr std::array<unsigned char, 256> kClass = classes();

// The length of the UTF-8 sequence at p: 0 when it is not UTF-8 or not a character XML
// allows, -1 when the buffer ends inside it.
inline int utf8(const unsigned char* p, size_t available, char32_t& code)
{
    const unsigned c = p[0];
    int length = 0;
    char32_t least = 0;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2, code = c & 0x1F, least = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3, code = c & 0x0F, least = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4, code = c & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    for (int i = 1; i < length; ++i) {
        if (size_t(i) >= available)
            return -1;
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE || code == 0xFFFF)
        return 0;
    return length;
}

inline void appendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

inline bool xmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

} // namespace odf::xmlchars
