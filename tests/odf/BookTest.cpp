// The built-in reader against the office: for every file it either gives exactly the texts the
// office shows or hands the file to the office; damaged files get a one-line reason.
#include "odf/Book.h"
#include "Fods.h"
#include "OfficeFixture.h"
#include "odf/Zip.h"
#include "office/CellWalk.h"
#include "office/EngineSuite.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds a string cell. The attributes go right after the value type, so a caller can add a style,
// a repeat count or a string value, and the paragraphs become the cell's content unchanged.
QString text(const QString& paragraphs, const QString& attributes = {})
{
    return QStringLiteral("<table:table-cell office:value-type=\"string\"%1>%2</table:table-cell>")
        .arg(attributes, paragraphs);
}
// Builds a float cell with no paragraph. Whatever text appears must be formatted from
// office:value, by the reader or by the office.
QString number(const QString& value, const QString& attributes = {})
{
    return QStringLiteral("<table:table-cell office:value-type=\"float\" office:value=\"%1\"%2/>")
        .arg(value, attributes);
}

// Take: the reader must read the file itself. HandOver: it must give the file to the office.
// Either: both are accepted, but if the reader keeps the file, its texts must still equal the
// office's.
enum class Expect { Take, HandOver, Either };

TEST(BuiltinReader, GivesTheOfficesTextsOrHandsTheFileOver)
{
    const QString sheet = QStringLiteral("Data");
    // Each case is one workbook: a list of sheets, each a name with markup strings, plus optional
    // styles that are written along with them.
    const struct {
        const char* what;
        std::vector<std::pair<QString, QStringList>> sheets;
        Expect expect;
        QString styles = {};
    } cases[] = {
        {"a workbook without sheets, which the office gives one empty sheet", {}, Expect::Take},
        {"sheet names the office does not take, and a linked document's cells, which are no sheet",
         {{"First", {text("<text:p>a</text:p>")}},
          {"'file:///elsewhere/data.ods'#Data", {text("<text:p>linked</text:p>")}},
          {"Events [", {text("<text:p>b</text:p>")}},
          {"Costs: 2024/25", {text("<text:p>c</text:p>")}}},
         Expect::Take},
        {"plain texts on two sheets, one empty",
         {{"Übersicht", {text("<text:p>Hello world</text:p>") + text("<text:p>日本語 ✓</text:p>"), ""}}, {"Empty", {}}},
         Expect::Take},
        {"blanks, spans, links and paragraphs",
         {{sheet,
           {text("<text:p><text:s/>a<text:s text:c=\"3\"/>bcd <text:span>e</text:span> "
                 "<text:a xlink:href=\"http://example.invalid/\">link</text:a><text:s/></text:p><text:p>second</text:p>"
                 "<text:p/>")}}},
         Expect::Take},
        {"comments and bookmarks are no part of the text",
         {{sheet,
           {text("<office:annotation><text:p>a note</text:p></office:annotation><text:p>shown<text:bookmark "
                 "text:name=\"b\"/></text:p>")}}},
         Expect::Take},
        {"whole numbers in the general format",
         {{sheet, {number("14") + number("-3") + number("0") + number("1234567890") + number("-9999999999")}}},
         Expect::Take},
        {"repeated cells and rows, and a million empty rows after them",
         {{sheet,
           {"<table:table-row table:number-rows-repeated=\"2\">" +
                text("<text:p>x</text:p>", " table:number-columns-repeated=\"3\"") +
                "<table:table-cell table:number-columns-repeated=\"1000\"/>" + number("7") + "</table:table-row>",
            "<table:table-row table:number-rows-repeated=\"1048000\"><table:table-cell "
            "table:number-columns-repeated=\"1024\"/></table:table-row>"}}},
         Expect::Take},
        {"stored formula results",
         {{sheet,
           {"<table:table-cell table:formula=\"of:=1+1\" table:style-name=\"ce1\" office:value-type=\"float\" "
            "office:value=\"2\"/>"
            "<table:table-cell table:formula=\"of:=&quot;a&quot;&amp;&quot;b&quot;\" office:value-type=\"string\">"
            "<text:p>ab</text:p></table:table-cell>"}}},
         Expect::Take,
         "<number:number-style style:name=\"N1\"><number:number number:decimal-places=\"1\" "
         "number:min-integer-digits=\"1\"/></number:number-style>"
         "<style:style style:name=\"ce1\" style:family=\"table-cell\" style:data-style-name=\"N1\"/>"},
        {"a formula's number in the general format, which the office formats after the formula",
         {{sheet,
           {"<table:table-cell table:formula=\"of:=1&gt;2\" office:value-type=\"boolean\" "
            "office:boolean-value=\"false\"/>"}}},
         Expect::Take},
        {"a text style that only shows the text",
         {{sheet, {text("<text:p>styled</text:p>", " table:style-name=\"ce1\"")}}},
         Expect::Take,
         "<number:text-style style:name=\"N100\"><number:text-content/></number:text-style>"
         "<style:style style:name=\"ce1\" style:family=\"table-cell\" style:data-style-name=\"N100\"/>"},
        {"a text style that adds text",
         {{sheet, {text("<text:p>styled</text:p>", " table:style-name=\"ce1\"")}}},
         Expect::Take,
         "<number:text-style style:name=\"N100\"><number:text>Ref </number:text><number:text-content/>"
         "</number:text-style>"
         "<style:style style:name=\"ce1\" style:family=\"table-cell\" style:data-style-name=\"N100\"/>"},
        {"merged cells, their hidden parts holding content",
         {{sheet,
           {"<table:table-cell table:number-columns-spanned=\"2\" table:number-rows-spanned=\"2\" "
            "office:value-type=\"string\"><text:p>merged</text:p></table:table-cell><table:covered-table-cell "
            "office:value-type=\"string\"><text:p>hidden</text:p></table:covered-table-cell>" +
                number("3"),
            "<table:covered-table-cell office:value-type=\"float\" office:value=\"7\"/><table:covered-table-cell/>" +
                text("<text:p>x</text:p>")}}},
         Expect::Take},
        {"functions the office recalculates at every load",
         {{sheet,
           {"<table:table-cell table:formula=\"of:=RAND()\" office:value-type=\"float\" office:value=\"0.25\"/>"
            "<table:table-cell table:formula=\"of:=TODAY()\" office:value-type=\"float\" office:value=\"1\"/>"}}},
         Expect::HandOver},
        {"white space as written, which the office keeps",
         {{sheet,
           {text("<text:p>a  b</text:p>") + text("<text:p> lead</text:p>") + text("<text:p>trail </text:p>") +
            text("<text:p>line\nbreak</text:p>") + text("<text:p>a <text:span> b</text:span></text:p>") +
            text("<text:p>\n  indented\n</text:p>") + text("<text:p>   </text:p>") +
            text("<text:p>tab\there</text:p>") + text("<text:p>cr&#13;lf\r\nend</text:p>") +
            text("<text:p>a <!-- c --> b</text:p>") + text("<text:p>one </text:p><text:p> two</text:p>")}}},
         Expect::Take},
        {"tabs and line breaks, which the office leaves out of some cells",
         {{sheet, {text("<text:p>b<text:tab/>c<text:line-break/>d</text:p>") + text("<text:p><text:tab/></text:p>")}}},
         Expect::Either},
        {"numbers that are not whole, or large",
         {{sheet, {number("0.1") + number("0.3333333333333333") + number("12345678901") + number("1e20")}}},
         Expect::Either},
        {"text past the office's last column",
         {{sheet, {"<table:table-cell table:number-columns-repeated=\"1100\"/>" + text("<text:p>far</text:p>")}}},
         Expect::Either},
        {"a text cell with a separate value, and a boolean",
         {{sheet,
           {text("<text:p>shown</text:p>", " office:string-value=\"stored\"") +
            "<table:table-cell office:value-type=\"boolean\" office:boolean-value=\"true\"><text:p>TRUE</text:p>"
            "</table:table-cell>"}}},
         Expect::Either},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own numbered file, so a failure can be traced to the file that caused
        // it.
        const QString path = writeFodsMarkup(dir.filePath(QStringLiteral("case%1.fods").arg(++n)), c.sheets, c.styles);
        const odf::Book book = odf::readBook(path);
        // needsOffice holds the reason for handing the file over. An empty string means the reader
        // took the file itself.
        if (c.expect == Expect::Take) {
            EXPECT_EQ(book.needsOffice, QString());
        }
        if (c.expect == Expect::HandOver) {
            EXPECT_NE(book.needsOffice, QString());
        }
        // A handed-over file gives the reader nothing to compare, for HandOver and Either alike,
        // so only files the reader took are checked against the office.
        if (!book.needsOffice.isEmpty())
            continue;
        // The office opens the same file hidden. The sheet count, each sheet's name and every
        // non-empty cell must agree, after officeCells has turned the reader's cells into the
        // office's form.
        const auto document = sharedOffice().loadHidden(path);
        ASSERT_EQ(int(book.sheets.size()), document->sheetCount());
        for (int i = 0; i < document->sheetCount(); ++i) {
            const auto officeSheet = document->sheet(i);
            EXPECT_EQ(book.sheets[size_t(i)].name, officeSheet->name());
            EXPECT_EQ(odf::officeCells(book.sheets[size_t(i)].cells), office::nonEmptyCells(*officeSheet))
                << "sheet " << i;
        }
        // Each document is closed before the next case opens its own.
        document->close();
    }
}

