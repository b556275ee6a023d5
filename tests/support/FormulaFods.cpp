/*
 * Generates spreadsheets with formulas from a seed and an index, has the office write them, reads
 * the office's markup back and derives variants from it. Generator writes a flat .fods: typed
 * inputs in Sheet1's columns A and B and in a 3×3 block on Sheet2, then formula cells from column
 * C onwards. A random rank over the formula slots lets a formula name only formulas of lower rank,
 * except in a deliberate cycle. convertWithOffice runs the office headless to rewrite a batch of
 * files. layoutOf locates cells and data-styled cell styles by scanning tags, and deriveVariant
 * rewrites only the formula cells it finds there (style removed, calcext dropped, stale results).
 * explainFormulaCell prints a cell's markup and the markup of every cell its formula names.
 */
#include "FormulaFods.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <random>
#include <stdexcept>

namespace {

// ---------------------------------------------------------------- the cells' formats

const char* const kDataStyles =
    "<number:number-style style:name=\"N3\"><number:number number:decimal-places=\"3\" "
    "number:min-integer-digits=\"1\"/></number:number-style>"
    "<number:date-style style:name=\"D1\"><number:year number:style=\"long\"/><number:text>-</number:text>"
    "<number:month number:style=\"long\"/><number:text>-</number:text><number:day number:style=\"long\"/>"
    "</number:date-style>"
    "<number:time-style style:name=\"T1\"><number:hours number:style=\"long\"/><number:text>:</number:text>"
    "<number:minutes number:style=\"long\"/><number:text>:</number:text><number:seconds number:style=\"long\"/>"
    "</number:time-style>"
    "<number:date-style style:name=\"DT1\"><number:year number:style=\"long\"/><number:text>-</number:text>"
    "<number:month number:style=\"long\"/><number:text>-</number:text><number:day number:style=\"long\"/>"
    "<number:text> </number:text><number:hours number:style=\"long\"/><number:text>:</number:text>"
    "<number:minutes number:style=\"long\"/><number:text>:</number:text><number:seconds number:style=\"long\"/>"
    "</number:date-style>"
    "<number:percentage-style style:name=\"P1\"><number:number number:decimal-places=\"1\" "
    "number:min-integer-digits=\"1\"/><number:text>%</number:text></number:percentage-style>"
    "<number:currency-style style:name=\"C2\"><number:currency-symbol number:language=\"en\" "
    "number:country=\"US\">$</number:currency-symbol><number:number number:decimal-places=\"2\" "
    "number:min-integer-digits=\"1\" number:grouping=\"true\"/></number:currency-style>"
    "<number:currency-style style:name=\"C3\"><number:currency-symbol number:language=\"en\" "
    "number:country=\"US\">$</number:currency-symbol><number:number number:decimal-places=\"3\" "
    "number:min-integer-digits=\"1\" number:grouping=\"true\"/></number:currency-style>"
    "<number:boolean-style style:name=\"B1\"><number:boolean/></number:boolean-style>";

// Cell styles of those formats, and one without any (the general format, as if no style).
const char* const kCellStyles[][2] = {
    {"ceN3", "N3"}, {"ceD", "D1"},  {"ceT", "T1"}, {"ceDT", "DT1"},  {"ceP", "P1"},
    {"ceC2", "C2"}, {"ceC3", "C3"}, {"ceB", "B1"}, {"ceG", nullptr},
};

// Writes one automatic table-cell style per kCellStyles entry; ceG carries no
// style:data-style-name, so a cell under it shows the general format. For example {"ceN3", "N3"}
// becomes <style:style style:name="ceN3" style:family="table-cell" style:data-style-name="N3"/>.
QString cellStyles()
{
    QString xml;
    for (const auto& [name, data] : kCellStyles)
        xml += data ? QStringLiteral("<style:style style:name=\"%1\" style:family=\"table-cell\" "
                                     "style:data-style-name=\"%2\"/>")
                          .arg(QLatin1String(name), QLatin1String(data))
                    : QStringLiteral("<style:style style:name=\"%1\" style:family=\"table-cell\"/>")
                          .arg(QLatin1String(name));
    return xml;
}

// The calculation settings a file carries: none (the format's defaults: case-sensitive, regular
// expressions in criteria), the office's own for a new document (wildcards), and without case.
const char* const kSettings[] = {
    "",
    "<table:calculation-settings table:automatic-find-labels=\"false\" table:use-regular-expressions=\"false\" "
    "table:use-wildcards=\"true\"/>",
    "<table:calculation-settings table:case-sensitive=\"false\" table:automatic-find-labels=\"false\" "
    "table:use-regular-expressions=\"false\" table:use-wildcards=\"true\"/>",
};

// ---------------------------------------------------------------- typed input cells

enum class Kind { Number, Text, Logical, Date, Empty };

// One generated input cell: kind lets reference() look for an input of the wanted type, xml is the
// complete table-cell element written into the sheet.
struct Input {
    Kind kind = Kind::Empty;
    QString xml;
};

// Wraps text in a text:p with markup characters escaped; an empty text gives <text:p/>. Only the
// first leading and the last trailing blank become <text:s/>, so " 7 " becomes
// <text:p><text:s/>7<text:s/></text:p>.
QString paragraph(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("<text:p/>");
    QString xml = text.toHtmlEscaped();
    // Leading and trailing blanks would be dropped as layout.
    if (xml.startsWith(QLatin1Char(' ')))
        xml.replace(0, 1, QStringLiteral("<text:s/>"));
    if (xml.endsWith(QLatin1Char(' ')))
        xml.replace(xml.size() - 1, 1, QStringLiteral("<text:s/>"));
    return QStringLiteral("<text:p>") + xml + QStringLiteral("</text:p>");
}

// The style attribute is left out when style is empty; valueAttributes is appended as given, so
// the caller quotes and escapes it. valueCell("ceN3", "float", "office:value=\"2.5\"") yields
// <table:table-cell table:style-name="ceN3" office:value-type="float" office:value="2.5"/>.
QString valueCell(const QString& style, const QString& type, const QString& valueAttributes)
{
    QString xml = QStringLiteral("<table:table-cell");
    if (!style.isEmpty())
        xml += QStringLiteral(" table:style-name=\"%1\"").arg(style);
    return xml + QStringLiteral(" office:value-type=\"%1\" %2/>").arg(type, valueAttributes);
}

// Expressions of one kind, built from the file's cells and literals.
enum class Want { Number, Text, Logical, Any };

// A rectangle for a formula to name: top and left are zero-based, rows and columns its size, and
// text the reference as written into the formula, filled in through named().
struct Range {
    QString sheet; // "." or "$Sheet2."
    int top = 0, left = 0, rows = 1, columns = 1;
    QString text = {};
};

// An entry of the function table: compound() keeps only the entries whose result matches the
// wanted kind, and call() expands args into argument expressions.
struct Function {
    const char* name;
    Want result;
    // Argument codes: N number, T text, L logical, A any, R range, V range or number, W range or
    // anything, X range or logical, g a reference, and literals of sensible size: i digits,
    // k count, s position, c character code, e exponent, y m D year month day, h M S hour minute
    // second, d a date or time, w weekday type, C a criterion, u a text that is mostly a number. "?" makes the code
    // before it optional, "+" repeats it one to three times.
    const char* args;
};

// The functions a formula may call directly; IF, IFERROR, CHOOSE and the lookups are built
// separately by special(). NA is reached only when any kind is wanted.
const Function kFunctions[] = {
    {"SUM", Want::Number, "V+"},
    {"AVERAGE", Want::Number, "V+"},
    {"MIN", Want::Number, "V+"},
    {"MAX", Want::Number, "V+"},
    {"COUNT", Want::Number, "W+"},
    {"COUNTA", Want::Number, "W+"},
    {"ABS", Want::Number, "N"},
    {"ROUND", Want::Number, "Ni"},
    {"ROUNDUP", Want::Number, "Ni"},
    {"ROUNDDOWN", Want::Number, "Ni"},
    {"TRUNC", Want::Number, "Ni?"},
    {"INT", Want::Number, "N"},
    {"MOD", Want::Number, "NN"},
    {"SIGN", Want::Number, "N"},
    {"SQRT", Want::Number, "N"},
    {"POWER", Want::Number, "Ne"},
    {"PI", Want::Number, ""},
    {"ROW", Want::Number, "g?"},
    {"COLUMN", Want::Number, "g?"},
    {"ROWS", Want::Number, "R"},
    {"COLUMNS", Want::Number, "R"},
    {"LEN", Want::Number, "T"},
    {"FIND", Want::Number, "TTs?"},
    {"SEARCH", Want::Number, "TTs?"},
    {"VALUE", Want::Number, "u"},
    {"CODE", Want::Number, "T"},
    {"DATE", Want::Number, "ymD"},
    {"YEAR", Want::Number, "d"},
    {"MONTH", Want::Number, "d"},
    {"DAY", Want::Number, "d"},
    {"HOUR", Want::Number, "d"},
    {"MINUTE", Want::Number, "d"},
    {"SECOND", Want::Number, "d"},
    {"WEEKDAY", Want::Number, "dw?"},
    {"TIME", Want::Number, "hMS"},
    {"COUNTIF", Want::Number, "RC"},
    {"SUMIF", Want::Number, "RC"},
    {"CONCATENATE", Want::Text, "A+"},
    {"LEFT", Want::Text, "Tk?"},
    {"RIGHT", Want::Text, "Tk?"},
    {"MID", Want::Text, "Tsk"},
    {"UPPER", Want::Text, "T"},
    {"LOWER", Want::Text, "T"},
    {"TRIM", Want::Text, "T"},
    {"SUBSTITUTE", Want::Text, "TTT"},
    {"REPT", Want::Text, "Tk"},
    {"T", Want::Text, "A"},
    {"CHAR", Want::Text, "c"},
    {"AND", Want::Logical, "X+"},
    {"OR", Want::Logical, "X+"},
    {"NOT", Want::Logical, "L"},
    {"TRUE", Want::Logical, ""},
    {"FALSE", Want::Logical, ""},
    {"ISERROR", Want::Logical, "A"},
    {"ISNA", Want::Logical, "A"},
    {"ISBLANK", Want::Logical, "g"},
    {"ISNUMBER", Want::Logical, "A"},
    {"ISTEXT", Want::Logical, "A"},
    {"EXACT", Want::Logical, "TT"},
    {"NA", Want::Any, ""},
};

// Linear search by exact name; a name not in kFunctions throws std::logic_error carrying the name.
const Function& function(const char* name)
{
    for (const Function& f : kFunctions)
        if (std::strcmp(f.name, name) == 0)
            return f;
    throw std::logic_error(name);
}

// Zero-based column to letters in bijective base 26: for column 27, c = 28 gives 'B', then c = 1
// gives 'A', so "AB"; column 0 gives "A".
QString columnName(int column)
{
    QString name;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        name.prepend(QChar(u'A' + (c - 1) % 26));
    return name;
}

// Builds one file: make() draws everything from rng_ in a fixed order and fills file_, so a
// Generator is used for one make() call only.
class Generator {
public:
    Generator(unsigned seed, int index);
    FormulaFods make();

private:
    // Sheet1 holds inputs in columns A and B, formulas in C onwards; Sheet2 a small block.
    static constexpr int kInputColumns = 2;
    static constexpr int kOtherRows = 3, kOtherColumns = 3;
    static constexpr int kMaxDepth = 4;

