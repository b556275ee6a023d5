#include "Xml.h"

#include <algorithm>
#include <array>

namespace odf {

namespace {

// Deeper than this, the office's own parser gives up; the reader leaves such files to it.
constexpr size_t kMaxDepth = 256;
// One token (a text, a tag) held at most; a larger one is left to the office.
constexpr size_t kMaxToken = 64u << 20;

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
constexpr std::array<unsigned char, 256> kClass = classes();

// The length of the UTF-8 sequence at p: 0 when it is not UTF-8 or not a character XML
// allows, -1 when the buffer ends inside it.
int utf8(const unsigned char* p, size_t available, char32_t& code)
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

void appendUtf8(std::string& out, char32_t code)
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

bool xmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

Ns namespaceOf(std::string_view uri)
{
    static const std::pair<std::string_view, Ns> known[] = {
        {"urn:oasis:names:tc:opendocument:xmlns:office:1.0", Ns::Office},
        {"urn:oasis:names:tc:opendocument:xmlns:table:1.0", Ns::Table},
        {"urn:oasis:names:tc:opendocument:xmlns:text:1.0", Ns::Text},
        {"urn:oasis:names:tc:opendocument:xmlns:style:1.0", Ns::Style},
        {"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0", Ns::Number},
        {"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0", Ns::Draw},
        {"urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0", Ns::Loext},
        {"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0", Ns::Manifest},
    };
    for (const auto& [name, ns] : known)
        if (uri == name)
            return ns;
    return Ns::Other;
}

} // namespace

XmlStream::XmlStream(std::function<QByteArray()> more) : more_(std::move(more)) {}

void XmlStream::fail(size_t at, const char* what) const
{
    const qint64 line = linesBefore_ + std::count(buf_.begin(), buf_.begin() + qsizetype(std::min(at, buf_.size())), '\n') + 1;
    throw ReadError(QStringLiteral("has an XML error in %1 at line %2: %3").arg(part_).arg(line).arg(QLatin1String(what)).toStdString());
}

bool XmlStream::fill()
{
    if (ended_)
        return false;
    if (pos_ > 0) {
        linesBefore_ += std::count(buf_.begin(), buf_.begin() + qsizetype(pos_), '\n');
        buf_.erase(0, pos_);
        pos_ = 0;
    }
    if (buf_.size() > kMaxToken)
        needOffice(QStringLiteral("an XML token larger than %1 MB").arg(kMaxToken >> 20));
    // An unfinished token waits for at least as many bytes again as it holds: a long one is
    // scanned a few times, never once a piece.
    const size_t wanted = std::max<size_t>(buf_.size(), 1);
    const bool first = !begun_;
    size_t added = 0;
    while (added < wanted || (first && buf_.size() < 3)) { // a byte-order mark is seen whole
        const QByteArray piece = more_();
        if (piece.isEmpty()) {
            ended_ = true;
            break;
        }
        buf_.append(piece.constData(), size_t(piece.size()));
        added += size_t(piece.size());
    }
    if (first && added > 0) {
        begun_ = true;
        const auto* b = reinterpret_cast<const unsigned char*>(buf_.data());
        if (buf_.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
            pos_ = 3; // a byte-order mark
        else if (b[0] == 0xFE || b[0] == 0xFF || b[0] == 0)
            needOffice(QStringLiteral("an XML encoding other than UTF-8"));
    }
    return added > 0;
}

XmlStream::Token XmlStream::next()
{
    if (closePending_) {
        closePending_ = false;
        attributes_.clear();
        close();
        return EndElement;
    }
    for (;;) {
        if (done_)
            return EndDocument;
        const size_t start = pos_;
        scratch_.clear();
        const Step step = pos_ < buf_.size() ? this->step() : Incomplete;
        if (step == Produced)
            return token_;
        if (step == Skipped)
            continue;
        pos_ = start;
        if (!fill()) {
            if (pos_ == buf_.size() && open_.empty() && rootSeen_)
                done_ = true;
            else
                fail(buf_.size(), "Premature end of document.");
        }
    }
}

XmlStream::Step XmlStream::step()
{
    if (buf_[pos_] != '<')
        return characters();
    if (pos_ + 1 >= buf_.size())
        return Incomplete;
    const char c = buf_[pos_ + 1];
    if (c == '/')
        return endTag();
    if (c == '!' || c == '?')
        return markup();
    return startTag();
}

bool XmlStream::name(size_t& at)
{
    const auto* b = reinterpret_cast<const unsigned char*>(buf_.data());
    const size_t n = buf_.size();
    const size_t start = at;
    while (at < n) {
        if (kClass[b[at]] & kNameChar) {
            ++at;
            continue;
        }
        if (b[at] < 0x80)
            break;
        char32_t code = 0;
        const int length = utf8(b + at, n - at, code);
        if (length < 0)
            return false;
        if (length == 0)
            fail(at, "Invalid UTF-8 in a name.");
        at += size_t(length);
    }
    if (at >= n)
        return false;
    if (at == start || (b[start] < 0x80 && !(kClass[b[start]] & kNameStart)))
        fail(start, "Invalid XML name.");
    return true;
}

bool XmlStream::decode(size_t& at, char end, Run& run)
{
    const bool value = end != '<';
    const unsigned char plain = value ? kValuePlain : kTextPlain;
    const auto* b = reinterpret_cast<const unsigned char*>(buf_.data());
    const size_t n = buf_.size();
    const size_t start = at;
    const size_t scratchStart = scratch_.size();
    bool copied = false;
    size_t pending = at; // the first byte not yet copied
    for (;;) {
        while (at < n && (kClass[b[at]] & plain))
            ++at;
        if (at >= n)
            return false;
        const unsigned char c = b[at];
        if (c == static_cast<unsigned char>(end))
            break;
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
        if (c == ']') { // text only: "]]>" may not stand in it
            if (at + 2 >= n)
                return false;
            if (b[at + 1] == ']' && b[at + 2] == '>')
                fail(at, "']]>' in text.");
            ++at;
            continue;
        }
        if (c == '"' || c == '\'') { // the other quote, in a value
            ++at;
            continue;
        }
        if (c == '<')
            fail(at, "'<' in an attribute value.");
        if (c < 0x20 && !(kClass[c] & kSpace))
            fail(at, "A character XML does not allow.");
        copied = true;
        scratch_.append(buf_, pending, at - pending);
        if (c == '&') {
            size_t semicolon = at + 1;
            while (semicolon < n && semicolon - at < 12 && b[semicolon] != ';')
                ++semicolon;
            if (semicolon >= n)
                return false;
            if (b[semicolon] != ';')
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
                const bool hex = ref[1] == 'x';
                char32_t code = 0;
                const std::string_view digits = ref.substr(hex ? 2 : 1);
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
                    if (digit < 0 || code > 0x10FFFF)
                        fail(at, "A damaged character reference.");
                    code = code * (hex ? 16 : 10) + char32_t(digit);
                }
                if (!xmlChar(code))
                    fail(at, "A character reference to a character XML does not allow.");
                appendUtf8(scratch_, code);
            } else {
                fail(at, "An undefined entity.");
            }
            at = semicolon + 1;
        } else if (c == '\r') {
            if (at + 1 >= n)
                return false;
            scratch_ += value ? ' ' : '\n';
            at += b[at + 1] == '\n' ? 2 : 1;
        } else { // a tab or line feed in a value is a space
            scratch_ += ' ';
            ++at;
        }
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

std::string_view XmlStream::view(const Run& run) const
{
    return std::string_view((run.scratch ? scratch_ : buf_).data() + run.offset, run.size);
}

XmlStream::Step XmlStream::characters()
{
    size_t at = pos_;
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

Ns XmlStream::resolve(std::string_view prefix, bool element, size_t at) const
{
    if (prefix.empty() && !element)
        return Ns::None;
    if (prefix == "xml")
        return Ns::Other;
    // A document declares its prefixes once, at its start, and uses a few of them all along:
    // those are answered without going through all the declarations.
    for (const Cached& cached : cache_)
        if (cached.binding && cached.binding->prefix == prefix)
            return cached.binding->ns;
    for (auto binding = bindings_.rbegin(); binding != bindings_.rend(); ++binding)
        if (binding->prefix == prefix) {
            cache_[nextCached_++ % cache_.size()].binding = &*binding;
            return binding->ns;
        }
    if (prefix.empty())
        return Ns::None;
    fail(at, "Namespace prefix not declared.");
}

XmlStream::Step XmlStream::startTag()
{
    if (rootSeen_ && open_.empty())
        fail(pos_, "Extra content at the end of the document.");
    const auto* b = reinterpret_cast<const unsigned char*>(buf_.data());
    const size_t n = buf_.size();
    size_t at = pos_ + 1;
    const size_t nameStart = at;
    if (!name(at))
        return Incomplete;
    const size_t nameEnd = at;
    raw_.clear();
    bool empty = false;
    for (;;) {
        const size_t before = at;
        while (at < n && (kClass[b[at]] & kSpace))
            ++at;
        if (at >= n)
            return Incomplete;
        if (b[at] == '>') {
            ++at;
            break;
        }
        if (b[at] == '/') {
            if (at + 1 >= n)
                return Incomplete;
            if (b[at + 1] != '>')
                fail(at, "Expected '>'.");
            at += 2;
            empty = true;
            break;
        }
        if (at == before)
            fail(at, "Expected white space between attributes.");
        RawAttribute attribute;
        attribute.nameStart = at;
        if (!name(at))
            return Incomplete;
        attribute.nameEnd = at;
        while (at < n && (kClass[b[at]] & kSpace))
            ++at;
        if (at >= n)
            return Incomplete;
        if (b[at] != '=')
            fail(at, "Expected '=' after an attribute's name.");
        ++at;
        while (at < n && (kClass[b[at]] & kSpace))
            ++at;
        if (at >= n)
            return Incomplete;
        if (b[at] != '"' && b[at] != '\'')
            fail(at, "Expected a quoted attribute value.");
        const char quote = char(b[at++]);
        if (!decode(at, quote, attribute.value))
            return Incomplete;
        ++at; // the closing quote
        raw_.push_back(attribute);
    }

    // The tag is whole: its namespace declarations first, then its names.
    if (open_.size() >= kMaxDepth)
        needOffice(QStringLiteral("elements nested more than %1 deep").arg(kMaxDepth));
    Open frame{0, bindings_.size()};
    for (const RawAttribute& a : raw_) {
        const std::string_view qualified(buf_.data() + a.nameStart, a.nameEnd - a.nameStart);
        if (qualified == "xmlns" || qualified.substr(0, 6) == "xmlns:") {
            const std::string_view prefix = qualified.size() > 5 ? qualified.substr(6) : std::string_view();
            const std::string_view uri = view(a.value);
            if (uri.empty() && !prefix.empty())
                fail(a.nameStart, "A namespace prefix bound to no namespace.");
            bindings_.push_back({std::string(prefix), uri.empty() ? Ns::None : namespaceOf(uri)});
            cache_.fill({});
        }
    }
    auto split = [&](size_t start, size_t end, bool element, std::string_view& local) {
        const std::string_view qualified(buf_.data() + start, end - start);
        size_t colon = std::string_view::npos;
        int colons = 0;
        for (size_t i = 0; i < qualified.size(); ++i)
            if (qualified[i] == ':' && colons++ == 0)
                colon = i;
        if (colon == std::string_view::npos) {
            local = qualified;
            return resolve({}, element, start);
        }
        local = qualified.substr(colon + 1);
        if (colon == 0 || local.empty() || colons > 1)
            fail(start, "Invalid XML name.");
        return resolve(qualified.substr(0, colon), element, start);
    };
    attributes_.clear();
    for (const RawAttribute& a : raw_) {
        const std::string_view qualified(buf_.data() + a.nameStart, a.nameEnd - a.nameStart);
        if (qualified == "xmlns" || qualified.substr(0, 6) == "xmlns:")
            continue;
        Attribute attribute;
        attribute.qualified = qualified;
        attribute.ns = split(a.nameStart, a.nameEnd, false, attribute.name);
        attribute.value = view(a.value);
        attributes_.push_back(attribute);
    }
    for (size_t i = 0; i < raw_.size(); ++i)
        for (size_t j = i + 1; j < raw_.size() && raw_.size() <= 64; ++j)
            if (std::string_view(buf_.data() + raw_[i].nameStart, raw_[i].nameEnd - raw_[i].nameStart) ==
                std::string_view(buf_.data() + raw_[j].nameStart, raw_[j].nameEnd - raw_[j].nameStart))
                fail(raw_[j].nameStart, "Attribute redefined.");
    if (raw_.size() > 64)
        needOffice(QStringLiteral("an element with more than 64 attributes"));
    qualified_ = std::string_view(buf_.data() + nameStart, nameEnd - nameStart);
    ns_ = split(nameStart, nameEnd, true, name_);
    if (!empty) // an empty element's end is not written, so its name is not needed
        names_.append(qualified_);
    frame.nameEnd = names_.size();
    open_.push_back(frame);
    rootSeen_ = true;
    closePending_ = empty;
    pos_ = at;
    token_ = StartElement;
    return Produced;
}

void XmlStream::close()
{
    const Open frame = open_.back();
    open_.pop_back();
    names_.resize(open_.empty() ? 0 : open_.back().nameEnd);
    if (bindings_.size() != frame.bindings) {
        bindings_.resize(frame.bindings);
        cache_.fill({});
    }
}

XmlStream::Step XmlStream::endTag()
{
    const auto* b = reinterpret_cast<const unsigned char*>(buf_.data());
    const size_t n = buf_.size();
    size_t at = pos_ + 2;
    const size_t nameStart = at;
    if (!name(at))
        return Incomplete;
    const size_t nameEnd = at;
    while (at < n && (kClass[b[at]] & kSpace))
        ++at;
    if (at >= n)
        return Incomplete;
    if (b[at] != '>')
        fail(at, "Expected '>'.");
    const std::string_view qualified(buf_.data() + nameStart, nameEnd - nameStart);
    const size_t openStart = open_.size() > 1 ? open_[open_.size() - 2].nameEnd : 0;
    if (open_.empty() || std::string_view(names_).substr(openStart) != qualified)
        fail(nameStart, "Opening and ending tag mismatch.");
    qualified_ = qualified;
    const size_t colon = qualified.find(':');
    name_ = colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
    ns_ = resolve(colon == std::string_view::npos ? std::string_view() : qualified.substr(0, colon), true, nameStart);
    attributes_.clear();
    close();
    pos_ = at + 1;
    token_ = EndElement;
    return Produced;
}

XmlStream::Step XmlStream::markup()
{
    const std::string_view rest = std::string_view(buf_).substr(pos_);
    for (const std::string_view opener : {std::string_view("<!--"), std::string_view("<![CDATA["), std::string_view("<!DOCTYPE")})
        if (rest.size() < opener.size() && opener.substr(0, rest.size()) == rest)
            return Incomplete;
    if (rest.substr(0, 2) == "<?") {
        const size_t end = rest.find("?>", 2);
        if (end == std::string_view::npos)
            return Incomplete;
        const std::string_view instruction = rest.substr(2, end - 2);
        if (instruction.substr(0, 4) == "xml " || instruction.substr(0, 4) == "xml\t" ||
            instruction.substr(0, 4) == "xml\n" || instruction.substr(0, 4) == "xml\r") {
            const size_t encoding = instruction.find("encoding");
            if (encoding != std::string_view::npos) {
                const size_t quote = instruction.find_first_of("\"'", encoding);
                const size_t close = quote == std::string_view::npos ? quote : instruction.find(instruction[quote], quote + 1);
                if (close == std::string_view::npos)
                    fail(pos_, "A damaged XML declaration.");
                std::string name(instruction.substr(quote + 1, close - quote - 1));
                std::transform(name.begin(), name.end(), name.begin(), [](char c) { return char(std::tolower(c)); });
                if (name != "utf-8" && name != "utf8")
                    needOffice(QStringLiteral("an XML encoding other than UTF-8"));
            }
        }
        pos_ += end + 2;
        return Skipped;
    }
    if (rest.substr(0, 4) == "<!--") {
        const size_t dashes = rest.find("--", 4);
        if (dashes == std::string_view::npos || dashes + 2 >= rest.size())
            return Incomplete;
        if (rest[dashes + 2] != '>')
            fail(pos_ + dashes, "'--' in a comment.");
        pos_ += dashes + 3;
        return Skipped;
    }
    if (rest.substr(0, 9) == "<![CDATA[") {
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
                at += at + 1 < stop && b[at + 1] == '\n' ? 2 : 1;
                continue;
            }
            scratch_.append(buf_, at, size_t(length));
            at += size_t(length);
        }
        text_ = scratch_;
        pos_ = stop + 3;
        token_ = Characters;
        return Produced;
    }
    if (rest.substr(0, 9) == "<!DOCTYPE") {
        if (rootSeen_)
            fail(pos_, "A document type inside the document.");
        char quote = 0;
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
        return Incomplete;
    }
    fail(pos_, "Unknown markup.");
}

bool XmlStream::nextChild()
{
    for (;;) {
        const Token token = next();
        if (token == StartElement)
            return true;
        if (token == EndElement || token == EndDocument)
            return false;
    }
}

void XmlStream::skip()
{
    for (int depth = 1; depth > 0;) {
        const Token token = next();
        if (token == StartElement)
            ++depth;
        else if (token == EndElement)
            --depth;
        else if (token == EndDocument)
            return;
    }
}

QString XmlStream::elementText()
{
    std::string text;
    for (int depth = 1; depth > 0;) {
        const Token token = next();
        if (token == StartElement)
            ++depth;
        else if (token == EndElement)
            --depth;
        else if (token == Characters)
            text += text_;
        else
            break;
    }
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

XmlValue XmlStream::attribute(Ns ns, std::string_view name) const
{
    for (const Attribute& a : attributes_)
        if (a.ns == ns && a.name == name)
            return XmlValue(a.value);
    return {};
}

} // namespace odf
