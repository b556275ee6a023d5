/*
 * Turns the command-line arguments into a Command. Each argument is first matched against the
 * kRules table: a flag sets its option, and a value option passes the next argument to its take()
 * checker, which stores it in Options. Anything else is collected as positional. After the loop,
 * the first positional names the subcommand, makeMode takes that subcommand's leading arguments
 * off the front, and what remains becomes the files. A missing or refused value, an unknown option
 * or a bad subcommand returns a usage error at once.
 */
#include "Arguments.h"

#include <QRegularExpression>

#include <algorithm>

namespace cli {

namespace {

// "800M", "2G", "1.5G", "65536" (bytes); 0 when it is none of these.
qint64 parseSize(const QString& text)
{
    // The number may have a fraction, and whitespace may sit between it and the unit. The unit is
    // one of K, M, G or T in either case, and a trailing B is optional. For example, "800M" gives
    // 800 × 2^20 = 838860800, and "65536" has no unit, so its shift is 0.
    static const QRegularExpression form(QStringLiteral("^(\\d+(?:\\.\\d+)?)\\s*([KkMmGgTt]?)[Bb]?$"));
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch())
        return 0;
    const QString unit = match.captured(2).toUpper();
    const int shift = unit == QStringLiteral("K")   ? 10
                      : unit == QStringLiteral("M") ? 20
                      : unit == QStringLiteral("G") ? 30
                      : unit == QStringLiteral("T") ? 40
                                                    : 0;
    // The conversion truncates toward zero, so "0.5" gives 0, and takeMaxMemory refuses 0.
    return qint64(match.captured(1).toDouble() * double(1LL << shift));
}

// Names match exactly and are case-sensitive, so "CSV" is refused. A refusal leaves the format
// already in options untouched.
bool takeFormat(Options& options, const QString& value)
{
    const std::pair<const char*, Format> formats[] = {
        {"jsonl", Format::Jsonl}, {"csv", Format::Csv}, {"tsv", Format::Tsv}, {"text", Format::Text}};
    const auto known = std::find_if(std::begin(formats), std::end(formats),
                                    [&](const auto& f) { return value == QLatin1String(f.first); });
    if (known == std::end(formats))
        return false;
    options.reading.format = known->second;
    return true;
}

bool takeTimeout(Options& options, const QString& value)
{
    bool ok = false;
    // A value that is not a number, zero or negative is refused; "2.5" becomes 2500 ms.
    const double seconds = value.toDouble(&ok);
    if (!ok || seconds <= 0)
        return false;
    options.reading.bounds.time = std::chrono::milliseconds(qint64(seconds * 1000));
    return true;
}

bool takeJobs(Options& options, const QString& value)
{
    bool ok = false;
    // The value is stored before the range check, but a refusal returns a fresh Command from
    // refused(), so an out-of-range count never reaches a run.
    options.jobs = value.toInt(&ok);
    return ok && options.jobs >= 1 && options.jobs <= 64;
}

bool takeMaxMemory(Options& options, const QString& value)
{
    const qint64 bytes = parseSize(value);
    if (bytes <= 0)
        return false;
    options.reading.bounds.memoryBytes = bytes;
    return true;
}

// One option: a flag, or an option with a value that take() checks and keeps; refusal is the
// usage error when the value is missing or take() refuses it.
struct Rule {
    const char* name;
    bool takesValue;
    const char* refusal;
    bool (*take)(Options& options, const QString& value);
};

// A flag's lambda returns the result of assigning true, so a flag never refuses and repeating it
// does nothing more. --text and --files-from append on each use, while every other value option
// overwrites, so its last occurrence wins.
const Rule kRules[] = {
    {"--unique", false, nullptr, [](Options& o, const QString&) { return o.unique = true; }},
    {"--quiet", false, nullptr, [](Options& o, const QString&) { return o.quiet = true; }},
    {"--null", false, nullptr, [](Options& o, const QString&) { return o.nulSeparated = true; }},
    {"--text", true, "--text needs a TEXT",
     [](Options& o, const QString& v) {
         o.setTexts << v;
         return true;
     }},
    {"--files-from", true, "--files-from needs a FILE",
     [](Options& o, const QString& v) {
         o.listSources << v;
         return true;
     }},
    {"--timeout", true, "--timeout needs a number of seconds above 0", takeTimeout},
    {"--format", true, "--format is jsonl, csv, tsv or text", takeFormat},
    {"--engine", true, "--engine is auto, builtin or office",
     [](Options& o, const QString& v) { return office::parseEngine(v, o.reading.engine); }},
    {"--jobs", true, "--jobs needs a number from 1 to 64", takeJobs},
    {"--max-memory", true, "--max-memory needs a size such as 800M or 2G", takeMaxMemory},
};

// The Command is new, so every option gathered before the failure is dropped.
Command refused(const QString& reason)
{
    Command command;
    command.kind = Command::Kind::UsageError;
    command.usageError = reason;
    return command;
}

} // namespace

Command parseArguments(const QStringList& args)
{
    Command command;
    Options& options = command.options;
    QStringList positional;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // Everything after "--" is positional, even "--help" or a name that starts with '-'.
        if (arg == QStringLiteral("--")) {
            positional += args.mid(i + 1);
            break;
        }
        // Help wins only if no earlier argument already failed: "--help --bogus" gives the help,
        // while "--bogus --help" gives a usage error.
        if (arg == QStringLiteral("--help") || arg == QStringLiteral("-h")) {
            command.kind = Command::Kind::Help;
            return command;
        }
        const auto rule = std::find_if(std::begin(kRules), std::end(kRules),
                                       [&](const Rule& r) { return arg == QLatin1String(r.name); });
        if (rule != std::end(kRules)) {
            // A value is the next argument, whatever it looks like.
            const bool given = rule->takesValue && i + 1 < args.size();
            // Here a value option is the last argument, as in a trailing "--timeout".
            if (rule->takesValue && !given)
                return refused(QString::fromLatin1(rule->refusal));
            // The ++i consumes the value so that the loop skips it; "--format --quiet" therefore
            // offers "--quiet" as the format, and it is refused.
            if (!rule->take(options, given ? args[++i] : QString()))
                return refused(QString::fromLatin1(rule->refusal));
        } else if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            return refused(QStringLiteral("unknown option \"%1\"").arg(arg));
        } else {
            positional << arg;
        }
    }
    if (positional.isEmpty())
        return refused(QStringLiteral("no subcommand"));
    const QString subcommand = positional.takeFirst();
    QString reason;
    // When any --files-from was given, the subcommand needs no FILE on the command line; makeMode
    // removes its own arguments from positional.
    if (!makeMode(subcommand, positional, options.setTexts, !options.listSources.isEmpty(), options.call, reason))
        return refused(reason);
    options.files = positional;
    return command;
}

} // namespace cli