    // Every random choice for the file comes from this one engine, so the order of draws decides
    // the file.
    std::mt19937 rng_;
    FormulaFods file_;
    // Sizes of Sheet1's input block and of the formula block, set at the start of make().
    int inputRows_ = 0, formulaRows_ = 0, formulaColumns_ = 0;
    // Stored column-major: the input of column c and row r sits at c * inputRows_ + r.
    std::vector<Input> inputs_;    // Sheet1's, column by column
    // A permutation of 0 .. slots - 1, indexed by slot: ranks order the formulas so that
    // references between them form no cycle, except through the self-references of the cycle case.
    std::vector<int> rank_;        // a formula names formulas of lower rank only
    // Lets formulaReference() and range() compare ranks against the formula under construction.
    int slot_ = 0;                 // the formula being written
    // Points at the cells list of the formula under construction while formulaCell() runs and is
    // null otherwise; every reference and range drawn for that formula is appended through
    // named().
    QStringList* named_ = nullptr; // its references

    // A uniform integer from 0 to n - 1; n must be at least 1.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool chance(int percent) { return below(100) < percent; }
    // Picks one element of a built-in array or braced list uniformly; a value listed twice is
    // twice as likely.
    template <typename T, size_t N> const T& oneOf(const T (&items)[N]) { return items[below(int(N))]; }

    Input input();
    QString sheet1();
    QString sheet2();
    QString formulaCell(int slot);

