// The built-in reader's data styles against the office: a seeded generator writes cells of every
// value type under styles of every implemented feature; the office reads the file, writes it
// again in its own way, and reads that; the reader must give the office's text for every cell
// of both files.
#include "Fods.h"
#include "ForeignOds.h"
#include "OfficeFixture.h"
#include "odf/Book.h"
#include "odf/LocaleFacts.h"
#include "office/CellWalk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

constexpr unsigned kSeed = 20261213;

enum class Expect { Take, Either };

class Generator {
public:
    explicit Generator(unsigned seed) : random_(seed) {}

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random_) < p; }
    template <typename T> const T& oneOf(const std::vector<T>& items) { return items[size_t(pick(int(items.size())))]; }

    QString numberElement()
    {
        const int decimals = pick(7);
        QString minDecimals;
        if (decimals > 0 && chance(0.3))
            minDecimals = QStringLiteral(" number:min-decimal-places=\"%1\"").arg(pick(decimals + 1));
        return QStringLiteral("<number:number number:decimal-places=\"%1\"%2 number:min-integer-digits=\"%3\"%4/>")
            .arg(decimals)
            .arg(minDecimals)
            .arg(pick(4))
            .arg(chance(0.5) ? QStringLiteral(" number:grouping=\"true\"") : QString());
    }
    QString literal()
    {
        static const std::vector<QString> texts = {" kg", "(", ")", "x ", " €", "approx. ", "#", "'", "=", "-"};
        return QStringLiteral("<number:text>%1</number:text>").arg(oneOf(texts).toHtmlEscaped());
    }
    // A number, percentage or currency section's content.
    QString numberSection(const QString& family)
    {
        QString body;
        if (chance(0.3))
            body += literal();
        const QString symbol = QStringLiteral("<number:currency-symbol>%1</number:currency-symbol>")
                                   .arg(oneOf<QString>({"$", "€", "£", "USD ", " $", "CHF"}));
        const bool symbolFirst = chance(0.6);
        if (family == QLatin1String("currency") && symbolFirst)
            body += symbol;
        QString digits = numberElement();
        if (family != QLatin1String("percentage") && chance(0.15)) // thousands or millions as units
            digits.replace(QLatin1String("/>"),
                           QStringLiteral(" number:display-factor=\"%1\"/>").arg(chance(0.5) ? "1000" : "1000000"));
        if (family == QLatin1String("number") && chance(0.15)) // scientific notation instead
            digits =
                QStringLiteral("<number:scientific-number number:decimal-places=\"%1\" number:min-integer-digits=\"1\" "
                               "number:min-exponent-digits=\"%2\"/>")
                    .arg(pick(6))
                    .arg(1 + pick(3));
        body += digits;
        if (family == QLatin1String("percentage"))
            body += QStringLiteral("<number:text>%</number:text>");
        if (family == QLatin1String("currency") && !symbolFirst)
            body += symbol;
        if (chance(0.3))
            body += literal();
        return body;
    }
    // Date parts once each in any order, then one of the office's arrangements of the time.
    QString dateSection(bool withDate, bool withTime, bool duration)
    {
        std::vector<QString> dateParts = {
            pick(2) ? "<number:day/>" : "<number:day number:style=\"long\"/>",
            oneOf<QString>({"<number:month/>", "<number:month number:style=\"long\"/>",
                            "<number:month number:textual=\"true\"/>",
                            "<number:month number:textual=\"true\" number:style=\"long\"/>"}),
            pick(2) ? "<number:year/>" : "<number:year number:style=\"long\"/>",
            pick(2) ? "<number:day-of-week/>" : "<number:day-of-week number:style=\"long\"/>"};
        std::shuffle(dateParts.begin(), dateParts.end(), random_);
        static const std::vector<QString> separators = {"/", "-", ". ", " ", ", "};
        QStringList parts;
        if (withDate)
            for (int i = 0, n = 1 + pick(4); i < n; ++i)
                parts << dateParts[size_t(i)];
        const QString hours = pick(2) ? "<number:hours/>" : "<number:hours number:style=\"long\"/>";
        const QString minutes = pick(2) ? "<number:minutes/>" : "<number:minutes number:style=\"long\"/>";
        const QString seconds = oneOf<QString>({"<number:seconds/>", "<number:seconds number:style=\"long\"/>",
                                                "<number:seconds number:style=\"long\" number:decimal-places=\"2\"/>"});
        QStringList time;
        if (withTime) {
            switch (pick(4)) {
            case 0:
                time << hours;
                break;
            case 1:
                time << hours << minutes;
                break;
            case 2:
                time << hours << minutes << seconds;
                break;
            default:
                time << minutes << seconds;
                break;
            }
        }
        QString body;
        for (const QString& part : parts)
            body +=
                (body.isEmpty() ? QString() : QStringLiteral("<number:text>%1</number:text>").arg(oneOf(separators))) +
                part;
        for (int i = 0; i < time.size(); ++i)
            body +=
                (body.isEmpty() ? QString() : QStringLiteral("<number:text>%1</number:text>").arg(i == 0 ? " " : ":")) +
                time[i];
        if (!duration && time.size() && time[0] == hours && chance(0.4))
            body += QStringLiteral("<number:text> </number:text><number:am-pm/>");
        return body;
    }

    // A style definition named N<index>; sets the kind of values it is meant for.
    QString style(int index, QString& kind)
    {
        const QString name = QStringLiteral("N%1").arg(index);
        switch (pick(8)) {
        case 0:
        case 1: {
            kind = "number";
            if (chance(0.3)) {
                // Two sections: positive, then negative shown by its own text.
                return QStringLiteral("<number:number-style style:name=\"%1P0\">%2</number:number-style>"
                                      "<number:number-style style:name=\"%1\"><number:text>-</number:text>%3"
                                      "<style:map style:condition=\"value()&gt;=0\" style:apply-style-name=\"%1P0\"/>"
                                      "</number:number-style>")
                    .arg(name, numberSection("number"), numberSection("number"));
            }
            return QStringLiteral("<number:number-style style:name=\"%1\">%2</number:number-style>")
                .arg(name, numberSection("number"));
        }
        case 2:
            kind = "percentage";
            return QStringLiteral("<number:percentage-style style:name=\"%1\">%2</number:percentage-style>")
                .arg(name, numberSection("percentage"));
        case 3: {
            kind = "currency";
            if (chance(0.5)) {
                // Three sections: positive, negative, zero.
                return QStringLiteral("<number:currency-style style:name=\"%1P0\">%2</number:currency-style>"
                                      "<number:currency-style style:name=\"%1P1\">%3</number:currency-style>"
                                      "<number:currency-style style:name=\"%1\">%4"
                                      "<style:map style:condition=\"value()&gt;0\" style:apply-style-name=\"%1P0\"/>"
                                      "<style:map style:condition=\"value()&lt;0\" style:apply-style-name=\"%1P1\"/>"
                                      "</number:currency-style>")
                    .arg(name, numberSection("currency"),
                         "<number:text>(</number:text>" + numberSection("currency") + "<number:text>)</number:text>",
                         "<number:text>nil</number:text>" + numberSection("currency"));
            }
            return QStringLiteral("<number:currency-style style:name=\"%1\">%2</number:currency-style>")
                .arg(name, numberSection("currency"));
        }
        case 4:
            kind = "date";
            return QStringLiteral("<number:date-style style:name=\"%1\">%2</number:date-style>")
                .arg(name, dateSection(true, chance(0.4), false));
        case 5: {
            kind = "time";
            const bool duration = chance(0.4);
            return QStringLiteral("<number:time-style style:name=\"%1\"%2>%3</number:time-style>")
                .arg(name, duration ? QStringLiteral(" number:truncate-on-overflow=\"false\"") : QString(),
                     dateSection(false, true, duration));
        }
        case 6:
            kind = "boolean";
            return QStringLiteral("<number:boolean-style style:name=\"%1\">%2<number:boolean/></number:boolean-style>")
                .arg(name, chance(0.3) ? literal() : QString());
        default:
            kind = "text";
            return QStringLiteral("<number:text-style style:name=\"%1\">%2<number:text-content/>%3</number:text-style>")
                .arg(name, chance(0.5) ? literal() : QString(), chance(0.5) ? literal() : QString());
        }
    }

    // A number, percentage or currency style of another language, in any of the ways a writer
    // names it; sets the kind of values it is meant for. Now and then something of it the
    // reader must leave to the office: a general format, a lone separator, a symbol of yet
    // another language.
    QString localeStyle(int index, const odf::LocaleFacts& locale, QString& kind)
    {
        const QString name = QStringLiteral("N%1").arg(index);
        const QString lang = locale.language, land = locale.country;
        QString naming;
        switch (pick(8)) {
        case 0:
            naming = QStringLiteral(" number:language=\"%1\" number:country=\"%2\" number:rfc-language-tag=\"%1-%2\"")
                         .arg(lang, land);
            break;
        case 1:
            naming = QStringLiteral(" number:rfc-language-tag=\"%1-%2\"").arg(lang, land);
            break;
        case 2:
            naming = QStringLiteral(" style:rfc-language-tag=\"%1-%2\"").arg(lang, land);
            break;
        default:
            naming = QStringLiteral(" number:language=\"%1\" number:country=\"%2\"").arg(lang, land);
            break;
        }
        kind = oneOf<QString>({"number", "number", "percentage", "currency", "currency"});
        auto section = [&](const QString& sectionName, const QString& before) {
            QString body = before;
            if (chance(0.3))
                body += localeLiteral();
            QString symbol;
            if (chance(0.5)) // the locale's own symbol, named again or not
                symbol = chance(0.5)
                             ? QStringLiteral("<number:currency-symbol/>")
                             : QStringLiteral("<number:currency-symbol number:language=\"%1\" number:country=\"%2\"/>")
                                   .arg(lang, land);
            else if (chance(0.1))
                symbol = QStringLiteral("<number:currency-symbol number:language=\"en\" number:country=\"GB\"/>");
            else
                symbol =
                    QStringLiteral("<number:currency-symbol number:language=\"%1\" "
                                   "number:country=\"%2\">%3</number:currency-symbol>")
                        .arg(lang, land, oneOf<QString>({"\u20AC", "$", "CHF", "kr", "z\u0142", " \u20AC", "\u20AC "}));
            const bool symbolFirst = chance(0.5);
            if (kind == "currency" && symbolFirst)
                body += symbol;
            QString digits =
                chance(0.02) ? QStringLiteral("<number:number number:min-integer-digits=\"1\"/>") : numberElement();
            if (kind != "percentage" && chance(0.1))
                digits.replace(QLatin1String("/>"), QStringLiteral(" number:display-factor=\"1000\"/>"));
            body += digits;
            if (kind == "percentage")
                body += chance(0.05)
                            ? QStringLiteral("<number:text>\u00A0%</number:text>")
                            : oneOf<QString>({"<number:text>%</number:text>", "<number:text> %</number:text>"});
            if (kind == "currency" && !symbolFirst)
                body += symbol;
            if (chance(0.3))
                body += localeLiteral();
            return QStringLiteral("<number:%1-style style:name=\"%2\"%3>%4").arg(kind, sectionName, naming, body);
        };
        const QString end = QStringLiteral("</number:%1-style>").arg(kind);
        switch (pick(4)) {
        case 0: // positive and negative, the negative one with a sign of its own
            return section(name + "P0", {}) + end + section(name, QStringLiteral("<number:text>-</number:text>")) +
                   QStringLiteral("<style:map style:condition=\"value()&gt;=0\" style:apply-style-name=\"%1P0\"/>")
                       .arg(name) +
                   end;
        case 1: // positive, negative in parentheses, zero
            return section(name + "P0", {}) + end +
                   section(name + "P1", QStringLiteral("<number:text>(</number:text>")) +
                   QStringLiteral("<number:text>)</number:text>") + end +
                   section(name, QStringLiteral("<number:text>nil </number:text>")) +
                   QStringLiteral("<style:map style:condition=\"value()&gt;0\" style:apply-style-name=\"%1P0\"/>"
                                  "<style:map style:condition=\"value()&lt;0\" style:apply-style-name=\"%1P1\"/>")
                       .arg(name) +
                   end;
        default:
            return section(name, {}) + end;
        }
    }
    QString localeLiteral()
    {
        static const std::vector<QString> texts = {" kg", "(", ")", "x ", " \u20AC", "approx. ", "-", "="};
        // Now and then one the office may read as a separator of the locale.
        static const std::vector<QString> separators = {" ", ".", ",", "'", "\u00A0"};
        return QStringLiteral("<number:text>%1</number:text>")
            .arg(oneOf(chance(0.1) ? separators : texts).toHtmlEscaped());
    }
    // A value of every size and sign, large ones among them to show the grouping.
    double localeNumber()
    {
        if (chance(0.3))
            return oneOf<double>(
                {0, -0.0, 1234.5, -1234.5, 1234567.891, -9876543.21, 1e9 + 0.25, 0.5, -0.05, 999999.999});
        return number();
    }

    double number()
    {
        static const std::vector<double> edges = {0,
                                                  -0.0,
                                                  0.5,
                                                  2.675,
                                                  1.005,
                                                  0.125,
                                                  999.995,
                                                  -0.001,
                                                  1e15,
                                                  -1e15,
                                                  1e-4,
                                                  0.00015,
                                                  12345.5,
                                                  9.5,
                                                  -2.5,
                                                  9007199254740991.0,
                                                  123456789.123456789,
                                                  0.1 + 0.2,
                                                  1e14 + 0.5,
                                                  99.999999};
        switch (pick(6)) {
        case 0:
            return oneOf(edges);
        case 1:
            return std::uniform_int_distribution<int>(-100000, 100000)(random_);
        case 2:
            return std::uniform_int_distribution<int>(-99999, 99999)(random_) / 100.0;
        case 3:
            return std::uniform_int_distribution<int>(-9999, 9999)(random_) / 1000.0;
        case 4: {
            const double magnitude = std::pow(10.0, std::uniform_real_distribution<double>(-4, 15)(random_));
            return chance(0.5) ? magnitude : -magnitude;
        }
        default:
            return std::uniform_real_distribution<double>(-1, 1)(random_);
        }
    }
    // A cell of a value of the kind, in the cell style ce<index>.
    QString cell(const QString& kind, int style)
    {
        const QString styleName = style < 0 ? QString() : QStringLiteral(" table:style-name=\"ce%1\"").arg(style);
        const QString type = kind == "percentage" || kind == "currency" ? kind : QStringLiteral("float");
        // Each kind of style gets the values the reader takes with it: booleans only in boolean
        // styles, dates and times only in date and time styles.
        const int choice = kind == "text"      ? 9
                           : kind == "plain"   ? 8
                           : kind == "time"    ? oneOf<int>({1, 3})
                           : kind == "date"    ? oneOf<int>({0, 1, 3})
                           : kind == "boolean" ? oneOf<int>({2, 8, 9})
                                               : oneOf<int>({8, 8, 8, 9});
        switch (choice) {
        case 0: { // a date, with or without a time of day
            const int year = 1583 + pick(9999 - 1583 + 1);
            QString value = QStringLiteral("%1-%2-%3")
                                .arg(year, 4, 10, QLatin1Char('0'))
                                .arg(1 + pick(12), 2, 10, QLatin1Char('0'))
                                .arg(1 + pick(28), 2, 10, QLatin1Char('0'));
            if (chance(0.5))
                value += QStringLiteral("T%1:%2:%3")
                             .arg(pick(24), 2, 10, QLatin1Char('0'))
                             .arg(pick(60), 2, 10, QLatin1Char('0'))
                             .arg(chance(0.5) ? QString::number(pick(60) + pick(1000) / 1000.0, 'f', 3)
                                                    .rightJustified(6, QLatin1Char('0'))
                                              : QStringLiteral("%1").arg(pick(60), 2, 10, QLatin1Char('0')));
            return QStringLiteral("<table:table-cell%1 office:value-type=\"date\" office:date-value=\"%2\"/>")
                .arg(styleName, value);
        }
        case 1: { // a time, perhaps of more than a day
            const QString value = QStringLiteral("PT%1H%2M%3S")
                                      .arg(pick(chance(0.5) ? 24 : 200), 2, 10, QLatin1Char('0'))
                                      .arg(pick(60), 2, 10, QLatin1Char('0'))
                                      .arg(chance(0.5) ? QString::number(pick(60) + pick(100) / 100.0, 'f', 2)
                                                       : QString::number(pick(60)));
            return QStringLiteral("<table:table-cell%1 office:value-type=\"time\" office:time-value=\"%2\"/>")
                .arg(styleName, value);
        }
        case 2:
            return QStringLiteral("<table:table-cell%1 office:value-type=\"boolean\" office:boolean-value=\"%2\"/>")
                .arg(styleName, chance(0.5) ? "true" : "false");
        case 3: // a serial day number with a fraction
            return QStringLiteral("<table:table-cell%1 office:value-type=\"float\" office:value=\"%2\"/>")
                .arg(styleName,
                     QString::number(kind == "time" ? std::uniform_real_distribution<double>(0, 999)(random_)
                                                    : std::uniform_real_distribution<double>(-115000, 2958000)(random_),
                                     'g', 17));
        case 9:
            if (kind == "text" || chance(0.3))
                return QStringLiteral(
                           "<table:table-cell%1 office:value-type=\"string\"><text:p>%2</text:p></table:table-cell>")
                    .arg(styleName, oneOf<QString>({"abc", "Total", "1.5", "x y"}));
            [[fallthrough]];
        default:
            return QStringLiteral("<table:table-cell%1 office:value-type=\"%2\" office:value=\"%3\"/>")
                .arg(styleName, type, QString::number(number(), 'g', 17));
        }
    }

