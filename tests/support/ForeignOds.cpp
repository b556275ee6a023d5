/*
 * Generates random spreadsheet packages in the many shapes other writers give them, compares what
 * the project's reader and the office read from them, and shrinks a package that differs. A
 * Generator seeded from (seed, index, mix) first picks file-wide traits and prefixes, then cell
 * styles, which pull in data styles and parent chains, then the defaults. It then builds the
 * content, styles and meta parts, passes each through indentation, prefix renaming and namespace
 * declaration, and zips them by hand. Every style definition and cell it writes is recorded in
 * ForeignOds, so explain can trace a cell's XML through the styles it reaches. compareWithOffice
 * diffs the two readings, readerCrashes runs the reader in a forked child, and Shrinker removes
 * parts, elements and attributes for as long as the same difference remains.
 */
#include "ForeignOds.h"

#include "odf/Book.h"
#include "odf/Zip.h"
#include "office/CellWalk.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QXmlStreamReader>

#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <random>

namespace {

// ---------------------------------------------------------------- the package, written by hand

void put16(QByteArray& out, quint32 value)
{
    // ZIP fields are little-endian: the low byte is written first, so 0x1234 becomes the bytes 34
    // 12.
    out.append(char(value & 0xff));
    out.append(char((value >> 8) & 0xff));
}
void put32(QByteArray& out, quint32 value)
{
    // A 32-bit field is two 16-bit halves, the low half first.
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

QByteArray rawDeflate(const QByteArray& data, int level)
{
    z_stream stream{};
    // A negative window size makes zlib write raw deflate data with no zlib header or trailer,
    // which is the form ZIP method 8 stores.
    deflateInit2(&stream, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // The buffer is sized by deflateBound, so the single Z_FINISH call can finish the stream; the
    // buffer is then cut to total_out bytes.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

struct ZipEntry {
    QByteArray name, data;
    bool deflated = false;
    // The streaming form is used only together with deflated (see run), since the sizes it defers
    // are those of compressed data.
    bool descriptor = false; // sizes after the data, as streaming writers give them
};

// Writes each entry's local header, name, data and optional descriptor, while building its central
// directory record at the same time. The directory and the end record that points to it are
// appended at the end. The layout depends only on the entries and the level: the time and date
// fields are constants.
QByteArray zipOf(const std::vector<ZipEntry>& entries, int level)
{
    QByteArray out, directory;
    constexpr quint32 dosTime = (10 << 11) | (30 << 5);
    constexpr quint32 dosDate = ((2024 - 1980) << 9) | (3 << 5) | 14;
    for (const ZipEntry& e : entries) {
        // The CRC covers the uncompressed data, whichever way it is stored.
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(e.data.constData()), uInt(e.data.size())));
        const QByteArray stored = e.deflated ? rawDeflate(e.data, level) : e.data;
        // Flag value 8 says the CRC and sizes follow the data. The local header then carries zeros
        // for them, and the descriptor after the data carries the real values.
        const quint32 flags = e.descriptor ? 8 : 0;
        const quint32 method = e.deflated ? 8 : 0;
        // The offset of this local header, which the central directory record must point to.
        const quint32 offset = quint32(out.size());
        put32(out, 0x04034b50);
        // 20 is the version needed to extract: 2.0, enough for deflate.
        put16(out, 20);
        put16(out, flags);
        put16(out, method);
        put16(out, dosTime);
        put16(out, dosDate);
        put32(out, e.descriptor ? 0 : crc);
        // The compressed (stored) size comes before the uncompressed size, here and in the
        // descriptor.
        put32(out, e.descriptor ? 0 : quint32(stored.size()));
        put32(out, e.descriptor ? 0 : quint32(e.data.size()));
        put16(out, quint32(e.name.size()));
        // No extra field, so the name is followed directly by the data.
        put16(out, 0);
        out += e.name;
        out += stored;
        if (e.descriptor) {
            put32(out, 0x08074b50);
            put32(out, crc);
            put32(out, quint32(stored.size()));
            put32(out, quint32(e.data.size()));
        }
        // The central directory record repeats the method, time, CRC and sizes, and always carries
        // the real values, even for entries that defer them to a descriptor.
        put32(directory, 0x02014b50);
        put16(directory, 20);
        put16(directory, 20);
        put16(directory, flags);
        put16(directory, method);
        put16(directory, dosTime);
        put16(directory, dosDate);
        put32(directory, crc);
        put32(directory, quint32(stored.size()));
        put32(directory, quint32(e.data.size()));
        put16(directory, quint32(e.name.size()));
        for (int i = 0; i < 4; ++i) // extra, comment, disk, internal attributes
            put16(directory, 0);
        // External attributes are zero, followed by the local header offset recorded above.
        put32(directory, 0);
        put32(directory, offset);
        directory += e.name;
    }
    // The end record points readers to the directory through this offset.
    const quint32 directoryAt = quint32(out.size());
    out += directory;
    // End of central directory: disk numbers zero, then the entry count on this disk and in total,
    // then the directory's size and offset, and no comment.
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint32(entries.size()));
    put16(out, quint32(entries.size()));
    put32(out, quint32(directory.size()));
    put32(out, directoryAt);
    put16(out, 0);
    return out;
}

// ---------------------------------------------------------------- namespaces and prefixes

struct Namespace {
    // The prefix the generator writes its own markup with. renamed maps it to the prefix chosen
    // for the file.
    const char* usual;
    const char* uri;
    std::vector<const char*> others; // prefixes other writers use; none: formulas name it in their text
};
// Every namespace here is declared in every XML part by declarations(). chooseTraits goes through
// them in this order, so a prefix already taken by an earlier namespace pushes a later one onto
// its fallback.
const Namespace kNamespaces[] = {
    {"office", "urn:oasis:names:tc:opendocument:xmlns:office:1.0", {"o", "off", "ns1"}},
    {"style", "urn:oasis:names:tc:opendocument:xmlns:style:1.0", {"s", "st", "ns2"}},
    {"text", "urn:oasis:names:tc:opendocument:xmlns:text:1.0", {"txt", "tx", "ns3"}},
    {"table", "urn:oasis:names:tc:opendocument:xmlns:table:1.0", {"t", "tbl", "ns4"}},
    {"number", "urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0", {"n", "num", "data", "ns5"}},
    {"fo", "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0", {"xsl", "fo1"}},
    {"svg", "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0", {"svg1"}},
    {"meta", "urn:oasis:names:tc:opendocument:xmlns:meta:1.0", {"m", "md"}},
    {"dc", "http://purl.org/dc/elements/1.1/", {"dcel"}},
    {"xlink", "http://www.w3.org/1999/xlink", {"xl"}},
    {"loext", "urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0", {"lo", "ext"}},
    {"calcext", "urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0", {"cx"}},
    {"of", "urn:oasis:names:tc:opendocument:xmlns:of:1.2", {}},
    {"oooc", "http://openoffice.org/2004/formula", {}},
    {"msoxl", "http://schemas.microsoft.com/office/excel/formula", {}},
};

// The element prefix and the attribute prefix differ only for the one namespace that may be made
// the default for elements.
struct Prefix {
    QString element;   // empty: the default namespace
    QString attribute; // attributes always need a prefix
};
using Prefixes = QHash<QString, Prefix>;

// The markup written with the usual prefixes, given the file's own. Names inside tags are
// renamed; attribute values and text stay as they are.
QString renamed(const QString& xml, const Prefixes& prefixes)
{
    QString out;
    out.reserve(xml.size() + xml.size() / 8);
    const qsizetype n = xml.size();
    // Reads a name up to a blank, '=', '>' or '/'. If the part before its first colon is a known
    // usual prefix, the file's element or attribute prefix is written in its place, and an empty
    // element prefix drops "prefix:" altogether. With table mapped to "t", "table:table-cell"
    // becomes "t:table-cell". Names with no colon or an unknown prefix, such as xmlns:x, pass
    // through unchanged.
    auto name = [&](qsizetype& i, bool element) {
        qsizetype end = i;
        while (end < n && !xml[end].isSpace() && xml[end] != QLatin1Char('=') && xml[end] != QLatin1Char('>') &&
               xml[end] != QLatin1Char('/'))
            ++end;
        const QStringView whole = QStringView(xml).mid(i, end - i);
        const qsizetype colon = whole.indexOf(QLatin1Char(':'));
        // colon > 0 also leaves a name that starts with a colon unchanged.
        const auto it = colon > 0 ? prefixes.constFind(whole.left(colon).toString()) : prefixes.constEnd();
        if (it == prefixes.constEnd()) {
            out += whole;
        } else {
            const QString& prefix = element ? it->element : it->attribute;
            if (!prefix.isEmpty())
                out += prefix + QLatin1Char(':');
            out += whole.mid(colon + 1);
        }
        i = end;
    };
    for (qsizetype i = 0; i < n;) {
        // Text between tags is copied exactly.
        if (xml[i] != QLatin1Char('<')) {
            out += xml[i++];
            continue;
        }
        out += xml[i++];
        // Declarations, comments and other <? or <! tags are copied whole up to their first '>'.
        if (i < n && (xml[i] == QLatin1Char('?') || xml[i] == QLatin1Char('!'))) {
            const qsizetype end = xml.indexOf(QLatin1Char('>'), i);
            out += QStringView(xml).mid(i, end + 1 - i);
            i = end + 1;
            continue;
        }
        if (i < n && xml[i] == QLatin1Char('/'))
            out += xml[i++];
        name(i, true);
        while (i < n && xml[i] != QLatin1Char('>')) {
            const QChar c = xml[i];
            // A quoted value is copied up to its matching quote, so a colon inside a value such as
            // "of:=2+3" is never taken for a prefix.
            if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                const qsizetype end = xml.indexOf(c, i + 1);
                out += QStringView(xml).mid(i, end + 1 - i);
                i = end + 1;
            } else if (c.isLetter()) {
                name(i, false);
            } else {
                out += xml[i++];
            }
        }
        if (i < n)
            out += xml[i++];
    }
    return out;
}

// Line breaks and indentation between elements, as pretty-printing writers give them; never
// inside paragraphs and data style texts, where blanks are content.
QString pretty(const QString& xml, bool crlf)
{
    // Elements whose content is text: between their opening and closing tags no line breaks are
    // added. The names use the usual prefixes, which is why run indents before renaming.
    static const QStringList mixed = {"text:p",
                                      "text:h",
                                      "number:text",
                                      "number:currency-symbol",
                                      "number:embedded-text",
                                      "number:fill-character",
                                      "loext:fill-character",
                                      "meta:generator",
                                      "dc:title"};
    QString out;
    int depth = 0, inText = 0;
    for (qsizetype i = 0; i < xml.size();) {
        if (xml[i] != QLatin1Char('<')) {
            out += xml[i++];
            continue;
        }
        // Each tag is taken up to its first '>'. Values written through esc hold no raw '>', so
        // the cut lands on the tag's real end.
        const qsizetype end = xml.indexOf(QLatin1Char('>'), i);
        const QStringView tag = QStringView(xml).mid(i, end + 1 - i);
        const bool closing = tag.startsWith(u"</");
        // A self-closing tag or a declaration does not open a level.
        const bool empty = tag.endsWith(u"/>") || tag.startsWith(u"<?");
        qsizetype nameEnd = closing ? 2 : 1;
        while (nameEnd < tag.size() && !tag[nameEnd].isSpace() && tag[nameEnd] != QLatin1Char('>') &&
               tag[nameEnd] != QLatin1Char('/'))
            ++nameEnd;
        const QString name = tag.mid(closing ? 2 : 1, nameEnd - (closing ? 2 : 1)).toString();
        // A closing tag lowers the depth before it is indented, so it lines up with its opening
        // tag.
        if (closing)
            --depth;
        // A break is added only when the output so far ends with '>', so text between tags is
        // never split. For example, "<a><b/></a>" becomes "<a>", "\n <b/>", "\n</a>". Inside a
        // text element no break is added, so none comes before its closing tag.
        if (inText == 0 && !out.isEmpty() && out.back() == QLatin1Char('>'))
            out +=
                (crlf ? QStringLiteral("\r\n") : QStringLiteral("\n")) + QString(std::max(depth, 0), QLatin1Char(' '));
        out += tag;
        if (!closing && !empty)
            ++depth;
        // Opening a text element raises inText and closing it lowers it. Because the check above
        // runs first, a text element's opening tag still gets its break.
        if (mixed.contains(name) && !empty)
            inText += closing ? -1 : 1;
        i = end + 1;
    }
    return out;
}

QString esc(const QString& text)
{
    // toHtmlEscaped escapes &, <, > and the double quote, which is enough inside a double-quoted
    // attribute.
    return text.toHtmlEscaped();
}
QString attr(const char* name, const QString& value)
{
    // The leading blank lets attributes be chained straight after an element name.
    return QStringLiteral(" %1=\"%2\"").arg(QLatin1String(name), esc(value));
}
QString attr(const char* name, int value)
{
    return attr(name, QString::number(value));
}

