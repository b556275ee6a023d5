#pragma once

#include "Zip.h"

#include <QString>

#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// What the built-in reader's parts share: the package's namespaces, a streaming XML reader, and
// the signal that only the office can tell a file's texts exactly.
namespace odf {

// The namespaces the reader knows; every other one is Other.
enum class Ns : unsigned char {
    None,
    Office,
    Table,
    Text,
    Style,
    Number,
    Draw,
    Loext,
    Manifest,
    Formula,
    OldFormula,
    // Office Open XML (transitional): a workbook's parts, its relationships and content types.
    Sheet,
    Relationships,
    DocRelationships,
    ContentTypes,
    Other
};

// The office's sheet limits: cells past them are dropped when it loads a file.
inline constexpr qint64 kMaxRows = 1048576;
inline constexpr qint64 kMaxColumns = 1024;
inline constexpr size_t kMaxSheets = 10000; // the office drops the sheets after these

// The built-in reader found what only the office can tell exactly.
struct NeedsOffice {
    QString reason;
};

[[noreturn]] inline void needOffice(const QString& reason)
{
    throw NeedsOffice{reason};
}

// An attribute's value (UTF-8, entities resolved), or none.
class XmlValue {
public:
    XmlValue() = default;
    explicit XmlValue(std::string_view bytes) : bytes_(bytes), present_(true) {}
    bool isNull() const { return !present_; }
    bool isEmpty() const { return bytes_.empty(); }
    std::string_view bytes() const { return bytes_; }
    QString toString() const { return QString::fromUtf8(bytes_.data(), qsizetype(bytes_.size())); }
    bool operator==(std::string_view text) const { return bytes_ == text; }
    bool startsWith(std::string_view text) const { return bytes_.substr(0, text.size()) == text; }
    // The whole value as an integer; false for anything else.
    template <typename Integer> bool toInteger(Integer& n) const
    {
        const auto [end, error] = std::from_chars(bytes_.data(), bytes_.data() + bytes_.size(), n);
        return error == std::errc() && end == bytes_.data() + bytes_.size();
    }
    // The whole value as a finite double; false for anything else.
    bool toFiniteDouble(double& n) const
    {
        const auto [end, error] = std::from_chars(bytes_.data(), bytes_.data() + bytes_.size(), n);
        return error == std::errc() && end == bytes_.data() + bytes_.size() && std::isfinite(n);
    }

private:
    std::string_view bytes_;
    bool present_ = false;
};

// A namespace-aware XML reader fed piece by piece as a part inflates; it holds one token's
// bytes at a time, never the whole document. It takes UTF-8 documents (as every OpenDocument
// part is) and checks them as strictly as the standard asks: a document it cannot read throws
// ReadError with the line; one in another encoding or with its own entity declarations is left
// to the office.
class XmlStream {
public:
    enum Token { StartElement, EndElement, Characters, EndDocument };
    struct Attribute {
        Ns ns;
        std::string_view name;      // local name
        std::string_view qualified; // as written
        std::string_view value;
    };

    explicit XmlStream(std::function<QByteArray()> more);
    // The next token; throws ReadError at a syntax error or at an end too early.
    Token next();
    // Moves to the next child element of the element being read: false at that element's end.
    bool nextChild();
    // Skips the rest of the element just started.
    void skip();
    // The text of the element just started, its children's included, read to its end.
    QString elementText();
    // The same as UTF-8 bytes, for values read often and seldom needed as a text.
    std::string elementBytes();

    // The element just started or ended.
    Ns ns() const { return ns_; }
    // The namespace a prefix is bound to where the reader stands; None when none binds it.
    // Attribute values name them too (a formula's "of:").
    Ns prefixNamespace(std::string_view prefix) const;
    std::string_view name() const { return name_; }
    QString qualifiedName() const { return QString::fromUtf8(qualified_.data(), qsizetype(qualified_.size())); }
    bool is(Ns ns, std::string_view name) const { return ns_ == ns && name_ == name; }
    // The started element's attributes, namespace declarations left out.
    const std::vector<Attribute>& attributes() const { return attributes_; }
    XmlValue attribute(Ns ns, std::string_view name) const
    {
        for (const Attribute& a : attributes_)
            if (a.ns == ns && a.name == name)
                return XmlValue(a.value);
        return {};
    }
    // The text of a Characters token.
    std::string_view text() const { return text_; }