    QString expression(Want want, int depth);
    QString leaf(Want want);
    QString literal(Want want);
    QString reference(Want want, bool dates = false);
    QString formulaReference();
    Range range(bool oneDimensional = false);
    QString compound(Want want, int depth);
    QString operation(Want want, int depth);
    QString call(const Function& function, int depth);
    QString argument(QChar code, int depth);
    QString smallLiteral(QChar code);
    QString special(Want want, int depth);
    QString lookup(int depth);
    // Records the reference text on the current formula and returns the range carrying that text.
    Range named(Range range, const QString& reference)
    {
        range.text = named(reference);
        return range;
    }
    QString member(const Range& range, bool firstRow);
    // Appends the reference to the current formula's list, duplicates included, so
    // explainFormulaCell can show the cells it reaches.
    QString named(const QString& reference)
    {
        named_->append(reference);
        return reference;
    }
    // Slots run down each formula column first: with formulaRows_ = 3, slot 4 is row 1 in the
    // second formula column, which slotColumn puts at sheet column 3 (D) after the two input
    // columns.
    int slotOf(int column, int row) const { return column * formulaRows_ + row; }
    int slotRow(int slot) const { return slot % formulaRows_; }
    int slotColumn(int slot) const { return kInputColumns + slot / formulaRows_; }
};

// The seed, the index and a fixed constant feed one seed_seq, so each (seed, index) pair gets its
// own stream and the same pair writes the same file again.
Generator::Generator(unsigned seed, int index)
{
    std::seed_seq sequence{seed, unsigned(index), 0x666f726du};
    rng_.seed(sequence);
    file_.seed = seed;
    file_.index = index;
}

// Chooses one of 16 cases: plain floats 3 of 16, text 3 of 16, empty 2 of 16, and one each for
// ceN3 floats, dates under ceD, dates under ceG or no style, times, date-times, percentages,
// currency and booleans. Kind::Date covers dates, times and date-times alike.
Input Generator::input()
{
    static const char* const numbers[] = {"0",       "1",     "2",      "3",          "7",       "42",
                                          "100",     "-1",    "-5",     "2.5",        "0.1",     "-0.75",
                                          "3.14159", "1.005", "12.345", "98765.4321", "-0.0003", "0.5"};
    // Numbers the general format shows in scientific notation, in few files: the reader leaves
    // those to the office, and a file with one proves nothing else.
    static const char* const extremes[] = {"1E+15", "123456789012", "0.000012", "1E-07"};
    static const char* const texts[] = {"abc", "Abc", "", "3", "2.5", " 7 ", "x y"};
    static const char* const dates[] = {"2021-03-14", "2020-02-29", "1999-12-31", "2024-01-01", "1900-03-01"};
    static const char* const times[] = {"PT06H30M00S", "PT12H00M00S", "PT23H59M59S", "PT00H00M30S", "PT01H02M03S"};
    static const char* const dateTimes[] = {"2021-03-14T06:30:00", "2020-02-29T12:00:00", "2024-01-01T00:00:01"};
    static const char* const fractions[] = {"0.125", "1", "-0.05", "0.5", "2.5", "0"};
    static const char* const amounts[] = {"12.5", "-3", "1234.5678", "0.1", "0", "99.995"};
    const auto value = [&](const char* v) { return QStringLiteral("office:value=\"%1\"").arg(QLatin1String(v)); };
    const auto date = [&](const char* v) { return QStringLiteral("office:date-value=\"%1\"").arg(QLatin1String(v)); };
    switch (below(16)) {
    case 0:
    case 1:
    case 2:
        // Extremes come in only 3% of plain floats.
        return {Kind::Number, valueCell({}, "float", value(chance(3) ? oneOf(extremes) : oneOf(numbers)))};
    case 3:
        return {Kind::Number, valueCell("ceN3", "float", value(oneOf(numbers)))};
    case 4:
        return {Kind::Date, valueCell("ceD", "date", date(oneOf(dates)))};
    case 5:
        // A date value shown without any data style, either under the general style or with no
        // style at all.
        return {Kind::Date, valueCell(chance(50) ? "ceG" : "", "date", date(oneOf(dates)))};
    case 6:
        return {Kind::Date,
                valueCell("ceT", "time", QStringLiteral("office:time-value=\"%1\"").arg(QLatin1String(oneOf(times))))};
    case 7:
        return {Kind::Date, valueCell(chance(70) ? "ceDT" : "", "date", date(oneOf(dateTimes)))};
    case 8:
        return {Kind::Number, valueCell("ceP", "percentage", value(oneOf(fractions)))};
    case 9:
        // Currency cells carry office:currency="USD" after the value, under a two- or
        // three-decimal currency style.
        return {Kind::Number, valueCell(chance(70) ? "ceC2" : "ceC3", "currency",
                                        value(oneOf(amounts)) + QStringLiteral(" office:currency=\"USD\""))};
    case 10:
        return {Kind::Logical,
                valueCell(chance(50) ? "ceB" : "", "boolean",
                          QStringLiteral("office:boolean-value=\"%1\"").arg(chance(50) ? "true" : "false"))};
    case 11:
    case 12:
    case 13: {
        const QString text = QLatin1String(oneOf(texts));
        // A string cell has no style and no office:string-value; its text is only in the
        // paragraph.
        return {Kind::Text, QStringLiteral("<table:table-cell office:value-type=\"string\">") + paragraph(text) +
                                QStringLiteral("</table:table-cell>")};
    }
    default:
        return {Kind::Empty, QStringLiteral("<table:table-cell/>")};
    }
}

// Writes the formula of one slot: slot_ and named_ are set before the expression is drawn, since
// references and ranges read them, and the finished Formula is copied into file_.formulas. named_
// is reset afterwards because it points at this local Formula.
QString Generator::formulaCell(int slot)
{
    slot_ = slot;
    FormulaFods::Formula formula;
    formula.row = slotRow(slot);
    formula.column = slotColumn(slot);
    named_ = &formula.cells;
    QString expression;
    // Only with the file's cycle flag, and only for the slot of rank 0: the formula names its own
    // cell. With formulaRows_ = 3 and the formula at C2 that is either an expression plus [.C2] or
    // SUM([.C1:.C3]).
    if (file_.cycle && rank_[size_t(slot)] == 0) {
        // Its own cell, alone or inside a range.
        const QString self = QStringLiteral("[.%1%2]").arg(columnName(formula.column)).arg(formula.row + 1);
        expression =
            chance(50) ? this->expression(Want::Number, 1) + QStringLiteral("+") + named(self)
                       : QStringLiteral("SUM(%1)").arg(named(
                             QStringLiteral("[.%1%2:.%1%3]").arg(columnName(formula.column)).arg(1).arg(formulaRows_)));
    } else {
        // Number is listed twice, so numeric formulas are drawn two times in five.
        expression = this->expression(oneOf({Want::Number, Want::Number, Want::Text, Want::Logical, Want::Any}), 0);
    }
    // Six in a hundred formulas use the oooc:= prefix; deriveVariant puts that text back after the
    // office rewrites it.
    formula.formula = (chance(6) ? QStringLiteral("oooc:=") : QStringLiteral("of:=")) + expression;
    const int style = below(100);
    static const char* const styled[] = {"ceN3", "ceD", "ceP", "ceN3", "ceC2"};
    // 65% without a style, 10% under ceG and 25% under one of styled, where ceN3 is twice as
    // likely as the others.
    formula.style = style < 65 ? QString() : style < 75 ? QStringLiteral("ceG") : QLatin1String(oneOf(styled));
    QString xml = QStringLiteral("<table:table-cell");
    if (!formula.style.isEmpty())
        xml += QStringLiteral(" table:style-name=\"%1\"").arg(formula.style);
    // The formula is escaped for the attribute, since literals hold quotes and comparisons hold <
    // and >.
    xml += QStringLiteral(" table:formula=\"%1\"/>").arg(formula.formula.toHtmlEscaped());
    file_.formulas.push_back(formula);
    named_ = nullptr;
    return xml;
}

// Rows run to the larger of the two blocks: rows past the inputs get empty A and B cells, rows
// past the formulas end after column B. Formulas are written row by row though slots are numbered
// column by column; ranks make the order of writing irrelevant to which formula may name which.
QString Generator::sheet1()
{
    QString xml = QStringLiteral("<table:table table:name=\"Sheet1\">");
    const int rows = std::max(inputRows_, formulaRows_);
    for (int row = 0; row < rows; ++row) {
        xml += QStringLiteral("<table:table-row>");
        for (int column = 0; column < kInputColumns; ++column)
            xml += row < inputRows_ ? inputs_[size_t(column) * size_t(inputRows_) + size_t(row)].xml
                                    : QStringLiteral("<table:table-cell/>");
        for (int column = 0; column < formulaColumns_; ++column)
            if (row < formulaRows_)
                xml += formulaCell(column * formulaRows_ + row);
        xml += QStringLiteral("</table:table-row>");
    }
    return xml + QStringLiteral("</table:table>");
}

// Draws nine fresh inputs; these draws come before any of Sheet1's formulas in the engine's
// sequence.
QString Generator::sheet2()
{
    QString xml = QStringLiteral("<table:table table:name=\"Sheet2\">");
    for (int row = 0; row < kOtherRows; ++row) {
        xml += QStringLiteral("<table:table-row>");
        for (int column = 0; column < kOtherColumns; ++column)
            xml += input().xml;
        xml += QStringLiteral("</table:table-row>");
    }
    return xml + QStringLiteral("</table:table>");
}

// The order of draws is part of the file's identity: sizes, inputs, ranks, cycle, settings,
// Sheet2, Sheet1. Reordering them changes every file of a seed.
FormulaFods Generator::make()
{
    // Eight to twelve input rows.
    inputRows_ = 8 + below(5);
    // Small files mostly: one formula the reader cannot take hands its whole file over.
    formulaRows_ = chance(50) ? 1 + below(2) : 3 + below(5);
    // Two formula columns, or three in a quarter of the files.
    formulaColumns_ = chance(25) ? 3 : 2;
    for (int i = 0; i < kInputColumns * inputRows_; ++i)
        inputs_.push_back(input());
    const int formulas = formulaRows_ * formulaColumns_;
    // Ranks start as the identity and are shuffled with the file's engine.
    rank_.resize(size_t(formulas));
    for (int i = 0; i < formulas; ++i)
        rank_[size_t(i)] = i;
    std::shuffle(rank_.begin(), rank_.end(), rng_);
    // Four files in a hundred carry a circular reference.
    file_.cycle = chance(4);
    file_.settings = QLatin1String(oneOf(kSettings));
    const QString other = sheet2(); // written first: its values do not depend on Sheet1's
    const QString first = sheet1();
    // One flat document: data styles and cell styles in the automatic styles, the chosen
    // calculation settings ahead of the tables, Sheet1 before Sheet2 so that Sheet1 is sheet 0 and
    // Sheet2 sheet 1.
    file_.xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                               "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                               "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                               "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
                               "xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\" "
                               "xmlns:of=\"urn:oasis:names:tc:opendocument:xmlns:of:1.2\" "
                               "xmlns:oooc=\"http://openoffice.org/2004/calc\" office:version=\"1.3\" "
                               "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\">\n"
                               "<office:automatic-styles>") +
                QLatin1String(kDataStyles) + cellStyles() +
                QStringLiteral("</office:automatic-styles>\n<office:body><office:spreadsheet>") + file_.settings +
                "\n" + first + "\n" + other +
                QStringLiteral("\n</office:spreadsheet></office:body></office:document>\n");
    return file_;
}

// ---------------------------------------------------------------- expressions

QString Generator::expression(Want want, int depth)
{
    // The chance of a leaf grows with depth and reaches certainty at kMaxDepth: at depth 0 only 8%
    // of expressions are leaves, at depth 3 75%, and depth 4 is always a leaf.
    static const int leafPercent[kMaxDepth] = {8, 35, 55, 75};
    if (depth >= kMaxDepth || chance(leafPercent[depth]))
        return leaf(want);
    return compound(want, depth);
}

QString Generator::leaf(Want want)
{
    // Any is settled here with Number twice as likely as Text or Logical, so literal() and
    // reference() see a concrete kind.
    if (want == Want::Any)
        want = oneOf({Want::Number, Want::Number, Want::Text, Want::Logical});
    // 40% literal, 40% input reference, 20% reference to an earlier formula.
    const int r = below(100);
    if (r < 40)
        return literal(want);
    if (r < 80)
        return reference(want);
    return formulaReference();
}