private:
    std::mt19937 random_;
};

// Compares the reader's texts with the office's; returns the mismatches, or why the reader handed
// the file to the office.
struct Comparison {
    std::vector<std::string> problems;
    QString handedOver;
};
Comparison compare(const QString& path)
{
    Comparison result;
    const odf::Book book = odf::readBook(path);
    if (!book.needsOffice.isEmpty()) {
        result.handedOver = book.needsOffice;
        return result;
    }
    const auto document = sharedOffice().loadHidden(path);
    const auto sheet = document->sheet(0);
    std::map<std::pair<int, int>, QString> got;
    for (const odf::Cell& cell : book.sheets.at(0).cells)
        got[{cell.row, cell.column}] = cell.text;
    for (const office::CellText& cell : office::nonEmptyCells(*sheet)) {
        const auto it = got.find({cell.row, cell.column});
        const QString mine = it == got.end() ? QString() : it->second;
        if (mine != cell.text)
            result.problems.push_back(QStringLiteral("column %1: office \"%2\", reader \"%3\"")
                                          .arg(cell.column + 1)
                                          .arg(cell.text, mine)
                                          .toStdString());
        if (it != got.end())
            got.erase(it);
    }
    for (const auto& [place, text] : got)
        result.problems.push_back(
            QStringLiteral("column %1: office nothing, reader \"%2\"").arg(place.second + 1).arg(text).toStdString());
    document->close();
    return result;
}

// Cells of these numbers in the cell style c<style>.
QString numberCells(int style, std::initializer_list<const char*> values)
{
    QString cells;
    for (const char* value : values)
        cells += QStringLiteral("<table:table-cell table:style-name=\"c%1\" office:value-type=\"float\" "
                                "office:value=\"%2\"/>")
                     .arg(style)
                     .arg(QLatin1String(value));
    return cells;
}

// The reader takes the file, and every text is the office's.
void expectAsInTheOffice(const QString& path)
{
    const Comparison result = compare(path);
    EXPECT_EQ(result.handedOver, QString());
    for (const std::string& problem : result.problems)
        ADD_FAILURE() << problem;
}

// Compares every file, and the office's own writing of it, with the office; prints why files
// were handed over, and returns how many files were compared.
int compareBothWays(const QStringList& paths, const QTemporaryDir& dir)
{
    // The office writes the same cells its own way: its own names and forms of the styles.
    // In a process group of its own, so that nothing of it outlives a timeout.
    QProcess office;
    office.setChildProcessModifier([] { ::setpgid(0, 0); });
    office.start("soffice",
                 QStringList{"-env:UserInstallation=" + QUrl::fromLocalFile(dir.filePath("profile")).toString(),
                             "--headless", "--convert-to", "ods", "--outdir", dir.filePath("written")} +
                     paths);
    if (!office.waitForFinished(300000)) {
        ::kill(-pid_t(office.processId()), SIGKILL);
        office.waitForFinished();
        ADD_FAILURE() << "the office took more than five minutes to write the files";
        return 0;
    }
    int compared = 0;
    std::map<QString, int> reasons;
    for (const QString& path : paths) {
        const QString written = dir.filePath("written/" + QFileInfo(path).completeBaseName() + ".ods");
        if (!QFile::exists(written)) {
            ADD_FAILURE() << office.readAllStandardError().toStdString();
            return compared;
        }
        for (const QString& file : {path, written}) {
            SCOPED_TRACE(file.toStdString());
            const Comparison result = compare(file);
            if (!result.handedOver.isEmpty()) {
                ++reasons[result.handedOver];
                continue;
            }
            ++compared;
            for (const std::string& problem : result.problems)
                ADD_FAILURE() << problem;
            if (!result.problems.empty()) {
                // Kept for a person to look into.
                const QString kept = QDir::temp().filePath("generated-failure-" + QFileInfo(path).fileName());
                QFile::remove(kept);
                QFile::copy(path, kept);
            }
        }
    }
    for (const auto& [reason, count] : reasons)
        std::printf("handed over %d: %s\n", count, qPrintable(reason));
    std::printf("compared %d of %d files\n", compared, int(paths.size()) * 2);
    return compared;
}

// Each style gets a file of its own, with cells of its kind of values and others, and the same
// kinds in the general format; the first cell names the style for a person reading a failure.
// A file the reader hands over is not compared, but most must be taken.
TEST(DataStyles, EveryGeneratedCellShowsAsInTheOffice)
{
    Generator generate(kSeed);
    constexpr int kStyles = 160;
    QTemporaryDir dir;
    QStringList paths;
    for (int i = 0; i < kStyles; ++i) {
        QString kind;
        const QString styles =
            generate.style(i, kind) + QStringLiteral("<style:style style:name=\"ce%1\" style:family=\"table-cell\" "
                                                     "style:data-style-name=\"N%1\"/>")
                                          .arg(i);
        QString row = QStringLiteral("<table:table-row><table:table-cell office:value-type=\"string\"><text:p>N%1 %2"
                                     "</text:p></table:table-cell>")
                          .arg(i)
                          .arg(kind);
        for (int column = 0; column < 16; ++column) {
            const bool general = column % 5 == 4;
            const bool otherNumber = column % 4 == 3 && kind != "time" && kind != "date";
            // The general format gets plain numbers: values of other types take their type's format.
            row += generate.cell(general || otherNumber ? QStringLiteral("plain") : kind, general ? -1 : i);
        }
        paths << writeFodsMarkup(dir.filePath(QStringLiteral("style%1.fods").arg(i)),
                                 {{"Values", {row + QStringLiteral("</table:table-row>")}}}, styles);
    }
    const int compared = compareBothWays(paths, dir);
    EXPECT_GE(compared, int(paths.size()) * 2 * 3 / 4);
}

