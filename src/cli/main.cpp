#include "Modes.h"
#include "office/LibreOfficeSuite.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

const char* const kUsage =
    "Usage: tabulynx-cli [--unique] SUBCOMMAND ARGUMENTS... FILE...\n"
    "\n"
    "Reads spreadsheets through LibreOffice (started headless for the run, ended after it) and\n"
    "prints what one extraction mode selects, as one JSON object per line, in file order.\n"
    "\n"
    "  cells FILE...                      every non-empty cell of every sheet, row by row\n"
    "  containing TEXT FILE...            the cells whose text contains TEXT (letter case counts)\n"
    "  without TEXT FILE...               the non-empty cells whose text does not contain TEXT\n"
    "  location ADDRESSES FILE...         the cells named in ADDRESSES (\"C2, C3\") on every sheet;\n"
    "                                     text is \"Sheet!address \" followed by the cell's text\n"
    "  block UPPER-LEFT BOTTOM-RIGHT SHEET FILE...\n"
    "                                     the content cells of one block on the sheet named SHEET,\n"
    "                                     joined by \", \": one result per file\n"
    "  between START END FILE...          every text between START and END, repeatedly, over the\n"
    "                                     cell texts joined by blanks; letter case ignored\n"
    "  sets --text TEXT [--text TEXT]... FILE...\n"
    "                                     the cells that contain any TEXT, letter case ignored;\n"
    "                                     a cell is listed once for every TEXT it contains\n"
    "\n"
    "Every object has \"file\" and \"text\" (what the program's results list shows for it), and\n"
    "\"sheet\" with \"row\" and \"column\" (zero-based) or \"address\" wherever the result comes from\n"
    "one cell; \"set\" names the TEXT a sets result contains; a block has \"sheet\" and \"range\".\n"
    "\n"
    "Without --unique everything is printed, as the program adds it with \"Keep duplicate\n"
    "results\" on; --unique drops a text printed before, as the program drops it with the option\n"
    "off (all cells are always printed).\n"
    "\n"
    "A file that cannot be read (or, for block, lacks the sheet) is reported on standard error\n"
    "as 'tabulynx-cli: FILE: reason'; the other files are still read. Exit status: 0 when every\n"
    "file was read and printed, 1 otherwise (also when the output is closed early, and then no\n"
    "further file is read), 2 for a usage error. SUBCOMMAND --help prints this text.\n";

int usageError(const QString& reason)
{
    std::fprintf(stderr, "tabulynx-cli: %s\n\n%s", reason.toLocal8Bit().constData(), kUsage);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    bool unique = false;
    QStringList setTexts;
    QStringList positional;
    const QStringList args = application.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QStringLiteral("--")) {
            positional += args.mid(i + 1);
            break;
        }
        if (arg == QStringLiteral("--help") || arg == QStringLiteral("-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == QStringLiteral("--unique")) {
            unique = true;
        } else if (arg == QStringLiteral("--text")) {
            if (++i == args.size())
                return usageError(QStringLiteral("--text needs a TEXT"));
            setTexts << args[i];
        } else if (arg.startsWith(QStringLiteral("--"))) {
            return usageError(QStringLiteral("unknown option \"%1\"").arg(arg));
        } else {
            positional << arg;
        }
    }
    if (positional.isEmpty())
        return usageError(QStringLiteral("no subcommand"));

    const QString subcommand = positional.takeFirst();
    cli::ModeCall call;
    QString reason;
    if (!cli::makeMode(subcommand, positional, setTexts, call, reason))
        return usageError(reason);

    office::LibreOfficeSuite suite;
    cli::Printer out(unique && call.dropsDuplicates);
    bool allRead = true;
    for (const QString& file : positional) {
        QString problem;
        try {
            const auto document = suite.loadHidden(file);
            call.mode(*document, file, out);
            document->close();
            problem = out.takeProblem();
        } catch (const cli::OutputClosed&) {
            return 1;
        } catch (const std::exception& e) {
            out.takeProblem();
            problem = QString::fromUtf8(e.what());
        }
        if (!problem.isEmpty()) {
            allRead = false;
            std::fflush(stdout);
            std::fprintf(stderr, "tabulynx-cli: %s: %s\n", file.toLocal8Bit().constData(),
                         problem.toLocal8Bit().constData());
        }
    }
    return std::fflush(stdout) == 0 && allRead ? 0 : 1;
}
