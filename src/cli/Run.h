#pragma once

#include "Arguments.h"

#include <cstdio>

namespace cli {

// Where a run prints: the results, and the reports and progress.
struct Streams {
    std::FILE* out = stdout;
    std::FILE* err = stderr;
};

// Reads the listed and the given files and prints the mode's results in file order; returns the
// exit status: 0 when every file was read and printed, 1 otherwise, 2 when a file list cannot be
// read. A stop signal ends the program by that signal once the office is gone.
int run(Options options, const Streams& streams = {});

} // namespace cli