TEST(BuiltinReader, LeavesNumbersToTheOfficeInAnotherLocale)
{
    QTemporaryDir dir;
    const QString numbers = writeFodsMarkup(dir.filePath("numbers.fods"), {{"S", {number("0.5")}}});
    // The same 0.5, once as a number cell and once as a text cell.
    const QString texts = writeFodsMarkup(dir.filePath("texts.fods"), {{"S", {text("<text:p>0.5</text:p>")}}});
    odf::Limits german;
    german.enUsNumbers = false;
    // With enUsNumbers false, the number file is handed over with exactly this reason. The text
    // file's "0.5" is only characters, so the reader still takes it.
    EXPECT_EQ(odf::readBook(numbers, german).needsOffice, "numbers in the office's locale, which is not en-US here");
    EXPECT_EQ(odf::readBook(texts, german).needsOffice, QString());
    // With the default limits the number is read and shows as "0.5".
    EXPECT_EQ(odf::readBook(numbers).sheets.at(0).cells.at(0).text, "0.5");

    // LC_ALL comes before LC_CTYPE and LANG, as the office reads them.
    const std::pair<const char*, bool> environments[] = {
        {"C", true}, {"C.UTF-8", true}, {"en_US.UTF-8", true}, {"de_DE.UTF-8", false}, {"en_GB.UTF-8", false}};
    // LC_ALL is saved and put back afterwards. qgetenv gives an empty array both when the variable
    // is unset and when it is empty, and both cases end unset.
    const QByteArray saved = qgetenv("LC_ALL");
    for (const auto& [locale, enUs] : environments) {
        // Setting LC_ALL alone decides the answer. C and C.UTF-8 count as en-US; de_DE and en_GB
        // do not.
        qputenv("LC_ALL", locale);
        EXPECT_EQ(office::officeLocaleIsEnUs(), enUs) << locale;
    }
    if (saved.isEmpty())
        qunsetenv("LC_ALL");
    else
        qputenv("LC_ALL", saved);
}

