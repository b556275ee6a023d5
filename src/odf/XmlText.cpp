// What lies between the tags: text with its references, attribute values, comments,
// processing instructions, CDATA sections and the document type.
#include "Xml.h"
#include "XmlChars.h"

#include <algorithm>

namespace odf {

using namespace xmlchars;

bool XmlStream::decode(size_t& at, char end, Run& run)
{
    // A quote as the end character means an attribute value; '<' means text.
    const bool value = end != '<';
    const unsigned char plain = value ? kValuePlain : kTextPlain;
    const auto* b = reinterpret_cast<const unsigned char*>(buf_.data());
    const size_t n = buf_.size();
    const size_t start = at;
    // The run stays a view into buf_ unless a reference or a line end must be replaced. Then the
    // whole run is built in scratch_ from scratchStart: a"&amp;b" gives a&b.
    const size_t scratchStart = scratch_.size();
    bool copied = false;
    size_t pending = at; // the first byte not yet copied
    for (;;) {
        // In a value ']' is plain and quotes are not; in text quotes are plain and ']' is not.
        while (at < n && (kClass[b[at]] & plain))
            ++at;
        // Bytes already appended to scratch_ are dropped, because next() empties scratch_ before
        // each attempt.
        if (at >= n)
            return false;
        const unsigned char c = b[at];
        if (c == static_cast<unsigned char>(end))
            break;
        // Non-ASCII characters are validated and kept as written.
        if (c >= 0x80) {
            char32_t code = 0;
            const int length = utf8(b + at, n - at, code);
            if (length < 0)
                return false;
            if (length == 0)
                fail(at, "Invalid UTF-8 or a character XML does not allow.");
            at += size_t(length);
            continue;
        }
        // Two more bytes must be present to see whether "]]>" starts here.
        if (c == ']') { // text only: "]]>" may not stand in it
            if (at + 2 >= n)
                return false;
            if (b[at + 1] == ']' && b[at + 2] == '>')
                fail(at, "']]>' in text.");
            ++at;
            continue;
        }
        // Only in a value: the quote that does not close it.
        if (c == '"' || c == '\'') { // the other quote, in a value
            ++at;
            continue;
        }
        if (c == '<')
            fail(at, "'<' in an attribute value.");
        // Reaching here are '&', carriage returns, and (in values) tabs and line feeds; every
        // other control byte fails.
        if (c < 0x20 && !(kClass[c] & kSpace))
            fail(at, "A character XML does not allow.");
        copied = true;
        scratch_.append(buf_, pending, at - pending);
        if (!replace(at, value))
            return false;
        pending = at;
    }
    if (copied) {
        scratch_.append(buf_, pending, at - pending);
        run = {true, scratchStart, scratch_.size() - scratchStart};
    } else {
        run = {false, start, at - start};
    }
    return true;
}

bool XmlStream::replace(size_t& at, bool value)
{
    const auto* b = reinterpret_cast<const unsigned char*>(buf_.data());
    if (b[at] == '&')
        return reference(at);
    // The next byte must be seen first, so a CRLF pair becomes one character: a line feed in text,
    // a space in a value.
    if (b[at] == '\r') {
        if (at + 1 >= buf_.size())
            return false;
        scratch_ += value ? ' ' : '\n';
        at += b[at + 1] == '\n' ? 2 : 1;
        return true;
    }
    scratch_ += ' '; // a tab or line feed in a value is a space
    ++at;
    return true;
}

bool XmlStream::reference(size_t& at)
{
    const size_t n = buf_.size();
    size_t semicolon = at + 1;
    // The search for ';' stops at the buffer's end or after eleven bytes, which is room enough for
    // "#x10FFFF".
    while (semicolon < n && semicolon - at < 12 && buf_[semicolon] != ';')
        ++semicolon;
    // A cut-off reference waits for more bytes; an '&' with no ';' within reach fails below.
    if (semicolon >= n)
        return false;
    if (buf_[semicolon] != ';')
        fail(at, "An undefined entity.");
    const std::string_view ref(buf_.data() + at + 1, semicolon - at - 1);
    if (ref == "lt") {
        scratch_ += '<';
    } else if (ref == "gt") {
        scratch_ += '>';
    } else if (ref == "amp") {
        scratch_ += '&';
    } else if (ref == "quot") {
        scratch_ += '"';
    } else if (ref == "apos") {
        scratch_ += '\'';
    } else if (ref.size() >= 2 && ref[0] == '#') {
        appendUtf8(scratch_, characterReference(ref.substr(1), at));
    } else {
        fail(at, "An undefined entity.");
    }
    at = semicolon + 1;
    return true;
}

char32_t XmlStream::characterReference(std::string_view number, size_t at) const
{
    // Only a lowercase 'x' marks hex; "X41" fails as a digit.
    const bool hex = number[0] == 'x';
    char32_t code = 0;
    const std::string_view digits = number.substr(hex ? 1 : 0);
    if (digits.empty())
        fail(at, "A damaged character reference.");
    for (const char d : digits) {
        int digit = -1;
        if (d >= '0' && d <= '9')
            digit = d - '0';
        else if (hex && d >= 'a' && d <= 'f')
            digit = d - 'a' + 10;
        else if (hex && d >= 'A' && d <= 'F')
            digit = d - 'A' + 10;
        // Stopping once code passes 0x10FFFF keeps the next multiplication from overflowing
        // char32_t. "x41" gives 0x41.
        if (digit < 0 || code > 0x10FFFF)
            fail(at, "A damaged character reference.");
        code = code * (hex ? 16 : 10) + char32_t(digit);
    }
    if (!xmlChar(code))
        fail(at, "A character reference to a character XML does not allow.");
    return code;
}

std::string_view XmlStream::view(const Run& run) const
{
    // The run is resolved against the buffers as they stand, so it must be read before either
    // changes.
    return std::string_view((run.scratch ? scratch_ : buf_).data() + run.offset, run.size);
}

XmlStream::Step XmlStream::characters()
{
    size_t at = pos_;
    // White space before or after the root is skipped even when the buffer ends inside it. The
    // next loop then finds pos_ at the end and fills.
    if (open_.empty()) { // around the document's element only white space
        while (at < buf_.size() && (kClass[static_cast<unsigned char>(buf_[at])] & kSpace))
            ++at;
        if (at < buf_.size() && buf_[at] != '<')
            fail(at, "Text outside the document's element.");
        pos_ = at;
        return Skipped;
    }
    Run run;
    if (!decode(at, '<', run))
        return Incomplete;
    text_ = view(run);
    pos_ = at;
    token_ = Characters;
    return Produced;
}

XmlStream::Step XmlStream::markup()
{
    const std::string_view rest = std::string_view(buf_).substr(pos_);
    // A buffer ending inside an opener, such as "<!-", is cut off rather than unknown.
    for (const std::string_view opener :
         {std::string_view("<!--"), std::string_view("<![CDATA["), std::string_view("<!DOCTYPE")})
        if (rest.size() < opener.size() && opener.substr(0, rest.size()) == rest)
            return Incomplete;
    if (rest.substr(0, 2) == "<?")
        return instruction(rest);
    if (rest.substr(0, 4) == "<!--")
        return comment(rest);
    if (rest.substr(0, 9) == "<![CDATA[")
        return cdata(rest);
    if (rest.substr(0, 9) == "<!DOCTYPE")
        return documentType(rest);
    // Other declarations, such as "<!ELEMENT", fail outside a document type.
    fail(pos_, "Unknown markup.");
}

XmlStream::Step XmlStream::instruction(std::string_view rest)
{
    const size_t end = rest.find("?>", 2);
    if (end == std::string_view::npos)
        return Incomplete;
    const std::string_view body = rest.substr(2, end - 2);
    // Only the XML declaration is looked into; other processing instructions are skipped unread.
    if (body.substr(0, 4) == "xml " || body.substr(0, 4) == "xml\t" || body.substr(0, 4) == "xml\n" ||
        body.substr(0, 4) == "xml\r") {
        const size_t encoding = body.find("encoding");
        if (encoding != std::string_view::npos) {
            const size_t quote = body.find_first_of("\"'", encoding);
            const size_t close = quote == std::string_view::npos ? quote : body.find(body[quote], quote + 1);
            if (close == std::string_view::npos)
                fail(pos_, "A damaged XML declaration.");
            std::string name(body.substr(quote + 1, close - quote - 1));
            // encoding="UTF-8" and "utf8" pass whatever their case.
            std::transform(name.begin(), name.end(), name.begin(), [](char c) { return char(std::tolower(c)); });
            if (name != "utf-8" && name != "utf8")
                needOffice(QStringLiteral("an XML encoding other than UTF-8"));
        }
    }
    pos_ += end + 2;
    return Skipped;
}

XmlStream::Step XmlStream::comment(std::string_view rest)
{
    const size_t dashes = rest.find("--", 4);
    // The byte after the first "--" must be present before the comment can be judged.
    if (dashes == std::string_view::npos || dashes + 2 >= rest.size())
        return Incomplete;
    // The first "--" must be the closing "-->".
    if (rest[dashes + 2] != '>')
        fail(pos_ + dashes, "'--' in a comment.");
    pos_ += dashes + 3;
    return Skipped;
}

XmlStream::Step XmlStream::cdata(std::string_view rest)
{
    // CDATA is text, so it may appear only inside the root element.
    if (open_.empty())
        fail(pos_, "Text outside the document's element.");
    const size_t end = rest.find("]]>", 9);
    if (end == std::string_view::npos)
        return Incomplete;
    const size_t start = pos_ + 9;
    const size_t stop = pos_ + end;
    const auto* b = reinterpret_cast<const unsigned char*>(buf_.data());
    for (size_t at = start; at < stop;) {
        char32_t code = b[at];
        int length = 1;
        if (code >= 0x80)
            length = utf8(b + at, stop - at, code);
        if (length <= 0 || !xmlChar(code))
            fail(at, "Invalid UTF-8 or a character XML does not allow.");
        if (code == '\r') { // line ends read as line feeds
            scratch_ += '\n';
            // A carriage return just before "]]>" becomes a line feed on its own.
            at += at + 1 < stop && b[at + 1] == '\n' ? 2 : 1;
            continue;
        }
        scratch_.append(buf_, at, size_t(length));
        at += size_t(length);
    }
    // scratch_ holds only this section, because next() empties it before each step.
    text_ = scratch_;
    pos_ = stop + 3;
    token_ = Characters;
    return Produced;
}

XmlStream::Step XmlStream::documentType(std::string_view rest)
{
    if (rootSeen_)
        fail(pos_, "A document type inside the document.");
    char quote = 0;
    // A '[' or '>' inside a quoted identifier does not count.
    for (size_t at = 9; at < rest.size(); ++at) {
        const char c = rest[at];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '[') {
            needOffice(QStringLiteral("a document type with declarations of its own"));
        } else if (c == '>') {
            pos_ += at + 1;
            return Skipped;
        }
    }
    // The document type waits until its closing '>' is in the buffer.
    return Incomplete;
}

} // namespace odf
