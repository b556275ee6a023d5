#include "office/LibreOfficeSuite.h"

#include <QCoreApplication>

#include <cstdio>
#include <string>

namespace {

const char* const kUsage =
    "Usage: tabulynx-cli cells FILE...\n"
    "\n"
    "Reads spreadsheets through LibreOffice (started headless for the run, ended after it).\n"
    "\n"
    "  cells FILE...   print every non-empty cell of every sheet as one JSON object per line,\n"
    "                  in file order, sheet order, then row by row and left to right:\n"
    "                  {\"file\": ..., \"sheet\": ..., \"row\": 0-based, \"column\": 0-based, \"text\": ...}\n"
    "                  where text is the cell's text as the office displays it.\n"
    "\n"
    "A file that cannot be read is reported on standard error as 'tabulynx-cli: FILE: reason';\n"
    "the other files are still read. Exit status: 0 when every file was read and printed, 1\n"
    "otherwise (also when the output is closed early, and then no further file is read),\n"
    "2 for a usage error.\n";

void appendJsonString(std::string& out, const QString& text)
{
    out += '"';
    for (const char ch : text.toStdString()) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += ch;
            }
        }
    }
    out += '"';
}

// Standard output went away (a reader such as `head` has had enough): stop reading files.
struct OutputClosed {};

bool printCells(office::Suite& suite, const QString& file, std::string& line)
{
    try {
        const auto document = suite.loadHidden(file);
        const int count = document->sheetCount();
        for (int index = 0; index < count; ++index) {
            const auto sheet = document->sheet(index);
            const QString name = sheet->name();
            sheet->visitTexts([&](const office::CellText& cell) {
                line.clear();
                line += "{\"file\": ";
                appendJsonString(line, file);
                line += ", \"sheet\": ";
                appendJsonString(line, name);
                line += ", \"row\": " + std::to_string(cell.row) + ", \"column\": " + std::to_string(cell.column);
                line += ", \"text\": ";
                appendJsonString(line, cell.text);
                line += "}\n";
                if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size())
                    throw OutputClosed{};
            });
        }
        document->close();
        return true;
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "tabulynx-cli: %s: %s\n", file.toLocal8Bit().constData(), e.what());
        return false;
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments().mid(1);
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (args.size() < 2 || args.first() != QStringLiteral("cells")) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    office::LibreOfficeSuite suite;
    bool allRead = true;
    std::string line;
    try {
        for (const QString& file : args.mid(1))
            allRead = printCells(suite, file, line) && allRead;
    } catch (const OutputClosed&) {
        return 1;
    }
    return std::fflush(stdout) == 0 && allRead ? 0 : 1;
}
