#pragma once

#include "Toolkit.h"

namespace base {

inline const QString kSupportAddress = QStringLiteral("support@norvessa.example");
inline const QString kErrorTitle = QStringLiteral("Application Error");

// "Cellwick2021/08/31.Form1.PushButton3_Click " — the place a report names, ending in a blank.
QString errorLocation(const QString& object, const QString& procedure,
                      const QString& projectWord = QStringLiteral("Cellwick"));

// The full text of the error report.
QString errorReportText(const QString& description, const QString& location, int statement);

// Shows the report: exclamation icon, OK only, title "Application Error".
void reportError(Toolkit& toolkit, const QString& description, const QString& location, int statement);

} // namespace base