    void setPart(const QString& part) { part_ = part; }

private:
    enum Step { Incomplete, Skipped, Produced };
    // Where a text or value lies: in the buffer as it stands, or decoded into scratch_.
    struct Run {
        bool scratch = false;
        size_t offset = 0;
        size_t size = 0;
    };
    struct RawAttribute {
        size_t nameStart = 0;
        size_t nameEnd = 0;
        Run value;
        bool declaration = false; // xmlns or xmlns:prefix
    };
    Step step();
    Step startTag();
    // The attributes after an element's name, to the tag's end, into raw_: false when the
    // buffer ends first.
    bool rawAttributes(size_t& at, bool& declarations, bool& empty);
    std::string_view rawName(const RawAttribute& a) const
    {
        return std::string_view(buf_.data() + a.nameStart, a.nameEnd - a.nameStart);
    }
    // The tag's namespace declarations, bound until its element ends.
    void declare();
    // The namespace and local name of a qualified name in the buffer.
    Ns qualify(size_t start, size_t end, bool element, std::string_view& local) const;
    // raw_ as attributes_: names resolved, each name once.
    void resolveAttributes();
    Step endTag();
    Step characters();
    Step markup(); // comments, processing instructions, CDATA, the document type
    // Each kind of markup, from its opener to the end of the buffer (rest).
    Step instruction(std::string_view rest);
    Step comment(std::string_view rest);
    Step cdata(std::string_view rest);
    Step documentType(std::string_view rest);
    bool fill();
    bool name(size_t& at);
    // Moves past white space; false when the buffer ends first.
    bool spaces(size_t& at) const;
    // The text or attribute value from at to the byte end (not read): in the buffer where it
    // holds no reference or line end to replace, else copied into scratch_ as replaced. False
    // when the buffer ends first.
    bool decode(size_t& at, char end, Run& run);
    // Appends what the reference, carriage return, tab or line feed at `at` stands for to
    // scratch_ and moves past it; false when the buffer ends first.
    bool replace(size_t& at, bool value);
    bool reference(size_t& at);
    // The character a character reference's "123" or "x7B" names (the reference at `at`).
    char32_t characterReference(std::string_view number, size_t at) const;
    std::string_view view(const Run& run) const;
    Ns resolve(std::string_view prefix, bool element, size_t at) const;
    void close();
    [[noreturn]] void fail(size_t at, const char* what) const;

    std::function<QByteArray()> more_;
    bool begun_ = false;
    bool ended_ = false; // no more pieces
    bool done_ = false;  // the document's end was read
    std::string buf_;
    size_t pos_ = 0;
    qint64 linesBefore_ = 0; // line feeds in the bytes already dropped from the buffer
    QString part_;

    struct Binding {
        std::string prefix;
        Ns ns;
    };
    struct Open {
        size_t nameEnd; // in names_
        size_t bindings;
    };
    std::vector<Binding> bindings_;
    struct Cached {
        const Binding* binding = nullptr;
    };
    // Prefixes answered lately; emptied whenever a declaration comes or goes.
    mutable std::array<Cached, 8> cache_{};
    mutable size_t nextCached_ = 0;
    // The innermost binding of a prefix in scope, or null.
    const Binding* binding(std::string_view prefix) const;
    std::vector<Open> open_;
    std::string names_; // the open elements' qualified names, one after another
    bool rootSeen_ = false;
    bool closePending_ = false; // an empty element's end comes next

    Ns ns_ = Ns::None;
    std::string_view name_;
    std::string_view qualified_;
    Token token_ = EndDocument;
    std::vector<RawAttribute> raw_;
    std::vector<Attribute> attributes_;
    std::string_view text_;
    std::string scratch_; // decoded text and attribute values
};

} // namespace odf
