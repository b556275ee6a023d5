#pragma once

#include <QDir>

namespace filelist {

// Collapses doubled separators in one pass from the left ("\\\\" -> "\\", three -> two, four -> two).
// A leading run of separators becomes two for '\\' (a network path) and one for '/' (the root).
QString NormalizeBackslashes(const QString& path, QChar separator = QDir::separator());

} // namespace filelist
