#pragma once

#include "ModeHosts.h"
#include "base/Toolkit.h"
#include "office/Office.h"

namespace extract {

// True when the text contains the entry, letter case ignored; both are given in lower case.
bool containsEntry(const QString& lowerText, const QString& lowerEntry);

// The text-sets run over the input list; the dialog closes itself at the end.
void runTextSets(TextSetsHost& host, base::Toolkit& toolkit, office::Suite& suite);

} // namespace extract
