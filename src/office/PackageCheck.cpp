/*
 * packageProblem returns a message for a password-protected package; requireLocalFile throws
 * OfficeError for a missing, non-file or empty path.
 */
#include "PackageCheck.h"

#include "Office.h"
#include "base/Paths.h"
#include "odf/Package.h"

namespace office {

QString packageProblem(const QString& path)
{
    if (odf::isPasswordProtected(path))
        return QStringLiteral("%1 is password-protected.").arg(path);
    return {};
}

void requireLocalFile(const QString& path)
{
    const base::PathFacts file = base::pathFacts(path);
    // An existing folder or other non-file gets its own message, apart from an absent path.
    if (!file.isFile)
        throw OfficeError(file.exists ? base::messageBytes(path) + " is not a file."
                                      : "The file " + base::messageBytes(path) + " does not exist.");
    if (file.size == 0)
        throw OfficeError("The file " + base::messageBytes(path) + " is empty.");
}

} // namespace office