// The three places a style can be written. place() appends to the matching buffer, and the enum's
// order is also the index into place's labels.
enum class Where { ContentAutomatic, StylesCommon, StylesAutomatic };

// A currency symbol, the ISO code it stands for, and the locale that pins it down. Rows with an
// empty language write no locale of their own.
struct Currency {
    const char* symbol;
    const char* iso;
    const char* language;
    const char* country;
};
const Currency kCurrencies[] = {
    {"$", "USD", "en", "US"}, {"€", "EUR", "de", "DE"},  {"£", "GBP", "en", "GB"},   {"CHF", "CHF", "de", "CH"},
    {"¥", "JPY", "ja", "JP"}, {"kr", "SEK", "sv", "SE"}, {"USD", "USD", "en", "US"}, {"€", "EUR", "fr", "FR"},
    {"$", "CAD", "en", "CA"}, {"R$", "BRL", "pt", "BR"}, {"EUR", "EUR", "", ""},     {"$", "USD", "", ""},
};
// Codes for currency cells whose style names no code, or whose code is swapped on purpose. The
// list includes codes that no symbol in kCurrencies gives.
const char* const kIsoCodes[] = {"USD", "EUR", "GBP", "CHF", "JPY", "SEK", "CAD", "BRL", "AUD", "XYZ"};

// The meta:generator text, one of which is drawn for each file and written only when the file has
// a meta part. An empty text is among them.
const char* const kGenerators[] = {
    "MicrosoftOffice/16.0 MicrosoftExcel/16.0.17328.20162",
    "MicrosoftOffice/12.0 MicrosoftExcel/12.0.6787.5000",
    "Gnumeric/1.12.57",
    "OpenOffice.org/3.4.1$Win32 OpenOffice.org_project/341m1$Build-9593",
    "OpenOffice.org/1.1.5$Linux OpenOffice.org_project/680m5$Build-8002",
    "Apache_OpenOffice/4.1.14$Win32 OpenOffice.org_project/4114m1$Build-9811",
    "StarOffice/8$Win32 OpenOffice.org_project/680m95$Build-9073",
    "LibreOffice/7.4.7.2$Linux_X86_64 LibreOffice_project/40$Build-2",
    "LibreOffice/4.1.6.2$Windows_x86 LibreOffice_project/40e2d2f5f5a7e4fd1e1c58a27cf3a2fd2a33ddb9",
    "LibreOffice/3.3$Linux LibreOffice_project/330m19$Build-202",
    "Calligra/2.9.11",
    "KOfficeSheets/1.6",
    "odfpy/1.4.2",
    "ODF::lpOD 1.126",
    "WPS Office/11.2.0.11537",
    "Google Sheets",
    "SpreadsheetGear",
    "",
};

// ---------------------------------------------------------------- the generator

struct DataStyleDef {
    QString name;
    QString family;   // number, percentage, currency, date, time, boolean, text
    // Empty when the symbol is empty, because then the locale decides the currency.
    QString currency; // the ISO code of a currency style's symbol, when it names one
};

struct CellStyleDef {
    QString name;
    QString family; // of the data style it is meant to have; empty for the general format
    QString currency;
    // Set only for a style that names its data style itself. A formula is written only under such
    // a style, whose family then holds the value type.
    bool direct = false; // names its data style itself
};

// Builds one package from a single random stream. The same seed, index and mix give the same draws
// in the same order, and so the same file. run() is the only entry point, and it decides the order
// in which the other methods are called.
class Generator {
public:
    Generator(unsigned seed, int index, ForeignMix mix, ForeignOds& out) : out_(out), mild_(mix == ForeignMix::Mild)
    {
        // The seed sequence mixes the seed, the file index and the mix, so each index and mix
        // draws its own stream under one seed.
        std::seed_seq sequence{seed, unsigned(index), 0x0d5u + unsigned(mix)};
        random_.seed(sequence);
        // The seed and index are kept in the result so that describeWrong can name the file.
        out_.seed = seed;
        out_.index = index;
    }

    void run();

private:
    // A uniform draw from 0 to n - 1. For n of 0 or 1 it returns 0 without drawing, so it does not
    // advance the stream.
    int pick(int n) { return n <= 1 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(random_); }
    // True with probability p: chance(0.3) is true for about three draws in ten.
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random_) < p; }
    QString oneOf(std::initializer_list<const char*> items)
    {
        // A repeated item weights the draw: {"0", "0", "1", "2"} gives "0" half the time.
        return QString::fromUtf8(items.begin()[pick(int(items.size()))]);
    }

    void chooseTraits();
    void place(Where where, const QString& name, const QString& xml, const QStringList& refers);
    Where dataWhere();
    Where cellWhere(bool common);

    // Data styles.
    QString literal();
    QString textElement(const QString& text)
    {
        // In wild mode an empty literal becomes a blank-width element holding one blank, which is
        // why literal() may return an empty text.
        if (text.isEmpty() && t_.wild)
            return "<number:text" +
                   attr(chance(0.5) ? "loext:blank-width-char" : "number:blank-width-char", oneOf({"x", ")1", "-"})) +
                   "> </number:text>";
        return "<number:text>" + esc(text) + "</number:text>";
    }
    QString numberElement();
    QString currencySymbol(QString& iso);
    QString numberSection(const QString& family, QString& iso);
    QString wildNumberSection(const QString& family, QString& iso);
    QString tameDateSection(bool withDate, bool withTime, bool duration);
    QString wildDateSection(bool time);
    QString styleAttributes(const QString& family);
    QString body(const QString& family, QString& iso);
    DataStyleDef makeDataStyle(const QString& family, int depth = 0);
    DataStyleDef dataStyleFor(const QString& family);
    QString randomFamily();

    // Cell styles.
    CellStyleDef makeCellStyle();
    QString commonName();
    QString chain(int length, const QString& data, bool broken);
    void defaults();

    // Sheets and cells.
    double number();
    QString numberText(double value);
    QString valueCell(const QString& type, const QString& styleAttr, const CellStyleDef* style, bool formula);
    QString typeFor(const CellStyleDef* style);
    QString paragraphFor(const QString& shown);
    QString stringContent();
    QString sheet(int index, const QString& name);

    QString contentXml();
    QString stylesXml();
    QString metaXml();
    QString manifestXml(const QStringList& parts);
    QString declarations() const;

    std::mt19937 random_;
    ForeignOds& out_;
    const bool mild_;

    // The file-wide choices, all made once in chooseTraits before any style or cell is built.
    // Every later method reads them.
    struct {
        bool wild = false; // the whole number-style vocabulary, not only what most writers use
        bool oddPrefixes = false, defaultNamespace = false, swappedPrefixes = false;
        QString version;
        int dataHome = 0, cellHome = 0; // 0 content.xml, 1 styles.xml, 2 anywhere
        bool chains = false, duplicates = false, columnDefaults = false, rowDefaults = false;
        bool defaultStyle = false, commonDefault = false, formulas = false, badDates = false, staleText = false;
        bool crossFamily = false, currencyMismatch = false, emptySymbols = false, minDecimals = false;
        bool merges = false, richText = false, pretty = false, crlf = false, noStylesPart = false;
        bool meta = false, oddValues = false, emptyAutomatic = false, missingNames = false;
        QString generator;
    } t_;
    // Maps each usual prefix to the element and attribute prefixes this file writes.
    Prefixes prefixes_;

    // The markup of each place, gathered by place() and defaults() and read only when the parts
    // are built.
    QString contentAutomatic_, stylesCommon_, stylesAutomatic_, defaultStyles_;
    std::vector<DataStyleDef> data_;
    std::vector<CellStyleDef> cellStyles_;
    // Every name passed to place(), so that commonName can avoid reusing one.
    QSet<QString> names_;
    // Counters behind the generated names N<k>, ce<k> and Cs<k>. They only ever go up, so names
    // made from the same counter are distinct.
    int nextData_ = 1, nextCell_ = 1, nextCommon_ = 1;
};

void Generator::chooseTraits()
{
    // Each trait is its own draw with its own probability. The order of the draws is part of what
    // a seed reproduces.
    t_.wild = chance(0.4);
    t_.oddPrefixes = chance(0.3);
    t_.defaultNamespace = chance(0.1);
    t_.swappedPrefixes = chance(0.05);
    // 1.2 and 1.3 are listed twice, so they come up more often. An empty version means no
    // office:version attribute is written.
    t_.version = oneOf({"1.0", "1.1", "1.2", "1.3", "1.2", "1.3", ""});
    t_.dataHome = pick(3);
    t_.cellHome = oneOf({"0", "0", "1", "2"}).toInt();
    t_.chains = chance(0.3);
    t_.duplicates = chance(0.15);
    t_.columnDefaults = chance(0.3);
    t_.rowDefaults = chance(0.2);
    t_.defaultStyle = chance(0.2);
    t_.commonDefault = chance(0.3);
    t_.formulas = chance(0.2);
    t_.badDates = chance(0.2);
    t_.staleText = chance(0.3);
    t_.crossFamily = chance(0.25);
    t_.missingNames = chance(0.15);
    t_.currencyMismatch = chance(0.3);
    t_.emptySymbols = chance(0.2);
    t_.minDecimals = chance(0.3);
    t_.merges = chance(0.1);
    t_.richText = chance(0.2);
    t_.pretty = chance(0.3);
    t_.crlf = chance(0.3);
    t_.noStylesPart = chance(0.08);
    t_.meta = chance(0.6);
    t_.oddValues = chance(0.1);
    t_.emptyAutomatic = chance(0.3);
    t_.generator = QString::fromUtf8(kGenerators[pick(int(std::size(kGenerators)))]);
    // A mild file keeps the varied XML shapes, but leaves out every trait that makes a careful
    // reader defer to the office.
    if (mild_) {
        // The shapes of the XML stay; what a careful reader hands over goes.
        t_.wild = t_.chains = t_.duplicates = t_.columnDefaults = t_.rowDefaults = t_.defaultStyle = t_.commonDefault =
            false;
        t_.badDates = t_.crossFamily = t_.currencyMismatch = t_.emptySymbols = t_.oddValues = t_.missingNames = false;
        t_.noStylesPart = false;
        t_.cellHome = 0;
        // A mild file keeps data styles in content.xml or styles.xml, never in "any part".
        t_.dataHome = std::min(t_.dataHome, 1);
    }
    // Without a styles part, every style must be written to content.xml.
    if (t_.noStylesPart)
        t_.dataHome = t_.cellHome = 0;

    // A readable list of the traits that are on, stored in out_.traits and printed by
    // describeWrong in the header of a differing file.
    QStringList traits;
    auto note = [&](bool on, const char* what) {
        if (on)
            traits << QLatin1String(what);
    };
    note(mild_, "mild");
    note(t_.wild, "wild data styles");
    note(t_.oddPrefixes, "odd prefixes");
    note(t_.defaultNamespace, "a default namespace");
    note(t_.swappedPrefixes, "style and number prefixes swapped");
    traits << (t_.version.isEmpty() ? QStringLiteral("no office:version") : "office:version " + t_.version);
    traits
        << QStringLiteral("data styles in %1").arg(QStringList{"content.xml", "styles.xml", "any part"}[t_.dataHome]);
    traits
        << QStringLiteral("cell styles in %1").arg(QStringList{"content.xml", "styles.xml", "any part"}[t_.cellHome]);
    note(t_.chains, "parent chains");
    note(t_.duplicates, "duplicate names");
    note(t_.columnDefaults, "column default styles");
    note(t_.rowDefaults, "row default styles");
    note(t_.defaultStyle, "a default style");
    note(t_.commonDefault, "a common style Default");
    note(t_.formulas, "formulas");
    note(t_.badDates, "invalid dates");
    note(t_.staleText, "stale paragraphs");
    note(t_.crossFamily, "values of other types");
    note(t_.currencyMismatch, "other currencies");
    note(t_.emptySymbols, "empty currency symbols");
    note(t_.minDecimals, "min-decimal-places");
    note(t_.merges, "merged cells");
    note(t_.richText, "rich text");
    note(t_.pretty, "indented");
    note(t_.noStylesPart, "no styles.xml");
    note(t_.oddValues, "odd value forms");
    note(t_.missingNames, "names of styles that are not there");
    if (t_.meta)
        traits << "generator \"" + t_.generator + "\"";
    out_.traits = traits.join(QStringLiteral(", "));

    // Prefixes: the usual ones, others, one namespace as the default for elements, or the
    // prefixes of styles and data styles swapped.
    QSet<QString> taken;
    // Each namespace gets its usual prefix, unless odd prefixes are on and a 70% draw picks one of
    // its others. A prefix that an earlier namespace already took is replaced by the usual prefix
    // plus "x".
    for (const Namespace& ns : kNamespaces) {
        QString prefix = QLatin1String(ns.usual);
        if (t_.oddPrefixes && !ns.others.empty() && chance(0.7))
            prefix = QLatin1String(ns.others[size_t(pick(int(ns.others.size())))]);
        if (taken.contains(prefix))
            prefix = QLatin1String(ns.usual) + QStringLiteral("x");
        taken.insert(prefix);
        // The element and attribute prefixes start out equal. Only the default-namespace trait
        // below separates them.
        prefixes_.insert(QLatin1String(ns.usual), {prefix, prefix});
    }
    if (t_.swappedPrefixes) {
        // After the swap, style names are written with number's prefix and the reverse.
        // declarations() binds each prefix to the namespace it now stands for, so the markup still
        // means the same.
        std::swap(prefixes_["style"], prefixes_["number"]);
    }
    // One namespace's elements lose their prefix and fall into a default namespace, while its
    // attributes keep the prefix, since attributes have no default namespace.
    if (t_.defaultNamespace)
        prefixes_[oneOf({"table", "office", "text", "number"})].element.clear();
}

