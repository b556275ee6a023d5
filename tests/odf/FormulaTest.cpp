// Formula cells against the office: the reader shows a formula's stored result only where the
// office shows that same result after loading. The office computes a formula again where it
// needs to choose the result's format (a number in the general format) and for array formulas
// and functions such as RAND; there the file goes to the office. Stored results are off on
// purpose, so that a computation would show.
#include "Fods.h"
#include "OfficeFixture.h"
#include "odf/Book.h"
#include "office/CellWalk.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

enum class Expect { Take, HandOver, Either };

struct Case {
    const char* what;
    QString cell; // the formula cell, in B1 beside A1 = 2 and A2 = 1.25
    Expect expect;
};

QString formula(const QString& formula, const QString& value, const QString& more = {})
{
    return QStringLiteral("<table:table-cell table:formula=\"%1\" office:value-type=\"float\" office:value=\"%2\"%3/>")
        .arg(formula.toHtmlEscaped(), value, more);
}
QString textFormula(const QString& formula, const QString& value)
{
    return QStringLiteral("<table:table-cell table:formula=\"%1\" office:value-type=\"string\" "
                          "office:string-value=\"%2\"><text:p>%2</text:p></table:table-cell>")
        .arg(formula.toHtmlEscaped(), value.toHtmlEscaped());
}

// Whether the reader takes the file as expected and, where it does, shows its first sheet as the
// office does.
void expectTakenAsInTheOffice(const QString& path, bool take)
{
    const odf::Book book = odf::readBook(path);
    EXPECT_EQ(book.needsOffice.isEmpty(), take) << book.needsOffice.toStdString();
    if (!book.needsOffice.isEmpty())
        return;
    const auto document = sharedOffice().loadHidden(path);
    EXPECT_EQ(odf::officeCells(book.sheets.at(0).cells), office::nonEmptyCells(*document->sheet(0)));
    document->close();
}

