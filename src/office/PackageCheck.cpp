#include "PackageCheck.h"

#include "Office.h"
#include "base/Paths.h"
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

void requireLocalFile(const QString& path)
{
    const base::PathFacts file = base::pathFacts(path);
    if (!file.isFile)
        throw OfficeError(file.exists ? base::messageBytes(path) + " is not a file."
                                      : "The file " + base::messageBytes(path) + " does not exist.");
    if (file.size == 0)
        throw OfficeError("The file " + base::messageBytes(path) + " is empty.");
}

} // namespace office
