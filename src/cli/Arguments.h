#pragma once

#include "Modes.h"
#include "Reading.h"

#include <QStringList>

namespace cli {

// What the command line asks for.
struct Options {
    bool unique = false;
    bool quiet = false;
    bool nulSeparated = false; // the names in the file lists end with NUL
    int jobs = 0;              // as many as the machine has cores
    // The bounds, the format and the engine; the rest of it is settled once the files are known.
    ReadingOptions reading;
    QStringList setTexts;
    QStringList listSources; // the --files-from FILEs
    ModeCall call;
    QStringList files; // as given after the subcommand's arguments; the listed ones come later
};

// The command line taken apart: a run, the help, or a usage error with its reason.
struct Command {
    enum class Kind { Run, Help, UsageError };
    Kind kind = Kind::Run;
    QString usageError;
    Options options;
};

// Options and positional arguments in any order, up to "--", after which every argument is
// positional; "-" is a FILE. The first option that does not fit ends the parsing with its
// reason, as --help or -h ends it with the help.
Command parseArguments(const QStringList& args);

} // namespace cli
