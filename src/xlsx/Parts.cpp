/*
 * Reads the parts of an Open XML package held in a zip archive. Package finds each part, streams
 * it as XML while checking the deadline, and reads the content types while it is being
 * constructed. relationships reads the .rels part beside a source and resolves its targets into
 * part names. readWorkbookPart yields the sheet, shared strings and styles parts;
 * readSharedStrings and readCellFormats take those names, and all three read through the same
 * Package. Texts go through unescapeText, and every shape the reader does not know ends in
 * odf::needOffice.
 */
#include "Parts.h"

#include <QRegularExpression>
#include <QUrl>

namespace xlsx {

using odf::Ns;
using odf::ReadError;
using odf::XmlStream;

namespace {

// Keeps the trailing slash: "xl/workbook.xml" gives "xl/", and a name without a slash gives an
// empty folder.
QString folderOf(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash + 1);
}

// A target relative to a folder as a part name: "." and ".." resolved, no leading slash.
QString resolve(const QString& folder, const QString& target)
{
    // Targets are percent-decoded first, so "%20" is a space before the segments are compared.
    const QString decoded = QUrl::fromPercentEncoding(target.toUtf8());
    // A leading slash means the target is counted from the package root, not from the folder.
    const QString joined = decoded.startsWith(QLatin1Char('/')) ? decoded.mid(1) : folder + decoded;
    QStringList kept;
    for (const QString& segment : joined.split(QLatin1Char('/'))) {
        if (segment == QLatin1String(".."))
            kept.isEmpty() ? void() : kept.removeLast();
        else if (segment != QLatin1String(".") && !segment.isEmpty())
            kept << segment;
    }
    return kept.join(QLatin1Char('/'));
}

QString text(const odf::XmlValue& value)
{
    return value.toString();
}
} // namespace

// Without [Content_Types].xml the package is left to the office. Otherwise the types are read at
// once, so contentType answers as soon as construction ends.
Package::Package(const QString& path, std::chrono::steady_clock::time_point deadline) : zip_(path), deadline_(deadline)
{
    if (!zip_.find("[Content_Types].xml"))
        odf::needOffice(QStringLiteral("a package without content types"));
    readContentTypes();
}

bool Package::has(const QString& part) const
{
    return zip_.find(part.toUtf8()) != nullptr;
}

void Package::read(const QString& part, const std::function<void(XmlStream&)>& reader)
{
    const auto* entry = zip_.find(part.toUtf8());
    // A missing part is a ReadError, not a reason to hand the file to the office.
    if (!entry)
        throw ReadError(QStringLiteral("lacks its part %1").arg(part).toStdString());
    auto stream = zip_.open(*entry);
    const auto deadline = deadline_;
    // The deadline is checked before each chunk is pulled from the inflating stream, so a slow
    // part fails partway with ReadError of Kind::Time. The lambda uses the stream by reference,
    // which is fine only because reader runs before read returns.
    XmlStream in([&] {
        if (std::chrono::steady_clock::now() > deadline)
            throw ReadError("took longer than its bound", ReadError::Kind::Time);
        return stream->next();
    });
    in.setPart(part);
    reader(in);
}

void Package::readContentTypes()
{
    read(QStringLiteral("[Content_Types].xml"), [&](XmlStream& in) {
        // The first element must be Types in the content types namespace.
        if (!in.nextChild() || !in.is(Ns::ContentTypes, "Types"))
            odf::needOffice(QStringLiteral("content types of another kind"));
        while (in.nextChild()) {
            const QString type = text(in.attribute(Ns::None, "ContentType"));
            if (in.is(Ns::ContentTypes, "Override"))
                types_.insert(resolve({}, text(in.attribute(Ns::None, "PartName"))).toLower(), type);
            else if (in.is(Ns::ContentTypes, "Default"))
                defaults_.insert(text(in.attribute(Ns::None, "Extension")).toLower(), type);
            // Each child is skipped after its attributes are read, so the next nextChild moves on
            // to its sibling.
            in.skip();
        }
    });
    // Parts without their own type take their extension's.
    for (const auto& entry : zip_.entries()) {
        const QString name = QString::fromUtf8(entry.name).toLower();
        const QString extension = name.mid(name.lastIndexOf(QLatin1Char('.')) + 1);
        if (!types_.contains(name) && defaults_.contains(extension))
            types_.insert(name, defaults_.value(extension));
    }
}