TEST(FormulaResults, ShowAsInTheOfficeOrGoToIt)
{
    const QString styled = " table:style-name=\"ce1\"";
    const QString matrix = " table:number-matrix-columns-spanned=\"2\" table:number-matrix-rows-spanned=\"1\"";
    const std::vector<Case> cases = {
        // In the general format the office computes the formula again, to give its result the
        // format of its kind (TRUE for a comparison, a date for DATE): the reader computes it too,
        // and takes the file only when the stored result is what it computes.
        {"arithmetic, stored off", formula("of:=1+1", "5"), Expect::HandOver},
        {"arithmetic, stored right", formula("of:=1+1", "2"), Expect::Take},
        {"a sum", formula("of:=SUM([.A1:.A2])", "3.25"), Expect::Take},
        {"a sum, stored off", formula("of:=SUM([.A1:.A2])", "3.5"), Expect::HandOver},
        {"a comparison", formula("of:=[.A1]>[.A2]", "1"), Expect::Take},
        {"a comparison, stored as a text", textFormula("of:=[.A1]>[.A2]", "TRUE"), Expect::Take},
        {"a date function", formula("of:=DATE(2020;1;1)", "43831"), Expect::Take},
        {"a date less days", formula("of:=DATE(2020;1;1)-[.A1]", "43829"), Expect::Take},
        {"another sheet", formula("of:=[$Other.A1]+[.A2]", "8.25"), Expect::Take},
        {"a percentage", formula("of:=[.A2]*10%", "0.125"), Expect::Take},
        {"no stored result", "<table:table-cell table:formula=\"of:=1+1\"/>", Expect::HandOver},
        {"a function the office does not know", formula("of:=NOSUCHFUNCTION([.A1])", "0"), Expect::HandOver},
        {"a division by zero", formula("of:=1/0", "0"), Expect::HandOver},
        {"a circular reference", formula("of:=[.B1]+1", "1"), Expect::HandOver},
        // The office keeps an error as a zero and the error's text; in a style of its own too.
        {"an error kept as a zero and its text",
         "<table:table-cell table:style-name=\"ce1\" table:formula=\"of:=NA()\" office:value-type=\"float\" "
         "office:value=\"0\"><text:p>#N/A</text:p></table:table-cell>",
         Expect::Take},
        {"an error's text on a formula that computes a number",
         "<table:table-cell table:style-name=\"ce1\" table:formula=\"of:=1+1\" office:value-type=\"float\" "
         "office:value=\"0\"><text:p>#N/A</text:p></table:table-cell>",
         Expect::HandOver},
        // With a data style of its own the office shows the stored result, however it came about.
        {"arithmetic in a number style, stored off", formula("of:=1+1", "5", styled), Expect::Take},
        {"a reference in a number style, stored off", formula("of:=[.A1]*2", "7", styled), Expect::Take},
        {"another sheet in a number style", formula("of:=[$Other.A1]+1", "9", styled), Expect::Take},
        {"a comparison in a number style", formula("of:=[.A1]>[.A2]", "1", styled), Expect::Take},
        {"an unknown function in a number style", formula("of:=NOSUCHFUNCTION([.A1])", "3", styled), Expect::Take},
        {"a division by zero in a number style", formula("of:=1/0", "0", styled), Expect::Take},
        {"a pivot table's data in a number style", formula("of:=GETPIVOTDATA(\"x\";[.A1])", "1", styled),
         Expect::Either},
        {"a function of another program in a number style", formula("of:=COM.MICROSOFT.F.DIST(1;2;3;1)", "0", styled),
         Expect::Either},
        // The office reads "of:" through the namespaces in scope: bound to another, it is no formula.
        {"of: bound to another namespace, in a number style",
         formula("of:=1+1", "5", styled + " xmlns:of=\"urn:example:not-formulas\""), Expect::HandOver},
        // ... except functions computed at every load, and array formulas.
        {"a random number in a number style", formula("of:=RAND()", "0.5", styled), Expect::HandOver},
        {"an array formula", formula("of:=SIN({1;2})", "0.5", matrix), Expect::HandOver},
        {"an array formula in a number style", formula("of:=SIN({1;2})", "0.5", styled + matrix), Expect::HandOver},
        // Text results are shown as stored.
        {"text, stored off", textFormula("of:=CONCATENATE(\"a\";\"b\")", "ax"), Expect::Take},
        {"text from a reference, stored off", textFormula("of:=[$Other.A1]&\"x\"", "zz"), Expect::Take},
        {"an unknown function's text", textFormula("of:=NOSUCHFUNCTION([.A1])", "x"), Expect::Take},
        {"an empty text", textFormula("of:=\"\"", ""), Expect::Either},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = writeFodsMarkup(
            dir.filePath(QStringLiteral("formula%1.fods").arg(++n)),
            {{"S",
              {"<table:table-cell office:value-type=\"float\" office:value=\"2\"/>" + c.cell,
               "<table:table-cell office:value-type=\"float\" office:value=\"1.25\"/>"}},
             {"Other", {"<table:table-cell office:value-type=\"float\" office:value=\"7\"/>"}}},
            "<number:number-style style:name=\"N2\"><number:number number:decimal-places=\"2\" "
            "number:min-integer-digits=\"1\"/></number:number-style>"
            "<style:style style:name=\"ce1\" style:family=\"table-cell\" style:data-style-name=\"N2\"/>");
        const odf::Book book = odf::readBook(path);
        const auto document = sharedOffice().loadHidden(path);
        const std::vector<office::CellText> office = office::nonEmptyCells(*document->sheet(0));
        document->close();
        if (c.expect == Expect::Take) {
            EXPECT_EQ(book.needsOffice, QString());
        }
        if (c.expect == Expect::HandOver) {
            EXPECT_NE(book.needsOffice, QString());
        }
        if (book.needsOffice.isEmpty()) {
            EXPECT_EQ(odf::officeCells(book.sheets.at(0).cells), office);
        }
    }
}

