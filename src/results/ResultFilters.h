#pragma once

#include "ReportList.h"

namespace results {

// Remove the rows whose item text (the first column) contains, or does not contain, a text,
// ignoring letter case. Later rows keep their order.
void RemoveItemsContaining(ReportList& list, const QString& text);
void RemoveItemsNotContaining(ReportList& list, const QString& text);

// The same on each row's first sub-item (the second column); a row without one counts as empty.
void RemoveResultsContaining(ReportList& list, const QString& text);
void RemoveResultsNotContaining(ReportList& list, const QString& text);

} // namespace results