// Number, percentage and currency styles of the table's languages, written the ways writers name
// a language: the reader shows them with the locale's separators and currency symbol, as the
// office does, or hands the file over; most files must be taken.
TEST(DataStyles, StylesOfOtherLanguagesShowAsInTheOffice)
{
    Generator generate(kSeed + 1);
    const std::vector<odf::LocaleFacts>& locales = odf::localeFactsTable();
    ASSERT_FALSE(locales.empty());
    const int styleCount = std::max(120, int(locales.size()) * 4);
    QTemporaryDir dir;
    QStringList paths;
    for (int i = 0; i < styleCount; ++i) {
        const odf::LocaleFacts& locale = locales[size_t(i) % locales.size()];
        QString kind;
        const QString styles = generate.localeStyle(i, locale, kind) +
                               QStringLiteral("<style:style style:name=\"ce%1\" style:family=\"table-cell\" "
                                              "style:data-style-name=\"N%1\"/>")
                                   .arg(i);
        QString row =
            QStringLiteral("<table:table-row><table:table-cell office:value-type=\"string\"><text:p>N%1 %2 %3-%4"
                           "</text:p></table:table-cell>")
                .arg(i)
                .arg(kind, locale.language, locale.country);
        const QString type = kind == "number" ? QStringLiteral("float") : kind;
        for (int column = 0; column < 14; ++column)
            row += QStringLiteral(
                       "<table:table-cell table:style-name=\"ce%1\" office:value-type=\"%2\" office:value=\"%3\"/>")
                       .arg(i)
                       .arg(column % 4 == 3 ? QStringLiteral("float") : type)
                       .arg(QString::number(generate.localeNumber(), 'g', 17));
        paths << writeFodsMarkup(dir.filePath(QStringLiteral("locale%1.fods").arg(i)),
                                 {{"Values", {row + QStringLiteral("</table:table-row>")}}}, styles);
    }
    const int compared = compareBothWays(paths, dir);
    EXPECT_GE(compared, int(paths.size()) * 2 / 2);
}

// A document may limit the general format to a number of decimal places (in its default cell
// style): numbers without a data style of their own, or in a text format, are rounded to them,
// trailing zeros dropped.
TEST(DataStyles, TheGeneralFormatKeepsTheDocumentsDecimalPlaces)
{
    std::mt19937 random(kSeed);
    const QString textStyles = QStringLiteral(
        "<number:text-style style:name=\"T1\"><number:text-content/></number:text-style>"
        "<number:text-style style:name=\"T2\"><number:text>x </number:text><number:text-content/></number:text-style>"
        "<style:style style:name=\"t1\" style:family=\"table-cell\" style:data-style-name=\"T1\"/>"
        "<style:style style:name=\"t2\" style:family=\"table-cell\" style:data-style-name=\"T2\"/>");
    QTemporaryDir dir;
    int compared = 0, files = 0;
    for (const int places : {-1, 0, 1, 2, 3, 5, 8}) { // -1: no limit
        for (int file = 0; file < 3; ++file) {
            // Values with few decimal digits, of every size, either sign.
            QStringList cells;
            for (int i = 0; i < 24; ++i) {
                const qint64 mantissa = std::uniform_int_distribution<qint64>(0, 999999999999LL)(random) /
                                        qint64(std::pow(10.0, std::uniform_int_distribution<int>(0, 11)(random)));
                const double value = (i % 3 == 0 ? -1.0 : 1.0) * double(mantissa) /
                                     std::pow(10.0, std::uniform_int_distribution<int>(0, 9)(random));
                // Also in text formats, which leave numbers in the general one, their own words unshown.
                const QString style = i % 4 == 1   ? QStringLiteral(" table:style-name=\"t1\"")
                                      : i % 4 == 2 ? QStringLiteral(" table:style-name=\"t2\"")
                                                   : QString();
                cells << QStringLiteral("<table:table-cell%1 office:value-type=\"float\" office:value=\"%2\"/>")
                             .arg(style, QString::number(value, 'g', 17));
            }
            const QString path = writeFodsMarkup(
                dir.filePath(QStringLiteral("places%1-%2.fods").arg(places).arg(file)), {{"S", cells}}, textStyles,
                QStringLiteral("<style:default-style style:family=\"table-cell\"><style:table-cell-properties "
                               "style:decimal-places=\"%1\"/></style:default-style>")
                    .arg(places));
            SCOPED_TRACE(QFileInfo(path).fileName().toStdString());
            ++files;
            const Comparison result = compare(path);
            if (!result.handedOver.isEmpty())
                continue;
            ++compared;
            for (const std::string& problem : result.problems)
                ADD_FAILURE() << problem;
        }
    }
    EXPECT_GE(compared, files * 2 / 3);
}

// Booleans, dates, times and percentages whose style names no data style take the office's
// default format of their type; without any style at all, they show as plain numbers.
TEST(DataStyles, TypedValuesWithoutADataStyleTakeTheirTypesFormat)
{
    const QStringList values = {
        "office:value-type=\"boolean\" office:boolean-value=\"true\"",
        "office:value-type=\"boolean\" office:boolean-value=\"false\"",
        "office:value-type=\"date\" office:date-value=\"2020-01-05\"",
        "office:value-type=\"date\" office:date-value=\"1899-12-30T23:59:59\"",
        "office:value-type=\"date\" office:date-value=\"2099-07-31T12:30:00\"",
        "office:value-type=\"date\" office:date-value=\"1776-07-04T00:00:01\"",
        "office:value-type=\"time\" office:time-value=\"PT13H45M00S\"",
        "office:value-type=\"time\" office:time-value=\"PT00H00M59S\"",
        "office:value-type=\"time\" office:time-value=\"PT12H00M00S\"",
        "office:value-type=\"percentage\" office:value=\"0.125\"",
        "office:value-type=\"percentage\" office:value=\"-0.5\"",
        "office:value-type=\"percentage\" office:value=\"12\"",
        "office:value-type=\"percentage\" office:value=\"0.0001\"",
    };
    const QString styles =
        "<number:number-style style:name=\"N0\"><number:number number:min-integer-digits=\"1\"/>"
        "</number:number-style>"
        "<number:number-style style:name=\"N2\"><number:number number:decimal-places=\"2\" "
        "number:min-integer-digits=\"1\"/></number:number-style>"
        "<style:style style:name=\"ce1\" style:family=\"table-cell\" style:data-style-name=\"N0\"/>"
        "<style:style style:name=\"ce2\" style:family=\"table-cell\" style:data-style-name=\"N2\"/>"
        "<style:style style:name=\"ce3\" style:family=\"table-cell\" style:parent-style-name=\"Default\"/>";
    const QString common = "<style:style style:name=\"Default\" style:family=\"table-cell\"/>";
    const struct {
        const char* what;
        QString cell;   // attributes every cell gets
        QString column; // a column element before the rows
        QString row;    // attributes of the row
        bool taken;     // the reader must take the file
    } variants[] = {
        {"no style at all", "", "", "", false}, // a fraction of a day goes to the office
        {"the common style", " table:style-name=\"Default\"", "", "", true},
        {"a style without a data style", " table:style-name=\"ce3\"", "", "", true},
        {"a style with the general format", " table:style-name=\"ce1\"", "", "", true},
        {"a style with a number format", " table:style-name=\"ce2\"", "", "", false},
        {"a column's style", "",
         "<table:table-column table:number-columns-repeated=\"20\" table:default-cell-style-name=\"Default\"/>", "",
         true},
        // Files of other writers show these both ways in the office: they go to it.
        {"a row's style", "", "", " table:default-cell-style-name=\"ce3\"", false},
        // The fractions of days of the values without a style go to the office.
        {"a column without a style, and cells past it", "", "<table:table-column/>", "", false},
        {"a column's style, and cells past it", "",
         "<table:table-column table:number-columns-repeated=\"2\" table:default-cell-style-name=\"Default\"/>", "",
         false},
        {"a row with a row style only", "", "", " table:style-name=\"ro1\"", false},
    };
    QTemporaryDir dir;
    for (const auto& variant : variants) {
        SCOPED_TRACE(variant.what);
        QString row = "<table:table-row" + variant.row + ">";
        for (const QString& value : values)
            row += "<table:table-cell" + variant.cell + " " + value + "/>";
        row += "</table:table-row>";
        QStringList rows;
        if (!variant.column.isEmpty())
            rows << variant.column;
        rows << row;
        const QString path = writeFodsMarkup(dir.filePath(QStringLiteral("typed%1.fods").arg(&variant - variants)),
                                             {{"S", rows}}, styles, common);
        const Comparison result = compare(path);
        if (variant.taken) {
            EXPECT_EQ(result.handedOver, QString());
        }
        if (!result.handedOver.isEmpty())
            continue;
        for (const std::string& problem : result.problems)
            ADD_FAILURE() << problem;
    }
}

// Past the described columns, a typed value without a style takes its type's format only where it
// continues a run of such values of its type from a described column in its row; otherwise it
// is a plain number.
TEST(DataStyles, TypedValuesPastTheDescribedColumnsContinueTheirRun)
{
    const QString b = "<table:table-cell office:value-type=\"boolean\" office:boolean-value=\"true\"%1/>";
    const QString p = "<table:table-cell office:value-type=\"percentage\" office:value=\"0.25\"%1/>";
    const QString d = "<table:table-cell office:value-type=\"date\" office:date-value=\"2020-01-05\"%1/>";
    const QString s = "<table:table-cell office:value-type=\"string\"><text:p>s</text:p></table:table-cell>";
    const QString empty = "<table:table-cell/>";
    const QString own = " table:style-name=\"ce3\"";
    const QString styles = "<style:style style:name=\"ce3\" style:family=\"table-cell\" "
                           "style:parent-style-name=\"Default\"/>";
    const QString common = "<style:style style:name=\"Default\" style:family=\"table-cell\"/>";
    const QString twoColumns = "<table:table-column table:number-columns-repeated=\"2\"/>";
    const QStringList rows = {
        empty + empty + b.arg("") + b.arg(""),
        b.arg("") + b.arg("") + b.arg("") + b.arg(""),
        p.arg("") + p.arg("") + s + p.arg(""),
        d.arg("") + b.arg("") + p.arg("") + p.arg(""),
        p.arg(" table:number-columns-repeated=\"4\"") + p.arg(""),
        b.arg("") + b.arg(own) + b.arg("") + b.arg(""),
        empty + d.arg("") + d.arg("") + empty + d.arg(""),
    };
    QTemporaryDir dir;
    expectAsInTheOffice(
        writeFodsMarkup(dir.filePath("run.fods"), {{"S", QStringList{twoColumns} + rows}}, styles, common));
    // Past columns naming a default style, even the common one, the office shows them otherwise
    // (and a number may take the style of the cells before it).
    const QString path = writeFodsMarkup(dir.filePath("styled.fods"),
                                         {{"S",
                                           {"<table:table-column table:number-columns-repeated=\"2\" "
                                            "table:default-cell-style-name=\"Default\"/>",
                                            empty + empty + b.arg("")}}},
                                         styles, common);
    EXPECT_EQ(odf::readBook(path).needsOffice, QStringLiteral("a value without a style past styled columns"));
}

// A repeated cell without a style of its own over columns of different default styles shows in
// each column's own format: left to the office.
TEST(DataStyles, RepeatedCellsOverColumnsOfDifferentStylesGoToTheOffice)
{
    const QString styles = "<number:number-style style:name=\"N2\"><number:number number:decimal-places=\"2\" "
                           "number:min-integer-digits=\"1\"/></number:number-style>"
                           "<style:style style:name=\"ce1\" style:family=\"table-cell\" style:data-style-name=\"N2\"/>";
    QTemporaryDir dir;
    const QString path = writeFodsMarkup(
        dir.filePath("repeated.fods"),
        {{"S",
          {"<table:table-column table:default-cell-style-name=\"ce1\"/><table:table-column/>"
           "<table:table-column table:default-cell-style-name=\"ce1\"/>",
           "<table:table-cell table:number-columns-repeated=\"3\" office:value-type=\"float\" office:value=\"7\"/>"}}},
        styles);
    EXPECT_EQ(odf::readBook(path).needsOffice, QStringLiteral("a repeated cell across columns of different styles"));
}

