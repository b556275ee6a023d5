#include "Package.h"

#include "Xml.h"
#include "Zip.h"
#include "base/Paths.h"

#include <QFile>
#include <QSet>

#include <utility>

namespace odf {

namespace {

struct Manifest {
    QSet<QByteArray> listed; // the files it names
    QByteArray rootType;     // the package's own media type, as the manifest gives it
    QByteArray rootVersion;  // the ODF version the manifest gives the package
    bool encrypted = false;  // it holds encryption data (then it is read no further)
};

// A manifest is a few kilobytes; one that claims more is not read.
constexpr qint64 kMaxManifest = 16 << 20;

Manifest readManifest(const QByteArray& bytes)
{
    Manifest manifest;
    XmlStream xml([given = false, &bytes]() mutable { return std::exchange(given, true) ? QByteArray() : bytes; });
    for (XmlStream::Token token; !manifest.encrypted && (token = xml.next()) != XmlStream::EndDocument;) {
        if (token != XmlStream::StartElement || xml.ns() != Ns::Manifest)
            continue;
        manifest.encrypted = xml.name() == "encryption-data";
        if (xml.name() == "file-entry") {
            const std::string_view path = xml.attribute(Ns::Manifest, "full-path").bytes();
            manifest.listed.insert(QByteArray(path.data(), qsizetype(path.size())));
            if (path == "/") {
                const std::string_view type = xml.attribute(Ns::Manifest, "media-type").bytes();
                manifest.rootType = QByteArray(type.data(), qsizetype(type.size()));
                const std::string_view version = xml.attribute(Ns::Manifest, "version").bytes();
                manifest.rootVersion = QByteArray(version.data(), qsizetype(version.size()));
            }
        }
    }
    return manifest;
}

// The package's manifest: encryption is refused, and so is a part the manifest does not list
// where the office refuses it.
Manifest checkManifest(const ZipArchive& zip, const QByteArray& bytes)
{
    Manifest manifest;
    try {
        manifest = readManifest(bytes);
    } catch (const ReadError&) {
        needOffice(QStringLiteral("a damaged manifest"));
    }
    if (manifest.encrypted)
        throw ReadError("is password-protected");
    // Measured: parts the manifest lists but the package lacks change nothing. A part it does
    // not list makes the office refuse a package of ODF 1.2 or later as damaged (by the version
    // of the manifest's root entry, or else of content.xml); earlier ones it reads, but what it
    // then takes from them is left to it, as are META-INF's own parts (signatures).
    const bool strict = manifest.rootVersion == "1.2" || manifest.rootVersion == "1.3" || manifest.rootVersion == "1.4";
    for (const ZipArchive::Entry& entry : zip.entries()) {
        if (entry.name.endsWith('/') || entry.name == "mimetype" || entry.name == "META-INF/manifest.xml")
            continue;
        if (entry.name.startsWith("META-INF/"))
            needOffice(QStringLiteral("a part of META-INF other than the manifest"));
        if (!manifest.listed.contains(entry.name)) {
            if (!strict)
                needOffice(QStringLiteral("a package the office would want to repair"));
            throw ReadError("is damaged: its manifest does not list every part of it");
        }
    }
    return manifest;
}

} // namespace

void readSpreadsheetParts(const QString& path, std::chrono::steady_clock::time_point deadline,
                          const std::function<void(XmlStream& in, bool stylesPart)>& read)
{
    // Each piece is at most a megabyte of XML: checking the time before each bounds it closely.
    auto inTime = [deadline](QByteArray piece) {
        if (std::chrono::steady_clock::now() > deadline)
            throw ReadError("took longer than its bound", ReadError::Kind::Time);
        return piece;
    };
    if (path.endsWith(QLatin1String(".fods"), Qt::CaseInsensitive)) {
        QFile file;
        if (!base::openForReading(file, path))
            throw ReadError("cannot be opened as a file");
        XmlStream in([&] { return inTime(file.read(256 << 10)); });
        in.setPart(QStringLiteral("the file"));
        read(in, false);
        return;
    }
    ZipArchive zip(path);
    const auto* manifest = zip.find("META-INF/manifest.xml");
    if (!manifest)
        needOffice(QStringLiteral("a package without a manifest")); // the office calls it damaged
    const Manifest listed = checkManifest(zip, zip.readAll(*manifest, kMaxManifest));
    // Without a mimetype entry the office goes by the manifest's type of the package.
    const auto* mimetype = zip.find("mimetype");
    const QByteArray mime = mimetype ? zip.readAll(*mimetype, 256) : listed.rootType;
    if (!mime.startsWith("application/vnd.oasis.opendocument.spreadsheet"))
        needOffice(QStringLiteral("a package of type %1").arg(QString::fromLatin1(mime)));
    const auto* content = zip.find("content.xml");
    if (!content)
        throw ReadError("has no content.xml");
    if (const auto* styles = zip.find("styles.xml")) {
        auto stream = zip.open(*styles);
        XmlStream in([&] { return inTime(stream->next()); });
        in.setPart(QStringLiteral("styles.xml"));
        read(in, true);
    }
    auto stream = zip.open(*content);
    XmlStream in([&] { return inTime(stream->next()); });
    in.setPart(QStringLiteral("content.xml"));
    read(in, false);
}

bool isPasswordProtected(const QString& path)
{
    try {
        ZipArchive zip(path);
        const ZipArchive::Entry* manifest = zip.find("META-INF/manifest.xml");
        return manifest && readManifest(zip.readAll(*manifest, kMaxManifest)).encrypted;
    } catch (const ReadError&) {
        return false; // not a package, or a damaged one: nothing more can be said
    } catch (const NeedsOffice&) {
        return false; // a manifest in a form the reader leaves to the office
    }
}

} // namespace odf