QString Generator::literal(Want want)
{
    static const char* const numbers[] = {"0",   "1",   "2",   "3",     "5",   "10",  "42",   "-1",    "-7",
                                          "2.5", "0.5", "0.1", "-0.25", "1.5", "100", "3.75", "0.001", "1000000"};
    static const char* const texts[] = {"\"abc\"", "\"Abc\"", "\"\"",    "\"3\"",  "\"2.5\"", "\" 7 \"",
                                        "\"x y\"", "\"b\"",   "\"ABC\"", "\"a*\"", "\"a.c\""};
    switch (want) {
    case Want::Text:
        return QLatin1String(oneOf(texts));
    case Want::Logical:
        // Logicals are written as the calls TRUE() and FALSE().
        return chance(50) ? QStringLiteral("TRUE()") : QStringLiteral("FALSE()");
    default:
        return QLatin1String(oneOf(numbers));
    }
}

// A reference to an input, mostly one of the wanted kind.
QString Generator::reference(Want want, bool dates)
{
    // 12% of references go to a Sheet2 cell, with or without the $ on the sheet name, whatever
    // kind is wanted.
    if (chance(12)) {
        const QString cell = QStringLiteral("%1%2").arg(columnName(below(kOtherColumns))).arg(1 + below(kOtherRows));
        return named((chance(60) ? QStringLiteral("[$Sheet2.") : QStringLiteral("[Sheet2.")) + cell + "]");
    }
    // A number may come from a date or time input: 30% of the time, or 80% where a date argument
    // is wanted.
    const Kind kind = want == Want::Text      ? Kind::Text
                      : want == Want::Logical ? Kind::Logical
                                              : (chance(dates ? 80 : 30) ? Kind::Date : Kind::Number);
    int index = below(int(inputs_.size()));
    // Up to six redraws to land on an input of the wanted kind; the last draw is kept even when it
    // misses, and Any takes the first draw.
    for (int tries = 0; tries < 6 && inputs_[size_t(index)].kind != kind && want != Want::Any; ++tries)
        index = below(int(inputs_.size()));
    // The input's row in the 1-based notation of references, recovered from its column-major
    // index.
    int row = index % inputRows_ + 1;
    if (chance(4))
        row = inputRows_ + 1 + below(3); // below the inputs: empty
    const QString column = columnName(index / inputRows_);
    // One in ten references is absolute in both parts, one in ten only in the column, the rest
    // relative.
    const int dollars = below(10);
    return named(dollars == 0   ? QStringLiteral("[.$%1$%2]").arg(column).arg(row)
                 : dollars == 1 ? QStringLiteral("[.$%1%2]").arg(column).arg(row)
                                : QStringLiteral("[.%1%2]").arg(column).arg(row));
}

// A formula cell computed before this one (of lower rank), wherever it is.
QString Generator::formulaReference()
{
    // Collects every slot whose rank is below the current formula's.
    std::vector<int> earlier;
    for (size_t slot = 0; slot < rank_.size(); ++slot)
        if (rank_[slot] < rank_[size_t(slot_)])
            earlier.push_back(int(slot));
    // The formula of rank 0 has no earlier formula, so it names an input instead.
    if (earlier.empty())
        return reference(Want::Any);
    const int slot = earlier[size_t(below(int(earlier.size())))];
    // Formula cells are on Sheet1, so a sheet-relative reference with the slot's 1-based row is
    // enough.
    return named(QStringLiteral("[.%1%2]").arg(columnName(slotColumn(slot))).arg(slotRow(slot) + 1));
}

Range Generator::range(bool oneDimensional)
{
    // Shapes by draw: below 5 whole columns A or A:B (not for a one-dimensional range), below 20 a
    // Sheet2 block, below 30 a run of earlier formulas, otherwise a block of inputs.
    const int shape = below(100);
    Range range;
    if (shape < 5 && !oneDimensional) { // whole columns: inputs only, and whatever lies below
        const bool two = chance(50);
        // 1048576 rows stands for the whole column, matching the [.A:.A] text.
        range = {".", 0, 0, 1048576, two ? 2 : 1};
        return named(range, two ? QStringLiteral("[.A:.B]") : QStringLiteral("[.A:.A]"));
    }
    if (shape < 20) {
        const bool row = oneDimensional && chance(50);
        // Sheet2 blocks always start at A1; a one-dimensional one is either a single row or a
        // single column.
        range = {"$Sheet2.", 0, 0, row ? 1 : 1 + below(kOtherRows),
                 oneDimensional && !row ? 1 : 1 + below(kOtherColumns)};
    } else if (shape < 30) { // formulas of lower rank, when a run of them lies in one column
        // The run starts at a random row of a random formula column and grows downward while the
        // next slot has lower rank, each step with 70% chance. If the first slot is not of lower
        // rank, no range is set and the input block below is used.
        const int column = below(formulaColumns_), first = below(formulaRows_);
        int last = first;
        while (last + 1 < formulaRows_ && rank_[size_t(slotOf(column, last + 1))] < rank_[size_t(slot_)] && chance(70))
            ++last;
        if (rank_[size_t(slotOf(column, first))] < rank_[size_t(slot_)])
            range = {".", first, kInputColumns + column, last - first + 1, 1};
    }
    // Inputs from one of the first three rows to a row within the inputs; with inputRows_ = 8,
    // first = 2 and a draw of 3 give rows 3 to 6, [.A3:.A6], or [.A3:.B6] when two columns are
    // drawn.
    if (range.sheet.isEmpty()) {
        const int first = below(3), last = first + below(inputRows_ - first);
        range = {".", first, 0, last - first + 1, !oneDimensional && chance(35) ? 2 : 1};
    }
    // Written as [sheet, first column, top row : ., last column, bottom row]; a two-row,
    // three-column Sheet2 block reads [$Sheet2.A1:.C2].
    return named(range, QStringLiteral("[%1%2%3:.%4%5]")
                            .arg(range.sheet, columnName(range.left))
                            .arg(range.top + 1)
                            .arg(columnName(range.left + range.columns - 1))
                            .arg(range.top + range.rows));
}

// One of the range's cells, mostly of its first row or column, as a lookup's value.
QString Generator::member(const Range& range, bool firstRow)
{
    // A cell of the top row when firstRow is set, as HLOOKUP and a one-row MATCH search it;
    // otherwise one of the left column, within at most inputRows_ rows so that a whole-column
    // range yields a row near the inputs.
    const int row = firstRow ? 0 : below(std::min(range.rows, inputRows_)),
              column = firstRow ? below(range.columns) : 0;
    return named(QStringLiteral("[%1%2%3]").arg(range.sheet, columnName(range.left + column)).arg(range.top + row + 1));
}

QString Generator::compound(Want want, int depth)
{
    // 30% operators, 15% IF, IFERROR, CHOOSE or a lookup, 55% a call of a table function whose
    // result is the wanted kind (any function when Any is wanted).
    const int r = below(100);
    if (r < 30)
        return operation(want, depth);
    if (r < 45)
        return special(want, depth);
    std::vector<const Function*> candidates;
    for (const Function& function : kFunctions)
        if (want == Want::Any || function.result == want)
            candidates.push_back(&function);
    return call(*candidates[size_t(below(int(candidates.size())))], depth);
}

// Operators, with or without parentheses, so that precedence counts.
QString Generator::operation(Want want, int depth)
{
    static const char* const arithmetic[] = {"+", "-", "*", "/", "^", "+", "-", "*"};
    static const char* const comparisons[] = {"=", "<>", "<", ">", "<=", ">="};
    // Any is settled evenly here, unlike in leaf().
    if (want == Want::Any)
        want = oneOf({Want::Number, Want::Text, Want::Logical});
    QString xml;
    switch (want) {
    case Want::Text:
        // Text by concatenation; the parts may be of any kind, the right one mostly text.
        xml = expression(Want::Any, depth + 1) + "&" + expression(chance(60) ? Want::Text : Want::Any, depth + 1);
        break;
    case Want::Logical:
        // A comparison of two expressions, each numeric half the time and of any kind otherwise.
        xml = expression(chance(50) ? Want::Number : Want::Any, depth + 1) + QLatin1String(oneOf(comparisons)) +
              expression(chance(50) ? Want::Number : Want::Any, depth + 1);
        break;
    default: {
        // One in ten numbers is a negation, one in ten a postfix percent, the rest a binary
        // operator, with +, - and * twice as likely as / and ^.
        const int form = below(10);
        if (form == 0)
            xml = "-" + expression(Want::Number, depth + 1);
        else if (form == 1)
            xml = expression(Want::Number, depth + 1) + "%";
        else {
            const QString op = QLatin1String(oneOf(arithmetic));
            // Seven in ten powers get an exponent from 0 to 3, which keeps results small.
            const QString right =
                op == "^" && chance(70) ? QString::number(below(4)) : expression(Want::Number, depth + 1);
            xml = expression(Want::Number, depth + 1) + op + right;
        }
    }
    }
    // Parentheses 45% of the time, so that the same operators appear both with and without
    // grouping.
    return chance(45) ? "(" + xml + ")" : xml;
}