QString Generator::declarations() const
{
    // Each namespace is declared once under its attribute prefix, and the namespace whose element
    // prefix is empty is also declared as the default. run() puts this text where the NSDECL
    // marker is.
    QString out;
    for (const Namespace& ns : kNamespaces) {
        const Prefix& prefix = prefixes_[QLatin1String(ns.usual)];
        if (prefix.element.isEmpty())
            out += attr("xmlns", QLatin1String(ns.uri));
        out += QStringLiteral(" xmlns:%1=\"%2\"").arg(prefix.attribute, QLatin1String(ns.uri));
    }
    return out;
}

void Generator::place(Where where, const QString& name, const QString& xml, const QStringList& refers)
{
    // The labels explain prints, in the same order as Where.
    static const char* const places[] = {"content.xml automatic", "styles.xml common", "styles.xml automatic"};
    (where == Where::ContentAutomatic ? contentAutomatic_
     : where == Where::StylesCommon   ? stylesCommon_
                                      : stylesAutomatic_) += xml;
    // The definition is recorded with its place and the names it refers to, which is what explain
    // follows from a cell outward.
    out_.definitions.push_back({name, QLatin1String(places[int(where)]), xml, refers});
    names_.insert(name);
}

Where Generator::dataWhere()
{
    // Home 0 puts 90% of data styles in content.xml (every one of them when there is no styles
    // part). Home 1 puts 90% in styles.xml. Home 2 spreads them evenly over all three places.
    switch (t_.dataHome) {
    case 0:
        return chance(0.9) || t_.noStylesPart ? Where::ContentAutomatic : Where::StylesCommon;
    case 1:
        return chance(0.9) ? Where::StylesCommon : Where::ContentAutomatic;
    default:
        return Where(pick(3));
    }
}

Where Generator::cellWhere(bool common)
{
    // Without a styles part, every cell style goes to content.xml.
    if (t_.noStylesPart)
        return Where::ContentAutomatic;
    if (common)
        return chance(0.95) ? Where::StylesCommon : Where::ContentAutomatic;
    // Automatic cell styles stay in content.xml. Only with cell home 2 do 15% of them go to the
    // automatic styles of styles.xml.
    return t_.cellHome == 2 && chance(0.15) ? Where::StylesAutomatic : Where::ContentAutomatic;
}

// ------------------------------------------------ data styles

QString Generator::literal()
{
    if (t_.wild && chance(0.05)) // a blank as wide as the character, as the office writes "_x"
        return QString();
    // Wild literals also include quote marks, backslashes, a tab, blanks and texts of several
    // characters, all of which must be shown as written.
    if (t_.wild && chance(0.4))
        return oneOf({"%", "\"", "E", "0", "@", "*",    "_", "\\",    ";",  "d",        "y",    "h",
                      "m", "s",  "[", "]", "?", " USD", "€", "#,##0", "  ", "'quoted'", "x\ty", "General"});
    return oneOf({" kg", "(", ")", "x ", "approx. ", "#", "'", "=", "-", " ", " €", "Total ", ": "});
}

QString Generator::numberElement()
{
    QString a;
    // -1 means no decimal-places attribute is written. The draw below for the minimum then counts
    // from 0.
    int decimals = -1;
    if (chance(t_.wild ? 0.85 : 0.95)) {
        // Up to 6 decimal places, or up to 20 in 10% of wild cases.
        decimals = t_.wild && chance(0.1) ? pick(21) : pick(7);
        a += attr(chance(0.05) ? "loext:decimal-places" : "number:decimal-places", decimals);
    }
    // The minimum is drawn below decimals + 3: with 2 decimals it is 0 to 4, and with none it is 0
    // to 2, so it may exceed the decimal places.
    if (t_.minDecimals && chance(0.6))
        a += attr(chance(0.5) ? "number:min-decimal-places" : "loext:min-decimal-places",
                  pick(std::max(decimals, 0) + 3));
    if (chance(0.85))
        a += attr("number:min-integer-digits", t_.wild && chance(0.1) ? 10 : pick(4));
    // Grouping is set true 35% of the time, set false explicitly in 5% of the rest, and otherwise
    // left unstated.
    if (chance(0.35))
        a += attr("number:grouping", "true");
    else if (chance(0.05))
        a += attr("number:grouping", "false");
    QString children;
    if (t_.wild) {
        if (chance(0.1))
            a += attr("number:decimal-replacement", oneOf({"", "-", "--", " "}));
        if (chance(0.1))
            a += attr("number:display-factor", oneOf({"1000", "1000000", "1"}));
        // An embedded text child means the number element can no longer be self-closing.
        if (chance(0.08))
            children = QStringLiteral("<number:embedded-text number:position=\"%1\">%2</number:embedded-text>")
                           .arg(pick(5))
                           .arg(oneOf({"-", " ", "x", "/"}));
    }
    if (children.isEmpty())
        return "<number:number" + a + "/>";
    return "<number:number" + a + ">" + children + "</number:number>";
}

QString Generator::currencySymbol(QString& iso)
{
    const Currency& c = kCurrencies[pick(int(std::size(kCurrencies)))];
    // iso is set from the chosen symbol, so cells under this style can carry a matching
    // office:currency.
    iso = QLatin1String(c.iso);
    QString language;
    if (*c.language && (mild_ || chance(0.6))) // without it, the symbol may stand for another currency
        language =
            attr("number:language", QLatin1String(c.language)) + attr("number:country", QLatin1String(c.country));
    else if (chance(0.1))
        language =
            attr("number:language", oneOf({"en", "de", "fr"})) + attr("number:country", oneOf({"US", "DE", "GB"}));
    // With the empty-symbols trait, half the symbols carry no text, and iso is cleared so that
    // cells draw their own code.
    if (t_.emptySymbols && chance(0.5)) {
        iso.clear(); // the locale's
        return chance(0.5) ? "<number:currency-symbol" + language + "/>"
                           : "<number:currency-symbol" + language + "></number:currency-symbol>";
    }
    return "<number:currency-symbol" + language + ">" + esc(QString::fromUtf8(c.symbol)) + "</number:currency-symbol>";
}

QString Generator::numberSection(const QString& family, QString& iso)
{
    QString body;
    // Writes an optional literal, then the symbol before the number (60%) or after it, a percent
    // sign after the number for the percentage family, and another optional literal. A currency
    // section with the symbol first reads: symbol, optional blank, number.
    if (chance(0.25))
        body += textElement(literal());
    QString symbol;
    if (family == QLatin1String("currency"))
        symbol = currencySymbol(iso);
    // Drawn for every family, including those with no symbol.
    const bool symbolFirst = chance(0.6);
    if (!symbol.isEmpty() && symbolFirst)
        body += symbol + (chance(0.4) ? textElement(" ") : QString());
    body += numberElement();
    if (family == QLatin1String("percentage"))
        body += textElement(chance(0.85) ? QStringLiteral("%") : QStringLiteral(" %"));
    if (!symbol.isEmpty() && !symbolFirst)
        body += (chance(0.5) ? textElement(" ") : QString()) + symbol;
    if (chance(0.25))
        body += textElement(literal());
    return body;
}

// The rest of the vocabulary: scientific numbers, fractions, the general format among other
// parts, numbers without digits, fill characters, misplaced percent signs.
QString Generator::wildNumberSection(const QString& family, QString& iso)
{
    // Cases 0 to 7 are the unusual forms. The ninth value falls through to an ordinary section.
    switch (pick(9)) {
    case 0: {
        // A scientific number with 0 to 4 decimals, 0 to 2 integer digits and 1 to 3 exponent
        // digits.
        QString a = attr("number:decimal-places", pick(5)) + attr("number:min-integer-digits", pick(3)) +
                    attr("number:min-exponent-digits", 1 + pick(3));
        if (chance(0.3))
            a += attr("number:exponent-interval", oneOf({"1", "3"}));
        if (chance(0.3))
            a += attr(chance(0.5) ? "number:forced-exponent-sign" : "loext:forced-exponent-sign",
                      oneOf({"true", "false"}));
        if (chance(0.2))
            a += attr("number:grouping", "true");
        return (chance(0.3) ? textElement(literal()) : QString()) + "<number:scientific-number" + a + "/>" +
               (family == QLatin1String("percentage") ? textElement("%") : QString());
    }
    case 1: {
        // A fraction with a 1 to 2 digit numerator and a 1 to 3 digit denominator, sometimes with
        // a fixed denominator or an upper limit.
        QString a = attr("number:min-integer-digits", pick(2)) + attr("number:min-numerator-digits", 1 + pick(2)) +
                    attr("number:min-denominator-digits", 1 + pick(3));
        if (chance(0.4))
            a += attr("number:denominator-value", oneOf({"2", "4", "8", "16", "100", "3"}));
        if (chance(0.2))
            a += attr("loext:max-numerator-digits", 1 + pick(3));
        if (chance(0.2))
            a += attr("number:max-denominator-value", oneOf({"9", "99", "999"}));
        if (chance(0.2))
            a += attr("number:grouping", "true");
        return "<number:fraction" + a + "/>";
    }
    case 2: // the general format with other parts
        return (chance(0.5) ? textElement(literal()) : QString()) + "<number:number/>" +
               (chance(0.6) ? textElement(literal()) : QString());
    case 3: // no digits at all
        return textElement(oneOf({"n/a", "-", "zero", ""}));
    case 4: // two numbers
        return numberElement() + textElement(" / ") + numberElement();
    case 5: { // a fill character
        const QString fill =
            QStringLiteral("<%1>%2</%1>")
                .arg(QString::fromLatin1(chance(0.5) ? "loext:fill-character" : "number:fill-character"),
                     oneOf({" ", "*", "-"}));
        // The fill character is placed before or after an ordinary section of the same family.
        return chance(0.5) ? fill + numberSection(family, iso) : numberSection(family, iso) + fill;
    }
    case 6: // the percent sign elsewhere or twice
        return textElement("%") + numberElement() + (chance(0.5) ? textElement("%") : QString());
    case 7: // text content in a number style
        return numberElement() + textElement(" ") + "<number:text-content/>";
    default:
        return numberSection(family, iso);
    }
}

// Date parts once each in any order, then one of the usual arrangements of the time.
QString Generator::tameDateSection(bool withDate, bool withTime, bool duration)
{
    // Four date parts, each written once. After the shuffle the first 1 to 4 of them are kept, so
    // the date part holds no repeats and comes in any order.
    std::vector<QString> dateParts = {
        chance(0.5) ? "<number:day/>" : "<number:day number:style=\"long\"/>",
        oneOf({"<number:month/>", "<number:month number:style=\"long\"/>", "<number:month number:textual=\"true\"/>",
               "<number:month number:textual=\"true\" number:style=\"long\"/>"}),
        chance(0.5) ? "<number:year/>" : "<number:year number:style=\"long\"/>",
        chance(0.5) ? "<number:day-of-week/>" : "<number:day-of-week number:style=\"long\"/>"};
    std::shuffle(dateParts.begin(), dateParts.end(), random_);
    QStringList parts;
    if (withDate)
        for (int i = 0, n = 1 + pick(4); i < n; ++i)
            parts << dateParts[size_t(i)];
    const QString hours = chance(0.5) ? "<number:hours/>" : "<number:hours number:style=\"long\"/>";
    const QString minutes = chance(0.5) ? "<number:minutes/>" : "<number:minutes number:style=\"long\"/>";
    const QString seconds = oneOf({"<number:seconds/>", "<number:seconds number:style=\"long\"/>",
                                   "<number:seconds number:style=\"long\" number:decimal-places=\"2\"/>"});
    QStringList time;
    if (withTime) {
        // The time is hours; or hours and minutes; or hours, minutes and seconds; or minutes and
        // seconds.
        switch (pick(4)) {
        case 0:
            time << hours;
            break;
        case 1:
            time << hours << minutes;
            break;
        case 2:
            time << hours << minutes << seconds;
            break;
        default:
            time << minutes << seconds;
            break;
        }
    }
    QString body;
    // A separator is placed between date parts, but not before the first.
    for (const QString& part : parts)
        body += (body.isEmpty() ? QString() : textElement(oneOf({"/", "-", ". ", " ", ", "}))) + part;
    // The first time part is set off from the date by a blank, and later time parts are joined by
    // colons.
    for (int i = 0; i < time.size(); ++i)
        body += (body.isEmpty() ? QString() : textElement(i == 0 ? " " : ":")) + time[i];
    // AM/PM is added only to a clock time that starts with hours, never to a duration.
    if (!duration && !time.isEmpty() && time[0] == hours && chance(0.4))
        body += textElement(" ") + "<number:am-pm/>";
    return body;
}

