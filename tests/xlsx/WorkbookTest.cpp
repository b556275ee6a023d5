// Excel workbooks written here the way other programs write them (their own part names, inline
// and shared strings, cells without references), read by the built-in reader and by the office.
#include "xlsx/Workbook.h"
#include "ForeignOds.h"
#include "OfficeFixture.h"
#include "odf/Xml.h"
#include "odf/Zip.h"
#include "xlsx/NumberFormats.h"

#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <cmath>
#include <random>

#include <gtest/gtest.h>

namespace {

// The transitional SpreadsheetML namespace, which every part uses unless a test sets ns; the
// strict case changes it.
const QByteArray kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
// Namespace of the r: prefix in the workbook. Suffixed with "/" and a type, it also forms each
// Relationship's Type.
const QByteArray kDocRels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// data is written right after an opening <sheetData>, so it must close that element itself; this
// lets mergeCells and other elements follow it.
struct SheetSpec {
    QByteArray name;
    QByteArray data; // the worksheet's sheetData children and what follows them
    // Copied verbatim into the sheet's <sheet> element, for example state="hidden".
    QByteArray attributes = {};
};

// A workbook package: the workbook and its sheets under names of the writer's choosing, found
// through relationships only.
class XlsxWriter {
public:
    // A part name that differs from the usual one. It appears only in the content types override
    // and in the root relationship, so a reader that assumes the usual name finds nothing.
    QByteArray workbookPart = "xl/book.xml";
    QByteArray sharedStrings; // the <si> items; none when empty
    // Each xf's position is what a cell's s attribute refers to: s="1" is the second xf.
    QByteArray cellFormats = "<xf numFmtId=\"0\"/>";
    QByteArray numberFormats;
    QByteArray workbookType = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
    QByteArray ns = kMain;
    QByteArray workbookProperties;                         // e.g. <workbookPr date1904="1"/>
    // Written only for the first sheet, as xl/sheets/_rels/s0.xml.rels.
    std::vector<std::array<QByteArray, 3>> firstSheetRels; // id, type, target