QString Generator::call(const Function& function, int depth)
{
    QStringList args;
    const QString codes = QLatin1String(function.args);
    // Each code yields arguments: a code followed by "?" is skipped half the time, one followed by
    // "+" repeats one to three times, and the marker is stepped over. FIND with "TTs?" gets two
    // text expressions and, half the time, a start position.
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const QChar code = codes[i];
        const QChar next = i + 1 < codes.size() ? codes[i + 1] : QChar();
        if (next == u'?' && chance(50)) {
            ++i;
            continue;
        }
        const int times = next == u'+' ? 1 + below(3) : 1;
        for (int t = 0; t < times; ++t)
            args << argument(code, depth);
        if (next == u'?' || next == u'+')
            ++i;
    }
    // Half of the SUMIF calls are rebuilt as a criteria range in column A, a criterion and the sum
    // range over the same rows of column B: first = 2 and last = 5 give
    // SUMIF([.A2:.A5];criterion;[.B2:.B5]).
    if (QLatin1String(function.name) == QLatin1String("SUMIF") && chance(50)) {
        // A sum range beside the criteria's: column B against column A.
        const int first = 1 + below(3), last = first + below(inputRows_ - first + 1);
        args = QStringList{named(QStringLiteral("[.A%1:.A%2]").arg(first).arg(last)), argument(u'C', depth),
                           named(QStringLiteral("[.B%1:.B%2]").arg(first).arg(last))};
    }
    // Arguments are joined with ";", as the of: and oooc: formula syntaxes separate them.
    return QLatin1String(function.name) + "(" + args.join(u';') + ")";
}

QString Generator::argument(QChar code, int depth)
{
    // Maps a code to an expression one level deeper or to a range; codes not listed here are
    // literal codes, which get a full numeric expression instead 12% of the time.
    switch (code.unicode()) {
    case u'N':
        return expression(Want::Number, depth + 1);
    case u'T':
        return expression(Want::Text, depth + 1);
    case u'L':
        return expression(Want::Logical, depth + 1);
    case u'A':
        return expression(Want::Any, depth + 1);
    case u'R':
        return range().text;
    case u'V':
        return chance(50) ? range().text : expression(Want::Number, depth + 1);
    case u'W':
        return chance(50) ? range().text : expression(Want::Any, depth + 1);
    case u'X':
        return chance(25) ? range().text : expression(Want::Logical, depth + 1);
    case u'g':
        // Three in four references are single cells, mostly inputs and a fifth of them earlier
        // formulas; the rest are ranges.
        return chance(75) ? (chance(80) ? reference(Want::Any) : formulaReference()) : range().text;
    case u'd':
        // A date argument is a reference leaning to date inputs 65% of the time, otherwise a DATE
        // call or a literal serial number.
        return chance(65)   ? reference(Want::Number, true)
               : chance(50) ? call(function("DATE"), depth)
                            : smallLiteral(code);
    default:
        return chance(12) ? expression(Want::Number, depth + 1) : smallLiteral(code);
    }
}

QString Generator::smallLiteral(QChar code)
{
    // Literal values per code, some past the usual range on purpose: month 0 and 13, day 0 and 32,
    // hour 25, minute 90, second 61.
    static const std::array<std::pair<char16_t, std::vector<const char*>>, 13> literals{{
        {u'i', {"-1", "0", "1", "2", "3"}},
        {u'k', {"0", "1", "2", "3", "4"}},
        {u's', {"1", "2", "3", "5"}},
        {u'c', {"65", "97", "48", "32", "122", "90"}},
        {u'e', {"-2", "-1", "0", "0.5", "2", "3"}},
        {u'y', {"1999", "2000", "2020", "2024", "99", "1900"}},
        {u'm', {"1", "2", "6", "12", "0", "13"}},
        {u'D', {"1", "15", "28", "29", "31", "0", "32"}},
        {u'h', {"0", "6", "12", "23", "25"}},
        {u'M', {"0", "30", "59", "90"}},
        {u'S', {"0", "1", "30", "59", "61"}},
        {u'w', {"1", "2", "3"}},
        {u'd', {"44000", "44000.5", "0.25", "1", "60"}},
    }};
    // A text that reads as a number 60% of the time, otherwise a text expression at depth 3, close
    // to a leaf.
    if (code == u'u') {
        static const char* const numbers[] = {"\"3\"", "\"2.5\"", "\" 7 \"", "\"-4\"", "\"1E3\"", "\"0.5\""};
        return chance(60) ? QString(QLatin1String(oneOf(numbers))) : expression(Want::Text, 3);
    }
    if (code == u'C') {
        // Besides comparisons and plain values, what the file's settings read as wildcards or as a
        // regular expression.
        static const char* const criteria[] = {"\">2\"", "\"<=1\"", "\"abc\"", "3",         "\"=abc\"",
                                               "\"a*\"", "\"a.c\"", "\"?bc\"", "\"<>abc\"", "\">=b\""};
        return QLatin1String(oneOf(criteria));
    }
    // A code without an entry here and not handled above gives "1".
    for (const auto& [c, values] : literals)
        if (c == code.unicode())
            return QLatin1String(values[size_t(below(int(values.size())))]);
    return QStringLiteral("1");
}

// IF, IFERROR and CHOOSE of the wanted kind, and the lookups.
QString Generator::special(Want want, int depth)
{
    // Number and Any draw from five cases, two of them lookups; Text and Logical draw only IF,
    // IFERROR and CHOOSE.
    switch (below(want == Want::Number || want == Want::Any ? 5 : 3)) {
    case 0:
        // IF with or without its else branch, both branches of the wanted kind.
        return chance(50)
                   ? QStringLiteral("IF(%1;%2)").arg(expression(Want::Logical, depth + 1), expression(want, depth + 1))
                   : QStringLiteral("IF(%1;%2;%3)")
                         .arg(expression(Want::Logical, depth + 1), expression(want, depth + 1),
                              expression(want, depth + 1));
    case 1:
        return QStringLiteral("IFERROR(%1;%2)").arg(expression(want, depth + 1), expression(want, depth + 1));
    case 2: {
        const int n = 2 + below(2);
        // CHOOSE's index is mostly a literal from 1 to n, one in ten of those allowing n + 1, past
        // the choices; otherwise a position argument. With n = 3 the literal is 1 to 3, or 1 to 4.
        QStringList args{chance(80) ? QString::number(1 + below(n + (chance(10) ? 1 : 0))) : argument(u's', depth)};
        for (int i = 0; i < n; ++i)
            args << expression(want, depth + 1);
        return "CHOOSE(" + args.join(u';') + ")";
    }
    default:
        return lookup(depth);
    }
}

QString Generator::lookup(int depth)
{
    static const char* const wanted[] = {"\"abc\"", "3",      "2.5",    "\"x y\"", "0",
                                         "\"Abc\"", "TRUE()", "\"a*\"", "\"A.c\""};
    // Mostly within the table, now and then one past it.
    const auto within = [&](int n) { return 1 + below(std::min(n, 12) + (chance(10) ? 1 : 0)); };
    // 0 MATCH over a one-dimensional range, 1 VLOOKUP, 2 HLOOKUP, 3 INDEX, which needs no search
    // value.
    const int which = below(4);
    const Range table = range(which == 0);
    // HLOOKUP, and MATCH over a single row, search along the top row, so the member is drawn from
    // it.
    const bool across = which == 2 || (which == 0 && table.rows == 1);
    // The value is half the time a cell of the table itself, otherwise one of the fixed values or
    // any reference.
    const QString value = which == 3   ? QString()
                          : chance(50) ? member(table, across)
                          : chance(60) ? QString(QLatin1String(oneOf(wanted)))
                                       : reference(Want::Any);
    switch (which) {
    case 0:
        // The trailing 0 asks for an exact match, as in the VLOOKUP and HLOOKUP below.
        return QStringLiteral("MATCH(%1;%2;0)").arg(value, table.text);
    case 1:
        return QStringLiteral("VLOOKUP(%1;%2;%3;0)").arg(value, table.text).arg(within(table.columns));
    case 2:
        return QStringLiteral("HLOOKUP(%1;%2;%3;0)").arg(value, table.text).arg(within(table.rows));
    default: {
        const QString row = chance(85) ? QString::number(within(table.rows)) : argument(u's', depth);
        // A column index is written when the table is wider than one column, and 30% of the time
        // for a single column.
        return table.columns > 1 || chance(30)
                   ? QStringLiteral("INDEX(%1;%2;%3)").arg(table.text, row).arg(within(table.columns))
                   : QStringLiteral("INDEX(%1;%2)").arg(table.text, row);
    }
    }
}

} // namespace