// Dates and times of digits alone read alike in every language: the office shows them as written,
// whatever language the style names; names of months and days are left to it.
TEST(DataStyles, DigitDatesOfOtherLanguagesShowAsWritten)
{
    const QString d = "<number:day number:style=\"long\"/>", m = "<number:month number:style=\"long\"/>",
                  y = "<number:year number:style=\"long\"/>", h = "<number:hours number:style=\"long\"/>",
                  mi = "<number:minutes number:style=\"long\"/>", sec = "<number:seconds number:style=\"long\"/>";
    auto text = [](const char* t) { return QStringLiteral("<number:text>%1</number:text>").arg(QLatin1String(t)); };
    const QStringList dates = {d + text(".") + m + text(".") + y, y + text("-") + m + text("-") + d,
                               m + text("/") + d + text("/") + "<number:year/>",
                               d + text(".") + m + text(".") + y + text(" ") + h + text(":") + mi};
    const QString time = h + text(":") + mi + text(":") + sec;
    QString styles;
    QStringList rows;
    int n = 0;
    for (const char* locale : {"de DE", "fr FR", "ja JP", "en GB", "ru RU", "fi FI"}) {
        const QStringList lc = QString::fromLatin1(locale).split(' ');
        for (int i = 0; i <= dates.size(); ++i) {
            const bool isTime = i == dates.size();
            const QString family = isTime ? "time" : "date";
            styles += QStringLiteral("<number:%1-style style:name=\"N%2\" number:language=\"%3\" number:country=\"%4\">"
                                     "%5</number:%1-style><style:style style:name=\"c%2\" style:family=\"table-cell\" "
                                     "style:data-style-name=\"N%2\"/>")
                          .arg(family)
                          .arg(n)
                          .arg(lc[0], lc[1], isTime ? time : dates[i]);
            rows << QStringLiteral("<table:table-cell table:style-name=\"c%1\" office:value-type=\"%2\" %3/>"
                                   "<table:table-cell table:style-name=\"c%1\" office:value-type=\"float\" "
                                   "office:value=\"44000.75\"/>")
                        .arg(n)
                        .arg(family, isTime ? "office:time-value=\"PT05H06M07S\""
                                            : "office:date-value=\"2021-03-04T05:06:07\"");
            ++n;
        }
    }
    QTemporaryDir dir;
    expectAsInTheOffice(writeFodsMarkup(dir.filePath("digits.fods"), {{"S", rows}}, styles));
}

// Months, days and AM/PM of the table's languages, where it knows their names: each locale's own.
TEST(DataStyles, NamesOfOtherLanguagesShowAsInTheOffice)
{
    const QString d = "<number:day/>", m = "<number:month number:textual=\"true\"/>",
                  ml = "<number:month number:textual=\"true\" number:style=\"long\"/>",
                  y = "<number:year number:style=\"long\"/>", w = "<number:day-of-week/>",
                  wl = "<number:day-of-week number:style=\"long\"/>", h = "<number:hours/>",
                  mi = "<number:minutes number:style=\"long\"/>", ampm = "<number:am-pm/>";
    auto text = [](const char* t) { return QStringLiteral("<number:text>%1</number:text>").arg(QLatin1String(t)); };
    const QStringList patterns = {d + text(" ") + m + text(" ") + y,
                                  wl + text(", ") + d + text(". ") + ml + text(" ") + y, w + text(" ") + d,
                                  h + text(":") + mi + text(" ") + ampm};
    QString styles;
    QStringList rows;
    int n = 0, named = 0;
    for (const odf::LocaleFacts& locale : odf::localeFactsTable()) {
        if (locale.names.isEmpty())
            continue;
        ++named;
        for (const QString& pattern : patterns) {
            styles += QStringLiteral("<number:date-style style:name=\"N%1\" number:language=\"%2\" "
                                     "number:country=\"%3\">%4</number:date-style><style:style style:name=\"c%1\" "
                                     "style:family=\"table-cell\" style:data-style-name=\"N%1\"/>")
                          .arg(n)
                          .arg(locale.language, locale.country, pattern);
            QString row;
            for (const char* date : {"2021-09-04T15:06:07", "2021-01-10T05:06:00", "2020-05-31T00:00:00",
                                     "1999-02-15T12:30:00", "2024-03-06T23:59:00"})
                row += QStringLiteral("<table:table-cell table:style-name=\"c%1\" office:value-type=\"date\" "
                                      "office:date-value=\"%2\"/>")
                           .arg(n)
                           .arg(QLatin1String(date));
            rows << row;
            ++n;
        }
    }
    EXPECT_GE(named, 10); // most of the table's languages name their months as they stand alone
    QTemporaryDir dir;
    expectAsInTheOffice(writeFodsMarkup(dir.filePath("names.fods"), {{"S", rows}}, styles));
}

// Days counted from another date (1904, as Mac spreadsheets did) change dates and formulas, which
// go to the office, but not texts and plain numbers, which the reader shows.
TEST(DataStyles, AnotherNullDateLeavesTextsAndNumbersAlone)
{
    QTemporaryDir dir;
    auto write = [&dir](const QString& name, const QString& cells) {
        const QString path = writeFodsMarkup(dir.filePath(name), {{"S", {cells}}});
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QString xml = QString::fromUtf8(file.readAll());
        file.close();
        xml.replace("<table:table ", "<table:calculation-settings><table:null-date table:date-value=\"1904-01-01\"/>"
                                     "</table:calculation-settings><table:table ");
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(xml.toUtf8());
        return path;
    };
    expectAsInTheOffice(write("plain.fods",
                              "<table:table-cell office:value-type=\"string\"><text:p>a</text:p></table:table-cell>"
                              "<table:table-cell office:value-type=\"float\" office:value=\"1.5\"/>"));
    for (const char* cell : {"<table:table-cell office:value-type=\"date\" office:date-value=\"2020-01-05\"/>",
                             "<table:table-cell office:value-type=\"float\" office:value=\"2\" "
                             "table:formula=\"of:=1+1\"/>"})
        EXPECT_EQ(odf::readBook(write("dated.fods", QLatin1String(cell))).needsOffice,
                  QStringLiteral("days counted from another date"));
}

// The general format of another language shows that language's decimal separator; a formula in a
// column of that format, which the office computes again, is left to it.
TEST(DataStyles, TheGeneralFormatOfAnotherLanguageShowsItsDecimalSeparator)
{
    QString styles;
    QStringList rows;
    int n = 0;
    for (const char* locale : {"de DE", "fr FR", "de CH", "ru RU", "ja JP"}) {
        const QStringList lc = QString::fromLatin1(locale).split(' ');
        styles += QStringLiteral("<number:number-style style:name=\"N%1\" number:language=\"%2\" number:country=\"%3\">"
                                 "<number:number number:min-integer-digits=\"1\"/></number:number-style>"
                                 "<style:style style:name=\"c%1\" style:family=\"table-cell\" "
                                 "style:data-style-name=\"N%1\"/>")
                      .arg(n)
                      .arg(lc[0], lc[1]);
        rows << numberCells(n, {"1.5", "1234567.891", "-0.25", "0.0001234", "123456789012", "7", "0.1"});
        ++n;
    }
    QTemporaryDir dir;
    expectAsInTheOffice(writeFodsMarkup(dir.filePath("general.fods"), {{"S", rows}}, styles));
    const QString path = writeFodsMarkup(
        dir.filePath("formula.fods"),
        {{"S",
          {"<table:table-column table:default-cell-style-name=\"c0\"/>",
           "<table:table-cell office:value-type=\"float\" office:value=\"5\" table:formula=\"of:=1+1\"/>"}}},
        styles);
    EXPECT_EQ(odf::readBook(path).needsOffice,
              QStringLiteral("a formula in a column's data style of another language"));
}

// An empty decimal replacement, as other writers leave it, drops the trailing zeros that no minimum
// of decimal places keeps, in any language.
TEST(DataStyles, AnEmptyDecimalReplacementDropsTrailingZeros)
{
    QString styles;
    QStringList rows;
    int n = 0;
    for (const char* number :
         {" number:decimal-places=\"6\"", " number:decimal-places=\"6\" number:min-decimal-places=\"2\"",
          " number:decimal-places=\"0\"", " number:decimal-places=\"3\" number:grouping=\"true\""}) {
        for (const char* language : {"", " number:language=\"de\" number:country=\"DE\""}) {
            styles += QStringLiteral("<number:number-style style:name=\"N%1\"%2><number:number%3 "
                                     "number:min-integer-digits=\"1\" number:decimal-replacement=\"\"/>"
                                     "</number:number-style><style:style style:name=\"c%1\" "
                                     "style:family=\"table-cell\" style:data-style-name=\"N%1\"/>")
                          .arg(n)
                          .arg(QLatin1String(language), QLatin1String(number));
            rows << numberCells(n, {"0.3", "1.25", "7", "0.1234567", "-2.5", "12345.5", "0"});
            ++n;
        }
    }
    QTemporaryDir dir;
    expectAsInTheOffice(writeFodsMarkup(dir.filePath("replacement.fods"), {{"S", rows}}, styles));
}

// With a date, the office takes the second from the value's last bits: 1972-04-02T17:27:35 shows
// as 17:27:34, the same clock in 2021 as 17:27:35. Where that differs from the rounded value, the
// reader asks the office.
TEST(DataStyles, SecondsOfADateOnTheEdgeGoToTheOffice)
{
    const QString styles = "<number:date-style style:name=\"N1\"><number:year/><number:text> </number:text>"
                           "<number:hours/><number:text>:</number:text><number:minutes/><number:text>:</number:text>"
                           "<number:seconds number:style=\"long\"/></number:date-style>"
                           "<style:style style:name=\"c1\" style:family=\"table-cell\" style:data-style-name=\"N1\"/>";
    const QString cell =
        "<table:table-cell table:style-name=\"c1\" office:value-type=\"date\" office:date-value=\"%1\"/>";
    QTemporaryDir dir;
    EXPECT_EQ(
        odf::readBook(writeFodsMarkup(dir.filePath("1972.fods"), {{"S", {cell.arg("1972-04-02T17:27:35")}}}, styles))
            .needsOffice,
        QStringLiteral("a date's time on the edge of a second"));
    expectAsInTheOffice(writeFodsMarkup(dir.filePath("2021.fods"),
                                        {{"S", {cell.arg("2021-04-02T17:27:35") + cell.arg("1972-04-02T17:27:35.5")}}},
                                        styles));
}