// Named ranges the reader computes with where they stand for fixed cells of the document; a name
// relative to its base cell, a named expression or a sheet's own names go to the office.
TEST(FormulaResults, NamedRangesOfFixedCellsAreComputed)
{
    const struct {
        const char* what;
        QString names;      // the document's named expressions
        QString localNames; // the sheet's own
        QString formula;
        QString stored;
        bool taken;
    } cases[] = {
        {"a range",
         "<table:named-range table:name=\"Prices\" table:base-cell-address=\"$S.$A$1\" "
         "table:cell-range-address=\"$S.$A$1:.$A$2\"/>",
         "", "of:=SUM(Prices)*2", "6.5", true},
        {"a cell of another sheet, named in another case",
         "<table:named-range table:name=\"Rate\" table:base-cell-address=\"$Other.$A$1\" "
         "table:cell-range-address=\"$Other.$A$1\"/>",
         "", "of:=rate+[.A1]", "9", true},
        {"a range relative to its base cell",
         "<table:named-range table:name=\"Left\" table:base-cell-address=\"$S.$B$1\" "
         "table:cell-range-address=\"$S.A1\"/>",
         "", "of:=Left+1", "3", false},
        {"a named expression",
         "<table:named-expression table:name=\"Two\" table:base-cell-address=\"$S.$A$1\" table:expression=\"of:=2\"/>",
         "", "of:=Two+1", "3", false},
        {"a sheet's own name",
         "<table:named-range table:name=\"Prices\" table:base-cell-address=\"$S.$A$1\" "
         "table:cell-range-address=\"$S.$A$1:.$A$2\"/>",
         "<table:named-expressions><table:named-range table:name=\"Prices\" table:base-cell-address=\"$S.$A$1\" "
         "table:cell-range-address=\"$S.$A$2\"/></table:named-expressions>",
         "of:=SUM(Prices)*2", "6.5", false},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = writeFodsMarkup(
            dir.filePath(QStringLiteral("names%1.fods").arg(++n)),
            {{"S",
              {"<table:table-cell office:value-type=\"float\" office:value=\"2\"/>" + formula(c.formula, c.stored),
               "<table:table-row><table:table-cell office:value-type=\"float\" "
               "office:value=\"1.25\"/></table:table-row>" +
                   c.localNames}},
             {"Other", {"<table:table-cell office:value-type=\"float\" office:value=\"7\"/>"}}});
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QString xml = QString::fromUtf8(file.readAll());
        file.close();
        xml.replace("</office:spreadsheet>",
                    "<table:named-expressions>" + c.names + "</table:named-expressions></office:spreadsheet>");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(xml.toUtf8());
        file.close();
        const odf::Book book = odf::readBook(path);
        EXPECT_EQ(book.needsOffice.isEmpty(), c.taken) << book.needsOffice.toStdString();
        if (book.needsOffice.isEmpty()) {
            const auto document = sharedOffice().loadHidden(path);
            EXPECT_EQ(odf::officeCells(book.sheets.at(0).cells), office::nonEmptyCells(*document->sheet(0)));
            document->close();
        }
    }
}