// Linear search by zero-based position; null for a cell that holds no generated formula.
const FormulaFods::Formula* FormulaFods::formulaAt(int sheet, int row, int column) const
{
    for (const Formula& formula : formulas)
        if (formula.sheet == sheet && formula.row == row && formula.column == column)
            return &formula;
    return nullptr;
}

// A fresh Generator per call, so the same seed and index give the same file whatever was generated
// before.
FormulaFods makeFormulaFods(unsigned seed, int index)
{
    return Generator(seed, index).make();
}

// ---------------------------------------------------------------- the office's writing

namespace {

// Converts the files to flat ODS in outDir with the given profile directory; returns an empty
// string on success, otherwise a sentence saying what went wrong.
QString convertBatch(const QStringList& paths, const QString& outDir, const QString& profileDir)
{
    QProcess office;
    // In a process group of its own: a timeout ends it and what it started, nothing else.
    office.setChildProcessModifier([] { ::setpgid(0, 0); });
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The office runs under one locale whatever the caller's environment holds.
    environment.insert("LC_ALL", "C.UTF-8");
    environment.insert("LANG", "C.UTF-8");
    office.setProcessEnvironment(environment);
    // UserInstallation is given as a file URL; the paths follow the options.
    office.start("soffice", QStringList{"-env:UserInstallation=" + QUrl::fromLocalFile(profileDir).toString(),
                                        "--headless", "--norestore", "--convert-to", "fods", "--outdir", outDir} +
                                paths);
    if (!office.waitForStarted())
        return "the office does not start: " + office.errorString();
    const auto group = pid_t(office.processId());
    // A fresh profile takes seconds to make; each file a fraction of one.
    const int timeoutMs = 120000 + 2000 * int(paths.size());
    const bool finished = office.waitForFinished(timeoutMs);
    // Whatever of its group outlives it is given a moment, then ended with it.
    for (int i = 0; i < 50 && ::kill(-group, 0) == 0; ++i)
        QThread::msleep(100);
    if (::kill(-group, 0) == 0)
        ::kill(-group, SIGKILL);
    // After a timeout the group has just been killed, so this wait only collects the process.
    if (!finished) {
        office.waitForFinished();
        return QStringLiteral("the office took more than %1 s to write %2 files")
            .arg(timeoutMs / 1000)
            .arg(paths.size());
    }
    // Success is judged by a file of each input's own file name existing in outDir, not by the
    // exit status.
    QStringList missing;
    for (const QString& path : paths)
        if (!QFileInfo::exists(QDir(outDir).filePath(QFileInfo(path).fileName())))
            missing << QFileInfo(path).fileName();
    if (missing.isEmpty())
        return {};
    // Names at most five missing files and appends the last 2000 characters of the office's error
    // output.
    return QStringLiteral("the office wrote %1 of %2 files, not %3: ")
               .arg(paths.size() - missing.size())
               .arg(paths.size())
               .arg(missing.mid(0, 5).join(", ") + (missing.size() > 5 ? ", ..." : "")) +
           QString::fromUtf8(office.readAllStandardError()).right(2000);
}

} // namespace

// Converts in batches of kBatch paths: 450 paths run as 0–199, 200–399 and 400–449. The first
// failing batch ends the run and its error is returned; later batches are not converted.
QString convertWithOffice(const QStringList& paths, const QString& outDir, const QString& profileDir)
{
    // The office takes some 250 arguments and silently drops the rest.
    constexpr qsizetype kBatch = 200;
    for (qsizetype first = 0; first < paths.size(); first += kBatch)
        if (QString error = convertBatch(paths.mid(first, kBatch), outDir, profileDir); !error.isEmpty())
            return error;
    return {};
}

// ---------------------------------------------------------------- reading the markup back

namespace {

// Scans from the character after '<' to the first '>' outside single or double quotes and returns
// the index past it, so <a b=">"> ends after its last '>'. An unterminated tag ends at the end of
// the text.
qsizetype endOfTag(const QString& xml, qsizetype begin)
{
    QChar quote;
    for (qsizetype i = begin + 1; i < xml.size(); ++i) {
        const QChar c = xml[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'>') {
            return i + 1;
        }
    }
    return xml.size();
}

// The name after "<", with "/" kept for an end tag: "</table:table-row>" gives "/table:table-row",
// which is how layoutOf tells end tags apart.
QStringView elementName(QStringView tag)
{
    qsizetype end = tag.startsWith(u"</") ? 2 : 1;
    while (end < tag.size() && !tag[end].isSpace() && tag[end] != u'>' && tag[end] != u'/')
        ++end;
    return tag.mid(1, end - 1);
}

// Decodes the five named entities and decimal or hexadecimal character references; an entity it
// does not know is dropped, and an '&' with no later ';' is kept as it is.
QString unescaped(QStringView raw)
{
    QString out;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const qsizetype semicolon = raw[i] == u'&' ? raw.indexOf(u';', i) : -1;
        if (semicolon < 0) {
            out += raw[i];
            continue;
        }
        const QStringView entity = raw.mid(i + 1, semicolon - i - 1);
        if (entity == u"amp")
            out += u'&';
        else if (entity == u"lt")
            out += u'<';
        else if (entity == u"gt")
            out += u'>';
        else if (entity == u"quot")
            out += u'"';
        else if (entity == u"apos")
            out += u'\'';
        else if (entity.startsWith(u"#x"))
            out += QChar(char16_t(entity.mid(2).toUInt(nullptr, 16)));
        else if (entity.startsWith(u"#"))
            out += QChar(char16_t(entity.mid(1).toUInt()));
        i = semicolon;
    }
    return out;
}

// The raw value's place in the tag: [first, second), or (-1, -1).
std::pair<qsizetype, qsizetype> attributeSpan(QStringView tag, QStringView name)
{
    // Accepts a match only when whitespace precedes it and '=' follows directly, so looking for
    // office:value skips office:value-type. In <x office:value="2.5"/> the span covers 2.5,
    // between the quotes.
    for (qsizetype i = tag.indexOf(name); i >= 0; i = tag.indexOf(name, i + 1)) {
        const qsizetype after = i + name.size();
        if (!tag[i - 1].isSpace() || after + 1 >= tag.size() || tag[after] != u'=')
            continue;
        const QChar quote = tag[after + 1];
        const qsizetype close = tag.indexOf(quote, after + 2);
        return {after + 2, close};
    }
    return {-1, -1};
}

// A repeat count, 1 when the attribute is missing, zero, negative or not a number.
int repeatOf(QStringView tag, QStringView name)
{
    const int n = attributeOf(tag, name).toInt();
    return n > 0 ? n : 1;
}

} // namespace

// A null string when the attribute is missing, otherwise its decoded value.
QString attributeOf(QStringView tag, QStringView name)
{
    const auto [first, second] = attributeSpan(tag, name);
    return first < 0 ? QString() : unescaped(tag.mid(first, second - first));
}

// The raw markup inside the first text:p, entities left as written; empty when there is no
// paragraph or it is self-closing.
QString paragraphOf(QStringView element)
{
    const qsizetype open = element.indexOf(u"<text:p");
    if (open < 0)
        return {};
    const qsizetype start = element.indexOf(u'>', open) + 1;
    if (element[start - 2] == u'/')
        return {};
    const qsizetype close = element.indexOf(u"</text:p>", start);
    return element.mid(start, close - start).toString();
}

