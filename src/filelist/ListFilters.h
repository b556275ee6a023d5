#pragma once

#include "results/ReportList.h"

#include <QDir>

namespace filelist {

// Collapses doubled separators in one pass from the left ("\\\\" -> "\\", three -> two, four -> two).
// A leading run of separators becomes two for '\\' (a network path) and one for '/' (the root).
QString NormalizeBackslashes(const QString& path, QChar separator = QDir::separator());

// Remove the rows whose item text (the first column) contains, or does not contain, a text,
// ignoring letter case. Later rows keep their order.
void RemoveItemsContaining(results::ReportList& list, const QString& text);
void RemoveItemsNotContaining(results::ReportList& list, const QString& text);

// The same on each row's first sub-item (the second column); a row without one counts as empty.
void RemoveResultsContaining(results::ReportList& list, const QString& text);
void RemoveResultsNotContaining(results::ReportList& list, const QString& text);

} // namespace filelist
