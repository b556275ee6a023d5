/*
 * Feeds argument lists to cli::parseArguments and checks the returned command kind. For a run it
 * also checks a summary of the options; otherwise it checks the usage error text. The summary
 * names only fields that differ from a default-constructed Options, so each expected string lists
 * just what the arguments changed. The cases cover option order, the double dash, option values
 * that look like options, where help wins, and each refusal message.
 */
#include "cli/Arguments.h"

#include <gtest/gtest.h>

namespace {

using Kind = cli::Command::Kind;

// What the options hold that differs from what an empty command line gives.
QString summary(const cli::Options& options)
{
    // A default-constructed Options is the baseline every field below is compared against.
    const cli::Options plain{};
    // files is always printed, even when empty, so a run reading only from --files-from shows
    // "files=" with nothing after it.
    QStringList parts{"files=" + options.files.join('|')};
    if (!options.setTexts.isEmpty())
        parts << "texts=" + options.setTexts.join('|');
    if (!options.listSources.isEmpty())
        parts << "lists=" + options.listSources.join('|');
    if (options.jobs != plain.jobs)
        parts << "jobs=" + QString::number(options.jobs);
    // These names are indexed by the enumerator's integer value, so the lookup depends on the
    // format enumerators counting up from 0 in this order.
    const char* formats[] = {"jsonl", "csv", "tsv", "text"};
    if (options.reading.format != plain.reading.format)
        parts << QStringLiteral("format=") + formats[int(options.reading.format)];
    // Same reliance as the formats: engine enumerators index this array by their integer value.
    const char* engines[] = {"auto", "builtin", "office"};
    if (options.reading.engine != plain.reading.engine)
        parts << QStringLiteral("engine=") + engines[int(options.reading.engine)];
    // Time prints as the duration's count: --timeout 1.5 shows ms=1500.
    if (options.reading.bounds.time != plain.reading.bounds.time)
        parts << "ms=" + QString::number(options.reading.bounds.time.count());
    // Sizes use binary units: 1.5G is 1.5 × 1024³ = 1610612736, and 800M is 800 × 1048576 =
    // 838860800.
    if (options.reading.bounds.memoryBytes != plain.reading.bounds.memoryBytes)
        parts << "bytes=" + QString::number(options.reading.bounds.memoryBytes);
    // Flags are listed in this fixed order, whatever their order among the arguments.
    for (const auto& [on, name] : {std::pair{options.unique, "unique"}, std::pair{options.quiet, "quiet"},
                                   std::pair{options.nulSeparated, "null"}})
        if (on)
            parts << name;
    return parts.join(' ');
}

// Among the cases, --jobs 1 --jobs 64 shows that the last value wins. --jobs 0 --help shows that a
// refusal before --help beats it, while -h --fast gives help because help comes first.
TEST(Arguments, TakesOptionsInAnyOrderUpToTheDoubleDashAndRefusesTheFirstThatDoesNotFit)
{
    struct Case {
        QStringList args;
        Kind kind;
        // Empty for Help, since only a run or a refusal has something to say.
        QString said; // the usage error, or what a run's options hold
    };
    const Case cases[] = {
        {{"cells", "a.ods"}, Kind::Run, "files=a.ods"},
        {{"cells", "a.ods", "--unique", "b.ods", "--quiet"}, Kind::Run, "files=a.ods|b.ods unique quiet"},
        {{"--engine", "builtin", "--format", "csv", "--jobs", "3", "--timeout", "1.5", "--max-memory", "1.5G", "--null",
          "containing", "e", "a.ods"},
         Kind::Run,
         "files=a.ods jobs=3 format=csv engine=builtin ms=1500 bytes=1610612736 null"},
        {{"--max-memory", "800M", "--format", "text", "cells", "a"}, Kind::Run, "files=a format=text bytes=838860800"},
        {{"--max-memory", "2g", "--engine", "office", "cells", "a"},
         Kind::Run,
         "files=a engine=office bytes=2147483648"},
        {{"--max-memory", "65536", "--format", "tsv", "cells", "a"}, Kind::Run, "files=a format=tsv bytes=65536"},
        {{"--jobs", "1", "--jobs", "64", "cells", "a"}, Kind::Run, "files=a jobs=64"},
        // "-" is a file, and after "--" everything is.
        {{"cells", "-"}, Kind::Run, "files=-"},
        {{"cells", "--", "-x", "--", "--help"}, Kind::Run, "files=-x|--|--help"},
        {{"--", "cells", "-x"}, Kind::Run, "files=-x"},
        // An option's value is the next argument, whatever it looks like.
        {{"sets", "--text", "--", "--text", "-x", "a.ods"}, Kind::Run, "files=a.ods texts=--|-x"},
        {{"--files-from", "-", "cells"}, Kind::Run, "files= lists=-"},
        {{"between", "a", "b", "--files-from", "l", "--files-from", "m"}, Kind::Run, "files= lists=l|m"},
        // --help wins where it comes before any refusal, as SUBCOMMAND --help.
        {{"--help"}, Kind::Help, ""},
        {{"-h", "--fast"}, Kind::Help, ""},
        {{"block", "--help"}, Kind::Help, ""},
        {{"--jobs", "0", "--help"}, Kind::UsageError, "--jobs needs a number from 1 to 64"},
        {{}, Kind::UsageError, "no subcommand"},
        {{"--unique"}, Kind::UsageError, "no subcommand"},
        {{"--fast", "cells", "a"}, Kind::UsageError, "unknown option \"--fast\""},
        {{"cells", "-x.ods"}, Kind::UsageError, "unknown option \"-x.ods\""},
        {{"cells", "--unique=1", "a"}, Kind::UsageError, "unknown option \"--unique=1\""},
        {{"cellz", "a"}, Kind::UsageError, "unknown subcommand \"cellz\""},
        {{"cells"}, Kind::UsageError, "cells needs 0 argument(s) and at least one FILE"},
        {{"block", "A1", "B2", "a"}, Kind::UsageError, "block needs 3 argument(s) and at least one FILE"},
        {{"sets", "a"}, Kind::UsageError, "sets needs at least one --text TEXT"},
        {{"cells", "--text", "x", "a"}, Kind::UsageError, "--text belongs to sets"},
        {{"containing", "", "a"}, Kind::UsageError, "containing needs non-empty texts"},
        {{"sets", "--text", "", "a"}, Kind::UsageError, "--text needs a non-empty text"},
        {{"cells", "a", "--text"}, Kind::UsageError, "--text needs a TEXT"},
        {{"cells", "a", "--files-from"}, Kind::UsageError, "--files-from needs a FILE"},
        {{"--timeout", "0", "cells", "a"}, Kind::UsageError, "--timeout needs a number of seconds above 0"},
        {{"--timeout", "soon", "cells", "a"}, Kind::UsageError, "--timeout needs a number of seconds above 0"},
        {{"cells", "a", "--timeout"}, Kind::UsageError, "--timeout needs a number of seconds above 0"},
        {{"--format", "xml", "cells", "a"}, Kind::UsageError, "--format is jsonl, csv, tsv or text"},
        {{"cells", "a", "--format"}, Kind::UsageError, "--format is jsonl, csv, tsv or text"},
        {{"--engine", "libre", "cells", "a"}, Kind::UsageError, "--engine is auto, builtin or office"},
        {{"cells", "a", "--engine"}, Kind::UsageError, "--engine is auto, builtin or office"},
        {{"--jobs", "65", "cells", "a"}, Kind::UsageError, "--jobs needs a number from 1 to 64"},
        {{"--jobs", "two", "cells", "a"}, Kind::UsageError, "--jobs needs a number from 1 to 64"},
        {{"cells", "a", "--jobs"}, Kind::UsageError, "--jobs needs a number from 1 to 64"},
        {{"--max-memory", "lots", "cells", "a"}, Kind::UsageError, "--max-memory needs a size such as 800M or 2G"},
        {{"--max-memory", "0", "cells", "a"}, Kind::UsageError, "--max-memory needs a size such as 800M or 2G"},
        {{"cells", "a", "--max-memory"}, Kind::UsageError, "--max-memory needs a size such as 800M or 2G"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const cli::Command command = cli::parseArguments(c.args);
        EXPECT_EQ(command.kind, c.kind);
        // A run compares the summary; Help and UsageError compare usageError instead.
        EXPECT_EQ(command.kind == Kind::Run ? summary(command.options) : command.usageError, c.said);
    }
}

} // namespace