// Walks the document tag by tag without an XML parser, tracking sheet, row and column. It records
// each table-cell with the offsets of its start tag and of its end, each column's default cell
// style, and for each table-cell style whether it has a data style, then resolves inherited data
// styles.
FodsLayout layoutOf(const QString& xml)
{
    FodsLayout layout;
    std::map<QString, QString> parents;
    int sheet = -1, row = 0, column = 0, rowRepeat = 1, columnCursor = 0;
    for (qsizetype i = xml.indexOf(u'<'); i >= 0; i = xml.indexOf(u'<', i)) {
        const qsizetype tagEnd = endOfTag(xml, i);
        const QStringView tag = QStringView(xml).mid(i, tagEnd - i);
        const QStringView name = elementName(tag);
        const bool empty = tag.endsWith(u"/>");
        if (name == u"table:table") {
            ++sheet;
            // Rows and column definitions count again from zero in every sheet.
            row = columnCursor = 0;
        } else if (name == u"table:table-column") {
            const int repeat = repeatOf(tag, u"table:number-columns-repeated");
            QString style = attributeOf(tag, u"table:default-cell-style-name");
            for (int k = 0; k < repeat && columnCursor + k < 256; ++k)
                layout.columnStyles[{sheet, columnCursor + k}] = style.isEmpty() ? QStringLiteral("Default") : style;
            columnCursor += repeat;
        } else if (name == u"table:table-row") {
            // The repeat is applied at the row's end tag, or at once for a self-closing row, so
            // the cells inside sit at the row's first index.
            rowRepeat = repeatOf(tag, u"table:number-rows-repeated");
            column = 0;
            if (empty)
                row += rowRepeat;
        } else if (name == u"/table:table-row") {
            row += rowRepeat;
        } else if (name == u"table:table-cell" || name == u"table:covered-table-cell") {
            const QString close = "</" + name.toString() + ">";
            // For a cell with content, the end is just past its closing tag; for a self-closing
            // one, the end of its tag.
            const qsizetype end = empty ? tagEnd : xml.indexOf(close, tagEnd) + close.size();
            if (name == u"table:table-cell")
                layout.cells.push_back({sheet, row, column, i, tagEnd, end});
            column += repeatOf(tag, u"table:number-columns-repeated");
            // Jumping past the cell keeps tags inside it, such as paragraphs, from being read as
            // table structure.
            i = end;
            continue;
        } else if (name == u"style:style" && attributeOf(tag, u"style:family") == u"table-cell") {
            const QString style = attributeOf(tag, u"style:name");
            // True here only for a data style of its own; inheritance is settled after the scan.
            layout.dataStyled[style] = !attributeOf(tag, u"style:data-style-name").isEmpty();
            parents[style] = attributeOf(tag, u"style:parent-style-name");
        }
        i = tagEnd;
    }
    // A style without a data style of its own shows its parent's.
    for (auto& [style, styled] : layout.dataStyled) {
        QString parent = parents[style];
        for (int depth = 0; !styled && !parent.isEmpty() && depth < 16; ++depth, parent = parents[parent]) {
            const auto it = layout.dataStyled.find(parent);
            styled = it != layout.dataStyled.end() && it->second;
        }
    }
    return layout;
}

// Linear search; matches a repeated cell only at the column where it starts.
const FodsLayout::Cell* FodsLayout::at(int sheet, int row, int column) const
{
    for (const Cell& cell : cells)
        if (cell.sheet == sheet && cell.row == row && cell.column == column)
            return &cell;
    return nullptr;
}

// The cell's own style, else its column's default, else "Default"; a style never declared as a
// table-cell style counts as having no data style.
bool FodsLayout::hasDataStyle(const QString& xml, const Cell& cell) const
{
    QString style = attributeOf(QStringView(xml).mid(cell.begin, cell.tagEnd - cell.begin), u"table:style-name");
    if (style.isEmpty()) {
        const auto column = columnStyles.find({cell.sheet, cell.column});
        style = column == columnStyles.end() ? QStringLiteral("Default") : column->second;
    }
    const auto it = dataStyled.find(style);
    return it != dataStyled.end() && it->second;
}

// ---------------------------------------------------------------- variants

namespace {

// A cell element taken apart: its start tag without the closing "/>" or ">", and its content.
struct CellMarkup {
    QString open;
    QString inner;

    // Assumes a cell with content ends in exactly "</table:table-cell>"; inner holds everything
    // before that.
    CellMarkup(const QString& xml, const FodsLayout::Cell& cell)
    {
        const QString tag = xml.mid(cell.begin, cell.tagEnd - cell.begin);
        const bool empty = tag.endsWith(QLatin1String("/>"));
        open = tag.left(tag.size() - (empty ? 2 : 1));
        if (!empty)
            inner = xml.mid(cell.tagEnd, cell.end - cell.tagEnd - qsizetype(strlen("</table:table-cell>")));
    }
    // With inner empty the cell is written self-closing, so clearing inner removes its paragraph.
    QString text() const { return inner.isEmpty() ? open + "/>" : open + ">" + inner + "</table:table-cell>"; }
    QString get(const char* name) const { return attributeOf(open, QString::fromLatin1(name)); }
    // Removes the space before the name through the closing quote: the value starts name length +
    // 2 past the space, so first - length - 3 lands on the space itself.
    void remove(const char* name)
    {
        const auto [first, second] = attributeSpan(open, QString::fromLatin1(name));
        if (first >= 0)
            open.remove(first - qsizetype(strlen(name)) - 3, second + 1 - (first - qsizetype(strlen(name)) - 3));
    }
    // Replaces an existing value in place, escaped, or appends the attribute at the end of the
    // start tag.
    void set(const char* name, const QString& value)
    {
        const auto [first, second] = attributeSpan(open, QString::fromLatin1(name));
        if (first >= 0)
            open.replace(first, second - first, value.toHtmlEscaped());
        else
            open += QStringLiteral(" %1=\"%2\"").arg(QLatin1String(name), value.toHtmlEscaped());
    }
};

// The attributes that carry a stored result; makeStale clears all of them before writing a new
// one.
const char* const kValueAttributes[] = {"office:value-type",   "calcext:value-type", "office:value",
                                        "office:date-value",   "office:time-value",  "office:boolean-value",
                                        "office:string-value", "office:currency"};

// Describes the stored result as type plus value: calcext's type is preferred, then the first
// present value attribute, else the string value in quotes. A float 3 reads "float 3", a string x
// reads string "x", a cell without type "no value".
QString resultOf(const CellMarkup& cell)
{
    const QString type =
        cell.get("calcext:value-type").isEmpty() ? cell.get("office:value-type") : cell.get("calcext:value-type");
    if (type.isEmpty())
        return QStringLiteral("no value");
    for (const char* name : {"office:value", "office:date-value", "office:time-value", "office:boolean-value"})
        if (!cell.get(name).isEmpty())
            return type + " " + cell.get(name);
    return type + " \"" + cell.get("office:string-value") + "\"";
}

// Changes a formula cell's stored result to one the office would not compute; says how. Besides
// another value of the same type or of another, the forms the office's loading treats apart: no
// value, a zero without a paragraph (an empty result, perhaps), and a text that reads as an error.
QString makeStale(CellMarkup& cell, std::mt19937& rng)
{
    // Draws from the caller's engine, so the change depends on how many draws came before it.
    const auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    const QString before = resultOf(cell);
    const QString type = cell.get("office:value-type");
    const bool calcext = !cell.get("calcext:value-type").isEmpty();
    // Six ways: 0 keeps the type with another value, 1 swaps the type, 2 writes a zero without
    // paragraph, 3 writes an error text, 4 and 5 remove the value entirely.
    const int how = below(6);
    QString shown;
    // Writes a fresh result: clears every value attribute, sets the type (and calcext's only where
    // the cell had one), the value, and USD for a currency.
    const auto put = [&](const QString& valueType, const char* name, const QString& value) {
        for (const char* attribute : kValueAttributes)
            cell.remove(attribute);
        cell.set("office:value-type", valueType);
        if (calcext)
            cell.set("calcext:value-type", valueType);
        cell.set(name, value);
        if (valueType == QLatin1String("currency"))
            cell.set("office:currency", QStringLiteral("USD"));
        shown = value;
    };
    if (how == 0 && type == QLatin1String("date")) {
        put(type, "office:date-value", QStringLiteral("1999-01-01"));
    } else if (how == 0 && type == QLatin1String("time")) {
        put(type, "office:time-value", QStringLiteral("PT01H00M00S"));
    } else if (how == 0 && type == QLatin1String("boolean")) {
        put(type, "office:boolean-value", cell.get("office:boolean-value") == QLatin1String("true") ? "false" : "true");
    } else if (how == 0 && (type == "float" || type == "percentage" || type == "currency")) {
        // Doubles the number and adds 7, written with 15 significant digits: 2.5 becomes 12.
        put(type, "office:value", QString::number(cell.get("office:value").toDouble() * 2 + 7, 'g', 15));
    } else if (how <= 1) {
        if (type == QLatin1String("string"))
            put(QStringLiteral("float"), "office:value", QStringLiteral("7"));
        else
            put(QStringLiteral("string"), "office:string-value", QStringLiteral("stale"));
    } else if (how == 2) {
        put(QStringLiteral("float"), "office:value", QStringLiteral("0"));
        cell.inner.clear();
        // Returns before the paragraph step below, so the cell stays without one.
        return before + " -> " + resultOf(cell) + ", no paragraph";
    } else if (how == 3) {
        static const char* const errors[] = {"#N/A", "#VALUE!", "Err:502"};
        put(QStringLiteral("string"), "office:string-value", QLatin1String(errors[below(3)]));
    } else {
        for (const char* attribute : kValueAttributes)
            cell.remove(attribute);
        if (below(2))
            cell.inner.clear();
        return before + " -> no value" + (cell.inner.isEmpty() ? ", no paragraph" : ", paragraph kept");
    }
    // Six in ten changed cells get a paragraph showing the new value; otherwise the office's old
    // paragraph stays and disagrees with the stored value.
    const bool paragraph = below(10) < 6;
    if (paragraph)
        cell.inner = "<text:p>" + shown.toHtmlEscaped() + "</text:p>";
    return before + " -> " + resultOf(cell) + (paragraph ? ", its paragraph too" : ", paragraph kept");
}

// Puts a formula cell under no data style, as a library writes it: its own style taken away where
// its column's has none, or the common default style, or an automatic style without data style.
// Not the same to the office: it computes a number result again only in a cell without a style of
// its own, and shows the stored one under a named style, data style or not.
void unformat(CellMarkup& cell, const FodsLayout& layout, const FodsLayout::Cell& where, std::mt19937& rng,
              bool& plainStyle)
{
    const auto column = layout.columnStyles.find({where.sheet, where.column});
    const auto styled =
        layout.dataStyled.find(column == layout.columnStyles.end() ? QStringLiteral("Default") : column->second);
    const bool columnStyled = styled != layout.dataStyled.end() && styled->second;
    const int how = std::uniform_int_distribution<int>(0, 3)(rng);
    if (how <= 1 && !columnStyled) {
        cell.remove("table:style-name");
    } else if (how == 3) {
        cell.set("table:style-name", QStringLiteral("cePlain"));
        plainStyle = true;
    } else {
        cell.set("table:style-name", QStringLiteral("Default"));
    }
}

// A 1-based sheet name and a cell name: sheet 0, row 1, column 2 give "Sheet1.C2".
QString cellName(int sheet, int row, int column)
{
    return QStringLiteral("Sheet%1.%2%3").arg(sheet + 1).arg(columnName(column)).arg(row + 1);
}

} // namespace