// Any of the date and time vocabulary in any order: eras, quarters, weeks, calendars,
// possessive month names, seconds with decimals.
QString Generator::wildDateSection(bool time)
{
    // Half the parts get no style attribute, and the rest get long or short.
    auto form = [this] { return chance(0.5) ? QString() : attr("number:style", oneOf({"long", "short"})); };
    auto calendar = [this] {
        return chance(0.07) ? attr("number:calendar", oneOf({"gregorian", "ROC", "gengou", "hijri", "buddhist"}))
                            : QString();
    };
    QString body;
    // 1 to 6 parts. A separator comes before each part after the first, 70% of the time.
    for (int i = 0, n = 1 + pick(6); i < n; ++i) {
        if (i > 0 && chance(0.7))
            body += textElement(oneOf({"/", "-", " ", ":", ", ", ".", "Q", " at ", "'"}));
        // Without time, only the date cases 0 to 8 can be drawn. With time, 13 values also reach
        // hours, minutes, seconds and the default AM/PM.
        switch (pick(time ? 13 : 9)) {
        case 0:
            body += "<number:day" + form() + calendar() + "/>";
            break;
        case 1:
            body += "<number:month" + form() + (chance(0.4) ? attr("number:textual", "true") : QString()) +
                    (chance(0.1) ? attr("number:possessive-form", "true") : QString()) + calendar() + "/>";
            break;
        case 2:
            body += "<number:year" + form() + calendar() + "/>";
            break;
        case 3:
            body += "<number:era" + form() + calendar() + "/>";
            break;
        case 4:
            body += "<number:day-of-week" + form() + "/>";
            break;
        case 5:
            body += "<number:week-of-year" + calendar() + "/>";
            break;
        case 6:
            body += "<number:quarter" + form() + "/>";
            break;
        case 7:
            body += textElement(literal());
            break;
        case 8:
            body += "<number:day-of-week number:style=\"long\"/>";
            break;
        case 9:
            body += "<number:hours" + form() + "/>";
            break;
        case 10:
            body += "<number:minutes" + form() + "/>";
            break;
        case 11:
            body +=
                "<number:seconds" + form() + (chance(0.3) ? attr("number:decimal-places", pick(4)) : QString()) + "/>";
            break;
        default:
            body += "<number:am-pm/>";
            break;
        }
    }
    return body;
}

QString Generator::styleAttributes(const QString& family)
{
    QString a;
    // Tame styles get a locale in 10% of cases, and always en-US. Wild styles get one in 30%,
    // drawn from a list that includes a language without a country and a country without a
    // language.
    if (t_.wild ? chance(0.3) : chance(0.1)) {
        static const char* const languages[][2] = {{"en", "US"}, {"en", "GB"}, {"de", "DE"}, {"fr", "FR"},
                                                   {"en", ""},   {"", "US"},   {"ja", "JP"}};
        const auto& l = languages[t_.wild ? pick(7) : 0];
        if (*l[0])
            a += attr("number:language", QLatin1String(l[0]));
        if (*l[1])
            a += attr("number:country", QLatin1String(l[1]));
    }
    if (chance(0.1))
        a += attr("number:title", oneOf({"Currency", "My format", ""}));
    if (chance(0.1))
        a += attr("style:display-name", oneOf({"Number 1", "Date (long)"}));
    if (chance(0.1))
        a += attr("style:volatile", "true");
    if ((family == QLatin1String("date") || family == QLatin1String("currency") || family == QLatin1String("time")) &&
        chance(0.2))
        a += attr("number:automatic-order", oneOf({"true", "false"}));
    // The format source appears in 3% of tame and 15% of wild styles.
    if (chance(t_.wild ? 0.15 : 0.03))
        a += attr("number:format-source", oneOf({"fixed", "language"}));
    if (family == QLatin1String("time") && chance(0.3))
        a += attr("number:truncate-on-overflow", oneOf({"false", "false", "true"}));
    if (t_.wild && chance(0.03))
        a += attr("number:transliteration-format", "A") + attr("number:transliteration-style", "short");
    return a;
}

QString Generator::body(const QString& family, QString& iso)
{
    // Wild files use the unusual vocabulary for half of their styles. The family decides which
    // section builder runs, and any family not matched before the end is treated as text.
    const bool wild = t_.wild && chance(0.5);
    if (family == QLatin1String("number") || family == QLatin1String("percentage") ||
        family == QLatin1String("currency"))
        return wild ? wildNumberSection(family, iso) : numberSection(family, iso);
    if (family == QLatin1String("date"))
        return wild ? wildDateSection(chance(0.4)) : tameDateSection(true, chance(0.4), false);
    if (family == QLatin1String("time"))
        return wild ? wildDateSection(true) : tameDateSection(false, true, chance(0.3));
    if (family == QLatin1String("boolean")) {
        if (wild)
            return oneOf({"<number:boolean/><number:text> </number:text><number:boolean/>",
                          "<number:number number:decimal-places=\"1\"/>", "<number:text>yes?</number:text>"});
        return (chance(0.3) ? textElement(literal()) : QString()) + "<number:boolean/>" +
               (chance(0.2) ? textElement(literal()) : QString());
    }
    if (wild)
        return oneOf({"<number:text-content/><number:text-content/>", "<number:text>only</number:text>",
                      "<number:number number:decimal-places=\"2\"/>"});
    return (chance(0.5) ? textElement(literal()) : QString()) + "<number:text-content/>" +
           (chance(0.5) ? textElement(literal()) : QString());
}

QString Generator::randomFamily()
{
    // Repeats weight the draw: three in ten styles are numbers, two in ten currency, and one in
    // ten each of the rest.
    return oneOf(
        {"number", "number", "number", "percentage", "currency", "currency", "date", "time", "boolean", "text"});
}

// A data style of the family, sometimes in sections chosen by conditions (the sections first,
// as writers give them).
DataStyleDef Generator::makeDataStyle(const QString& family, int depth)
{
    DataStyleDef def;
    def.family = family;
    // Names come from one counter, so "N3" and "fmt4" cannot collide. Wild files sometimes use
    // other stems.
    def.name = t_.wild && chance(0.2) ? QStringLiteral("%1%2").arg(oneOf({"NUM", "ds", "N", "fmt"})).arg(nextData_++)
                                      : QStringLiteral("N%1").arg(nextData_++);
    QString iso;
    QString maps;
    QStringList refers;
    // Conditional sections are made only at the top level, so a section never has sections of its
    // own. Text styles get none.
    if (depth == 0 && chance(0.2) && family != QLatin1String("text")) {
        QStringList conditions;
        // Tame conditions are either ">=0" or the pair ">0" and "<0". Wild ones are 1 to 3 drawn
        // from a list that includes odd spacing and thresholds.
        if (!t_.wild || chance(0.5))
            conditions = chance(0.5) ? QStringList{">=0"} : QStringList{">0", "<0"};
        else
            for (int i = 0, n = 1 + pick(3); i < n; ++i)
                conditions << oneOf({">=0", "<0", ">0", "=0", "!=0", "<=1000", ">=1000", "<-5", " >= 0", ">= 0"});
        for (const QString& condition : conditions) {
            QString section;
            // Wild slips: a map that names no section, a section name with nothing behind it, or
            // the style naming itself. Otherwise a new section style is made, sometimes of another
            // family.
            if (t_.wild && chance(0.03)) {
                maps += "<style:map" + attr("style:condition", "value()" + condition) +
                        (chance(0.5) ? attr("style:apply-style-name", "") : QString()) + "/>"; // naming no section
                continue;
            } else if (t_.wild && chance(0.05)) {
                section = "NoSuchSection";
            } else if (t_.wild && chance(0.08)) {
                section = def.name; // itself
            } else {
                // The section is built and placed before its parent, so definitions list the
                // sections first.
                const DataStyleDef sub = makeDataStyle(t_.wild && chance(0.15) ? randomFamily() : family, depth + 1);
                section = sub.name;
            }
            // Missing and self-naming sections are recorded too, so explain reports the missing
            // one and skips the repeat.
            refers << section;
            maps += "<style:map" + attr("style:condition", "value()" + condition) +
                    attr("style:apply-style-name", section) + "/>";
        }
    }
    const QString element = family + "-style";
    QString attributes = styleAttributes(family);
    if (depth > 0 && chance(0.7) && !attributes.contains(QLatin1String("style:volatile")))
        attributes += attr("style:volatile", "true"); // as the office marks the sections it keeps
    QString xml = "<number:" + element + attr("style:name", def.name) + attributes + ">";
    if (chance(0.1))
        xml += "<style:text-properties fo:color=\"#ff0000\"/>";
    // Numeric styles with sections sometimes get a leading minus: the sign of the section that
    // applies when no condition matches.
    if (!maps.isEmpty() && family != QLatin1String("date") && family != QLatin1String("time") && chance(0.6))
        xml += textElement("-"); // the remaining section's own sign
    // The maps follow the body, and the currency code comes out of the body through iso.
    xml += body(family, iso) + maps + "</number:" + element + ">";
    def.currency = iso;
    place(dataWhere(), def.name, xml, refers);
    // Another of the same name, in the same part or another: the office keeps the first.
    if (t_.duplicates && chance(0.25)) {
        QString otherIso;
        const QString other = randomFamily();
        place(dataWhere(), def.name,
              "<number:" + other + "-style" + attr("style:name", def.name) + ">" + body(other, otherIso) +
                  "</number:" + other + "-style>",
              {});
    }
    data_.push_back(def);
    return def;
}

DataStyleDef Generator::dataStyleFor(const QString& family)
{
    std::vector<const DataStyleDef*> same;
    for (const DataStyleDef& d : data_)
        if (d.family == family)
            same.push_back(&d);
    // 30% of the time an existing style of the family is reused, so several cell styles can share
    // one data style.
    if (!same.empty() && chance(0.3))
        return *same[size_t(pick(int(same.size())))];
    return makeDataStyle(family);
}

// ------------------------------------------------ cell styles

QString Generator::commonName()
{
    static const char* const names[] = {
        "Excel_BuiltIn_Currency", "Good", "Accent_20_1", "Heading", "Result", "Normal", "Input"};
    // A familiar name 40% of the time, otherwise Cs<k>. A name already in use gets _<k> appended
    // until it is free: "Good" becomes "Good_3".
    QString name =
        chance(0.4) ? QLatin1String(names[pick(int(std::size(names)))]) : QStringLiteral("Cs%1").arg(nextCommon_++);
    while (names_.contains(name))
        name += QStringLiteral("_%1").arg(nextCommon_++);
    return name;
}

// A chain of common styles, the last naming the first as parent, the first naming the data
// style (or none); a broken chain names a parent that is not there, or loops. Returns the last.
QString Generator::chain(int length, const QString& data, bool broken)
{
    QString parent;
    QString first;
    // The link at breakAt names a made-up missing parent instead of the one before it. A looping
    // chain instead sends its first link to LoopEnd.
    const int breakAt = broken ? pick(length) : -1;
    const bool loop = broken && chance(0.15);
    QStringList made;
    for (int i = 0; i < length; ++i) {
        const QString name = commonName();
        if (i == 0)
            first = name;
        QString a = attr("style:name", name) + attr("style:family", "table-cell");
        QString p = i == breakAt && !loop ? QStringLiteral("Missing%1").arg(pick(100)) : parent;
        // With length 2 the loop reads: the first names LoopEnd, the second names the first, and
        // LoopEnd, placed after the chain, names the second.
        if (i == 0 && loop)
            p = "LoopEnd"; // named below
        if (!p.isEmpty())
            a += attr("style:parent-style-name", p);
        // Only the first link names the data style, so a cell style that names the last link
        // reaches it through every link in between.
        if (i == 0 && !data.isEmpty())
            a += attr("style:data-style-name", data);
        // The refers list holds the parent and, for the first link, the data style, so explain
        // walks the chain from the cell toward its data style.
        place(cellWhere(true), name, "<style:style" + a + "/>", QStringList{p, i == 0 ? data : QString()});
        parent = name;
    }
    if (loop) {
        place(cellWhere(true), "LoopEnd",
              "<style:style style:name=\"LoopEnd\" style:family=\"table-cell\"" +
                  attr("style:parent-style-name", parent) + "/>",
              {parent});
    }
    // The last name is returned, which the cell style then uses as its parent.
    return parent;
}