std::vector<Package::Relationship> Package::relationships(const QString& source)
{
    const QString folder = folderOf(source);
    // For example "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels", and the package's own ""
    // gives "_rels/.rels".
    const QString part = folder + QStringLiteral("_rels/") + source.mid(folder.size()) + QStringLiteral(".rels");
    std::vector<Relationship> found;
    if (!has(part))
        return found;
    read(part, [&](XmlStream& in) {
        if (!in.nextChild() || !in.is(Ns::Relationships, "Relationships"))
            odf::needOffice(QStringLiteral("relationships of another kind"));
        while (in.nextChild()) {
            if (in.is(Ns::Relationships, "Relationship")) {
                Relationship r;
                r.id = text(in.attribute(Ns::None, "Id"));
                const QString type = text(in.attribute(Ns::None, "Type"));
                r.type = type.mid(type.lastIndexOf(QLatin1Char('/')) + 1);
                // External targets are kept as written; internal ones are resolved against the
                // source's folder.
                r.external = in.attribute(Ns::None, "TargetMode") == "External";
                r.target = r.external ? text(in.attribute(Ns::None, "Target"))
                                      : resolve(folder, text(in.attribute(Ns::None, "Target")));
                found.push_back(r);
            }
            in.skip();
        }
    });
    return found;
}

WorkbookPart readWorkbookPart(Package& package, const QString& part)
{
    // The relationships are read first so that each sheet's r:id can be looked up. A later
    // sharedStrings or styles relationship replaces an earlier one.
    WorkbookPart workbook;
    QHash<QString, Package::Relationship> byId;
    for (const Package::Relationship& r : package.relationships(part)) {
        byId.insert(r.id, r);
        if (r.type == QLatin1String("sharedStrings") && !r.external)
            workbook.sharedStrings = r.target;
        else if (r.type == QLatin1String("styles") && !r.external)
            workbook.styles = r.target;
    }
    package.read(part, [&](XmlStream& in) {
        if (!in.nextChild() || !in.is(Ns::Sheet, "workbook"))
            odf::needOffice(QStringLiteral("a workbook of another kind (strict Open XML or older)"));
        while (in.nextChild()) {
            if (in.is(Ns::Sheet, "workbookPr")) {
                const odf::XmlValue date1904 = in.attribute(Ns::None, "date1904");
                // An absent date1904 gives neither "1" nor "true", so it stays false.
                workbook.date1904 = date1904 == "1" || date1904 == "true";
            } else if (in.is(Ns::Sheet, "sheets")) {
                while (in.nextChild()) {
                    if (in.is(Ns::Sheet, "sheet")) {
                        const auto r = byId.constFind(text(in.attribute(Ns::DocRelationships, "id")));
                        // A sheet whose id names no relationship, or an external one, has no part
                        // to read.
                        if (r == byId.cend() || r->external)
                            odf::needOffice(QStringLiteral("a sheet without its part"));
                        workbook.sheets.push_back({text(in.attribute(Ns::None, "name")), r->target, r->type});
                    }
                    in.skip();
                }
                // The inner loop has already read the sheets element to its end, so it must not be
                // skipped again.
                continue;
            }
            in.skip();
        }
    });
    return workbook;
}

// Only the text elements directly inside the item or inside its runs are joined. Other children,
// such as phonetic runs, are skipped. Escapes are decoded once, on the joined text.
QString richText(XmlStream& in)
{
    QString text;
    while (in.nextChild()) {
        if (in.is(Ns::Sheet, "t")) {
            text += in.elementText();
        } else if (in.is(Ns::Sheet, "r")) {
            while (in.nextChild()) {
                if (in.is(Ns::Sheet, "t"))
                    text += in.elementText();
                else
                    in.skip();
            }
        } else {
            in.skip();
        }
    }
    return unescapeText(text);
}