TEST(BuiltinReader, RefusesAFileThatClaimsTooManyTextsAtOnce)
{
    QTemporaryDir dir;
    // 1,000,000 rows, each with a text repeated over 1,000 columns, claim 1,000,000 × 1,000 =
    // 1,000,000,000 texts, while the file stays under 2000 bytes.
    const QString path = writeFodsMarkup(
        dir.filePath("bomb.fods"),
        {{"Bomb",
          {"<table:table-row table:number-rows-repeated=\"1000000\">" +
           text("<text:p>X</text:p>", " table:number-columns-repeated=\"1000\"") + "</table:table-row>"}}});
    EXPECT_LT(QFileInfo(path).size(), 2000);
    // readBook must throw ReadError rather than return. The message gives both the claimed count
    // and the bound.
    try {
        odf::readBook(path);
        ADD_FAILURE() << "the bomb was read";
    } catch (const odf::ReadError& e) {
        EXPECT_STREQ(e.what(),
                     "claims 1000000000 texts through repeated rows and cells, more than the bound of 20000000");
    }
    // A lower bound counts the same way.
    odf::Limits limits;
    // With maxTexts at 5, six repeated cells (6 > 5) are refused in the same way as the large
    // file.
    limits.maxTexts = 5;
    const QString small = writeFodsMarkup(
        dir.filePath("six.fods"), {{"S", {text("<text:p>X</text:p>", " table:number-columns-repeated=\"6\"")}}});
    EXPECT_THROW(odf::readBook(small, limits), odf::ReadError);
}