CellStyleDef Generator::makeCellStyle()
{
    CellStyleDef style;
    // Cell home 1 makes every style common, and home 2 makes 40% of them common.
    const bool common = t_.cellHome == 1 || (t_.cellHome == 2 && chance(0.4));
    const Where where = cellWhere(common);
    // Common styles get names like Cs<k> or a familiar name, and automatic ones get ce<k>.
    style.name = where == Where::StylesCommon ? commonName() : QStringLiteral("ce%1").arg(nextCell_++);
    QString a = t_.wild && chance(0.02) ? QString() : attr("style:name", style.name); // a writer's slip
    // Wild files give 5% of styles no family or the wrong one.
    if (!t_.wild || chance(0.95))
        a += attr("style:family", "table-cell");
    else if (chance(0.5))
        a += attr("style:family", oneOf({"paragraph", "table-column", "table"}));
    QStringList refers;
    // A mild file either names its own data style (85%) or uses the general format. Otherwise kind
    // falls into bands. A band whose trait is off passes to the next test: kind 70 without chains
    // lands in the band for an empty name over a parent, and kind 95 without missing names lands
    // in the final Default branch.
    const int kind = mild_ ? (chance(0.85) ? 0 : 60) : pick(100);
    if (kind < 55) { // its own data style
        const DataStyleDef data = dataStyleFor(randomFamily());
        a += attr("style:data-style-name", data.name);
        if (chance(0.3) && !mild_)
            a += attr("style:parent-style-name", oneOf({"Default", "Default", "Normal"}));
        style.family = data.family;
        style.currency = data.currency;
        // direct is set only here, where the cell style names its data style itself.
        style.direct = true;
        refers << data.name;
    } else if (kind < 65) { // the general format
        if (chance(0.5) && !mild_)
            a += attr("style:parent-style-name", "Default");
    } else if (kind < 85 && t_.chains) { // through parents, some of them long or broken
        const DataStyleDef data = dataStyleFor(randomFamily());
        // 15% of chains have 30 to 45 links, and the rest 1 to 3.
        const int length = chance(0.15) ? 30 + pick(16) : 1 + pick(3);
        // The chain carries the data style in 90% of cases and is broken in 15%.
        const QString parent = chain(length, chance(0.9) ? data.name : QString(), chance(0.15));
        a += attr("style:parent-style-name", parent);
        if (chance(0.4))
            a += attr("style:data-style-name", ""); // nothing of its own: the parent's
        // The family is the one the style is meant to reach through its parents. typeFor uses it
        // to pick value types even where the chain is broken.
        style.family = data.family;
        style.currency = data.currency;
        refers << parent << data.name;
    } else if (kind < 92) { // data-style-name="" over a parent that has one
        const DataStyleDef data = dataStyleFor(randomFamily());
        // A one-link chain carries the data style, so the empty name on the cell sits over a
        // parent that does name one.
        const QString parent = chain(1, data.name, false);
        a += attr("style:data-style-name", "") + attr("style:parent-style-name", parent);
        style.family = data.family;
        style.currency = data.currency;
        refers << parent;
    } else if (kind < 96 && t_.missingNames) { // a data style that is not there
        // A name of a data style that was never placed.
        a += attr("style:data-style-name", QStringLiteral("N9%1").arg(pick(100)));
    } else if (t_.missingNames) { // a parent that is not there, maybe with a data style of its own
        a += attr("style:parent-style-name", "NoSuchParent");
        if (chance(0.5)) {
            const DataStyleDef data = dataStyleFor(randomFamily());
            a += attr("style:data-style-name", data.name);
            style.family = data.family;
            style.currency = data.currency;
            refers << data.name;
        }
        refers << "NoSuchParent";
    } else if (chance(0.5) && !mild_) {
        a += attr("style:parent-style-name", "Default");
    }
    // Background and weight properties make no difference to the cell text, but give the style a
    // body in the part.
    QString properties;
    if (chance(0.3))
        properties += "<style:table-cell-properties" + attr("fo:background-color", "#ffff00") + "/>";
    if (chance(0.2))
        properties += "<style:text-properties fo:font-weight=\"bold\"/>";
    place(where, style.name,
          properties.isEmpty() ? "<style:style" + a + "/>" : "<style:style" + a + ">" + properties + "</style:style>",
          refers);
    // The same name again with another data style: the office keeps the first.
    if (t_.duplicates && chance(0.3)) {
        const DataStyleDef other = dataStyleFor(randomFamily());
        place(chance(0.5) ? where : cellWhere(!common), style.name,
              "<style:style" + attr("style:name", style.name) + attr("style:family", "table-cell") +
                  attr("style:data-style-name", other.name) + "/>",
              {other.name});
    }
    cellStyles_.push_back(style);
    return style;
}

// The document's defaults: its default cell style and a common style named Default.
void Generator::defaults()
{
    // The default-style element is not passed through place(), since it has no name. It is
    // recorded as "(default)", which explain always looks up.
    if (t_.defaultStyle) {
        QString a = attr("style:family", "table-cell");
        QStringList refers;
        if (chance(0.7)) {
            const DataStyleDef data = dataStyleFor(randomFamily());
            a += attr("style:data-style-name", data.name);
            refers << data.name;
        }
        QString properties;
        if (chance(0.3))
            properties = "<style:table-cell-properties" + attr("style:decimal-places", oneOf({"2", "0", "4"})) + "/>";
        const QString xml = "<style:default-style" + a + ">" + properties + "</style:default-style>";
        // With no styles part, or in 10% of cases, the default style is written among
        // content.xml's automatic styles.
        if (t_.noStylesPart || chance(0.1)) {
            contentAutomatic_ += xml; // where it does not belong
            out_.definitions.push_back({"(default)", "content.xml automatic", xml, refers});
        } else {
            // stylesXml writes the default styles before the common styles.
            defaultStyles_ += xml;
            out_.definitions.push_back({"(default)", "styles.xml common", xml, refers});
        }
    }
    // A common style named Default, which cell styles and column defaults may name as their
    // parent. explain always looks it up.
    if (t_.commonDefault) {
        QString a = attr("style:name", "Default") + attr("style:family", "table-cell");
        QStringList refers;
        if (chance(0.5)) {
            const DataStyleDef data = dataStyleFor(randomFamily());
            a += attr("style:data-style-name", data.name);
            refers << data.name;
        }
        place(cellWhere(true), "Default", "<style:style" + a + "/>", refers);
    }
}

// ------------------------------------------------ values and cells

double Generator::number()
{
    // A fixed list of edge values.
    static const double edges[] = {0,       0.5,       2.675,     1.005,       0.125,   999.995, -0.001,
                                   1e15,    -1e15,     1e-4,      0.00015,     12345.5, 9.5,     -2.5,
                                   3.14159, 0.1 + 0.2, 99.999999, 1234567.891, -42,     100,     0.999999988425926};
    // Six draws: an edge value, an integer up to ±100000, hundredths up to ±999.99, thousandths up
    // to ±9.999, a magnitude between 1e-4 and 1e12 of either sign, or a value between -1 and 1.
    switch (pick(6)) {
    case 0:
        return edges[pick(int(std::size(edges)))];
    case 1:
        return std::uniform_int_distribution<int>(-100000, 100000)(random_);
    case 2:
        return std::uniform_int_distribution<int>(-99999, 99999)(random_) / 100.0;
    case 3:
        return std::uniform_int_distribution<int>(-9999, 9999)(random_) / 1000.0;
    case 4: {
        const double magnitude = std::pow(10.0, std::uniform_real_distribution<double>(-4, 12)(random_));
        return chance(0.5) ? magnitude : -magnitude;
    }
    default:
        return std::uniform_real_distribution<double>(-1, 1)(random_);
    }
}

QString Generator::numberText(double value)
{
    // With the odd-values trait, 30% of values are written in another form. Six cases: E notation,
    // a leading plus sign, four fixed decimals (which drop digits), a trailing blank, a comma as
    // the decimal separator, or a text that is empty or not a plain decimal.
    if (t_.oddValues && chance(0.3)) {
        switch (pick(6)) {
        case 0:
            return QString::number(value, 'E', 6);
        case 1:
            return value >= 0 ? "+" + QString::number(value, 'g', 17) : QString::number(value, 'g', 17);
        case 2:
            return QString::number(value, 'f', 4);
        case 3:
            return QString::number(value, 'g', 17) + (chance(0.5) ? " " : "");
        case 4:
            return QString::number(value, 'g', 17).replace(QLatin1Char('.'), QLatin1Char(','));
        default:
            return oneOf({"", "NaN", "1e999", ".5", "5."});
        }
    }
    // 17 significant digits are enough to give back the exact double.
    return QString::number(value, 'g', 17);
}

QString Generator::paragraphFor(const QString& shown)
{
    // Without the stale-text trait, the paragraph shows exactly what the value gives.
    if (!t_.staleText)
        return "<text:p>" + esc(shown) + "</text:p>";
    // The stale forms: no paragraph, unrelated text, the right text plus a second paragraph, or an
    // empty paragraph. The fifth case is the right text.
    switch (pick(5)) {
    case 0:
        return QString(); // none
    case 1:
        return "<text:p>" + esc(oneOf({"12", "#VALUE!", "stale", "1/1/2000", "TRUE"})) + "</text:p>";
    case 2:
        return "<text:p>" + esc(shown) + "</text:p><text:p>more</text:p>";
    case 3:
        return "<text:p/>";
    default:
        return "<text:p>" + esc(shown) + "</text:p>";
    }
}

QString Generator::stringContent()
{
    const QString plain = oneOf({"abc", "Total", "1.5", "x y", "Straße", "数据", "=A1", "TRUE", "12%", "-"});
    // Without rich text, or half the time with it, the content is one plain paragraph.
    if (!t_.richText || chance(0.5))
        return "<text:p>" + esc(plain) + "</text:p>";
    switch (pick(6)) {
    case 0:
        // Blank runs, tabs, spans, two paragraphs, line breaks, links, and leading or trailing
        // blanks all change how the cell text must be put together.
        return "<text:p>a<text:s text:c=\"3\"/>b<text:tab/>c</text:p>";
    case 1:
        return "<text:p><text:span text:style-name=\"T1\">bold</text:span> and plain</text:p>";
    case 2:
        return "<text:p>line one</text:p><text:p>line two</text:p>";
    case 3:
        return "<text:p>x<text:line-break/>y</text:p>";
    case 4:
        return "<text:p><text:a xlink:href=\"https://example.com/\" xlink:type=\"simple\">a link</text:a></text:p>";
    default:
        return "<text:p> lead  and trail </text:p>";
    }
}

QString Generator::typeFor(const CellStyleDef* style)
{
    // No style, a general-format style, the cross-family trait (35%) or 5% of non-mild cells pick
    // a type without regard to the style. A cell with a style and no cross-family trait, or 70% of
    // mild cells, gets only float or string. For example, a date style with neither draw is date
    // 80% of the time and float otherwise.
    if (!style || style->family.isEmpty() || (t_.crossFamily && chance(0.35)) || (!mild_ && chance(0.05))) {
        if ((style && !t_.crossFamily) || (mild_ && chance(0.7)))
            return chance(0.7) ? "float" : "string";
        return oneOf({"float", "float", "float", "string", "string", "percentage", "currency", "date", "time",
                      "boolean", "none"});
    }
    if (style->family == QLatin1String("number"))
        return chance(0.9) ? "float" : "string";
    if (style->family == QLatin1String("text"))
        return chance(0.7) ? "string" : "float";
    if (style->family == QLatin1String("date") || style->family == QLatin1String("time"))
        return chance(0.8) ? style->family : "float";
    // Percentage, currency and boolean styles take their own family as the type.
    return style->family;
}

