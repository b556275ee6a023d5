#pragma once

#include <QString>

#include <cstdio>

namespace cli {

// The help text, as --help prints it.
extern const char* const kUsage;

// Prints the reason and the help text to err as a usage error does; returns its exit status, 2.
int usageError(const QString& reason, std::FILE* err = stderr);

} // namespace cli