// The window's and the command line's tests run their modes with direct reading too: that only
// means something while the reader takes their fixtures itself.
TEST(BuiltinReader, TakesTheModesFixtures)
{
    // Both the packed .ods and the flat .fods form of each fixture must be read by the reader
    // itself, with at least one sheet.
    for (const char* name : {"runs.ods", "cells.ods", "runs.fods", "cells.fods"}) {
        const odf::Book book = odf::readBook(fixture(QString::fromLatin1(name)));
        EXPECT_EQ(book.needsOffice, QString()) << name;
        EXPECT_FALSE(book.sheets.empty()) << name;
    }
}

// Past the memory it keeps, the reader keeps no texts and reads a sheet again for each visit:
// the same texts in the same order, whatever the engine is asked.
TEST(BuiltinReader, ReadsSheetsAgainWhenTheirTextsAreTooManyToKeep)
{
    QTemporaryDir dir;
    // Each row holds text a, the number 1.5, an empty cell and text b, repeated 40 times. That
    // makes 3 texts per row, so sheet One has 40 × 3 = 120 texts and sheet Two, with two such
    // rows, has 240.
    const QString row = "<table:table-row table:number-rows-repeated=\"40\">" + text("<text:p>a</text:p>") +
                        number("1.5") + "<table:table-cell/>" + text("<text:p>b</text:p>") + "</table:table-row>";
    const QString path = writeFodsMarkup(dir.filePath("many.fods"), {{"One", {row}}, {"Two", {row, row}}});
    const odf::Book kept = odf::readBook(path);
    ASSERT_EQ(kept.needsOffice, QString());
    // The default limits keep every text in memory.
    ASSERT_FALSE(kept.streamed);
    odf::Limits small;
    // keepBytes at 2000 is too little for these texts, so the book is streamed: its sheets keep
    // their names but no cells.
    small.keepBytes = 2000;
    const odf::Book streamed = odf::readBook(path, small);
    ASSERT_EQ(streamed.needsOffice, QString());
    ASSERT_TRUE(streamed.streamed);
    ASSERT_EQ(streamed.sheets.size(), 2u);
    EXPECT_EQ(streamed.sheets[1].name, "Two");
    EXPECT_TRUE(streamed.sheets[0].cells.empty() && streamed.sheets[1].cells.empty());

    // An engine that reads with the built-in reader under the same small limits.
    office::EngineSuite engine(sharedOffice(), office::Engine::Builtin, small);
    const auto document = engine.loadHidden(path);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const std::vector<odf::Cell>& expected = kept.sheets[size_t(i)].cells;
        ASSERT_EQ(expected.size(), size_t(120 * (i + 1)));
        std::vector<odf::Cell> visited;
        // visitSheet reads sheet i from the file again. It must give exactly the cells kept by the
        // full read, in the same order, with their rows and columns.
        odf::visitSheet(
            path, i,
            [&](const odf::Cell& cell) {
                visited.push_back(cell);
                return true;
            },
            small);
        EXPECT_EQ(visited, expected);
        std::vector<odf::Cell> throughTheEngine;
        // The engine's sheet must visit the same cells as well.
        document->sheet(i)->visitTexts([&](const office::CellText& cell) {
            throughTheEngine.push_back({cell.row, cell.column, cell.text});
        });
        EXPECT_EQ(throughTheEngine, expected);
        // cellText takes the column, then the row. Column 1 of the last row, row 39 on One and row
        // 78 on Two, holds 1.5.
        EXPECT_EQ(document->sheet(i)->cellText(1, 39 * (i + 1)), "1.5");
        // Column 2 is the empty cell, so it reads as an empty string.
        EXPECT_EQ(document->sheet(i)->cellText(2, 5), QString());
        // Row 79 exists only on Two, which has 80 rows. On One it is past the end.
        EXPECT_EQ(document->sheet(i)->cellText(0, 79), i == 1 ? "a" : QString());
    }
    // A visitor may stop the reading.
    int seen = 0;
    // The visitor returns false on its third call, which ends the reading with seen at 3.
    odf::visitSheet(
        path, 1, [&](const odf::Cell&) { return ++seen < 3; }, small);
    EXPECT_EQ(seen, 3);
    // A file changed behind the reader's back is a failure, not other texts.
    writeFodsMarkup(path, {{"One",
                            {"<table:table-row><table:table-cell table:formula=\"of:=RAND()\" "
                             "office:value-type=\"float\" office:value=\"0.5\"/></table:table-row>"}}});
    // Sheet One now reads differently from when the document was loaded, so visiting it through
    // the open document throws OfficeError.
    EXPECT_THROW(document->sheet(0)->visitTexts([](const office::CellText&) {}), office::OfficeError);
}