QString Generator::valueCell(const QString& type, const QString& styleAttr, const CellStyleDef* style, bool formula)
{
    QString a = styleAttr;
    QString shown;
    QString valueType = type;
    if (type == QLatin1String("float") || type == QLatin1String("percentage") || type == QLatin1String("currency")) {
        double value = number();
        // 70% of percentages are hundredths between -2 and 2.
        if (type == QLatin1String("percentage") && chance(0.7))
            value = std::uniform_int_distribution<int>(-200, 200)(random_) / 100.0;
        // Each formula is tagged with a different namespace, or none. Half the time the value is
        // set to the formula's result (5, 6 or 2), and otherwise the cached value and the formula
        // disagree.
        if (formula) {
            switch (pick(5)) {
            case 0:
                a += attr("table:formula", "of:=2+3");
                value = chance(0.5) ? 5 : value;
                break;
            case 1:
                a += attr("table:formula", "of:=[.A1]*1");
                break;
            case 2:
                a += attr("table:formula", "msoxl:=2*3");
                value = chance(0.5) ? 6 : value;
                break;
            case 3:
                a += attr("table:formula", "oooc:=[.A1]+0");
                break;
            default:
                a += attr("table:formula", "=1+1");
                value = chance(0.5) ? 2 : value;
                break;
            }
        }
        // The paragraph shows 15 significant digits, while office:value gets numberText's 17 or an
        // odd form, so the two may differ in their last digits.
        shown = QString::number(value, 'g', 15);
        a += attr("office:value-type", type) + attr("office:value", numberText(value));
        if (type == QLatin1String("currency")) {
            // The code comes from the cell's style. An empty code, or half the cases under the
            // mismatch trait, draws a code from kIsoCodes instead.
            QString iso = style ? style->currency : QString();
            if (iso.isEmpty() || (t_.currencyMismatch && chance(0.5)))
                iso = QLatin1String(kIsoCodes[pick(int(std::size(kIsoCodes)))]);
            // Under the mismatch trait, 15% of currency cells carry no code at all.
            if (!(t_.currencyMismatch && chance(0.15)))
                a += attr("office:currency", iso);
        }
    } else if (type == QLatin1String("date")) {
        QString value;
        if (t_.badDates && chance(0.4)) {
            value = oneOf({"2024-02-31",
                           "2023-02-29",
                           "2023-13-01",
                           "2024-00-10",
                           "2024-04-31",
                           "2024-01-01T25:00:00",
                           "2024-01-01T23:60:00",
                           "2024-01-01T12:00:61",
                           "0000-01-01",
                           "1582-10-10",
                           "1899-12-30",
                           "2024-1-5",
                           "2024-01-05T10:00:00Z",
                           "2024-01-05T10:00:00+02:00",
                           "2024-01-05T10:00",
                           "-0044-03-15",
                           "12024-01-01",
                           "2024-01-05T24:00:00",
                           "",
                           "2024-01-05 10:00:00"});
        } else {
            // A valid date: the year is 1900 to 2099 in 90% of cases and otherwise 1583 to 9982,
            // the month 1 to 12, and the day 1 to 28, so every month has it.
            value = QStringLiteral("%1-%2-%3")
                        .arg(chance(0.9) ? 1900 + pick(200) : 1583 + pick(8400), 4, 10, QLatin1Char('0'))
                        .arg(1 + pick(12), 2, 10, QLatin1Char('0'))
                        .arg(1 + pick(28), 2, 10, QLatin1Char('0'));
            // Half the dates have a time. 20% of those have a fraction that is not zero-padded: 7
            // becomes ".7".
            if (chance(0.5))
                value += QStringLiteral("T%1:%2:%3")
                             .arg(pick(24), 2, 10, QLatin1Char('0'))
                             .arg(pick(60), 2, 10, QLatin1Char('0'))
                             .arg(pick(60), 2, 10, QLatin1Char('0')) +
                         (chance(0.2) ? QStringLiteral(".%1").arg(pick(1000)) : QString());
        }
        a += attr("office:value-type", "date") + attr("office:date-value", value);
        shown = value;
    } else if (type == QLatin1String("time")) {
        QString value;
        if (t_.badDates && chance(0.4))
            value = oneOf({"PT25H61M00S", "P1DT2H30M", "PT1H", "PT0.5S", "-PT1H30M00S", "PT", "P0D", "PT23H59M59.999S",
                           "PT36H00M00S", "12:30:00", "PT1H2M3.123456789S"});
        else
            value = QStringLiteral("PT%1H%2M%3S")
                        .arg(pick(chance(0.8) ? 24 : 200), 2, 10, QLatin1Char('0'))
                        .arg(pick(60), 2, 10, QLatin1Char('0'))
                        .arg(chance(0.7) ? QStringLiteral("%1").arg(pick(60), 2, 10, QLatin1Char('0'))
                                         : QString::number(pick(60) + pick(100) / 100.0, 'f', 2));
        a += attr("office:value-type", "time") + attr("office:time-value", value);
        shown = value;
    } else if (type == QLatin1String("boolean")) {
        const bool on = chance(0.5);
        // The odd-values trait writes 30% of booleans as 1, 0, TRUE or yes. The paragraph still
        // shows the value drawn as on.
        a += attr("office:value-type", "boolean") + attr("office:boolean-value", t_.oddValues && chance(0.3)
                                                                                     ? oneOf({"1", "0", "TRUE", "yes"})
                                                                                 : on ? "true"
                                                                                      : "false");
        shown = on ? "TRUE" : "FALSE";
    } else if (type == QLatin1String("string")) {
        a += attr("office:value-type", "string");
        // 20% of strings carry a string-value attribute, and half of those have no paragraph.
        if (chance(0.2)) {
            a += attr("office:string-value", oneOf({"separate", "1.5", ""}));
            return "<table:table-cell" + a + ">" + (chance(0.5) ? stringContent() : QString()) + "</table:table-cell>";
        }
        return "<table:table-cell" + a + ">" + stringContent() + "</table:table-cell>";
    } else { // no type at all
        // A cell with no type may still carry a number or string-value attribute that its type
        // does not allow.
        if (chance(0.2))
            a += attr("office:value", "3");
        else if (chance(0.2))
            a += attr("office:string-value", oneOf({"", "separate"}));
        return "<table:table-cell" + a + ">" + stringContent() + "</table:table-cell>";
    }
    // String and untyped cells return above, so only typed values reach this attribute and the
    // paragraph below.
    if (chance(0.1))
        a += attr("calcext:value-type", valueType);
    const QString paragraph = paragraphFor(shown);
    // A value cell with no paragraph is written self-closing.
    if (paragraph.isEmpty())
        return "<table:table-cell" + a + "/>";
    return "<table:table-cell" + a + ">" + paragraph + "</table:table-cell>";
}

QString Generator::sheet(int index, const QString& name)
{
    QString xml =
        "<table:table" + attr("table:name", name) + (chance(0.5) ? attr("table:style-name", "ta1") : QString()) + ">";
    // Columns, some naming a default style for their cells.
    QStringList columnStyles;
    // Columns are written when the column-defaults trait is on, or in 40% of sheets: 1 to 3
    // elements, each repeated 1 to 3 times. columnStyles gets one entry per column covered, so
    // columnStyles.value(c) is column c's default, or empty past the columns written.
    if (t_.columnDefaults || chance(0.4)) {
        for (int i = 0, n = 1 + pick(3); i < n; ++i) {
            const int repeat = 1 + pick(3);
            QString style;
            const bool named = t_.columnDefaults && chance(0.7);
            if (named) {
                // The default is an existing cell style. With no cell styles or in 10% of cases it
                // is Default or empty, plus a missing name when that trait is on.
                style = cellStyles_.empty() || chance(0.1)
                            ? (t_.missingNames ? oneOf({"Default", "NoSuchStyle", ""}) : oneOf({"Default", ""}))
                            : cellStyles_[size_t(pick(int(cellStyles_.size())))].name;
            }
            QString a = (chance(0.6) ? attr("table:style-name", "co1") : QString());
            if (repeat > 1)
                a += attr("table:number-columns-repeated", repeat);
            if (named)
                a += attr("table:default-cell-style-name", style);
            xml += "<table:table-column" + a + "/>";
            for (int r = 0; r < repeat; ++r)
                columnStyles << style;
        }
    }
    const int rows = 1 + pick(5), columns = 1 + pick(5);
    // The row index counts repeated rows, so it is the sheet row where the next written row
    // begins.
    int row = 0;
    for (int r = 0; r < rows; ++r) {
        // 5% of rows are repeated twice. The cell is recorded once, with its row extent, so
        // explain finds it on both rows.
        const int rowRepeat = chance(0.05) ? 2 : 1;
        QString rowStyle;
        QString ra;
        if (t_.rowDefaults && chance(0.4) && !cellStyles_.empty()) {
            rowStyle = cellStyles_[size_t(pick(int(cellStyles_.size())))].name;
            ra += attr("table:default-cell-style-name", rowStyle);
        }
        if (chance(0.3))
            ra += attr("table:style-name", "ro1");
        if (rowRepeat > 1)
            ra += attr("table:number-rows-repeated", rowRepeat);
        xml += "<table:table-row" + ra + ">";
        for (int c = 0; c < columns;) {
            const int repeat = chance(0.05) ? 2 + pick(2) : 1;
            QString cell;
            QString ownStyle;
            // 15% of cells are written empty, with no style, possibly repeated.
            if (chance(0.15)) {
                cell = repeat > 1 ? "<table:table-cell" + attr("table:number-columns-repeated", repeat) + "/>"
                                  : "<table:table-cell/>";
            } else {
                const CellStyleDef* style = nullptr;
                QString styleAttr;
                if (!cellStyles_.empty() && chance(0.6)) {
                    style = &cellStyles_[size_t(pick(int(cellStyles_.size())))];
                    ownStyle = style->name;
                } else if (t_.missingNames && chance(0.1)) {
                    ownStyle = oneOf({"NoSuchStyle", "Default", "N1"});
                }
                if (!ownStyle.isEmpty())
                    styleAttr = attr("table:style-name", ownStyle);
                if (repeat > 1)
                    styleAttr += attr("table:number-columns-repeated", repeat);
                // A cell with no style of its own but with a row default takes its type and value
                // from the row default's style.
                if (!style && !rowStyle.isEmpty())
                    for (const CellStyleDef& s : cellStyles_)
                        if (s.name == rowStyle)
                            style = &s;
                // A formula needs the cell's own style to name a numeric data style directly. The
                // value type then follows that family.
                const bool formula =
                    t_.formulas && style && style->direct && !ownStyle.isEmpty() && chance(0.3) &&
                    (style->family == QLatin1String("number") || style->family == QLatin1String("percentage") ||
                     style->family == QLatin1String("currency"));
                QString type = typeFor(style);
                if (formula)
                    type = style->family == QLatin1String("number") ? QStringLiteral("float") : style->family;
                // A merged cell spans two columns. The check keeps the covered cell after it
                // inside the sheet's columns.
                if (t_.merges && chance(0.1) && c + repeat < columns) {
                    styleAttr += attr("table:number-columns-spanned", 2) + attr("table:number-rows-spanned", 1);
                    cell = valueCell(type, styleAttr, style, formula);
                    out_.cells.push_back(
                        {index, row, c, rowRepeat, repeat, cell, {ownStyle, rowStyle, columnStyles.value(c)}});
                    xml += cell;
                    c += repeat;
                    // The covered cell is either empty or a float cell with its tags renamed. It
                    // is recorded with no style of its own.
                    cell = chance(0.5) ? QStringLiteral("<table:covered-table-cell/>")
                                       : valueCell("float", QString(), nullptr, false)
                                             .replace("<table:table-cell", "<table:covered-table-cell")
                                             .replace("</table:table-cell>", "</table:covered-table-cell>");
                    out_.cells.push_back(
                        {index, row, c, rowRepeat, 1, cell, {QString(), rowStyle, columnStyles.value(c)}});
                    xml += cell;
                    ++c;
                    continue;
                }
                cell = valueCell(type, styleAttr, style, formula);
                if (chance(0.03))
                    cell.replace("</table:table-cell>",
                                 "<office:annotation><text:p>note</text:p></office:annotation></table:table-cell>");
            }
            // Every written cell is recorded with its place, extent, XML, and its own, row and
            // column default style names, in that order, which explain relies on.
            out_.cells.push_back({index, row, c, rowRepeat, repeat, cell, {ownStyle, rowStyle, columnStyles.value(c)}});
            xml += cell;
            c += repeat;
        }
        // A trailing run of empty cells, and below, a large block of empty repeated rows, both
        // written as padding to the sheet's edge.
        if (chance(0.2))
            xml += "<table:table-cell" + attr("table:number-columns-repeated", 1018) + "/>";
        xml += "</table:table-row>";
        row += rowRepeat;
    }
    if (chance(0.2))
        xml += "<table:table-row" + attr("table:number-rows-repeated", 1048570) + "><table:table-cell" +
               attr("table:number-columns-repeated", 1024) + "/></table:table-row>";
    return xml + "</table:table>";
}