// "?" for any value outside the four listed.
const char* variantName(FormulaVariant variant)
{
    switch (variant) {
    case FormulaVariant::AsWritten:
        return "as-written";
    case FormulaVariant::Unformatted:
        return "unformatted";
    case FormulaVariant::Stale:
        return "stale";
    case FormulaVariant::StaleStyled:
        return "stale-styled";
    }
    return "?";
}

// Rewrites only the office's formula cells, found through layoutOf and formulaAt, and copies
// everything between them unchanged. The engine is seeded from seed, index and variant, so each
// variant of a file is reproducible on its own. Unformatted and Stale remove data styles; Stale
// and StaleStyled change stored results and list each change.
DerivedFods deriveVariant(const QString& officeXml, const FormulaFods& file, FormulaVariant variant)
{
    std::seed_seq sequence{file.seed, unsigned(file.index), unsigned(variant) + 0x76u};
    std::mt19937 rng(sequence);
    const auto chance = [&](int percent) { return std::uniform_int_distribution<int>(0, 99)(rng) < percent; };
    const FodsLayout layout = layoutOf(officeXml);
    const bool unformatted = variant == FormulaVariant::Unformatted || variant == FormulaVariant::Stale;
    const bool stale = variant == FormulaVariant::Stale || variant == FormulaVariant::StaleStyled;
    // Decided once for the whole file: calcext attributes go from every formula cell or from none.
    const bool dropCalcext = unformatted && chance(50); // libraries write only what the format defines
    std::vector<const FodsLayout::Cell*> cells;
    for (const FodsLayout::Cell& cell : layout.cells)
        if (file.formulaAt(cell.sheet, cell.row, cell.column))
            cells.push_back(&cell);
    std::vector<bool> staleCell(cells.size());
    // Each formula cell is made stale with 30% chance.
    for (size_t i = 0; stale && i < cells.size(); ++i)
        staleCell[i] = chance(30);
    // When the draws picked none, one random formula cell is made stale, so a stale variant always
    // differs from the office's file when it has formulas.
    if (stale && !cells.empty() && std::find(staleCell.begin(), staleCell.end(), true) == staleCell.end())
        staleCell[size_t(std::uniform_int_distribution<int>(0, int(cells.size()) - 1)(rng))] = true;

    DerivedFods derived;
    bool plainStyle = false;
    qsizetype done = 0;
    // layout.cells follows document order, so done only moves forward and each gap between cells
    // is copied exactly once.
    for (size_t i = 0; i < cells.size(); ++i) {
        const FodsLayout::Cell& where = *cells[i];
        const FormulaFods::Formula& formula = *file.formulaAt(where.sheet, where.row, where.column);
        CellMarkup cell(officeXml, where);
        // The office writes every formula in its current syntax.
        if (formula.formula.startsWith(QLatin1String("oooc:")))
            cell.set("table:formula", formula.formula);
        if (unformatted)
            unformat(cell, layout, where, rng, plainStyle);
        if (dropCalcext) {
            cell.remove("calcext:value-type");
            if (chance(50))
                cell.remove("office:string-value"); // its paragraph says it
        }
        // Stale results are written after the style change, on the same cell.
        if (staleCell[i])
            derived.changes << cellName(where.sheet, where.row, where.column) + ": " + makeStale(cell, rng);
        derived.xml += QStringView(officeXml).mid(done, where.begin - done);
        derived.xml += cell.text();
        done = where.end;
    }
    derived.xml += QStringView(officeXml).mid(done);
    const QString automatic = QStringLiteral("<office:automatic-styles>");
    // The cePlain declaration is inserted once, right after the automatic-styles start tag,
    // however many cells use it.
    if (plainStyle)
        derived.xml.insert(derived.xml.indexOf(automatic) + automatic.size(),
                           QStringLiteral("<style:style style:name=\"cePlain\" style:family=\"table-cell\" "
                                          "style:parent-style-name=\"Default\"/>"));
    return derived;
}

// Returns indented lines: the cell's name and formula with its generated style, its stored markup
// with whitespace between tags removed, then each distinct reference with the formula there, if
// any, and that cell's markup. Ranges are only named.
QString explainFormulaCell(const FormulaFods& file, const QString& xml, int sheet, int row, int column)
{
    const FodsLayout layout = layoutOf(xml);
    const auto markup = [&](int s, int r, int c) {
        const FodsLayout::Cell* cell = layout.at(s, r, c);
        if (!cell)
            return QStringLiteral("(no cell)");
        return xml.mid(cell->begin, cell->end - cell->begin).replace(QRegularExpression(">\\s+<"), "><");
    };
    const FormulaFods::Formula* formula = file.formulaAt(sheet, row, column);
    QString out = "  " + cellName(sheet, row, column) + ": ";
    if (!formula)
        return out + "not a formula: " + markup(sheet, row, column) + "\n";
    out += formula->formula + (formula->style.isEmpty() ? QString() : " (generated under " + formula->style + ")") +
           "\n    stored: " + markup(sheet, row, column) + "\n";
    QStringList seen;
    for (const QString& reference : formula->cells) {
        if (seen.contains(reference))
            continue;
        seen << reference;
        // Matches a single cell on Sheet1 or Sheet2, with or without $ markers; anything else,
        // ranges included, is reported as a range.
        static const QRegularExpression single(QStringLiteral("^\\[\\$?(Sheet2)?\\.\\$?([A-Z]+)\\$?(\\d+)\\]$"));
        const QRegularExpressionMatch match = single.match(reference);
        if (!match.hasMatch()) {
            out += "    " + reference + ": a range\n";
            continue;
        }
        int c = 0;
        // Letters to a 1-based column number: "AB" gives 1 × 26 + 2 = 28, which is column 27
        // zero-based.
        for (const QChar letter : match.captured(2))
            c = c * 26 + (letter.unicode() - u'A' + 1);
        // A Sheet2 reference maps to sheet index 1; one without a sheet name to the formula's own
        // sheet.
        const int s = match.captured(1).isEmpty() ? formula->sheet : 1, r = match.captured(3).toInt() - 1;
        const FormulaFods::Formula* named = file.formulaAt(s, r, c - 1);
        out += "    " + reference + ": " + (named ? named->formula + " " : QString()) + markup(s, r, c - 1) + "\n";
    }
    return out;
}