std::vector<QString> readSharedStrings(Package& package, const QString& part, qint64 keepChars)
{
    std::vector<QString> strings;
    qint64 kept = 0;
    package.read(part, [&](XmlStream& in) {
        if (!in.nextChild() || !in.is(Ns::Sheet, "sst"))
            odf::needOffice(QStringLiteral("shared strings of another kind"));
        while (in.nextChild()) {
            if (!in.is(Ns::Sheet, "si")) {
                in.skip();
                continue;
            }
            strings.push_back(richText(in));
            // The count is in characters and is checked after each item, so the item that passes
            // keepChars ends the read.
            kept += strings.back().size();
            if (kept > keepChars)
                odf::needOffice(QStringLiteral("more shared text than the reader keeps"));
        }
    });
    return strings;
}

// Cell formats follow the order of cellXfs, so a cell's s attribute indexes them directly. An
// absent numFmtId counts as 0, and a value that is not an integer is refused.
std::vector<CellFormat> readCellFormats(Package& package, const QString& part)
{
    QHash<int, QString> codes;
    std::vector<CellFormat> formats;
    package.read(part, [&](XmlStream& in) {
        if (!in.nextChild() || !in.is(Ns::Sheet, "styleSheet"))
            odf::needOffice(QStringLiteral("styles of another kind"));
        while (in.nextChild()) {
            if (in.is(Ns::Sheet, "numFmts") || in.is(Ns::Sheet, "cellXfs")) {
                const bool numberFormats = in.is(Ns::Sheet, "numFmts");
                while (in.nextChild()) {
                    int id = 0;
                    const odf::XmlValue idValue = in.attribute(Ns::None, "numFmtId");
                    if (!idValue.isNull() && !idValue.toInteger(id))
                        odf::needOffice(QStringLiteral("a number format without a number"));
                    if (numberFormats && in.is(Ns::Sheet, "numFmt"))
                        codes.insert(id, text(in.attribute(Ns::None, "formatCode")));
                    else if (!numberFormats && in.is(Ns::Sheet, "xf"))
                        formats.push_back({id, {}});
                    in.skip();
                }
                continue;
            }
            in.skip();
        }
    });
    // Codes are attached after the whole styles part is read. An id the workbook does not define
    // gets an empty code, which means a built-in id.
    for (CellFormat& format : formats)
        format.code = codes.value(format.numFmtId);
    return formats;
}

QString unescapeText(const QString& text)
{
    // Text without an underscore cannot hold an escape and is returned unchanged.
    if (!text.contains(QLatin1Char('_')))
        return text;
    // The office decodes only what XML cannot hold (control characters) and the escaped
    // underscore; a carriage return before a line feed goes (measured).
    static const QRegularExpression escape(QStringLiteral("_([xX])([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype at = 0;
    for (auto it = escape.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const ushort code = m.captured(2).toUShort(nullptr, 16);
        // Only codes below 0x20 and the underscore are decoded: "_x000D_" becomes a carriage
        // return, while "_x0041_" stays as written.
        const bool decoded = code < 0x20 || code == '_';
        // Decoding with an upper-case X is refused and left to the office.
        if (decoded && m.captured(1) == QLatin1String("X"))
            odf::needOffice(QStringLiteral("a text with an escaped character"));
        out += text.mid(at, m.capturedStart() - at);
        out += decoded ? QString(QChar(code)) : m.captured(0);
        at = m.capturedEnd();
    }
    out += text.mid(at);
    // Runs after decoding, so an escaped carriage return followed by a line feed also becomes one
    // line feed.
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // A lone one the office keeps or makes a line break as the rest of the text has them.
    if (out.contains(QLatin1Char('\r')))
        odf::needOffice(QStringLiteral("a text with a lone carriage return"));
    return out;
}

} // namespace xlsx