// SUBTOTAL as the function it names, with the format of its kind (a sum's from the first number of
// a range, unlike SUM's), where nothing is left out of it; hidden rows, other subtotals and
// functions the reader does not compute go to the office.
TEST(FormulaResults, SubtotalsAreComputedWhereNothingIsLeftOut)
{
    const QString styles =
        "<number:currency-style style:name=\"N1\"><number:currency-symbol>$</number:currency-symbol><number:number "
        "number:decimal-places=\"2\" number:min-integer-digits=\"1\"/></number:currency-style>"
        "<number:percentage-style style:name=\"N2\"><number:number number:decimal-places=\"1\" "
        "number:min-integer-digits=\"1\"/><number:text>%</number:text></number:percentage-style>"
        "<number:date-style style:name=\"N3\"><number:year number:style=\"long\"/><number:text>-</number:text>"
        "<number:month number:style=\"long\"/><number:text>-</number:text><number:day number:style=\"long\"/>"
        "</number:date-style><style:style style:name=\"c1\" style:family=\"table-cell\" style:data-style-name=\"N1\"/>"
        "<style:style style:name=\"c2\" style:family=\"table-cell\" style:data-style-name=\"N2\"/>"
        "<style:style style:name=\"c3\" style:family=\"table-cell\" style:data-style-name=\"N3\"/>";
    // Columns A to E: currencies, percentages, dates, plain numbers, texts.
    QStringList data;
    const char* const dates[] = {"2020-01-02", "2020-01-03", "2020-01-05"};
    int r = 0;
    for (const char* value : {"1.5", "2.25", "40"})
        data << QStringLiteral("<table:table-cell table:style-name=\"c1\" office:value-type=\"currency\" "
                               "office:currency=\"USD\" office:value=\"%1\"/><table:table-cell "
                               "table:style-name=\"c2\" office:value-type=\"percentage\" office:value=\"%1\"/>"
                               "<table:table-cell table:style-name=\"c3\" office:value-type=\"date\" "
                               "office:date-value=\"%2\"/><table:table-cell office:value-type=\"float\" "
                               "office:value=\"%1\"/><table:table-cell office:value-type=\"string\"><text:p>t"
                               "</text:p></table:table-cell>")
                    .arg(QLatin1String(value), QLatin1String(dates[r++]));
    const struct {
        const char* formula;
        const char* stored;
        bool take;
    } cases[] = {
        {"of:=SUBTOTAL(9;[.A1:.A3])", "43.75", true},
        {"of:=SUBTOTAL(109;[.B1:.B3])", "43.75", true},
        {"of:=SUBTOTAL(1;[.A1:.A3])", "14.583333333333334", true},
        {"of:=SUBTOTAL(2;[.A1:.E3])", "12", true},
        {"of:=SUBTOTAL(3;[.A1:.E3])", "15", true},
        {"of:=SUBTOTAL(4;[.C1:.C3])", "43835", true},
        {"of:=SUBTOTAL(105;[.B1:.B3])", "1.5", true},
        {"of:=SUBTOTAL(9;[.A1:.D3])", "131631.25", true},
        {"of:=SUBTOTAL(9;[.C1:.D3])", "131543.75", true},
        {"of:=SUBTOTAL(9;[.D1:.D3];[.A1:.A3])", "87.5", true},
        {"of:=SUBTOTAL(9;[.E1:.E3])", "0", true},
        {"of:=SUBTOTAL(7;[.A1:.A3])", "21.5", false},
        {"of:=SUBTOTAL(9;5)", "5", false},
        {"of:=SUBTOTAL(9;[.A1:.A3])+SUBTOTAL(9;[.D1:.D3])", "87.5", false},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        QStringList rows = data;
        rows << formula(QString::fromLatin1(c.formula), QString::fromLatin1(c.stored));
        const QString path =
            writeFodsMarkup(dir.filePath(QStringLiteral("subtotal%1.fods").arg(++n)), {{"S", rows}}, styles);
        expectTakenAsInTheOffice(path, c.take);
    }
    // A hidden row, which SUBTOTAL leaves out.
    QStringList hidden = data;
    hidden[1].prepend("<table:table-row table:visibility=\"collapse\">").append("</table:table-row>");
    hidden << formula("of:=SUBTOTAL(9;[.D1:.D3])", "41.5");
    EXPECT_EQ(odf::readBook(writeFodsMarkup(dir.filePath("hidden.fods"), {{"S", hidden}}, styles)).needsOffice,
              QStringLiteral("a formula with SUBTOTAL on a sheet with hidden rows"));
}