// A streamed sheet that fits the reader's budget on its own is read once for all its cells; a
// sheet kept past its document fails instead of reading what is gone.
TEST(BuiltinReader, StreamedSheetsAnswerEveryCellAndOutliveNoDocument)
{
    QTemporaryDir dir;
    const QString row = "<table:table-row table:number-rows-repeated=\"40\">" + text("<text:p>a</text:p>") +
                        number("2.5") + "<table:table-cell/>" + text("<text:p>b</text:p>") + "</table:table-row>";
    // Same layout with 2.5: 120 texts on One and 240 on Two.
    const QString path = writeFodsMarkup(dir.filePath("two.fods"), {{"One", {row}}, {"Two", {row, row}}});
    const odf::Book kept = odf::readBook(path);
    odf::Limits limits;
    limits.keepBytes = 20000; // the first sheet fits, both do not; the second alone does
    // streamed is also set per sheet, so one book can keep one sheet and stream the other.
    ASSERT_TRUE(odf::readBook(path, limits).sheets[1].streamed);
    ASSERT_FALSE(odf::readBook(path, limits).sheets[0].streamed);

    office::EngineSuite engine(sharedOffice(), office::Engine::Builtin, limits);
    auto document = engine.loadHidden(path);
    auto sheet = document->sheet(1);
    // Rows 0 to 80 and columns 0 to 4 go one past the last row (79) and the last used column (3),
    // so cells outside the data must answer empty too.
    for (int r = 0; r < 81; ++r)
        for (int c = 0; c < 5; ++c) {
            const auto& cells = kept.sheets[1].cells;
            const auto it = std::find_if(cells.begin(), cells.end(),
                                         [&](const odf::Cell& cell) { return cell.row == r && cell.column == c; });
            // The expected text comes from the kept copy. A cell that is not there means an empty
            // string.
            ASSERT_EQ(sheet->cellText(c, r), it == cells.end() ? QString() : it->text) << r << "," << c;
        }
    // Dropping the document leaves the sheet pointer alive while its document is gone.
    document.reset();
    // Both a cell lookup and the sheet's name must throw instead of reading from a closed
    // document.
    EXPECT_THROW(sheet->cellText(0, 0), office::OfficeError);
    EXPECT_THROW(sheet->name(), office::OfficeError);
}

