#include "PackageCheck.h"

#include "odf/Zip.h"

namespace office {

QString packageProblem(const QString& path)
{
    try {
        odf::ZipArchive zip(path);
        const odf::ZipArchive::Entry* manifest = zip.find("META-INF/manifest.xml");
        // A manifest is a few kilobytes; one that claims more is not read.
        if (manifest && zip.readAll(*manifest, 1 << 20).contains("encryption-data"))
            return QStringLiteral("%1 is password-protected.").arg(path);
    } catch (const odf::ReadError&) {
        // Not a package at all, or a damaged one: the office's own words say enough.
    }
    return {};
}

} // namespace office