// A sum takes its range's format from the last cell, empty or not: an empty cell shows its column's
// style in the rows the file has, not past them; one with a style of its own is left to the office,
// and so only where the range reaches it.
TEST(FormulaResults, ASumsFormatComesOfItsLastCellInTheRowsTheFileHas)
{
    const QString styles = "<number:currency-style style:name=\"N1\"><number:number number:decimal-places=\"2\" "
                           "number:min-integer-digits=\"1\"/><number:text> </number:text><number:currency-symbol>€"
                           "</number:currency-symbol></number:currency-style><style:style style:name=\"cur\" "
                           "style:family=\"table-cell\" style:data-style-name=\"N1\"/>";
    const QString columns = "<table:table-column/><table:table-column table:default-cell-style-name=\"cur\"/>"
                            "<table:table-column/>";
    const QString plainThree = "<table:table-cell table:style-name=\"Default\" office:value-type=\"float\" "
                               "office:value=\"3\"/>";
    auto sum = [](const char* range, const char* stored) {
        return formula(QStringLiteral("of:=SUM(%1)").arg(QLatin1String(range)), QLatin1String(stored));
    };
    auto emptyRows = [](int n) {
        return QStringLiteral("<table:table-row table:number-rows-repeated=\"%1\"><table:table-cell "
                              "table:number-columns-repeated=\"3\"/></table:table-row>")
            .arg(n);
    };
    const QString styledEmptyElsewhere =
        "<table:table-row><table:table-cell/><table:table-cell/><table:table-cell table:style-name=\"cur\"/>"
        "</table:table-row>";
    const struct {
        const char* what;
        QStringList rows;
        bool take;
    } cases[] = {
        {"an empty range past the rows", {sum("[.B1:.B5]", "0")}, true},
        {"a whole column past the rows", {sum("[.B$1:.B$1048576]", "0")}, true},
        {"a last cell past the rows", {sum("[.B1:.B5]", "3") + plainThree}, true},
        {"a last cell past the rows, one short", {sum("[.B1:.B5]", "3") + plainThree, emptyRows(3)}, true},
        {"a last cell in the rows", {sum("[.B1:.B5]", "3") + plainThree, emptyRows(4)}, true},
        {"a last cell in a million rows", {sum("[.B1:.B5]", "3") + plainThree, emptyRows(1048575)}, true},
        {"a styled empty cell elsewhere", {sum("[.B$1:.B$1048576]", "3") + plainThree, styledEmptyElsewhere}, true},
        {"a styled empty cell the range ends on", {sum("[.C1:.C2]", "0") + plainThree, styledEmptyElsewhere}, false},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = writeFodsMarkup(dir.filePath(QStringLiteral("last%1.fods").arg(++n)),
                                             {{"S", QStringList{columns} + c.rows}}, styles);
        expectTakenAsInTheOffice(path, c.take);
    }
}

// A formula the office computes again (a text without its separate value, an error) under a text
// style of the text alone, a four-part format's too: the text or the error as it is.
TEST(FormulaResults, ComputedFormulasUnderATextStyleOfTheTextAlone)
{
    const QString styles =
        "<number:number-style style:name=\"P0\"><number:number number:decimal-places=\"2\" "
        "number:min-integer-digits=\"1\"/></number:number-style><number:number-style style:name=\"P1\">"
        "<number:text>(</number:text><number:number number:decimal-places=\"1\" number:min-integer-digits=\"1\"/>"
        "<number:text>)</number:text></number:number-style><number:number-style style:name=\"P2\"><number:text>"
        "nothing</number:text></number:number-style><number:text-style style:name=\"F\"><number:text-content/>"
        "<style:map style:condition=\"value()&gt;0\" style:apply-style-name=\"P0\"/><style:map "
        "style:condition=\"value()&lt;0\" style:apply-style-name=\"P1\"/><style:map style:condition=\"value()=0\" "
        "style:apply-style-name=\"P2\"/></number:text-style><number:text-style style:name=\"T\"><number:text-content/>"
        "</number:text-style><style:style style:name=\"four\" style:family=\"table-cell\" "
        "style:data-style-name=\"F\"/><style:style style:name=\"text\" style:family=\"table-cell\" "
        "style:data-style-name=\"T\"/>";
    QStringList rows;
    for (const char* style : {"four", "text"}) {
        const QString at = QStringLiteral(" table:style-name=\"%1\"").arg(QLatin1String(style));
        rows << QStringLiteral("<table:table-cell%1 table:formula=\"of:=&quot;a&quot;&amp;&quot;b&quot;\" "
                               "office:value-type=\"string\"><text:p>ab</text:p></table:table-cell>"
                               "<table:table-cell%1 table:formula=\"of:=1/0\" office:value-type=\"float\" "
                               "office:value=\"0\"><text:p>#DIV/0!</text:p></table:table-cell>"
                               "<table:table-cell%1 table:formula=\"of:=NA()\" office:value-type=\"float\" "
                               "office:value=\"0\"><text:p>#N/A</text:p></table:table-cell>")
                    .arg(at);
    }
    QTemporaryDir dir;
    const QString path = writeFodsMarkup(dir.filePath("textstyle.fods"), {{"S", rows}}, styles);
    expectTakenAsInTheOffice(path, true);
}