// A currency style's first literal " ", "  " or " -" loses its blanks, in every section; other
// literals keep theirs. Before a symbol the office fills in, it drops them also from other words
// (" €" shows as "€"): such styles are left to it.
TEST(DataStyles, CurrencyStylesBeginningWithABlank)
{
    const QString number = "<number:number number:decimal-places=\"2\" number:min-integer-digits=\"1\" "
                           "number:grouping=\"true\"/>";
    QString sections;
    QStringList rows;
    int n = 0;
    for (const char* literal : {" ", "  ", " -", " - ", " x", " (", "   ", " /", "\u00A0"}) {
        const QString first = QStringLiteral("<number:text>%1</number:text>").arg(QString::fromUtf8(literal));
        sections += QStringLiteral("<number:currency-style style:name=\"A%1\">%2<number:currency-symbol>€"
                                   "</number:currency-symbol>%3<number:text> </number:text></number:currency-style>"
                                   "<number:currency-style style:name=\"B%1P0\">%2<number:currency-symbol>€"
                                   "</number:currency-symbol>%3</number:currency-style>"
                                   "<number:currency-style style:name=\"B%1\">%2%3<number:currency-symbol>$"
                                   "</number:currency-symbol><style:map style:condition=\"value()&gt;=0\" "
                                   "style:apply-style-name=\"B%1P0\"/></number:currency-style>")
                        .arg(n)
                        .arg(first, number);
        for (const char* kind : {"A", "B"}) {
            sections += QStringLiteral("<style:style style:name=\"c%1%2\" style:family=\"table-cell\" "
                                       "style:data-style-name=\"%1%2\"/>")
                            .arg(QLatin1String(kind))
                            .arg(n);
            QString row;
            for (const char* value : {"1234.5", "-7", "0"})
                row += QStringLiteral("<table:table-cell table:style-name=\"c%1%2\" office:value-type=\"float\" "
                                      "office:value=\"%3\"/>")
                           .arg(QLatin1String(kind))
                           .arg(n)
                           .arg(QLatin1String(value));
            rows << row;
        }
        ++n;
    }
    QTemporaryDir written;
    expectAsInTheOffice(writeFodsMarkup(written.filePath("blanks.fods"), {{"S", rows}}, sections));

    const QString styles = "<number:currency-style style:name=\"N1\"><number:text> \u20AC</number:text>"
                           "<number:currency-symbol/><number:number number:decimal-places=\"2\" "
                           "number:min-integer-digits=\"1\"/></number:currency-style>"
                           "<style:style style:name=\"c1\" style:family=\"table-cell\" style:data-style-name=\"N1\"/>";
    QTemporaryDir dir;
    const QString path = writeFodsMarkup(
        dir.filePath("blank.fods"),
        {{"S",
          {"<table:table-cell table:style-name=\"c1\" office:value-type=\"currency\" office:value=\"5\" "
           "office:currency=\"USD\"/>"}}},
        styles);
    EXPECT_EQ(odf::readBook(path).needsOffice, QStringLiteral("a currency style beginning with blanks"));
}

// A truth value, date, time or percentage under the office's own general format (a number of one
// integer digit at least) takes its type's format, as without a style; under a general number of
// another form the office shows it as a number, which is left to it.
TEST(DataStyles, TypedValuesUnderAGeneralStyleOfTheFilesOwn)
{
    const QString styles =
        "<number:number-style style:name=\"N0\"><number:number number:min-integer-digits=\"1\"/></number:number-style>"
        "<number:number-style style:name=\"N1\"><number:number/></number:number-style>"
        "<number:number-style style:name=\"N2\"><number:number number:min-integer-digits=\"1\" "
        "number:grouping=\"true\"/></number:number-style>"
        "<style:style style:name=\"c0\" style:family=\"table-cell\" style:data-style-name=\"N0\"/>"
        "<style:style style:name=\"c1\" style:family=\"table-cell\" style:data-style-name=\"N1\"/>"
        "<style:style style:name=\"c2\" style:family=\"table-cell\" style:data-style-name=\"N2\"/>";
    QTemporaryDir dir;
    for (const char* style : {"c0", "c1", "c2"}) {
        SCOPED_TRACE(style);
        QString row;
        for (const char* value : {"office:value-type=\"boolean\" office:boolean-value=\"true\"",
                                  "office:value-type=\"percentage\" office:value=\"0.25\"",
                                  "office:value-type=\"date\" office:date-value=\"2020-01-05\"",
                                  "office:value-type=\"time\" office:time-value=\"PT13H54M00S\""})
            row += QStringLiteral("<table:table-cell table:style-name=\"%1\" %2/>")
                       .arg(QLatin1String(style), QLatin1String(value));
        const Comparison result = compare(
            writeFodsMarkup(dir.filePath(QStringLiteral("%1.fods").arg(QLatin1String(style))), {{"S", {row}}}, styles));
        if (QLatin1String(style) == QLatin1String("c0"))
            EXPECT_EQ(result.handedOver, QString());
        else
            EXPECT_EQ(result.handedOver, QStringLiteral("a boolean value in a data style of another kind"));
        for (const std::string& problem : result.problems)
            ADD_FAILURE() << problem;
    }
}

// Where the office puts a format of its own in place of an automatically ordered date, the style's
// conditions go with it: such styles are left to it.
TEST(DataStyles, AutomaticallyOrderedDatesWithConditionsGoToTheOffice)
{
    const QString styles =
        "<number:date-style style:name=\"N3\"><number:month/><number:text>, </number:text><number:year/>"
        "</number:date-style>"
        "<number:date-style style:name=\"N2\" number:automatic-order=\"true\"><number:day/><number:text>/</number:text>"
        "<number:year number:style=\"long\"/><number:text>/</number:text><number:month/><number:text> </number:text>"
        "<number:hours/><number:text>:</number:text><number:minutes/>"
        "<style:map style:condition=\"value()&gt;=0\" style:apply-style-name=\"N3\"/></number:date-style>"
        "<style:style style:name=\"c1\" style:family=\"table-cell\" style:data-style-name=\"N2\"/>";
    QTemporaryDir dir;
    const QString path = writeFodsMarkup(
        dir.filePath("conditions.fods"),
        {{"S",
          {"<table:table-cell table:style-name=\"c1\" office:value-type=\"date\" office:date-value=\"2027-12-03\"/>"}}},
        styles);
    EXPECT_EQ(odf::readBook(path).needsOffice,
              QStringLiteral("an automatically ordered date with a time of day and conditions"));
}

// An automatically ordered date takes the order and the separators of the office's locale (en-US),
// month/day/year, whether the style names that language or none and whatever order it gives.
TEST(DataStyles, AutomaticallyOrderedDatesFollowTheOfficesLocale)
{
    // Each style as written, and as taken whole from the locale's formats (format-source), which
    // the office shows in one of its own formats by the parts the style has.
    const struct {
        QString style;
        Expect written;
        Expect fromLocale;
    } cases[] = {
        {"<number:month number:style=\"long\"/><number:text>/</number:text><number:day number:style=\"long\"/>"
         "<number:text>/</number:text><number:year number:style=\"long\"/>",
         Expect::Take, Expect::Take},
        {"<number:day-of-week/><number:text>, </number:text><number:month/><number:text>/</number:text><number:day/>"
         "<number:text>/</number:text><number:year/><number:text> "
         "</number:text><number:hours/><number:text>:</number:text>"
         "<number:minutes number:style=\"long\"/>",
         Expect::Either, Expect::Either},
        {"<number:month number:style=\"long\"/><number:text>.</number:text><number:day number:style=\"long\"/>"
         "<number:text>.</number:text><number:year number:style=\"long\"/>",
         Expect::Take, Expect::Take},
        {"<number:day number:style=\"long\"/><number:text>/</number:text><number:month number:style=\"long\"/>"
         "<number:text>/</number:text><number:year/>",
         Expect::Take, Expect::Take},
        {"<number:year number:style=\"long\"/><number:text>-</number:text><number:month number:style=\"long\"/>"
         "<number:text>-</number:text><number:day number:style=\"long\"/>",
         Expect::Take, Expect::Take},
        {"<number:month number:textual=\"true\"/><number:text> </number:text><number:day/><number:text>, </number:text>"
         "<number:year number:style=\"long\"/>",
         Expect::Take, Expect::Take},
        // Forms of another of the office's own formats, which takes the place of the style's.
        {"<number:day-of-week/><number:text> </number:text><number:day/><number:text> </number:text>"
         "<number:month number:textual=\"true\"/><number:text> </number:text><number:year/>",
         Expect::Take, Expect::Take},
        {"<number:year/><number:text>-</number:text><number:month number:style=\"long\"/>", Expect::Take,
         Expect::Either},
        {"<number:day number:style=\"long\"/><number:text>. </number:text><number:month number:textual=\"true\"/>",
         Expect::Take, Expect::Either},
        {"<number:day-of-week number:style=\"long\"/><number:text> </number:text><number:day/>"
         "<number:text>/</number:text><number:month number:style=\"long\" number:textual=\"true\"/>"
         "<number:text>/</number:text><number:year number:style=\"long\"/>",
         Expect::Take, Expect::Take},
        {"<number:day/><number:text>/</number:text><number:month/><number:text>/</number:text><number:year/>"
         "<number:text> </number:text><number:hours/><number:text>:</number:text><number:minutes/>",
         Expect::Either, Expect::Take},
        {"<number:month/><number:text>/</number:text><number:day/><number:text>/</number:text><number:year/>"
         "<number:text> </number:text><number:hours/><number:text>:</number:text><number:minutes/>"
         "<number:text>:</number:text><number:seconds/>",
         Expect::Either, Expect::Either}, // a second on the edge goes to the office
        // Forms of none of the office's own formats: shown as written.
        {"<number:day/><number:text>/</number:text><number:month number:style=\"long\"/><number:text>-</number:text>"
         "<number:year/>",
         Expect::Take, Expect::Take},
        {"<number:year number:style=\"long\"/><number:text>/</number:text><number:day number:style=\"long\"/>"
         "<number:text>/</number:text><number:month/><number:text>-</number:text>"
         "<number:day-of-week number:style=\"long\"/>",
         Expect::Take, Expect::Either},
        {"<number:day number:style=\"long\"/><number:text>.</number:text><number:month number:style=\"long\"/>"
         "<number:text>.</number:text><number:year number:style=\"long\"/><number:text> </number:text>"
         "<number:hours number:style=\"long\"/><number:text>:</number:text><number:minutes number:style=\"long\"/>",
         Expect::Take, Expect::Take},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const auto& c : cases) {
        for (const QString& language : {QString(), QStringLiteral(" number:language=\"en\" number:country=\"US\"")}) {
            for (const bool fromLocale : {false, true}) {
                const QString attributes =
                    language + (fromLocale ? QStringLiteral(" number:format-source=\"language\"") : QString());
                SCOPED_TRACE((c.style + attributes).toStdString());
                const QString styles = "<number:date-style style:name=\"N1\" number:automatic-order=\"true\"" +
                                       attributes + ">" + c.style +
                                       "</number:date-style>"
                                       "<style:style style:name=\"ce1\" style:family=\"table-cell\" "
                                       "style:data-style-name=\"N1\"/>";
                QStringList cells;
                for (const char* date : {"2020-01-05", "1999-12-31T23:59:00", "2024-02-29T08:05:00", "1900-03-01"})
                    cells << QStringLiteral("<table:table-cell table:style-name=\"ce1\" office:value-type=\"date\" "
                                            "office:date-value=\"%1\"/>")
                                 .arg(date);
                const Comparison result = compare(
                    writeFodsMarkup(dir.filePath(QStringLiteral("auto%1.fods").arg(++n)), {{"S", cells}}, styles));
                if ((fromLocale ? c.fromLocale : c.written) == Expect::Take) {
                    EXPECT_EQ(result.handedOver, QString());
                }
                for (const std::string& problem : result.problems)
                    ADD_FAILURE() << problem;
            }
        }
    }
}

// A cell style, a parent or a data style that is not there is as none named: the cell keeps a
// style of its own (its formula's stored result shown, its truth value as TRUE), without that
// data style, and a parent's data style shows through a missing one.
TEST(DataStyles, StylesThatAreNotThereAreAsNoneNamed)
{
    const QString common = "<number:number-style style:name=\"N3\"><number:number number:decimal-places=\"3\" "
                           "number:min-integer-digits=\"1\"/></number:number-style>"
                           "<style:style style:name=\"P\" style:family=\"table-cell\" style:data-style-name=\"N3\"/>";
    const QString styles =
        "<style:style style:name=\"orphan\" style:family=\"table-cell\" style:parent-style-name=\"Gone\"/>"
        "<style:style style:name=\"lost\" style:family=\"table-cell\" style:parent-style-name=\"P\" "
        "style:data-style-name=\"N99\"/>"
        "<style:style style:name=\"nodata\" style:family=\"table-cell\" style:data-style-name=\"N99\"/>";
    const QString cell = "<table:table-cell table:style-name=\"%1\" office:value-type=\"%2\" %3><text:p>x</text:p>"
                         "</table:table-cell>";
    QStringList cells;
    for (const char* style : {"ghost", "orphan", "lost", "nodata"}) {
        cells << cell.arg(style, "float", "office:value=\"2.5\"")
              << cell.arg(style, "float", "office:value=\"5\" table:formula=\"of:=1+1\"");
        // (A truth value in the parent's number style is another matter.)
        if (QLatin1String(style) != QLatin1String("lost"))
            cells << cell.arg(style, "boolean", "office:boolean-value=\"true\"")
                  << cell.arg(style, "percentage", "office:value=\"0.5\"");
    }
    cells << cell.arg("ghost", "date", "office:date-value=\"2020-01-02\"")
          << cell.arg("nodata", "string", "").replace("<text:p>x", "<text:p>words");
    QTemporaryDir dir;
    expectAsInTheOffice(writeFodsMarkup(dir.filePath("missing.fods"), {{"S", cells}}, styles, common));
}

