/*
 * Builds and shows the error box text: a location naming the project word, object and procedure,
 * then the description, that location, the statement number and a request for a screenshot.
 */
#include "ErrorReport.h"

namespace base {

QString errorLocation(const QString& object, const QString& procedure, const QString& projectWord)
{
    // The fixed text after the project word already ends in a dot; the trailing blank lets the
    // location run straight into "at line".
    return projectWord + QStringLiteral("2021/08/31.") + object + QLatin1Char('.') + procedure + QLatin1Char(' ');
}

QString errorReportText(const QString& description, const QString& location, int statement)
{
    return description + QStringLiteral("\r\n") + QStringLiteral("in ") + location + QStringLiteral("at line ") +
           QString::number(statement) + QStringLiteral("\r\r") +
           QStringLiteral("Please email screenshot of this message to ") + kSupportAddress;
}

void reportError(Toolkit& toolkit, const QString& description, const QString& location, int statement)
{
    toolkit.messageBox(errorReportText(description, location, statement), OkOnly | Exclamation, kErrorTitle);
}

} // namespace base