// With the precision shown the office computes with values rounded to their formats' places: the
// reader computes only where no number changes so (whole numbers in formats of plain digits).
TEST(FormulaResults, ThePrecisionShownIsComputedWhereItChangesNothing)
{
    const QString styles = "<number:number-style style:name=\"N1\"><number:number number:decimal-places=\"1\" "
                           "number:min-integer-digits=\"1\"/></number:number-style>"
                           "<style:style style:name=\"one\" style:family=\"table-cell\" style:data-style-name=\"N1\"/>";
    const struct {
        const char* what;
        QString cells;
        bool take;
    } cases[] = {
        {"whole numbers",
         "<table:table-cell office:value-type=\"float\" office:value=\"4\"/><table:table-cell table:style-name=\"one\" "
         "office:value-type=\"float\" office:value=\"3\"/>" +
             formula("of:=[.A1]*[.B1]", "12"),
         true},
        {"a number the format rounds",
         "<table:table-cell office:value-type=\"float\" office:value=\"4\"/><table:table-cell table:style-name=\"one\" "
         "office:value-type=\"float\" office:value=\"1.25\"/>" +
             formula("of:=[.A1]*[.B1]", "5.2"),
         false},
        {"a result with a fraction",
         "<table:table-cell office:value-type=\"float\" office:value=\"3\"/>" + formula("of:=[.A1]/2", "1.5"), false},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path =
            writeFodsMarkup(dir.filePath(QStringLiteral("shown%1.fods").arg(++n)), {{"S", {c.cells}}}, styles);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QString xml = QString::fromUtf8(file.readAll());
        file.close();
        xml.replace("<office:spreadsheet>",
                    "<office:spreadsheet><table:calculation-settings table:precision-as-shown=\"true\"/>");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(xml.toUtf8());
        file.close();
        expectTakenAsInTheOffice(path, c.take);
    }
}

// Of two operands' errors the office keeps the stronger (a computed error, then a cell's error or
// text, then a text written in the formula), of two alike the left one.
TEST(FormulaResults, TheStrongerErrorOfTwoOperandsWins)
{
    const struct {
        const char* formula;
        const char* error;
    } cases[] = {
        {"of:=[.A1]/[.B1]", "#VALUE!"},  {"of:=[.B1]/[.A1]", "#N/A"},    {"of:=[.A1]+[.B1]", "#VALUE!"},
        {"of:=[.B1]+[.A1]", "#N/A"},     {"of:=[.A1]*[.B1]", "#VALUE!"}, {"of:=\"x\"/NA()", "#N/A"},
        {"of:=NA()/\"x\"", "#N/A"},      {"of:=[.A1]-1/0", "#DIV/0!"},   {"of:=1/0-[.A1]", "#DIV/0!"},
        {"of:=[.B1]-1/0", "#DIV/0!"},    {"of:=\"x\"/[.B1]", "#N/A"},    {"of:=[.B1]/\"x\"", "#N/A"},
        {"of:=[.A1]/NA()", "#N/A"},      {"of:=NA()/[.A1]", "#N/A"},     {"of:=[.C1]/[.B1]", "#DIV/0!"},
        {"of:=[.B1]/[.C1]", "#N/A"},     {"of:=[.A1]/[.C1]", "#VALUE!"}, {"of:=[.C1]/[.A1]", "#DIV/0!"},
        {"of:=-[.A1]+[.B1]", "#VALUE!"},
    };
    QStringList rows = {"<table:table-cell office:value-type=\"string\"><text:p>stale</text:p></table:table-cell>"
                        "<table:table-cell table:formula=\"of:=NA()\" office:value-type=\"float\" office:value=\"0\">"
                        "<text:p>#N/A</text:p></table:table-cell><table:table-cell table:formula=\"of:=1/0\" "
                        "office:value-type=\"float\" office:value=\"0\"><text:p>#DIV/0!</text:p></table:table-cell>"};
    for (const auto& c : cases)
        rows << QStringLiteral("<table:table-cell table:formula=\"%1\" office:value-type=\"float\" office:value=\"0\">"
                               "<text:p>%2</text:p></table:table-cell>")
                    .arg(QString::fromLatin1(c.formula).toHtmlEscaped(), QLatin1String(c.error));
    QTemporaryDir dir;
    const QString path = writeFodsMarkup(dir.filePath("errors.fods"), {{"S", rows}});
    expectTakenAsInTheOffice(path, true);
}

} // namespace