TEST(BuiltinReader, DamagedFilesGetAOneLineReason)
{
    QTemporaryDir dir;
    // Packages made with Python's zipfile, each damaged one way.
    QProcess python;
    // The script gets the temporary folder as its one argument and writes all its packages there.
    python.start("python3", {"-c", R"(
import sys, zipfile
d = sys.argv[1]
mime = 'application/vnd.oasis.opendocument.spreadsheet'
head = ('<?xml version="1.0"?>\n<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
        'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0">\n')
def package(name, entries, listed=None):
    with zipfile.ZipFile(d + '/' + name, 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr('mimetype', mime, zipfile.ZIP_STORED)
        if 'META-INF/manifest.xml' not in entries:
            z.writestr('META-INF/manifest.xml', '<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0">'
                       + '<manifest:file-entry manifest:full-path="/" manifest:media-type="%s" manifest:version="1.2"/>' % mime
                       + ''.join('<manifest:file-entry manifest:full-path="%s" manifest:media-type="text/xml"/>' % e
                                 for e in (listed or entries))
                       + '</manifest:manifest>')
        for entry, data in entries.items():
            z.writestr(entry, data)
package('sound.ods', {'content.xml': head + '<office:body><office:spreadsheet><table:table table:name="S"/>'
                                           '</office:spreadsheet></office:body></office:document-content>'})
sheet = head + '<office:body><office:spreadsheet><table:table table:name="S"><table:table-row><table:table-cell><text:p xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0">x</text:p></table:table-cell></table:table-row></table:table></office:spreadsheet></office:body></office:document-content>'
package('unlisted.ods', {'content.xml': sheet, 'Thumbnails/thumbnail.png': 'png'}, ['content.xml'])
package('listedmissing.ods', {'content.xml': sheet}, ['content.xml', 'styles.xml', 'Pictures/a.png'])
package('nocontent.ods', {'styles.xml': '<x/>'})
package('xmlerror.ods', {'content.xml': head + '<office:body>\n<a></b>\n</office:document-content>'})
package('encrypted.ods', {'content.xml': 'garbage', 'META-INF/manifest.xml':
    '<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0">'
    '<manifest:file-entry manifest:full-path="content.xml"><manifest:encryption-data/></manifest:file-entry>'
    '</manifest:manifest>'})
data = open(d + '/sound.ods', 'rb').read()
open(d + '/truncated.ods', 'wb').write(data[:len(data) // 2])
open(d + '/text.ods', 'wb').write(b'just some text, no zip')
)",
                             dir.path()});
    // The script has thirty seconds. A non-zero exit code shows its standard error.
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();

    // The undamaged package is taken without handing it over.
    EXPECT_EQ(odf::readBook(dir.filePath("sound.ods")).needsOffice, QString());
    // Measured with the office: it reads a package that lacks parts its manifest lists, and
    // refuses one of ODF 1.2 with a part its manifest does not list.
    const odf::Book listedMissing = odf::readBook(dir.filePath("listedmissing.ods"));
    ASSERT_EQ(listedMissing.needsOffice, QString());
    const auto document = sharedOffice().loadHidden(dir.filePath("listedmissing.ods"));
    EXPECT_EQ(odf::officeCells(listedMissing.sheets.at(0).cells), office::nonEmptyCells(*document->sheet(0)));
    document->close();
    // The office refuses unlisted.ods, whose thumbnail is missing from its manifest. The reader
    // gives its reason below.
    EXPECT_ANY_THROW(sharedOffice().loadHidden(dir.filePath("unlisted.ods")));
    // truncated.ods is the first half of sound.ods, so the zip directory at its end is gone.
    // text.ods has no zip structure at all.
    const std::pair<const char*, const char*> cases[] = {
        {"unlisted.ods", "is damaged: its manifest does not list every part of it"},
        {"text.ods", "is not a zip file"},
        {"truncated.ods", "is a truncated zip file (its directory is missing)"},
        {"nocontent.ods", "has no content.xml"},
        {"xmlerror.ods", "has an XML error in content.xml at line 4: Opening and ending tag mismatch."},
        {"encrypted.ods", "is password-protected"},
    };
    for (const auto& [name, reason] : cases) {
        try {
            // Every damaged file must throw ReadError with exactly its one-line reason. Reading
            // any of them without an error counts as a failure.
            odf::readBook(dir.filePath(name));
            ADD_FAILURE() << name << " was read";
        } catch (const odf::ReadError& e) {
            EXPECT_STREQ(e.what(), reason) << name;
        }
    }
}

} // namespace