    // Collects each part as a name and its bytes, zips them, writes the package to path and
    // returns path, so a call can sit inside the reading call.
    QString write(const QString& path, const std::vector<SheetSpec>& sheets) const
    {
        std::vector<std::pair<QByteArray, QByteArray>> parts;
        QByteArray types = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
                           "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                           "<Default Extension=\"rels\" ContentType=\"application/"
                           "vnd.openxmlformats-package.relationships+xml\"/>"
                           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                           "<Override PartName=\"/" +
                           workbookPart + "\" ContentType=\"" + workbookType + "\"/></Types>";
        parts.push_back({"[Content_Types].xml", types});
        // The root relationship targets an absolute name ("/xl/book.xml"); the workbook's own
        // relationships below target names relative to xl/.
        parts.push_back({"_rels/.rels", rels({{"rId1", "officeDocument", "/" + workbookPart}})});
        QByteArray list;
        std::vector<std::array<QByteArray, 3>> workbookRels;
        for (size_t i = 0; i < sheets.size(); ++i) {
            // Relationship ids start at rId10 and sheetIds at 1, so neither matches a sheet's
            // position. With two sheets: rId10 → sheets/s0.xml as sheetId 1, and rId11 →
            // sheets/s1.xml as sheetId 2.
            const QByteArray id = "rId" + QByteArray::number(int(i) + 10);
            const QByteArray part = "sheets/s" + QByteArray::number(int(i)) + ".xml";
            list += "<sheet name=\"" + sheets[i].name + "\" sheetId=\"" + QByteArray::number(int(i) + 1) + "\" " +
                    sheets[i].attributes + " r:id=\"" + id + "\"/>";
            workbookRels.push_back({id, "worksheet", part});
            parts.push_back({"xl/" + part, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"" + ns +
                                               "\"><sheetData>" + sheets[i].data + "</worksheet>"});
        }
        if (!firstSheetRels.empty())
            parts.push_back({"xl/sheets/_rels/s0.xml.rels", rels(firstSheetRels)});
        // With no shared strings, the part and its relationship are both left out.
        if (!sharedStrings.isEmpty()) {
            workbookRels.push_back({"rIdS", "sharedStrings", "strings.xml"});
            parts.push_back({"xl/strings.xml", "<sst xmlns=\"" + ns + "\">" + sharedStrings + "</sst>"});
        }
        // The styles part is always written, even when numFmts is empty.
        workbookRels.push_back({"rIdT", "styles", "looks.xml"});
        parts.push_back({"xl/looks.xml", "<styleSheet xmlns=\"" + ns + "\"><numFmts>" + numberFormats +
                                             "</numFmts><cellXfs>" + cellFormats + "</cellXfs></styleSheet>"});
        parts.push_back({"xl/_rels/book.xml.rels", rels(workbookRels)});
        parts.push_back({workbookPart, "<workbook xmlns=\"" + ns + "\" xmlns:r=\"" + kDocRels + "\">" +
                                           workbookProperties + "<sheets>" + list + "</sheets></workbook>"});
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(zipPackage(parts));
        return path;
    }

private:
    // A short type such as "worksheet" becomes kDocRels + "/worksheet". Targets are written
    // exactly as given.
    static QByteArray rels(const std::vector<std::array<QByteArray, 3>>& list)
    {
        QByteArray out = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
        for (const auto& [id, type, target] : list)
            out += "<Relationship Id=\"" + id + "\" Type=\"" + kDocRels + "/" + type + "\" Target=\"" + target + "\"/>";
        return out + "</Relationships>";
    }
};

// The office's texts of every sheet, as the reader's cells.
std::vector<std::pair<QString, std::vector<office::CellText>>> officeTexts(const QString& path)
{
    std::vector<std::pair<QString, std::vector<office::CellText>>> sheets;
    // The cells come in the order visitTexts gives them. The comparison below goes index by index,
    // so that order must match the reader's.
    const auto document = sharedOffice().loadHidden(path);
    for (int i = 0; i < document->sheetCount(); ++i) {
        const auto sheet = document->sheet(i);
        std::vector<office::CellText> cells;
        sheet->visitTexts([&](const office::CellText& cell) { cells.push_back(cell); });
        sheets.push_back({sheet->name(), cells});
    }
    return sheets;
}

// Requires the reader to take the whole file itself (empty needsOffice) before comparing; a failed
// ASSERT ends only this helper.
void expectAsInTheOffice(const QString& path)
{
    const odf::Book book = xlsx::readWorkbook(path);
    ASSERT_EQ(book.needsOffice, QString());
    const auto office = officeTexts(path);
    ASSERT_EQ(book.sheets.size(), office.size());
    for (size_t i = 0; i < office.size(); ++i) {
        EXPECT_EQ(book.sheets[i].name, office[i].first);
        // Converted to the office's CellText so that both sides compare and print as the same
        // type.
        const std::vector<office::CellText> read = odf::officeCells(book.sheets[i].cells);
        EXPECT_EQ(read.size(), office[i].second.size()) << "sheet " << i;
        // Each differing cell on its own line: which format, which value.
        for (size_t k = 0; k < std::min(read.size(), office[i].second.size()); ++k)
            EXPECT_EQ(read[k], office[i].second[k]) << "sheet " << i;
    }
}

class WorkbookTest : public ::testing::Test {
protected:
    // A name inside the fixture's temporary directory, which is removed with the fixture.
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

TEST_F(WorkbookTest, TextsNumbersTruthValuesAndErrorsAsTheOfficeShowsThem)
{
    XlsxWriter writer;
    // Strings by index: 0 plain, 1 rich runs with a phonetic run, 2 spaces kept, 3 a line break
    // and entities, 4 non-ASCII, 5 escapes.
    writer.sharedStrings = "<si><t>plain</t></si>"
                           "<si><r><rPr><b/></rPr><t>bold </t></r><r><t xml:space=\"preserve\">and  not</t></r>"
                           "<rPh sb=\"0\" eb=\"1\"><t>PHONETIC</t></rPh></si>"
                           "<si><t xml:space=\"preserve\">  spaced  </t></si>"
                           "<si><t>two\nlines &amp; &lt;more&gt;</t></si>"
                           "<si><t>Zürich € 東京</t></si>"
                           // Escapes: the office decodes control characters and the underscore only.
                           "<si><t>a_x000D_\nb _x0009_ _x0001_ _x005F_x0041_ _x0041_ _x00E9_ x_x000a_y</t></si>";
    // The third format names an id the workbook does not define: the general format.
    writer.cellFormats = "<xf numFmtId=\"0\"/><xf numFmtId=\"49\"/><xf numFmtId=\"170\"/>";
    // Row 1 uses the general format: integers, fractions, an explicit t="n" and exponent notation.
    const QByteArray numbers =
        "<row r=\"1\"><c r=\"A1\"><v>42</v></c><c r=\"B1\"><v>-0.5</v></c>"
        "<c r=\"C1\"><v>3.14159265358979</v></c><c r=\"D1\"><v>1234567.125</v></c>"
        "<c r=\"E1\" t=\"n\"><v>0.1</v></c><c r=\"F1\"><v>1E-3</v></c><c r=\"G1\"><v>0</v></c></row>";
    // A3–D3 take strings 0–3. E3 takes string 4 under xf 1 (id 49, text), H3 takes the escapes,
    // and I3 takes string 0 under xf 2, the undefined id 170.
    const QByteArray strings = "<row r=\"3\"><c r=\"A3\" t=\"s\"><v>0</v></c><c r=\"B3\" t=\"s\"><v>1</v></c>"
                               "<c r=\"C3\" t=\"s\"><v>2</v></c><c r=\"D3\" t=\"s\"><v>3</v></c>"
                               "<c r=\"E3\" t=\"s\" s=\"1\"><v>4</v></c>"
                               "<c r=\"F3\" t=\"inlineStr\"><is><t>inline</t></is></c>"
                               "<c r=\"G3\" t=\"inlineStr\"><is><r><t>rich </t></r><r><t>inline</t></r></is></c>"
                               "<c r=\"H3\" t=\"s\"><v>5</v></c><c r=\"I3\" t=\"s\" s=\"2\"><v>0</v></c></row>";
    // Cells and rows without references follow the ones before them, as streaming writers write.
    const QByteArray unreferenced =
        "<row><c t=\"b\" s=\"2\"><v>1</v></c><c t=\"b\"><v>0</v></c><c/><c t=\"e\"><v>#DIV/0!</v></c>"
        "<c t=\"e\"><v>#N/A</v></c><c t=\"e\"><v>#NAME?</v></c><c t=\"e\"><v>#NULL!</v></c>"
        "<c t=\"e\"><v>#NUM!</v></c><c t=\"e\"><v>#REF!</v></c><c t=\"e\"><v>#VALUE!</v></c></row>";
    // Formulas show their stored results.
    const QByteArray formulas = "<row r=\"7\"><c r=\"B7\"><f>A1*2</f><v>84</v></c>"
                                "<c r=\"C7\" t=\"str\"><f>A3&amp;\"!\"</f><v>plain!</v></c>"
                                "<c r=\"D7\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>"
                                "<c r=\"E7\" t=\"b\"><f>A1&gt;1</f><v>1</v></c></row>";
    // Three sheets: a hidden one with a single cell at C2, and an empty one with a non-ASCII name.
    // Sheet count and names are therefore compared even for sheets with no cells.
    expectAsInTheOffice(
        writer.write(path("mixed.xlsx"),
                     {{"Data", numbers + strings + unreferenced + formulas + "</sheetData>"},
                      {"Hidden one", "<row r=\"2\"><c r=\"C2\"><v>7</v></c></row></sheetData>", "state=\"hidden\""},
                      {"Ünïcødé sheet", "</sheetData>"}}));
}

// Excel's built-in number formats over seeded random values of every size and sign, and dates
// of both date systems, as the office shows them after mapping each onto a format of its own.
TEST_F(WorkbookTest, BuiltInNumberFormatsAsTheOfficeShowsThem)
{
    // 164 and 200 are ids of the workbook's own range that it does not define.
    const int ids[] = {1,  2,  3,  4,  9,  10, 11, 12, 13, 14, 15, 16,  17,
                       18, 19, 20, 21, 22, 23, 27, 32, 45, 46, 47, 164, 200};
    // A longer campaign: TABULYNX_XLSX_SEED and TABULYNX_XLSX_VALUES (values of each format).
    std::mt19937 random(qEnvironmentVariableIntValue("TABULYNX_XLSX_SEED")
                            ? qEnvironmentVariableIntValue("TABULYNX_XLSX_SEED")
                            : 20261214);
    // Cells per format row; 40 unless the variable is set to a nonzero value.
    const int values = qEnvironmentVariableIntValue("TABULYNX_XLSX_VALUES")
                           ? qEnvironmentVariableIntValue("TABULYNX_XLSX_VALUES")
                           : 40;
    // random() % 6 picks the kind. 0 gives integers −100000…99999, 1 gives thousandths from about
    // −300 to 700, 2 a date and time up to day 60000, 3 a time of day, 4 magnitudes from 10⁻¹² to
    // 10¹¹ of either sign, and 5 multiples of 1/8 up to 125.
    auto value = [&]() -> double {
        std::uniform_real_distribution<double> unit(0, 1);
        switch (random() % 6) {
        case 0:
            return double(int(random() % 200000) - 100000);
        case 1:
            return std::round((unit(random) - 0.3) * 1e6) / 1000;
        case 2:
            return unit(random) * 60000; // a date and time
        case 3:
            return std::round(unit(random) * 86400) / 86400; // a time of day to the second
        case 4:
            return (unit(random) - 0.5) * std::pow(10.0, int(random() % 24) - 12);
        default:
            return std::round(unit(random) * 1000) / 8;
        }
    };
    // Values on the edges the reader leaves to the office (a time a hair before midnight) are
    // drawn again: the test is of the texts it takes.
    auto taken = [](int id, double v) {
        try {
            const odf::DataStyles styles;
            const auto* style = xlsx::builtinFormat(id);
            styles.number(style, v);
            styles.number(style, v + 1462); // as a 1904 workbook's date
            return true;
        } catch (const odf::NeedsOffice&) {
            return false;
        }
    };
    XlsxWriter writer;
    writer.cellFormats = "<xf numFmtId=\"0\"/>";
    QByteArray rows;
    for (size_t i = 0; i < std::size(ids); ++i) {
        // xf i+1 carries ids[i], so row i+1's cells use s="i+1".
        writer.cellFormats += "<xf numFmtId=\"" + QByteArray::number(ids[i]) + "\"/>";
        rows += "<row r=\"" + QByteArray::number(int(i) + 1) + "\">";
        // Dates and times within the office's calendar; numbers of every size.
        const bool dated = (ids[i] >= 14 && ids[i] <= 22) || (ids[i] >= 27 && ids[i] < 164);
        for (int k = 0; k < values; ++k) {
            double v = value();
            if (dated)
                v = std::fmod(std::fabs(v), 100000);
            if (!taken(ids[i], v)) {
                // The slot is drawn again, so every row ends up with exactly `values` cells.
                --k;
                continue;
            }
            // 17 significant digits are enough to write a double so that it reads back to the same
            // value.
            rows += "<c s=\"" + QByteArray::number(int(i) + 1) + "\"><v>" + QByteArray::number(v, 'g', 17) + "</v></c>";
        }
        rows += "</row>";
    }
    expectAsInTheOffice(writer.write(path("formats.xlsx"), {{"S", rows + "</sheetData>"}}));
    // The same cells read as a 1904 workbook, whose dates taken already checked with the shift.
    writer.workbookProperties = "<workbookPr date1904=\"1\"/>";
    expectAsInTheOffice(writer.write(path("formats1904.xlsx"), {{"S", rows + "</sheetData>"}}));
}

// Format codes as workbooks of other programs carry them, drawn from a seeded grammar of the
// codes the reader takes: digits, percentages, exponents; dates and times in every order, with
// escaped and quoted literals, en-US locale tags and text sections.
TEST_F(WorkbookTest, TheWorkbooksOwnFormatCodesAsTheOfficeShowsThem)
{
    // Defaults to seed 7. The same variable sets the seed of the test above.
    std::mt19937 random(
        qEnvironmentVariableIntValue("TABULYNX_XLSX_SEED") ? qEnvironmentVariableIntValue("TABULYNX_XLSX_SEED") : 7);
    auto pick = [&](const QStringList& list) { return list[int(random() % list.size())]; };
    const QStringList numbers{"0",          "0.0",       "0.000000", "#,##0",          "#,##0.00",
                              "#,##0.000",  "0%",        "0.0%",     "0.00%",          "0.00E+00",
                              "0.0E+000",   "00000",     "#.00",     "000.0",          "\"$\"#,##0.00",
                              "0.0\" kg\"", "\\€ #,##0", "(0.00)",   "#,##0\\ \"pcs\""};
    const QStringList dateTokens{"d", "dd", "ddd", "dddd", "m", "mm", "mmm", "mmmm", "yy", "yyyy"};
    const QStringList timeTokens{"h:mm", "hh:mm", "h:mm:ss", "hh:mm:ss", "h:mm AM/PM", "h:mm:ss AM/PM", "mm:ss"};
    const QStringList separators{"/", "-", ".", " ", "\\-", "\\ ", "\", \"", "\\,\\ "};
    QStringList codes;
    // With i % 3 == 0 the code is a number code; with 1, one to three date tokens joined by
    // separators; with 2, the same followed by a time, for example "dd\-mmm h:mm AM/PM".
    // Afterwards one code in four gets the [$-409] prefix and one in three gets the ";@" text
    // section.
    for (int i = 0; i < 60; ++i) {
        QString code;
        if (i % 3 == 0) {
            code = pick(numbers);
        } else {
            const int tokens = 1 + int(random() % 3);
            for (int t = 0; t < tokens; ++t)
                code += (t ? pick(separators) : QString()) + pick(dateTokens);
            if (i % 3 == 2)
                code += pick(separators) + pick(timeTokens);
        }
        if (random() % 4 == 0)
            code = "[$-409]" + code;
        if (random() % 3 == 0)
            code += ";@";
        codes << code;
    }
    std::uniform_real_distribution<double> dates(1, 80000);
    XlsxWriter writer;
    writer.cellFormats = "<xf numFmtId=\"0\"/>";
    QByteArray rows;
    odf::DataStyles styles;
    std::map<QString, odf::DataStyles::Style> cache;
    for (int i = 0; i < codes.size(); ++i) {
        // Custom ids start at 164. Escaping is needed because codes hold quotes: 0.0" kg" is
        // written as 0.0&quot; kg&quot;.
        writer.numberFormats += "<numFmt numFmtId=\"" + QByteArray::number(164 + i) + "\" formatCode=\"" +
                                codes[i].toHtmlEscaped().toUtf8() + "\"/>";
        writer.cellFormats += "<xf numFmtId=\"" + QByteArray::number(164 + i) + "\"/>";
        rows += "<row r=\"" + QByteArray::number(i + 1) + "\">";
        for (int k = 0; k < 12; ++k) {
            // Dates a quarter of a second past a whole second, away from the edges the reader leaves alone.
            const double v =
                i % 3 == 0 && k % 2 ? (dates(random) - 40000) / 7 : (std::round(dates(random) * 86400) + 0.25) / 86400;
            try {
                // The reader must format every generated code itself. A refusal is reported and
                // that cell is left out; because the cells carry no references, later cells shift
                // left identically for both the reader and the office.
                styles.number(xlsx::customFormat(codes[i], cache), v);
            } catch (const odf::NeedsOffice& e) {
                ADD_FAILURE() << codes[i].toStdString() << " " << v << ": " << e.reason.toStdString();
                continue;
            }
            rows += "<c s=\"" + QByteArray::number(i + 1) + "\"><v>" + QByteArray::number(v, 'g', 17) + "</v></c>";
        }
        // Each row ends with a text cell under the same format, covering codes both with and
        // without a ";@" section.
        rows += "<c t=\"inlineStr\" s=\"" + QByteArray::number(i + 1) + "\"><is><t>text</t></is></c></row>";
    }
    expectAsInTheOffice(writer.write(path("codes.xlsx"), {{"S", rows + "</sheetData>"}}));
}

TEST_F(WorkbookTest, WhatItDoesNotKnowGoesToTheOffice)
{
    // Each case writes a one-sheet workbook and expects the exact reason text. In "a format that
    // is not there", s="5" points past the single xf.
    const struct {
        const char* what;
        QByteArray data;
        QByteArray numberFormats;
        QByteArray cellFormats;
        const char* reason;
    } cases[] = {
        {"a currency format", "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>2.5</v></c></row>", "",
         "<xf numFmtId=\"0\"/><xf numFmtId=\"7\"/>", "a number format the reader does not know yet"},
        {"a number in the text format", "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>2.5</v></c></row>", "",
         "<xf numFmtId=\"0\"/><xf numFmtId=\"49\"/>", "a number in the text format"},
        {"a format of the workbook's own", "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>2.5</v></c></row>",
         "<numFmt numFmtId=\"164\" formatCode=\"#,##0.00_);(#,##0.00)\"/>",
         "<xf numFmtId=\"0\"/><xf numFmtId=\"164\"/>", "a number format the reader does not know yet"},
        {"a text section", "<row r=\"1\"><c r=\"A1\" s=\"1\" t=\"inlineStr\"><is><t>x</t></is></c></row>",
         "<numFmt numFmtId=\"164\" formatCode=\"0;-0;0;&quot;[&quot;@&quot;]&quot;\"/>",
         "<xf numFmtId=\"0\"/><xf numFmtId=\"164\"/>", "a text in a format with a text section"},
        {"a format that is not there", "<row r=\"1\"><c r=\"A1\" s=\"5\"><v>1</v></c></row>", "",
         "<xf numFmtId=\"0\"/>", "a cell format that is not there"},
        {"an array formula", "<row r=\"1\"><c r=\"A1\"><f t=\"array\" ref=\"A1\">SUM(B1:B2*2)</f><v>0</v></c></row>",
         "", "<xf numFmtId=\"0\"/>", "an array formula"},
        {"a data table", "<row r=\"1\"><c r=\"A1\"><f t=\"dataTable\" ref=\"A1:A2\" r1=\"B1\"/><v>1</v></c></row>", "",
         "<xf numFmtId=\"0\"/>", "a data table"},
        {"a volatile function", "<row r=\"1\"><c r=\"A1\"><f>NOW()</f><v>45000</v></c></row>", "",
         "<xf numFmtId=\"0\"/>", "a formula that the office recalculates or links elsewhere"},
        {"an external reference", "<row r=\"1\"><c r=\"A1\"><f>[1]Sheet1!A1</f><v>1</v></c></row>", "",
         "<xf numFmtId=\"0\"/>", "a formula that the office recalculates or links elsewhere"},
        {"a formula without its result", "<row r=\"1\"><c r=\"A1\"><f>1+1</f></c></row>", "", "<xf numFmtId=\"0\"/>",
         "a formula without a stored result"},
        {"a lone carriage return", "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a_x000D_b</t></is></c></row>", "",
         "<xf numFmtId=\"0\"/>", "a text with a lone carriage return"},
        {"an escaped control character written with a capital X",
         "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a_X000D_b</t></is></c></row>", "", "<xf numFmtId=\"0\"/>",
         "a text with an escaped character"},
        {"a text under a merged cell",
         "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>2</v></c></row></sheetData><mergeCells><mergeCell "
         "ref=\"A1:B1\"/></mergeCells>",
         "", "<xf numFmtId=\"0\"/>", "a text under a merged cell"},
        {"cells written twice", "<row r=\"1\"><c r=\"B1\"><v>1</v></c><c r=\"A1\"><v>2</v></c></row>", "",
         "<xf numFmtId=\"0\"/>", "cells out of order or past the office's last column"},
        {"rows written twice", "<row r=\"2\"/><row r=\"1\"/>", "", "<xf numFmtId=\"0\"/>",
         "rows out of order or past the office's last row"},
        {"a date cell", "<row r=\"1\"><c r=\"A1\" t=\"d\"><v>2024-01-02</v></c></row>", "", "<xf numFmtId=\"0\"/>",
         "a cell of type d"},
    };
    for (const auto& c : cases) {
        XlsxWriter writer;
        writer.numberFormats = c.numberFormats;
        writer.cellFormats = c.cellFormats;
        QByteArray data = c.data;
        // Cases with content after the sheet data, such as mergeCells, close sheetData themselves;
        // all others get the closing tag appended here.
        if (!data.contains("</sheetData>"))
            data += "</sheetData>";
        // Every case rewrites the same case.xlsx, since opening for writing truncates the file.
        const QString file = writer.write(path("case.xlsx"), {{"S", data}});
        EXPECT_EQ(xlsx::readWorkbook(file).needsOffice, QString::fromUtf8(c.reason)) << c.what;
    }

    // Strict Open XML, another kind of workbook and a sheet name the office changes.
    XlsxWriter strict;
    // The strict namespace goes on every part the writer makes.
    strict.ns = "http://purl.oclc.org/ooxml/spreadsheetml/main";
    EXPECT_EQ(xlsx::readWorkbook(strict.write(path("strict.xlsx"), {{"S", "</sheetData>"}})).needsOffice,
              QStringLiteral("a workbook of another kind (strict Open XML or older)"));
    XlsxWriter pivot;
    // Only the first sheet's relationship names the pivot table. The target part is never written,
    // so the reason comes from the relationship alone.
    pivot.firstSheetRels = {{"rId1", "pivotTable", "../pivotTables/pivotTable1.xml"}};
    EXPECT_EQ(xlsx::readWorkbook(pivot.write(path("pivot.xlsx"), {{"S", "<row><c><v>1</v></c></row></sheetData>"}}))
                  .needsOffice,
              QStringLiteral("a pivot table"));
    XlsxWriter addIn;
    addIn.workbookType = "application/vnd.ms-excel.addin.macroEnabled.main+xml";
    EXPECT_TRUE(xlsx::readWorkbook(addIn.write(path("addin.xlsx"), {{"S", "</sheetData>"}}))
                    .needsOffice.startsWith(QStringLiteral("a workbook of type")));
    // The two sheet names differ only in case.
    EXPECT_EQ(xlsx::readWorkbook(XlsxWriter().write(path("names.xlsx"), {{"A", "</sheetData>"}, {"a", "</sheetData>"}}))
                  .needsOffice,
              QStringLiteral("a sheet name the office changes"));
}

TEST_F(WorkbookTest, AStringUsedByManyCellsCannotClaimGigabytes)
{
    // One string of a megabyte in 12,000 cells: 24 GB of text from a file of a few hundred kB.
    XlsxWriter writer;
    // One string of 1,048,576 'x' characters, and every cell below refers to index 0.
    writer.sharedStrings = "<si><t>" + QByteArray(1 << 20, 'x') + "</t></si>";
    QByteArray rows;
    for (int r = 1; r <= 1200; ++r) {
        rows += "<row r=\"" + QByteArray::number(r) + "\">";
        for (int c = 0; c < 10; ++c)
            rows += "<c t=\"s\"><v>0</v></c>";
        rows += "</row>";
    }
    const QString file = writer.write(path("bomb.xlsx"), {{"S", rows + "</sheetData>"}});
    // The read must throw a ReadError of kind Refused. Returning normally fails the test, and any
    // other exception type propagates to googletest.
    try {
        xlsx::readWorkbook(file);
        ADD_FAILURE() << "read";
    } catch (const odf::ReadError& e) {
        EXPECT_EQ(e.kind(), odf::ReadError::Kind::Refused);
    }
    // A few such cells are no bomb: more than the reader keeps, which the office reads.
    const QByteArray twenty = "<row r=\"1\">" + QByteArray("<c t=\"s\"><v>0</v></c>").repeated(20) + "</row>";
    // Twenty references come to about 20 MB of text. The reader hands that to the office through
    // needsOffice rather than refusing it with a ReadError.
    EXPECT_EQ(xlsx::readWorkbook(writer.write(path("few.xlsx"), {{"S", twenty + "</sheetData>"}})).needsOffice,
              QStringLiteral("more text than the reader keeps"));
}

} // namespace