QString Generator::contentXml()
{
    // NSDECL marks where run() puts the namespace declarations once the prefixes are final.
    QString xml = "<office:document-content NSDECL" +
                  (t_.version.isEmpty() ? QString() : attr("office:version", t_.version)) + ">";
    if (chance(0.3))
        xml += "<office:scripts/>";
    if (chance(0.4))
        xml += "<office:font-face-decls><style:font-face style:name=\"Arial\" "
               "svg:font-family=\"Arial\"/></office:font-face-decls>";
    QString automatic = contentAutomatic_;
    if (chance(0.5))
        automatic +=
            "<style:style style:name=\"co1\" style:family=\"table-column\"><style:table-column-properties "
            "style:column-width=\"2.258cm\"/></style:style><style:style style:name=\"ro1\" style:family=\"table-row\">"
            "<style:table-row-properties style:row-height=\"0.452cm\"/></style:style>"
            "<style:style style:name=\"ta1\" style:family=\"table\"><style:table-properties "
            "table:display=\"true\"/></style:style>";
    // With the empty-automatic trait, an empty automatic-styles element is left out. Otherwise it
    // is written even when empty.
    if (!automatic.isEmpty() || !t_.emptyAutomatic)
        xml += "<office:automatic-styles>" + automatic + "</office:automatic-styles>";
    xml += "<office:body><office:spreadsheet>";
    if (chance(0.2))
        xml += "<table:calculation-settings table:automatic-find-labels=\"false\"/>";
    // One sheet 70% of the time, two 24% and three 6%.
    const int sheets = chance(0.7) ? 1 : chance(0.8) ? 2 : 3;
    static const char* const names[] = {"Sheet1", "Sheet2", "Tabelle1", "Feuil1", "Data & Notes",
                                        "A'b",    "数据",   "Q1 2024",  "Hoja1"};
    QStringList used;
    for (int i = 0; i < sheets; ++i) {
        QString name = QString::fromUtf8(names[pick(int(std::size(names)))]);
        // A repeated name gets the sheet's number appended, except in 20% of wild cases. Wild
        // files also leave 2% of names empty.
        if (used.contains(name) && !(t_.wild && chance(0.2)))
            name += QString::number(i + 1);
        if (t_.wild && chance(0.02))
            name.clear();
        used << name;
        xml += sheet(i, name);
    }
    if (chance(0.2))
        xml += "<table:named-expressions/>";
    return xml + "</office:spreadsheet></office:body></office:document-content>";
}

QString Generator::stylesXml()
{
    QString xml = "<office:document-styles NSDECL" +
                  (t_.version.isEmpty() ? QString() : attr("office:version", t_.version)) + ">";
    if (chance(0.4))
        xml += "<office:font-face-decls><style:font-face style:name=\"Arial\" "
               "svg:font-family=\"Arial\"/></office:font-face-decls>";
    // Default styles come first, then the common styles. The automatic block below follows the
    // same empty-automatic rule as in content.xml.
    xml += "<office:styles>" + defaultStyles_ + stylesCommon_ + "</office:styles>";
    QString automatic = stylesAutomatic_;
    if (chance(0.5))
        automatic += "<style:page-layout style:name=\"pm1\"><style:page-layout-properties "
                     "style:writing-mode=\"lr-tb\"/></style:page-layout>";
    if (!automatic.isEmpty() || !t_.emptyAutomatic)
        xml += "<office:automatic-styles>" + automatic + "</office:automatic-styles>";
    if (chance(0.5))
        xml += "<office:master-styles><style:master-page style:name=\"Default\" "
               "style:page-layout-name=\"pm1\"/></office:master-styles>";
    return xml + "</office:document-styles>";
}

QString Generator::metaXml()
{
    return "<office:document-meta NSDECL" + (t_.version.isEmpty() ? QString() : attr("office:version", t_.version)) +
           "><office:meta><meta:generator>" + esc(t_.generator) +
           "</meta:generator><dc:title>Report</dc:title><meta:creation-date>2024-03-14T10:30:00</meta:creation-date>"
           "</office:meta></office:document-meta>";
}

QString Generator::manifestXml(const QStringList& parts)
{
    // The manifest uses its own namespace, so the only change is its prefix. manifest:version is
    // written only for versions after 1.1.
    const QString m = t_.oddPrefixes && chance(0.5) ? "mf" : "manifest";
    const QString version =
        t_.version.isEmpty() || t_.version == QLatin1String("1.0") || t_.version == QLatin1String("1.1")
            ? QString()
            : QStringLiteral(" %1:version=\"%2\"").arg(m, t_.version);
    QString xml = QStringLiteral("<%1:manifest xmlns:%1=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\"%2>")
                      .arg(m, version);
    // The root entry gives the package type. Every part listed then gets its own entry.
    xml += QStringLiteral(
               "<%1:file-entry %1:full-path=\"/\" %1:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"%2/>")
               .arg(m, version);
    for (const QString& part : parts)
        xml += QStringLiteral("<%1:file-entry %1:full-path=\"%2\" %1:media-type=\"text/xml\"/>").arg(m, part);
    return xml + QStringLiteral("</%1:manifest>").arg(m);
}

void Generator::run()
{
    // Traits come first, because every later draw reads them. The styles are all buffered before
    // contentXml and stylesXml read the buffers.
    chooseTraits();
    for (int i = 0, n = 2 + pick(5); i < n; ++i)
        makeCellStyle();
    defaults();
    // Data styles no cell names: a reader must not trip over them.
    if (chance(0.3))
        makeDataStyle(randomFamily());

    // 80% of parts get an XML declaration, which is shared by every part, the manifest included.
    const QString declaration = chance(0.8) ? QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"%1?>")
                                                  .arg(chance(0.3) ? " standalone=\"yes\"" : "")
                                            : QString();
    // Indentation runs before renaming, because its list of text elements uses the usual prefixes.
    // The declarations replace NSDECL last and already carry the file's prefixes.
    auto finish = [&](const QString& markup) {
        QString xml = t_.pretty ? pretty(markup, t_.crlf) : markup;
        xml = renamed(xml, prefixes_);
        xml.replace(QStringLiteral(" NSDECL"), declarations());
        return (declaration + (t_.pretty || chance(0.3) ? QStringLiteral("\n") : QString()) + xml).toUtf8();
    };
    QStringList listed{"content.xml"};
    std::vector<std::pair<QByteArray, QByteArray>> parts;
    // The mimetype entry is first in the package.
    parts.push_back({"mimetype", "application/vnd.oasis.opendocument.spreadsheet"});
    std::vector<std::pair<QByteArray, QByteArray>> xmlParts;
    xmlParts.push_back({"content.xml", finish(contentXml())});
    if (!t_.noStylesPart) {
        xmlParts.push_back({"styles.xml", finish(stylesXml())});
        listed << "styles.xml";
    }
    if (t_.meta) {
        xmlParts.push_back({"meta.xml", finish(metaXml())});
        listed << "meta.xml";
    }
    // Half the files shuffle the XML parts, so content.xml need not be first.
    if (chance(0.5))
        std::shuffle(xmlParts.begin(), xmlParts.end(), random_);
    const QByteArray manifest = (declaration + manifestXml(listed)).toUtf8();
    // The manifest comes before the XML parts in 30% of files. The size check below adds it at the
    // end otherwise, so it is written exactly once.
    if (chance(0.3))
        parts.push_back({"META-INF/manifest.xml", manifest});
    parts.insert(parts.end(), xmlParts.begin(), xmlParts.end());
    if (parts.size() == xmlParts.size() + 1)
        parts.push_back({"META-INF/manifest.xml", manifest});
    out_.parts = parts;

    std::vector<ZipEntry> entries;
    const bool descriptors = chance(0.2);
    for (const auto& [name, data] : parts) {
        // mimetype is stored in 97% of files, and the other parts are deflated 75% of the time.
        // Descriptors are a file-wide choice, used only by deflated entries.
        ZipEntry entry{name, data, name == "mimetype" ? chance(0.03) : chance(0.75), false};
        entry.descriptor = entry.deflated && descriptors;
        entries.push_back(entry);
    }
    out_.zip = zipOf(entries, chance(0.5) ? 6 : 9);
}

} // namespace

// ---------------------------------------------------------------- explaining a cell

QString ForeignOds::explain(int sheet, int row, int column) const
{
    // The last recorded cell that covers the position wins, so a covered cell written after a
    // merged one is the one shown.
    const Cell* found = nullptr;
    for (const Cell& cell : cells)
        if (cell.sheet == sheet && row >= cell.row && row < cell.row + cell.rows && column >= cell.column &&
            column < cell.column + cell.columns)
            found = &cell;
    QString out;
    QStringList queue;
    if (found) {
        out += "    " + found->xml + "\n";
        static const char* const roles[] = {"own style", "row default style", "column default style"};
        // The own style is visible in the printed XML, so only the row and column defaults get a
        // line of their own. All three are queued.
        for (int i = 0; i < found->styles.size(); ++i)
            if (!found->styles[i].isEmpty()) {
                if (i > 0)
                    out += QStringLiteral("    (%1 %2)\n").arg(QLatin1String(roles[i]), found->styles[i]);
                queue << found->styles[i];
            }
    } else {
        out += "    (no cell written there)\n";
    }
    // The document defaults are looked up last, for every cell, but their absence is not reported.
    queue << "(default)"
          << "Default";
    QSet<QString> seen;
    // A breadth-first walk over refers. seen stops the LoopEnd cycles and repeated names. Every
    // definition of a name is printed, duplicates included.
    while (!queue.isEmpty()) {
        const QString name = queue.takeFirst();
        if (name.isEmpty() || seen.contains(name))
            continue;
        seen.insert(name);
        bool any = false;
        for (const Definition& d : definitions) {
            if (d.name != name)
                continue;
            any = true;
            out += "    [" + d.where + "] " + d.xml + "\n";
            queue << d.refers;
        }
        if (!any && name != QLatin1String("(default)") && name != QLatin1String("Default"))
            out += "    (no style named " + name + ")\n";
    }
    return out;
}

ForeignOds makeForeignOds(unsigned seed, int index, ForeignMix mix)
{
    // One generator per file. The file is complete once run() returns.
    ForeignOds file;
    Generator(seed, index, mix, file).run();
    return file;
}

bool writeForeignOds(const ForeignOds& file, const QString& path)
{
    QFile out(path);
    // True only when the file opens and every byte of the package is written.
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(file.zip) == file.zip.size();
}

// ---------------------------------------------------------------- the comparison

ForeignVerdict compareWithOffice(office::Suite& suite, const QString& path)
{
    // A read error gives Refused with its message, and a reader that defers to the office gives
    // HandedOver. Neither case asks the office.
    ForeignVerdict verdict;
    odf::Book book;
    try {
        book = odf::readBook(path);
    } catch (const odf::ReadError& e) {
        verdict.outcome = ForeignVerdict::Refused;
        verdict.reason = QString::fromUtf8(e.what());
        return verdict;
    }
    if (!book.needsOffice.isEmpty()) {
        verdict.outcome = ForeignVerdict::HandedOver;
        verdict.reason = book.needsOffice;
        return verdict;
    }
    // Whether the reader gave any texts at all. A file the office cannot load counts as a
    // difference only when it did.
    const bool texts =
        std::any_of(book.sheets.begin(), book.sheets.end(), [](const odf::BookSheet& s) { return !s.cells.empty(); });
    std::unique_ptr<office::Document> document;
    try {
        document = suite.loadHidden(path);
    } catch (const office::OfficeError& e) {
        verdict.officeError = QString::fromUtf8(e.what());
        if (texts)
            verdict.sheetDifferences << "the office cannot load the file (" + verdict.officeError +
                                            "), the reader gave texts";
        return verdict;
    }
    try {
        const int sheets = document->sheetCount();
        // A difference in sheet count is recorded, and then only the sheets both readings have are
        // compared.
        if (sheets != int(book.sheets.size()))
            verdict.sheetDifferences
                << QStringLiteral("office %1 sheets, reader %2").arg(sheets).arg(book.sheets.size());
        for (int i = 0; i < std::min(sheets, int(book.sheets.size())); ++i) {
            const auto sheet = document->sheet(i);
            const QString name = sheet->name();
            if (name != book.sheets[size_t(i)].name)
                verdict.sheetDifferences << QStringLiteral("sheet %1: office name \"%2\", reader \"%3\"")
                                                .arg(i + 1)
                                                .arg(name, book.sheets[size_t(i)].name);
            // The reader's texts are keyed by (row, column). Each office cell removes its match,
            // so what is left is text the office shows as empty.
            std::map<std::pair<int, int>, QString> mine;
            for (const odf::Cell& cell : book.sheets[size_t(i)].cells)
                mine[{cell.row, cell.column}] = cell.text;
            for (const office::CellText& cell : office::nonEmptyCells(*sheet)) {
                const auto it = mine.find({cell.row, cell.column});
                const QString text = it == mine.end() ? QString() : it->second;
                // A cell the reader lacks compares as an empty text against the office's text.
                if (text != cell.text)
                    verdict.cells.push_back({i, cell.row, cell.column, cell.text, text});
                if (it != mine.end())
                    mine.erase(it);
            }
            // Each leftover reader cell is recorded with an empty office text.
            for (const auto& [place, text] : mine)
                verdict.cells.push_back({i, place.first, place.second, QString(), text});
        }
        document->close();
    } catch (const office::OfficeError& e) {
        // An error after loading is recorded as a sheet difference, with the cells found so far
        // kept.
        verdict.officeError = QString::fromUtf8(e.what());
        verdict.sheetDifferences << "the office failed reading the file: " + verdict.officeError;
    }
    return verdict;
}

bool readerCrashes(const QString& path)
{
    // Buffered stdio output is flushed before the fork, so the child does not write it a second
    // time.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    // A failed fork counts as no crash.
    if (child < 0)
        return false;
    if (child == 0) {
        try {
            // Exceptions are caught in the child, so only a death by signal counts. _exit leaves
            // without running the copied parent's exit handlers.
            odf::readBook(path);
        } catch (...) {
        }
        ::_exit(0);
    }
    int status = 0;
    // waitpid is retried when a signal interrupts it.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFSIGNALED(status);
}

