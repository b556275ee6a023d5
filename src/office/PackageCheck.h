#pragma once

#include <QString>

namespace office {

// Why the office refused a file, found by looking into the file itself: password protection
// (its package manifest holds encryption data) or not a package at all. Empty when nothing better
// than the office's refusal can be said.
QString packageProblem(const QString& path);

// Throws OfficeError saying what is wrong when the path names no file, or an empty one: the office
// itself would only say "type detection failed".
void requireLocalFile(const QString& path);

} // namespace office