// The automatic styles of styles.xml are for headers and footers: the office loads a data style
// of them only where styles.xml itself uses it (a header's date field), and a cell of content.xml
// then finds it (300 shows as 300.00); unused, it is as none. A cell style that only they hold is
// left to the office.
TEST(DataStyles, TheStylesPartsAutomaticDataStylesServeContentCellsWhereStylesUseThem)
{
    const QByteArray namespaces =
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\" office:version=\"1.3\"";
    const QByteArray header =
        "<office:master-styles><style:master-page style:name=\"Default\" style:page-layout-name=\"pm1\">"
        "<style:header><text:p><text:date style:data-style-name=\"N2\" text:date-value=\"2025-05-29\">x</text:date>"
        "</text:p></style:header></style:master-page></office:master-styles>";
    const QByteArray ce3 = "<style:style style:name=\"ce3\" style:family=\"table-cell\" style:data-style-name=\"N2\"/>";
    // A common cell style naming it loads nothing: only its own kind it may name.
    const QByteArray common = "<office:styles><style:style style:name=\"Common\" style:family=\"table-cell\" "
                              "style:data-style-name=\"N2\"/></office:styles>";
    const struct {
        const char* name;
        QByteArray cellStyle; // in content.xml; none names the cell style of styles.xml
        bool used;
        QByteArray commonStyles = {};
    } cases[] = {
        {"used.ods", ce3, true},
        {"unused.ods", ce3, false},
        {"common.ods", ce3, false, common},
        {"cell.ods", "", true},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray stylesPart =
            "<office:document-styles " + namespaces + ">" + c.commonStyles +
            "<office:automatic-styles><number:number-style style:name=\"N2\"><number:number "
            "number:decimal-places=\"2\" number:min-integer-digits=\"1\"/></number:number-style><style:style "
            "style:name=\"hf\" style:family=\"table-cell\" style:data-style-name=\"N2\"/><style:page-layout "
            "style:name=\"pm1\"/></office:automatic-styles>" +
            (c.used ? header : QByteArray()) + "</office:document-styles>";
        const QByteArray content = "<office:document-content " + namespaces + "><office:automatic-styles>" +
                                   c.cellStyle +
                                   "</office:automatic-styles><office:body><office:spreadsheet>"
                                   "<table:table table:name=\"S\"><table:table-row><table:table-cell "
                                   "table:style-name=\"" +
                                   (c.cellStyle.isEmpty() ? "hf" : "ce3") +
                                   "\" office:value-type=\"float\" office:value=\"300\"/></table:table-row>"
                                   "</table:table></office:spreadsheet></office:body></office:document-content>";
        const QString path = dir.filePath(QLatin1String(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            zipPackage({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                        {"META-INF/manifest.xml",
                         "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
                         "<manifest:file-entry manifest:full-path=\"/\" manifest:media-type=\"application/"
                         "vnd.oasis.opendocument.spreadsheet\"/><manifest:file-entry "
                         "manifest:full-path=\"content.xml\"/><manifest:file-entry "
                         "manifest:full-path=\"styles.xml\"/></manifest:manifest>"},
                        {"styles.xml", stylesPart},
                        {"content.xml", content}}));
        file.close();
        if (c.cellStyle.isEmpty()) {
            EXPECT_EQ(odf::readBook(path).needsOffice,
                      QStringLiteral("a style that only styles.xml's automatic styles hold"));
            continue;
        }
        expectAsInTheOffice(path);
        const odf::Book book = odf::readBook(path);
        ASSERT_EQ(book.sheets.at(0).cells.size(), 1U);
        EXPECT_EQ(book.sheets[0].cells[0].text, c.used ? "300.00" : "300");
    }
}

// The four-part format of accounting styles: a text style whose sections show positive,
// negative and zero numbers, a zero as words alone.
TEST(DataStyles, FourPartFormatsShowAsInTheOffice)
{
    const QString section =
        "<number:number-style style:name=\"%1\" style:volatile=\"true\"><number:text>%2</number:text>"
        "<number:number number:decimal-places=\"2\" number:min-integer-digits=\"1\" "
        "number:grouping=\"true\"/><number:text>%3</number:text></number:number-style>";
    const QString styles =
        section.arg("A0", " ", " ") + section.arg("A1", " (", ")") +
        "<number:number-style style:name=\"A2\" style:volatile=\"true\"><number:text> - </number:text>"
        "</number:number-style>"
        "<number:text-style style:name=\"A\"><number:text> </number:text><number:text-content/><number:text> "
        "</number:text><style:map style:condition=\"value()&gt;0\" style:apply-style-name=\"A0\"/>"
        "<style:map style:condition=\"value()&lt;0\" style:apply-style-name=\"A1\"/>"
        "<style:map style:condition=\"value()=0\" style:apply-style-name=\"A2\"/></number:text-style>"
        "<style:style style:name=\"ca\" style:family=\"table-cell\" style:data-style-name=\"A\"/>"
        // A text part without the text shows its own words in place of a text.
        "<number:text-style style:name=\"B\"><number:text>n/a</number:text>"
        "<style:map style:condition=\"value()&gt;0\" style:apply-style-name=\"A0\"/>"
        "<style:map style:condition=\"value()&lt;0\" style:apply-style-name=\"A1\"/>"
        "<style:map style:condition=\"value()=0\" style:apply-style-name=\"A2\"/></number:text-style>"
        "<style:style style:name=\"cb\" style:family=\"table-cell\" style:data-style-name=\"B\"/>"
        // Sections written as text styles of words alone, as other writers do; such a style
        // alone shows its words for a number and leaves a text as it is.
        "<number:text-style style:name=\"W0\"><number:text>ok</number:text></number:text-style>"
        "<number:text-style style:name=\"W2\"><number:text>zero</number:text></number:text-style>"
        "<number:text-style style:name=\"W\"><number:text-content/>"
        "<style:map style:condition=\"value()&gt;0\" style:apply-style-name=\"W0\"/>"
        "<style:map style:condition=\"value()&lt;0\" style:apply-style-name=\"A1\"/>"
        "<style:map style:condition=\"value()=0\" style:apply-style-name=\"W2\"/></number:text-style>"
        "<style:style style:name=\"cw\" style:family=\"table-cell\" style:data-style-name=\"W\"/>"
        "<style:style style:name=\"cw0\" style:family=\"table-cell\" style:data-style-name=\"W0\"/>";
    QStringList cells;
    for (const char* value : {"5", "-5", "0", "1234.5", "-0.001", "0.004"})
        cells << QStringLiteral(
                     "<table:table-cell table:style-name=\"ca\" office:value-type=\"float\" office:value=\"%1\"/>")
                     .arg(value);
    cells << "<table:table-cell table:style-name=\"ca\" "
             "office:value-type=\"string\"><text:p>abc</text:p></table:table-cell>"
          << "<table:table-cell table:style-name=\"cb\" "
             "office:value-type=\"string\"><text:p>abc</text:p></table:table-cell>"
          << "<table:table-cell table:style-name=\"cb\" office:value-type=\"float\" office:value=\"-3\"/>";
    for (const char* style : {"cw", "cw0"})
        for (const char* value : {"5", "-2.5", "0"})
            cells << QStringLiteral("<table:table-cell table:style-name=\"%1\" office:value-type=\"float\" "
                                    "office:value=\"%2\"/>")
                         .arg(style, value);
    cells << "<table:table-cell table:style-name=\"cw0\" "
             "office:value-type=\"string\"><text:p>abc</text:p></table:table-cell>";
    QTemporaryDir dir;
    expectAsInTheOffice(writeFodsMarkup(dir.filePath("four.fods"), {{"S", cells}}, styles));
}

// Values on the edge of rounding: the office rounds once, half away from zero, from the shortest
// digits that tell the double, at fifteen significant digits at most (2.675 to two places is
// 2.68). Values with a 5 just past the shown places, and values whose sixteenth and seventeenth
// digits are near the middle, in fixed decimals and the general format.
TEST(DataStyles, NumbersOnTheEdgeOfRoundingShowAsInTheOffice)
{
    QString styles;
    for (int places = 0; places <= 15; ++places)
        styles += QStringLiteral("<number:number-style style:name=\"N%1\"><number:number number:decimal-places=\"%1\" "
                                 "number:min-integer-digits=\"1\"/></number:number-style>"
                                 "<style:style style:name=\"c%1\" style:family=\"table-cell\" "
                                 "style:data-style-name=\"N%1\"/>")
                      .arg(places);
    std::mt19937 random(kSeed + 7);
    auto below = [&random](int n) { return int(random() % unsigned(n)); };
    QStringList rows;
    for (int i = 0; i < 600; ++i) {
        int places = below(7);
        QString digits;
        double value = 0;
        if (i % 2 == 0) { // a 5 just past the places shown
            digits = QString::number(below(1000000) * 10 + 5);
            value = digits.toDouble() / std::pow(10.0, places + 1);
        } else { // sixteenth and seventeenth digits from 40 to 59
            for (int d = 0; d < 15; ++d)
                digits += QChar(u'0' + (d == 0 ? 1 + below(9) : below(10)));
            digits += QString::number(40 + below(20));
            const int exponent = below(10) - 3;
            value = QStringLiteral("0.%1e%2").arg(digits).arg(exponent + 1).toDouble();
            places = below(3) == 0 ? -1 : std::clamp(14 - exponent, 0, 15);
        }
        const QString style = places < 0 ? QString() : QStringLiteral(" table:style-name=\"c%1\"").arg(places);
        rows << QStringLiteral("<table:table-cell%1 office:value-type=\"float\" office:value=\"%2\"/>")
                    .arg(style)
                    .arg(value, 0, 'g', 17);
    }
    QTemporaryDir dir;
    expectAsInTheOffice(writeFodsMarkup(dir.filePath("edges.fods"), {{"S", rows}}, styles));
}

// A clock's fraction of a second is rounded apart from its whole seconds: short of the next
// second it stays at the last fraction shown, even before midnight.
TEST(DataStyles, FractionsOfASecondStopShortOfTheNextSecond)
{
    const QString styles =
        "<number:time-style style:name=\"T1\"><number:minutes/><number:text>:</number:text>"
        "<number:seconds number:style=\"long\" number:decimal-places=\"2\"/></number:time-style>"
        "<number:time-style style:name=\"T2\"><number:hours/><number:text>:</number:text><number:minutes/>"
        "<number:text>:</number:text><number:seconds number:style=\"long\" number:decimal-places=\"1\"/>"
        "</number:time-style>"
        "<style:style style:name=\"c1\" style:family=\"table-cell\" style:data-style-name=\"T1\"/>"
        "<style:style style:name=\"c2\" style:family=\"table-cell\" style:data-style-name=\"T2\"/>";
    QStringList cells;
    for (const double seconds : {1.006, 0.996, 59.996, 3599.94, 3599.996, 86399.6, 86399.999, 43200.7})
        for (const char* style : {"c1", "c2"})
            cells << QStringLiteral("<table:table-cell table:style-name=\"%1\" office:value-type=\"float\" "
                                    "office:value=\"%2\"/>")
                         .arg(style)
                         .arg(seconds / 86400, 0, 'g', 17);
    QTemporaryDir dir;
    expectAsInTheOffice(writeFodsMarkup(dir.filePath("seconds.fods"), {{"S", cells}}, styles));
}

// Fractions of the forms the office writes: a whole part or none, a fixed denominator or the
// closest one of up to three digits, padded numerators and denominators, blanks for a fraction of
// zero; values of every size, halves of the fixed denominators, near ties and the signs.
TEST(DataStyles, FractionsAreTheOfficesClosestOnes)
{
    const char* const forms[] = {
        R"(number:min-integer-digits="0" number:min-numerator-digits="1" number:min-denominator-digits="1")",
        R"(number:min-numerator-digits="1" number:min-denominator-digits="1")",
        R"(number:min-integer-digits="1" number:min-numerator-digits="2" number:min-denominator-digits="2")",
        R"(number:min-integer-digits="0" number:min-numerator-digits="1" number:denominator-value="8")",
        R"(number:min-numerator-digits="2" number:denominator-value="16")",
        R"(number:min-integer-digits="0" number:min-numerator-digits="3" number:min-denominator-digits="3")",
        R"(number:min-integer-digits="2" number:min-numerator-digits="1" number:min-denominator-digits="1" number:grouping="true")",
        R"(number:min-integer-digits="0" number:min-numerator-digits="1" loext:max-numerator-digits="1" number:min-denominator-digits="1" number:max-denominator-value="99")",
        R"(number:min-integer-digits="0" number:min-numerator-digits="2" number:denominator-value="100")",
        R"(number:min-numerator-digits="1" number:min-denominator-digits="2" loext:max-denominator-digits="2")",
    };
    QString styles;
    int n = 0;
    for (const char* form : forms) {
        const QString literal = n % 3 == 2 ? QStringLiteral("<number:text> kg</number:text>") : QString();
        styles +=
            QStringLiteral("<number:number-style style:name=\"N%1\">%3<number:fraction %2/>%3</number:number-style>"
                           "<style:style style:name=\"c%1\" style:family=\"table-cell\" "
                           "style:data-style-name=\"N%1\"/>")
                .arg(n++)
                .arg(QLatin1String(form), literal);
    }
    std::mt19937 random(kSeed);
    auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    QStringList rows;
    for (int i = 0; i < 400; ++i) {
        double value = 0;
        switch (below(4)) {
        case 0: // a half of a small fixed denominator
            value = (2 * below(64) + 1) / double(2 * (below(2) == 0 ? 8 : 16)) + below(5);
            break;
        case 1: // near a fraction of one to three digits
            value = below(1000) / double(1 + below(999)) + (below(2) == 0 ? 1e-9 : -1e-9) * below(3);
            break;
        case 2: // any size
            value = std::ldexp(std::uniform_real_distribution<double>(0.5, 1)(random), below(55) - 25);
            break;
        default:
            value = below(20) / 4.0 + below(100) * 1e-4;
        }
        if (below(3) == 0)
            value = -value;
        rows << QStringLiteral("<table:table-cell table:style-name=\"c%1\" office:value-type=\"float\" "
                               "office:value=\"%2\"/>")
                    .arg(i % n)
                    .arg(value, 0, 'g', 17);
    }
    QTemporaryDir dir;
    expectAsInTheOffice(writeFodsMarkup(dir.filePath("fractions.fods"), {{"S", rows}}, styles));
}

// Texts among a number's digits ("00000-0000"): placed by the digits to their right, first where
// the number has fewer digits, and the digits are not grouped unless every text follows them.
TEST(DataStyles, TextsAmongTheDigitsStandWhereTheOfficePutsThem)
{
    auto text = [](int position, const char* text) {
        return QStringLiteral("<number:embedded-text number:position=\"%1\">%2</number:embedded-text>")
            .arg(position)
            .arg(QLatin1String(text));
    };
    const QString numbers[] = {
        R"(decimal-places="0" number:min-integer-digits="1" number:grouping="true">)" + text(0, " ") +
            "</number:number><number:text>)</number:text>",
        R"(decimal-places="0" number:min-integer-digits="9">)" + text(4, "-") + "</number:number>",
        R"(decimal-places="2" number:min-integer-digits="1" number:grouping="true">)" + text(2, "x") +
            "</number:number>",
        R"(decimal-places="0" number:min-integer-digits="1">)" + text(4, "-") + text(2, "/") + "</number:number>",
        R"(decimal-places="1" number:min-integer-digits="3">)" + text(0, "a") + text(0, "b") + "</number:number>",
        R"(decimal-places="0" number:min-integer-digits="0" number:grouping="true">)" + text(3, "_") +
            "</number:number>",
        R"(decimal-places="2" number:min-integer-digits="1" number:grouping="true">)" + text(0, "x") + text(3, "y") +
            "</number:number>",
        R"(decimal-places="2" number:min-integer-digits="1" number:grouping="true" number:display-factor="1000">)" +
            text(1, "q") + "</number:number>",
    };
    QString styles;
    QStringList rows;
    int n = 0;
    for (const QString& number : numbers) {
        styles +=
            QStringLiteral("<number:number-style style:name=\"N%1\"><number:number number:%2</number:number-style>"
                           "<style:style style:name=\"c%1\" style:family=\"table-cell\" "
                           "style:data-style-name=\"N%1\"/>")
                .arg(n)
                .arg(number);
        rows << numberCells(n++, {"0", "5", "123", "1234", "123456789", "-42.5", "0.25", "99999", "1e15"});
    }
    QTemporaryDir dir;
    expectAsInTheOffice(writeFodsMarkup(dir.filePath("embedded.fods"), {{"S", rows}}, styles));
}

// Durations of hours or minutes beyond the clock, up to the office's limit of 2^32 seconds.
TEST(DataStyles, LongDurationsShowUpToTheOfficesLimit)
{
    const char* const forms[] = {
        R"(<number:hours number:style="long"/><number:text>:</number:text><number:minutes number:style="long"/><number:text>:</number:text><number:seconds number:style="long"/>)",
        R"(<number:minutes number:style="long"/><number:text>:</number:text><number:seconds number:style="long"/>)",
        R"(<number:hours/><number:text>:</number:text><number:minutes number:style="long"/><number:text>:</number:text><number:seconds number:style="long" number:decimal-places="2"/>)",
    };
    QString styles;
    QStringList rows;
    int n = 0;
    for (const char* form : forms) {
        styles += QStringLiteral("<number:time-style style:name=\"N%1\" number:truncate-on-overflow=\"false\">%2"
                                 "</number:time-style><style:style style:name=\"c%1\" style:family=\"table-cell\" "
                                 "style:data-style-name=\"N%1\"/>")
                      .arg(n)
                      .arg(QLatin1String(form));
        rows << numberCells(n++, {"999.5", "1000", "12345.678", "24856.5", "-12345.678", "49710.269"});
    }
    QTemporaryDir dir;
    expectAsInTheOffice(writeFodsMarkup(dir.filePath("durations.fods"), {{"S", rows}}, styles));
}

// The general format writes numbers below 10^-4 out where they end within sixteen decimal places,
// down to 10^-9, and in scientific notation otherwise: digits of every count and size.
TEST(DataStyles, SmallNumbersInTheGeneralFormat)
{
    std::mt19937 random(kSeed);
    auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    QStringList rows;
    for (int i = 0; i < 600; ++i) {
        const int digits = 1 + below(15);
        QString mantissa = QString::number(1 + below(9));
        for (int d = 1; d < digits; ++d)
            mantissa += QChar(u'0' + below(10));
        const int exponent = -(4 + below(20)); // of the first digit
        rows << QStringLiteral("<table:table-cell office:value-type=\"float\" office:value=\"%1%2e%3\"/>")
                    .arg(i % 3 == 0 ? "-" : "")
                    .arg(mantissa)
                    .arg(exponent - digits + 1);
    }
    QTemporaryDir dir;
    expectAsInTheOffice(writeFodsMarkup(dir.filePath("small.fods"), {{"S", rows}}));
}

// A number style of words alone, as some writers keep a value's text, shows its words for every
// value, without a sign; a text stays as it is.
TEST(DataStyles, NumberStylesOfWordsAloneShowTheirWords)
{
    QString styles;
    QStringList rows;
    int n = 0;
    for (const char* words :
         {"<number:text>0,051</number:text>", "<number:text>x</number:text><number:text> y</number:text>"}) {
        styles += QStringLiteral("<number:number-style style:name=\"N%1\">%2</number:number-style>"
                                 "<style:style style:name=\"c%1\" style:family=\"table-cell\" "
                                 "style:data-style-name=\"N%1\"/>")
                      .arg(n)
                      .arg(QLatin1String(words));
        rows << numberCells(n, {"5", "-5", "0", "0.5"}) +
                    QStringLiteral("<table:table-cell table:style-name=\"c%1\" office:value-type=\"string\">"
                                   "<text:p>text</text:p></table:table-cell>")
                        .arg(n);
        ++n;
    }
    QTemporaryDir dir;
    expectAsInTheOffice(writeFodsMarkup(dir.filePath("words.fods"), {{"S", rows}}, styles));
}

// Years side by side run together in the office's format code, which it reads again in
// four-digit years and a last two-digit one.
TEST(DataStyles, YearsSideBySideAreReadAgainAsTheOfficeReadsThem)
{
    const QString year = "<number:year/>", longYear = "<number:year number:style=\"long\"/>";
    const QString prefix = "<number:month/><number:text>/</number:text><number:day/><number:text>/</number:text>";
    QString styles;
    QStringList rows;
    int n = 0;
    for (const QString& years : {longYear + longYear + year + year, year + year, longYear + year, year + year + year}) {
        styles += QStringLiteral("<number:date-style style:name=\"N%1\">%2</number:date-style>"
                                 "<style:style style:name=\"c%1\" style:family=\"table-cell\" "
                                 "style:data-style-name=\"N%1\"/>")
                      .arg(n)
                      .arg(prefix + years);
        rows << QStringLiteral("<table:table-cell table:style-name=\"c%1\" office:value-type=\"date\" "
                               "office:date-value=\"1980-01-01\"/><table:table-cell table:style-name=\"c%1\" "
                               "office:value-type=\"date\" office:date-value=\"2019-08-07\"/>")
                    .arg(n++);
    }
    QTemporaryDir dir;
    expectAsInTheOffice(writeFodsMarkup(dir.filePath("years.fods"), {{"S", rows}}, styles));
}

// A text format whose section for values of at least zero is a date's, as other writers write
// "YYYY-MM-DD;@": dates show in that section, texts as they are (also beside a number's section).
TEST(DataStyles, ADateSectionOfATextFormatShowsDates)
{
    const QString styles =
        "<number:date-style style:name=\"N1P0\"><number:year number:style=\"long\"/><number:text>-</number:text>"
        "<number:month number:style=\"long\"/><number:text>-</number:text><number:day number:style=\"long\"/>"
        "</number:date-style><number:text-style style:name=\"N1\"><number:text-content/>"
        "<style:map style:condition=\"value()&gt;=0\" style:apply-style-name=\"N1P0\"/></number:text-style>"
        "<style:style style:name=\"c1\" style:family=\"table-cell\" style:data-style-name=\"N1\"/>"
        "<number:number-style style:name=\"N2P0\"><number:number number:decimal-places=\"2\" "
        "number:min-integer-digits=\"1\"/></number:number-style><number:text-style style:name=\"N2\">"
        "<number:text-content/><style:map style:condition=\"value()&gt;=0\" style:apply-style-name=\"N2P0\"/>"
        "</number:text-style>"
        "<style:style style:name=\"c2\" style:family=\"table-cell\" style:data-style-name=\"N2\"/>";
    QStringList cells = {"<table:table-cell table:style-name=\"c2\" office:value-type=\"string\"><text:p>text</text:p>"
                         "</table:table-cell>"};
    for (const char* date : {"1900-01-01T00:00:00", "1930-06-02", "2024-02-29T13:45:00"})
        cells << QStringLiteral("<table:table-cell table:style-name=\"c1\" office:value-type=\"date\" "
                                "office:date-value=\"%1\"/>")
                     .arg(QLatin1String(date));
    cells << "<table:table-cell table:style-name=\"c1\" office:value-type=\"string\"><text:p>words</text:p>"
             "</table:table-cell>";
    QTemporaryDir dir;
    expectAsInTheOffice(writeFodsMarkup(dir.filePath("datesection.fods"), {{"S", cells}}, {}, styles));
    expectAsInTheOffice(writeFodsMarkup(dir.filePath("datesection2.fods"), {{"S", cells}}, styles));
}

// A currency value under a data style of another kind shows as a number does, whatever currency
// it names: in a number, percentage or date style and in a four-part format of euro sections.
TEST(DataStyles, CurrencyValuesUnderOtherStylesShowAsNumbers)
{
    const QString styles =
        "<number:number-style style:name=\"N1\"><number:number number:decimal-places=\"2\" "
        "number:min-integer-digits=\"1\"/></number:number-style>"
        "<number:percentage-style style:name=\"N2\"><number:number number:decimal-places=\"1\" "
        "number:min-integer-digits=\"1\"/><number:text>%</number:text></number:percentage-style>"
        "<number:currency-style style:name=\"N3P0\"><number:currency-symbol>€</number:currency-symbol><number:number "
        "number:decimal-places=\"2\" number:min-integer-digits=\"1\" number:grouping=\"true\"/></number:currency-style>"
        "<number:currency-style style:name=\"N3P1\"><number:text>-</number:text><number:currency-symbol>€"
        "</number:currency-symbol><number:number number:decimal-places=\"2\" number:min-integer-digits=\"1\" "
        "number:grouping=\"true\"/></number:currency-style>"
        "<number:currency-style style:name=\"N3P2\"><number:text>-</number:text></number:currency-style>"
        "<number:text-style style:name=\"N3\"><number:text> </number:text><number:text-content/><number:text> "
        "</number:text><style:map style:condition=\"value()&gt;0\" style:apply-style-name=\"N3P0\"/><style:map "
        "style:condition=\"value()&lt;0\" style:apply-style-name=\"N3P1\"/><style:map style:condition=\"value()=0\" "
        "style:apply-style-name=\"N3P2\"/></number:text-style>"
        "<number:date-style style:name=\"N4\"><number:year number:style=\"long\"/></number:date-style>";
    QString cellStyles;
    QStringList rows;
    for (int n = 1; n <= 4; ++n) {
        cellStyles += QStringLiteral("<style:style style:name=\"c%1\" style:family=\"table-cell\" "
                                     "style:data-style-name=\"N%1\"/>")
                          .arg(n);
        QString row;
        for (const char* value : {"-1234.5678", "0", "42.5"})
            for (const char* currency : {"", " office:currency=\"EUR\"", " office:currency=\"USD\""})
                row += QStringLiteral("<table:table-cell table:style-name=\"c%1\" office:value-type=\"currency\"%2 "
                                      "office:value=\"%3\"/>")
                           .arg(n)
                           .arg(QLatin1String(currency), QLatin1String(value));
        rows << row;
    }
    QTemporaryDir dir;
    expectAsInTheOffice(writeFodsMarkup(dir.filePath("currencies.fods"), {{"S", rows}}, styles + cellStyles));
}

// A currency cell under a currency style whose symbol names a language of the table shows as the
// style says where the cell's currency is one of that locale's of that symbol, for every currency
// of every locale; another currency makes the office show the cell in its own format.
TEST(DataStyles, CurrencySymbolsOfALanguageShowTheirOwnCurrency)
{
    QString styles;
    QStringList rows;
    int n = 0;
    for (const odf::LocaleFacts& locale : odf::localeFactsTable()) {
        for (const QString& currency : locale.currencies) {
            const QString symbol = currency.section(QLatin1Char(' '), 0, -2);
            const QString code = currency.section(QLatin1Char(' '), -1);
            styles += QStringLiteral("<number:currency-style style:name=\"N%1\"><number:currency-symbol "
                                     "number:language=\"%2\" number:country=\"%3\">%4</number:currency-symbol>"
                                     "<number:number number:decimal-places=\"2\" number:min-integer-digits=\"1\"/>"
                                     "</number:currency-style><style:style style:name=\"c%1\" "
                                     "style:family=\"table-cell\" style:data-style-name=\"N%1\"/>")
                          .arg(n)
                          .arg(locale.language, locale.country, symbol.toHtmlEscaped());
            rows << QStringLiteral("<table:table-cell table:style-name=\"c%1\" office:value-type=\"currency\" "
                                   "office:currency=\"%2\" office:value=\"-1234.5\"/>")
                        .arg(n++)
                        .arg(code);
        }
    }
    ASSERT_GT(n, 38);
    QTemporaryDir dir;
    expectAsInTheOffice(writeFodsMarkup(dir.filePath("symbols.fods"), {{"S", rows}}, styles));
    const QString other = writeFodsMarkup(
        dir.filePath("other.fods"),
        {{"S",
          {"<table:table-cell table:style-name=\"c0\" office:value-type=\"currency\" office:currency=\"XYZ\" "
           "office:value=\"6\"/>"}}},
        styles);
    EXPECT_EQ(odf::readBook(other).needsOffice, QStringLiteral("a currency other than its style's"));
}

// An automatically ordered date of another language in the table: a two-digit day and month and
// a four-digit year show as the locale's system date, whatever order and separators the style
// has; a one-digit day or month shows as written; a two-digit year is left to the office.
TEST(DataStyles, AutomaticallyOrderedDatesOfOtherLanguagesFollowTheirLocale)
{
    const QString day = "<number:day number:style=\"long\"/>", month = "<number:month number:style=\"long\"/>",
                  year = "<number:year number:style=\"long\"/>", shortYear = "<number:year/>",
                  shortDay = "<number:day/>", shortMonth = "<number:month/>";
    auto text = [](const char* t) { return QStringLiteral("<number:text>%1</number:text>").arg(QLatin1String(t)); };
    const QStringList forms = {day + text(".") + month + text(".") + year, year + text("-") + month + text("-") + day,
                               shortDay + text("/") + shortMonth + text("/") + year,
                               month + text("/") + day + text("/") + year};
    QString styles;
    QStringList rows;
    int n = 0;
    for (const odf::LocaleFacts& locale : odf::localeFactsTable()) {
        for (const QString& form : forms) {
            styles += QStringLiteral("<number:date-style style:name=\"N%1\" number:language=\"%2\" "
                                     "number:country=\"%3\" number:automatic-order=\"true\">%4</number:date-style>"
                                     "<style:style style:name=\"c%1\" style:family=\"table-cell\" "
                                     "style:data-style-name=\"N%1\"/>")
                          .arg(n)
                          .arg(locale.language, locale.country, form);
            QString row;
            for (const char* date : {"2008-08-13", "1999-12-31", "2024-02-05"})
                row += QStringLiteral("<table:table-cell table:style-name=\"c%1\" office:value-type=\"date\" "
                                      "office:date-value=\"%2\"/>")
                           .arg(n)
                           .arg(QLatin1String(date));
            rows << row;
            ++n;
        }
    }
    QTemporaryDir dir;
    expectAsInTheOffice(writeFodsMarkup(dir.filePath("localeorder.fods"), {{"S", rows}}, styles));
    const QString twoDigitYear = writeFodsMarkup(
        dir.filePath("shortyear.fods"),
        {{"S",
          {"<table:table-cell table:style-name=\"c0\" office:value-type=\"date\" office:date-value=\"2008-08-13\"/>"}}},
        "<number:date-style style:name=\"N0\" number:language=\"de\" number:country=\"DE\" "
        "number:automatic-order=\"true\">" +
            day + text(".") + month + text(".") + shortYear +
            "</number:date-style><style:style style:name=\"c0\" style:family=\"table-cell\" "
            "style:data-style-name=\"N0\"/>");
    EXPECT_EQ(odf::readBook(twoDigitYear).needsOffice, QStringLiteral("a date or time style of another language"));
}

// A day that does not exist (February 31st, Excel's February 29th of 1900) is zero to the office,
// whatever the time of day, with a date style or without one.
TEST(DataStyles, DaysThatDoNotExistAreZero)
{
    const QString styles =
        "<number:date-style style:name=\"D\"><number:month number:style=\"long\"/><number:text>/</number:text>"
        "<number:day number:style=\"long\"/><number:text>/</number:text><number:year number:style=\"long\"/>"
        "<number:text> </number:text><number:hours number:style=\"long\"/><number:text>:</number:text>"
        "<number:minutes number:style=\"long\"/></number:date-style>"
        "<style:style style:name=\"c\" style:family=\"table-cell\" style:data-style-name=\"D\"/>";
    QStringList rows;
    for (const char* style : {" table:style-name=\"c\"", ""}) {
        QString row;
        for (const char* date : {"2024-04-31", "2023-02-29T10:00:00", "1900-02-29T12:00:00", "2024-02-29"})
            row += QStringLiteral("<table:table-cell%1 office:value-type=\"date\" office:date-value=\"%2\"/>")
                       .arg(QLatin1String(style), QLatin1String(date));
        rows << row;
    }
    QTemporaryDir dir;
    expectAsInTheOffice(writeFodsMarkup(dir.filePath("nodays.fods"), {{"S", rows}}, styles));
}

// A boolean style of another language in the table shows that locale's words.
TEST(DataStyles, BooleansOfAnotherLanguageShowItsWords)
{
    QString styles;
    QStringList rows;
    int n = 0;
    for (const odf::LocaleFacts& locale : odf::localeFactsTable()) {
        styles +=
            QStringLiteral("<number:boolean-style style:name=\"B%1\" number:language=\"%2\" number:country=\"%3\">"
                           "<number:boolean/></number:boolean-style><style:style style:name=\"c%1\" "
                           "style:family=\"table-cell\" style:data-style-name=\"B%1\"/>")
                .arg(n)
                .arg(locale.language, locale.country);
        rows << QStringLiteral("<table:table-cell table:style-name=\"c%1\" office:value-type=\"boolean\" "
                               "office:boolean-value=\"true\"/><table:table-cell table:style-name=\"c%1\" "
                               "office:value-type=\"boolean\" office:boolean-value=\"false\"/>")
                    .arg(n++);
    }
    QTemporaryDir dir;
    expectAsInTheOffice(writeFodsMarkup(dir.filePath("booleans.fods"), {{"S", rows}}, styles));
}

// A fill character leaves nothing in a cell's text; LibreOffice's own text element is a text.
TEST(DataStyles, FillCharactersLeaveNothingAndLibreOfficesTextIsAText)
{
    const char* const bodies[] = {
        R"(<loext:text office:process-content="true">-</loext:text><loext:fill-character> </loext:fill-character><number:number number:decimal-places="0" number:min-integer-digits="1"/>)",
        R"(<number:text>x</number:text><loext:fill-character>*</loext:fill-character><number:number number:decimal-places="2" number:min-integer-digits="1"/>)",
        R"(<number:number number:decimal-places="0" number:min-integer-digits="1"/><loext:fill-character>.</loext:fill-character><number:text> kg</number:text>)",
        R"(<number:fill-character> </number:fill-character><number:number number:decimal-places="0" number:min-integer-digits="1"/>)",
    };
    QString styles;
    QStringList rows;
    int n = 0;
    for (const char* body : bodies) {
        styles += QStringLiteral("<number:number-style style:name=\"N%1\">%2</number:number-style><style:style "
                                 "style:name=\"c%1\" style:family=\"table-cell\" style:data-style-name=\"N%1\"/>")
                      .arg(n)
                      .arg(QLatin1String(body));
        rows << numberCells(n++, {"42", "-3.5", "0"});
    }
    QTemporaryDir dir;
    expectAsInTheOffice(writeFodsMarkup(dir.filePath("fill.fods"), {{"S", rows}}, styles));
}

} // namespace
