#pragma once

#include "base/Toolkit.h"
#include "office/Office.h"

namespace office {

inline const QString kOfficeDownloadPage = QStringLiteral("https://www.libreoffice.org/download/");

// The text of the office-missing question.
QString officeMissingText();

// Returns true when the suite can be reached. Otherwise asks whether to open the download page,
// opens it on Yes, ends the program in either case and returns false. Never throws.
bool CheckOfficeInstalled(Suite& suite, base::Toolkit& toolkit);

} // namespace office
