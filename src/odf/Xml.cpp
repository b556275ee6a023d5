/*
 * XmlStream pulls pieces from the callback into buf_ and reads one token at a time from pos_.
 * next() asks step() to parse there; when a token is cut off by the buffer's end, next() rewinds
 * to the token's start, and fill() drops the consumed bytes and appends more before the parse is
 * retried. A start tag pushes a frame with the end of its name in names_ and the count of
 * bindings_ before its declarations, so close() can restore both. Names, attribute values and
 * texts are views into buf_ or scratch_, so they hold only until next() is called again. Syntax
 * errors throw ReadError with a line number; limits and other encodings throw NeedsOffice.
 */
#include "Xml.h"
#include "XmlChars.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace odf {

using namespace xmlchars;

namespace {

// Deeper than this, the office's own parser gives up; the reader leaves such files to it.
constexpr size_t kMaxDepth = 256;
// One token (a text, a tag) held at most; a larger one is left to the office.
constexpr size_t kMaxToken = 64u << 20;

// Line feeds in the bytes, found a block at a time: a part holds few of them.
qint64 lineFeeds(const char* bytes, size_t size)
{
    qint64 count = 0;
    // memchr returning null ends the loop; each hit is counted and the search resumes one byte
    // past it.
    for (const char* end = bytes + size;
         (bytes = static_cast<const char*>(std::memchr(bytes, '\n', size_t(end - bytes)))); ++bytes)
        ++count;
    return count;
}

// Only an exact match of the whole URI is known; any other string, even one differing in its last
// character, is Other.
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
        {"urn:oasis:names:tc:opendocument:xmlns:of:1.2", Ns::Formula},
        {"http://openoffice.org/2004/calc", Ns::OldFormula},
        {"http://schemas.openxmlformats.org/spreadsheetml/2006/main", Ns::Sheet},
        {"http://schemas.openxmlformats.org/package/2006/relationships", Ns::Relationships},
        {"http://schemas.openxmlformats.org/officeDocument/2006/relationships", Ns::DocRelationships},
        {"http://schemas.openxmlformats.org/package/2006/content-types", Ns::ContentTypes},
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
    const qint64 line = linesBefore_ + lineFeeds(buf_.data(), std::min(at, buf_.size())) + 1;
    throw ReadError(QStringLiteral("has an XML error in %1 at line %2: %3")
                        .arg(part_)
                        .arg(line)
                        .arg(QLatin1String(what))
                        .toStdString());
}