QString describeWrong(const ForeignOds& file, const ForeignVerdict& verdict, int maxCells)
{
    // The seed, index and traits are enough to generate the same file again.
    QString out = QStringLiteral("file %1/%2 (%3)\n").arg(file.seed).arg(file.index).arg(file.traits);
    for (const QString& difference : verdict.sheetDifferences)
        out += "  " + difference + "\n";
    QSet<QString> explained;
    int shown = 0;
    for (const CellDifference& d : verdict.cells) {
        // At most maxCells cells are explained. With maxCells 2 and five cells, two are shown
        // followed by "... and 3 more cells".
        if (shown++ == maxCells) {
            out += QStringLiteral("  ... and %1 more cells\n").arg(verdict.cells.size() - size_t(maxCells));
            break;
        }
        out += QStringLiteral("  sheet %1 %2: office \"%3\", reader \"%4\"\n")
                   .arg(d.sheet + 1)
                   .arg(office::cellAddress(d.column, d.row), d.office, d.reader);
        const QString why = file.explain(d.sheet, d.row, d.column);
        // Cells that reach the same XML and styles print their explanation once. Later cells refer
        // back to it.
        out += explained.contains(why) ? QStringLiteral("    (the same XML as above)\n") : why;
        explained.insert(why);
    }
    return out;
}

QByteArray zipPackage(const std::vector<std::pair<QByteArray, QByteArray>>& parts)
{
    std::vector<ZipEntry> entries;
    for (const auto& [name, data] : parts)
        entries.push_back({name, data, false, false});
    return zipOf(entries, 0);
}

// ---------------------------------------------------------------- shrinking a wrong file

namespace {

// An element or a text run of a part, kept with the names as written.
struct Node {
    bool text = false;
    // Names are kept as written, prefixes included, so serializing gives back the same names.
    QString name; // the qualified name, or the text
    std::vector<std::pair<QString, QString>> attributes;
    std::vector<Node> children;
};

std::optional<Node> parse(const QByteArray& data)
{
    QXmlStreamReader xml(data);
    // Without namespace processing, prefixes stay as written. Declarations read through
    // namespaceDeclarations are kept as xmlns attributes.
    xml.setNamespaceProcessing(false);
    Node root;
    // The root is a placeholder that holds the document element. The open stack points at the
    // element being filled.
    std::vector<Node*> open{&root};
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            Node node;
            node.name = xml.qualifiedName().toString();
            for (const QXmlStreamAttribute& a : xml.attributes())
                node.attributes.push_back({a.qualifiedName().toString(), a.value().toString()});
            for (const QXmlStreamNamespaceDeclaration& d : xml.namespaceDeclarations())
                node.attributes.push_back(
                    {d.prefix().isEmpty() ? QStringLiteral("xmlns") : "xmlns:" + d.prefix().toString(),
                     d.namespaceUri().toString()});
            open.back()->children.push_back(std::move(node));
            // Only the deepest open element gets new children, so the vectors the other pointers
            // live in are not grown while those pointers are held.
            open.push_back(&open.back()->children.back());
        } else if (token == QXmlStreamReader::EndElement) {
            open.pop_back();
        } else if (token == QXmlStreamReader::Characters && open.size() > 1) {
            // Only text inside the document element is kept. Comments and processing instructions
            // are dropped.
            open.back()->children.push_back({true, xml.text().toString(), {}, {}});
        }
    }
    // Nothing is returned for a parse error, or unless there is exactly one document element.
    if (xml.hasError() || root.children.size() != 1)
        return std::nullopt;
    return std::move(root.children.front());
}

QString escapedAttribute(const QString& value)
{
    QString out = value.toHtmlEscaped();
    // Tabs and line breaks are written as character references, since raw ones in an attribute are
    // read back as blanks.
    out.replace(QLatin1Char('\t'), QStringLiteral("&#9;"))
        .replace(QLatin1Char('\n'), QStringLiteral("&#10;"))
        .replace(QLatin1Char('\r'), QStringLiteral("&#13;"));
    return out;
}

void serialize(const Node& node, QString& out)
{
    // A text node holds its text in name, and only &, < and > need escaping there.
    if (node.text) {
        QString text = node.name;
        out += text.replace(QLatin1Char('&'), QStringLiteral("&amp;"))
                   .replace(QLatin1Char('<'), QStringLiteral("&lt;"))
                   .replace(QLatin1Char('>'), QStringLiteral("&gt;"));
        return;
    }
    out += QLatin1Char('<') + node.name;
    for (const auto& [name, value] : node.attributes)
        out += QLatin1Char(' ') + name + QStringLiteral("=\"") + escapedAttribute(value) + QLatin1Char('"');
    // An element with no children closes itself: a paragraph whose text was removed becomes
    // <text:p/>.
    if (node.children.empty()) {
        out += QStringLiteral("/>");
        return;
    }
    out += QLatin1Char('>');
    for (const Node& child : node.children)
        serialize(child, out);
    out += QStringLiteral("</") + node.name + QLatin1Char('>');
}

QByteArray serialized(const Node& root)
{
    // A fresh declaration heads every shrunk part, whatever the original declaration said.
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    serialize(root, out);
    return out.toUtf8();
}

// Shrinks one differing package while the target difference stays. Whole parts are dropped first.
// Then each content part is parsed, its elements and attributes are removed wherever the
// difference survives, and the part is written back, pass after pass, until a full pass removes
// nothing. Every try writes the package to scratch_ and runs the reader and the office on it.
class Shrinker {
public:
    Shrinker(office::Suite& suite, std::vector<std::pair<QByteArray, QByteArray>> parts, const CellDifference& target,
             QString scratch)
        : suite_(suite), parts_(std::move(parts)), target_(target), scratch_(std::move(scratch))
    {
    }

    std::vector<std::pair<QByteArray, QByteArray>> run()
    {
        dropParts();
        for (bool changed = true; changed;) {
            changed = false;
            for (size_t i = 0; i < parts_.size(); ++i) {
                // Only XML parts outside META-INF are shrunk. The manifest changes only through
                // dropParts.
                if (!parts_[i].first.endsWith(".xml") || parts_[i].first.startsWith("META-INF/"))
                    continue;
                std::optional<Node> root = parse(parts_[i].second);
                if (!root)
                    continue;
                // part_ and root_ let stillWrong() put the tree being edited in place of this
                // part's stored bytes.
                part_ = i;
                root_ = &*root;
                changed |= children(*root);
                changed |= attributes(*root);
                // The pass's result is written back, so the next part is checked against it.
                parts_[i].second = serialized(*root);
                root_ = nullptr;
            }
        }
        return parts_;
    }

private:
    // Whether the parts, with this part's tree as it is now, are still wrong the same way.
    bool stillWrong()
    {
        std::vector<std::pair<QByteArray, QByteArray>> parts = parts_;
        // The tree is serialized again for every try, so each removal is judged on the whole
        // package as it would be written.
        if (root_)
            parts[part_].second = serialized(*root_);
        return stillWrong(parts);
    }
    bool stillWrong(const std::vector<std::pair<QByteArray, QByteArray>>& parts)
    {
        QFile file(scratch_);
        // A scratch file that cannot be written counts as not wrong, so nothing is removed on its
        // account.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        file.write(zipPackage(parts));
        file.close();
        // The reader first: it is quick, and without its text there is nothing to ask the office.
        if (readerCrashes(scratch_))
            return false;
        try {
            const odf::Book book = odf::readBook(scratch_);
            if (!book.needsOffice.isEmpty())
                return false;
            bool found = false;
            for (const odf::BookSheet& sheet : book.sheets)
                for (const odf::Cell& cell : sheet.cells)
                    found |= cell.text == target_.reader;
            // The target's reader text must still appear somewhere. An empty target text only
            // needs a readable file.
            if (!found && !target_.reader.isEmpty())
                return false;
        } catch (const std::exception&) {
            return false;
        }
        const ForeignVerdict verdict = compareWithOffice(suite_, scratch_);
        // Any cell with the same two texts counts, at any position, so removals may move the
        // differing cell.
        return std::any_of(verdict.cells.begin(), verdict.cells.end(), [&](const CellDifference& d) {
            return d.office == target_.office && d.reader == target_.reader;
        });
    }

    void dropParts()
    {
        // meta.xml, styles.xml and settings.xml are each tried alone. Each removal is kept only if
        // the difference stays.
        for (const QByteArray name : {"meta.xml", "styles.xml", "settings.xml"}) {
            auto parts = parts_;
            const auto it = std::find_if(parts.begin(), parts.end(), [&](const auto& p) { return p.first == name; });
            if (it == parts.end())
                continue;
            parts.erase(it);
            for (auto& [entry, data] : parts)
                if (entry == "META-INF/manifest.xml") {
                    // The manifest entry is found by its full-path attribute, whatever the prefix,
                    // and removed from its '<' to its "/>".
                    const qsizetype at = data.indexOf("full-path=\"" + name + "\"");
                    const qsizetype start = at < 0 ? -1 : data.lastIndexOf('<', at);
                    const qsizetype end = at < 0 ? -1 : data.indexOf("/>", at);
                    if (start >= 0 && end > start)
                        data.remove(start, end + 2 - start);
                }
            if (stillWrong(parts))
                parts_ = parts;
        }
    }

    // Takes away runs of children, halves first, then ever shorter runs; then looks into those left.
    bool children(Node& node)
    {
        bool changed = false;
        // Runs of children are removed, starting at half the count and halving down to 1. A run
        // whose removal keeps the difference stays out. Otherwise it is put back and skipped. With
        // five children, runs of 2 are tried at 0, 2 and 4, then single children.
        for (size_t run = std::max<size_t>(node.children.size() / 2, 1); run >= 1; run /= 2) {
            for (size_t i = 0; i + run <= node.children.size();) {
                // The document's frame stays: a part's body and a spreadsheet's last table.
                const QString name = node.children[i].name;
                // The frame is protected only for single removals: a longer run may still take a
                // body element, if the difference survives that.
                if (run == 1 && !node.children[i].text &&
                    (name.endsWith(QLatin1String(":body")) || name.endsWith(QLatin1String(":spreadsheet")) ||
                     name == QLatin1String("body") || name == QLatin1String("spreadsheet"))) {
                    ++i;
                    continue;
                }
                std::vector<Node> removed(std::make_move_iterator(node.children.begin() + qsizetype(i)),
                                          std::make_move_iterator(node.children.begin() + qsizetype(i + run)));
                node.children.erase(node.children.begin() + qsizetype(i), node.children.begin() + qsizetype(i + run));
                if (stillWrong()) {
                    changed = true;
                } else {
                    node.children.insert(node.children.begin() + qsizetype(i), std::make_move_iterator(removed.begin()),
                                         std::make_move_iterator(removed.end()));
                    i += run;
                }
            }
            // The break ends the loop at run 1, before run reaches 0.
            if (run == 1)
                break;
        }
        // Children are shrunk only after their parent's own list, so no time is spent inside
        // elements that are about to be removed.
        for (Node& child : node.children)
            if (!child.text)
                changed |= children(child);
        return changed;
    }

    bool attributes(Node& node)
    {
        bool changed = false;
        // Attributes are tried one at a time. The index moves on only when an attribute is put
        // back.
        for (size_t i = 0; i < node.attributes.size();) {
            // Names tie the styles together: without them a style would be another fault's.
            const QString& name = node.attributes[i].first;
            // Names ending in :name also cover table names and the like. They, families and
            // section names stay, so references keep their targets.
            if (name.endsWith(QLatin1String(":name")) || name.endsWith(QLatin1String(":family")) ||
                name.endsWith(QLatin1String(":apply-style-name"))) {
                ++i;
                continue;
            }
            const auto removed = node.attributes[i];
            node.attributes.erase(node.attributes.begin() + qsizetype(i));
            if (stillWrong()) {
                changed = true;
            } else {
                node.attributes.insert(node.attributes.begin() + qsizetype(i), removed);
                ++i;
            }
        }
        // Then the attributes of the element's children, all the way down.
        for (Node& child : node.children)
            if (!child.text)
                changed |= attributes(child);
        return changed;
    }

    office::Suite& suite_;
    std::vector<std::pair<QByteArray, QByteArray>> parts_;
    CellDifference target_;
    QString scratch_;
    // part_ and root_ are set only during run's pass over one part. With root_ null, stillWrong()
    // uses the stored parts as they are.
    size_t part_ = 0;
    Node* root_ = nullptr;
};

} // namespace

std::vector<std::pair<QByteArray, QByteArray>> shrinkWrong(office::Suite& office,
                                                           std::vector<std::pair<QByteArray, QByteArray>> parts,
                                                           const CellDifference& difference, const QString& scratchPath)
{
    // The returned parts are the smallest package found that still shows the difference. They can
    // be zipped again with zipPackage.
    return Shrinker(office, std::move(parts), difference, scratchPath).run();
}