bool XmlStream::fill()
{
    // Once the callback has returned an empty piece it is not called again.
    if (ended_)
        return false;
    // The consumed bytes are counted before they are dropped, so fail() can still number lines.
    // Afterwards the buffer holds only the unfinished token.
    if (pos_ > 0) {
        linesBefore_ += lineFeeds(buf_.data(), pos_);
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
    // On the first fill, reading goes on until three bytes are held or the source ends.
    while (added < wanted || (first && buf_.size() < 3)) { // a byte-order mark is seen whole
        const QByteArray piece = more_();
        if (piece.isEmpty()) {
            ended_ = true;
            break;
        }
        buf_.append(piece.constData(), size_t(piece.size()));
        added += size_t(piece.size());
    }
    // Only the first fill that got bytes checks the start. A UTF-8 byte-order mark is stepped
    // over; a first byte of 0xFE, 0xFF or 0 is taken as another encoding.
    if (first && added > 0) {
        begun_ = true;
        const auto* b = reinterpret_cast<const unsigned char*>(buf_.data());
        if (buf_.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
            pos_ = 3; // a byte-order mark
        else if (b[0] == 0xFE || b[0] == 0xFF || b[0] == 0)
            needOffice(QStringLiteral("an XML encoding other than UTF-8"));
    }
    // False only when the source ended with nothing new, which next() treats as the document's
    // end.
    return added > 0;
}

XmlStream::Token XmlStream::next()
{
    // A self-closing tag's EndElement is produced on the following call. ns_ and name_ still hold
    // the start tag's values; its attributes are dropped.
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
        // An empty buffer counts as a cut-off token, so it leads to fill().
        const Step step = pos_ < buf_.size() ? this->step() : Incomplete;
        if (step == Produced)
            return token_;
        // Comments, processing instructions, the document type and white space outside the root
        // produce no token, so the loop reads on.
        if (step == Skipped)
            continue;
        // The step may have moved pos_; rewinding keeps the partial token in the buffer, because
        // fill() drops only the bytes before pos_.
        pos_ = start;
        if (!fill()) {
            // The end is accepted only when every byte was consumed, no element is open and a root
            // was read. An empty document fails here.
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
    // A lone '<' as the buffer's last byte cannot be classified until more bytes come.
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
        // ASCII bytes are judged by the table; a byte of 0x80 or more is taken as the start of a
        // UTF-8 character, which only has to be valid.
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
    // The byte after the name must be in the buffer, so a name that reaches the buffer's end is
    // reported as cut off.
    if (at >= n)
        return false;
    // An empty name fails, as does one whose first ASCII byte cannot start a name, such as a
    // digit.
    if (at == start || (b[start] < 0x80 && !(kClass[b[start]] & kNameStart)))
        fail(start, "Invalid XML name.");
    return true;
}
const XmlStream::Binding* XmlStream::binding(std::string_view prefix) const
{
    // The search runs from the back, so the innermost declaration of a prefix wins.
    for (auto binding = bindings_.rbegin(); binding != bindings_.rend(); ++binding)
        if (binding->prefix == prefix)
            return &*binding;
    return nullptr;
}

Ns XmlStream::prefixNamespace(std::string_view prefix) const
{
    const Binding* bound = binding(prefix);
    return bound ? bound->ns : Ns::None;
}

Ns XmlStream::resolve(std::string_view prefix, bool element, size_t at) const
{
    // Unprefixed attributes have no namespace. Unprefixed elements take the default namespace, or
    // None when none is declared.
    if (prefix.empty() && !element)
        return Ns::None;
    if (prefix == "xml")
        return Ns::Other;
    // A document declares its prefixes once, at its start, and uses a few of them all along:
    // those are answered without going through all the declarations.
    for (const Cached& cached : cache_)
        if (cached.binding && cached.binding->prefix == prefix)
            return cached.binding->ns;
    if (const Binding* bound = binding(prefix)) {
        // The eight slots are replaced in turn.
        cache_[nextCached_++ % cache_.size()].binding = bound;
        return bound->ns;
    }
    if (prefix.empty())
        return Ns::None;
    fail(at, "Namespace prefix not declared.");
}

bool XmlStream::spaces(size_t& at) const
{
    while (at < buf_.size() && (kClass[static_cast<unsigned char>(buf_[at])] & kSpace))
        ++at;
    return at < buf_.size();
}

XmlStream::Step XmlStream::startTag()
{
    // A second top-level element.
    if (rootSeen_ && open_.empty())
        fail(pos_, "Extra content at the end of the document.");
    size_t at = pos_ + 1;
    const size_t nameStart = at;
    if (!name(at))
        return Incomplete;
    const size_t nameEnd = at;
    bool declarations = false;
    bool empty = false;
    // Every attribute is parsed before any state changes, so a tag cut off by the buffer's end
    // leaves nothing to undo.
    if (!rawAttributes(at, declarations, empty))
        return Incomplete;

    // The tag is whole: its namespace declarations first, then its names.
    if (open_.size() >= kMaxDepth)
        needOffice(QStringLiteral("elements nested more than %1 deep").arg(kMaxDepth));
    // The frame records the number of bindings before this tag's own declarations; close() cuts
    // back to it.
    Open frame{0, bindings_.size()};
    // Declarations are bound before any name is resolved, so a tag's own xmlns:p applies to its
    // name and attributes.
    if (declarations)
        declare();
    resolveAttributes();
    qualified_ = std::string_view(buf_.data() + nameStart, nameEnd - nameStart);
    ns_ = qualify(nameStart, nameEnd, true, name_);
    if (!empty) // an empty element's end is not written, so its name is not needed
        names_.append(qualified_);
    frame.nameEnd = names_.size();
    open_.push_back(frame);
    rootSeen_ = true;
    // An empty element stays open until the following next() closes it.
    closePending_ = empty;
    pos_ = at;
    token_ = StartElement;
    return Produced;
}

bool XmlStream::rawAttributes(size_t& at, bool& declarations, bool& empty)
{
    const auto* b = reinterpret_cast<const unsigned char*>(buf_.data());
    raw_.clear();
    for (;;) {
        const size_t before = at;
        if (!spaces(at))
            return false;
        if (b[at] == '>') {
            ++at;
            return true;
        }
        if (b[at] == '/') {
            if (at + 1 >= buf_.size())
                return false;
            if (b[at + 1] != '>')
                fail(at, "Expected '>'.");
            at += 2;
            empty = true;
            return true;
        }
        // Catches attributes written without white space between them, and a name directly
        // followed by a quote.
        if (at == before)
            fail(at, "Expected white space between attributes.");
        RawAttribute attribute;
        attribute.nameStart = at;
        if (!name(at))
            return false;
        attribute.nameEnd = at;
        if (!spaces(at))
            return false;
        if (b[at] != '=')
            fail(at, "Expected '=' after an attribute's name.");
        ++at;
        if (!spaces(at))
            return false;
        if (b[at] != '"' && b[at] != '\'')
            fail(at, "Expected a quoted attribute value.");
        const char quote = char(b[at++]);
        if (!decode(at, quote, attribute.value))
            return false;
        ++at; // the closing quote
        const std::string_view qualified = rawName(attribute);
        // Both the default declaration "xmlns" and prefixed ones such as "xmlns:table" are marked.
        attribute.declaration = qualified == "xmlns" || qualified.substr(0, 6) == "xmlns:";
        declarations = declarations || attribute.declaration;
        raw_.push_back(attribute);
    }
}

void XmlStream::declare()
{
    for (const RawAttribute& a : raw_) {
        if (!a.declaration)
            continue;
        const std::string_view qualified = rawName(a);
        // The text after "xmlns:" is the prefix; plain "xmlns" binds the empty prefix, which is
        // the default namespace.
        const std::string_view prefix = qualified.size() > 5 ? qualified.substr(6) : std::string_view();
        const std::string_view uri = view(a.value);
        // xmlns="" removes the default namespace (None); a prefix may not be bound to an empty
        // URI.
        if (uri.empty() && !prefix.empty())
            fail(a.nameStart, "A namespace prefix bound to no namespace.");
        bindings_.push_back({std::string(prefix), uri.empty() ? Ns::None : namespaceOf(uri)});
        // push_back may move bindings_, and a new binding may shadow a cached one.
        cache_.fill({});
    }
}

Ns XmlStream::qualify(size_t start, size_t end, bool element, std::string_view& local) const
{
    const std::string_view qualified(buf_.data() + start, end - start);
    size_t colon = std::string_view::npos;
    int colons = 0;
    // Only the first colon is recorded, but every colon is counted.
    for (size_t i = 0; i < qualified.size(); ++i)
        if (qualified[i] == ':' && colons++ == 0)
            colon = i;
    if (colon == std::string_view::npos) {
        local = qualified;
        return resolve({}, element, start);
    }
    local = qualified.substr(colon + 1);
    // "table:table-cell" gives the prefix "table" and the local name "table-cell". A leading
    // colon, a trailing colon or a second colon fails.
    if (colon == 0 || local.empty() || colons > 1)
        fail(start, "Invalid XML name.");
    return resolve(qualified.substr(0, colon), element, start);
}

void XmlStream::resolveAttributes()
{
    attributes_.clear();
    for (const RawAttribute& a : raw_) {
        if (a.declaration)
            continue;
        Attribute attribute;
        attribute.qualified = rawName(a);
        attribute.ns = qualify(a.nameStart, a.nameEnd, false, attribute.name);
        attribute.value = view(a.value);
        attributes_.push_back(attribute);
    }
    // Qualified names are compared in pairs, declarations included, for at most 64 attributes. A
    // tag with more is handed to the office after its attributes are resolved.
    for (size_t i = 0; i < raw_.size(); ++i)
        for (size_t j = i + 1; j < raw_.size() && raw_.size() <= 64; ++j)
            if (rawName(raw_[i]) == rawName(raw_[j]))
                fail(raw_[j].nameStart, "Attribute redefined.");
    if (raw_.size() > 64)
        needOffice(QStringLiteral("an element with more than 64 attributes"));
}

void XmlStream::close()
{
    const Open frame = open_.back();
    open_.pop_back();
    // names_ is cut back to the parent's end; closing the root empties it.
    names_.resize(open_.empty() ? 0 : open_.back().nameEnd);
    // The cache is emptied only when the closed element had declared prefixes.
    if (bindings_.size() != frame.bindings) {
        bindings_.resize(frame.bindings);
        cache_.fill({});
    }
}

XmlStream::Step XmlStream::endTag()
{
    size_t at = pos_ + 2;
    const size_t nameStart = at;
    if (!name(at))
        return Incomplete;
    const size_t nameEnd = at;
    if (!spaces(at))
        return Incomplete;
    if (buf_[at] != '>')
        fail(at, "Expected '>'.");
    const std::string_view qualified(buf_.data() + nameStart, nameEnd - nameStart);
    // The innermost open name runs from the parent frame's end to the end of names_. A
    // self-closing element never reaches here, because it is closed on the call after its start.
    const size_t openStart = open_.size() > 1 ? open_[open_.size() - 2].nameEnd : 0;
    if (open_.empty() || std::string_view(names_).substr(openStart) != qualified)
        fail(nameStart, "Opening and ending tag mismatch.");
    qualified_ = qualified;
    const size_t colon = qualified.find(':');
    name_ = colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
    // The name is resolved before close(), while the element's own declarations are still in
    // scope.
    ns_ = resolve(colon == std::string_view::npos ? std::string_view() : qualified.substr(0, colon), true, nameStart);
    attributes_.clear();
    close();
    pos_ = at + 1;
    token_ = EndElement;
    return Produced;
}
bool XmlStream::nextChild()
{
    // Text tokens are passed over. The first EndElement is taken as the end of the current
    // element, so this must be called where the next token is a child or that end.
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
    // Depth starts at one for the element already started; EndDocument also stops the loop.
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

std::string XmlStream::elementBytes()
{
    std::string text;
    // text_ is appended before the following next() can invalidate it. Text in nested children is
    // included; the end of the document stops the loop.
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
    return text;
}

QString XmlStream::elementText()
{
    const std::string text = elementBytes();
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace odf
