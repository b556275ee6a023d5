/*
 * Reads an .xlsx or .xlsm workbook into an odf::Book of sheets, each holding the cells' texts as
 * the office would show them. readWorkbook is the entry point: it refuses locales other than en-US
 * and turns any odf::NeedsOffice into a Book that carries the reason, while other exceptions, such
 * as ReadError, pass through. readPackage finds the workbook part, checks its type, and reads
 * shared strings, cell formats and then each sheet. Each sheet gets its own SheetReader, but all
 * of them add to one shared text counter. SheetReader accepts rows and cells only in increasing
 * order and decides each cell's text from its type and number format.
 */
#include "Workbook.h"

#include "NumberFormats.h"
#include "Parts.h"
#include "odf/DataStyle.h"

#include <QRegularExpression>

#include <chrono>
#include <set>

namespace xlsx {

using odf::Ns;
using odf::ReadError;
using odf::XmlStream;

bool isWorkbookPath(const QString& path)
{
    // The extension is compared without regard to case.
    return path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String(".xlsm"), Qt::CaseInsensitive);
}

namespace {

// A cell reference's zero-based column and row ("B3" is 1, 2); false for anything else.
bool parseReference(std::string_view ref, int& column, int& row)
{
    // Takes up to four upper-case letters and then up to eight digits, so lower case or a "$"
    // fails the end check. Letters count in bijective base 26: "B3" gives 2 and 3, which become 1
    // and 2, and "AA" gives column 26.
    size_t at = 0;
    qint64 c = 0;
    while (at < ref.size() && at < 4 && ref[at] >= 'A' && ref[at] <= 'Z')
        c = c * 26 + (ref[at++] - 'A' + 1);
    qint64 r = 0;
    const size_t digits = at;
    while (at < ref.size() && at - digits < 8 && ref[at] >= '0' && ref[at] <= '9')
        r = r * 10 + (ref[at++] - '0');
    // at equal to digits means the reference had no digits after its letters.
    if (at != ref.size() || c == 0 || r == 0 || at == digits)
        return false;
    column = int(c - 1);
    row = int(r - 1);
    return true;
}

// Functions the office computes again whenever it loads a file, whatever the file stores.
bool volatileFormula(const QString& formula)
{
    static const QRegularExpression names(
        QStringLiteral("\\b(RAND|RANDBETWEEN|NOW|TODAY|OFFSET|INDIRECT|INFO|CELL)\\s*\\("),
        QRegularExpression::CaseInsensitiveOption);
    // A function name counts only when followed by "(". Any "[" counts as well, as in a reference
    // to another workbook.
    return names.match(formula).hasMatch() || formula.contains(QLatin1Char('['));
}

// The office's texts of Excel's error values, as it shows them.
QString errorText(const QString& value)
{
    // The comparison is exact and case-sensitive, and the text is returned unchanged.
    static const QStringList known{QStringLiteral("#NULL!"), QStringLiteral("#DIV/0!"), QStringLiteral("#VALUE!"),
                                   QStringLiteral("#REF!"),  QStringLiteral("#NAME?"),  QStringLiteral("#NUM!"),
                                   QStringLiteral("#N/A")};
    if (!known.contains(value))
        odf::needOffice(QStringLiteral("an error value the reader does not know"));
    return value;
}

// Reads one worksheet's cell texts. row_ and column_ hold the last position taken, to enforce
// strictly increasing order. claimed_ is shared with the other sheets' readers by reference.
class SheetReader {
public:
    SheetReader(const std::vector<QString>& strings, const std::vector<CellFormat>& formats, const odf::Limits& limits,
                qint64& claimed, bool date1904)
        : strings_(strings), formats_(formats), limits_(limits), claimed_(claimed), date1904_(date1904)
    {
    }

    std::vector<odf::Cell> read(XmlStream& in)
    {
        if (!in.nextChild() || !in.is(Ns::Sheet, "worksheet"))
            odf::needOffice(QStringLiteral("a sheet of another kind"));
        while (in.nextChild()) {
            if (in.is(Ns::Sheet, "sheetData"))
                rows(in);
            else if (in.is(Ns::Sheet, "mergeCells"))
                merges(in);
            else
                in.skip();
        }
        // The cells are moved out, so read gives them only once.
        return std::move(cells_);
    }

private:
    void rows(XmlStream& in)
    {
        while (in.nextChild()) {
            if (!in.is(Ns::Sheet, "row")) {
                in.skip();
                continue;
            }
            qint64 r = 0;
            const odf::XmlValue given = in.attribute(Ns::None, "r");
            // row_ starts at -1, so a first row without a number is row 1.
            if (given.isNull())
                r = row_ + 2; // one-based, after the row before it
            else if (!given.toInteger(r) || r < 1)
                odf::needOffice(QStringLiteral("a row without a number the reader knows"));
            // The office keeps the last of cells written twice; the reader takes cells in order only.
            if (r - 1 <= row_ || r > odf::kMaxRows)
                odf::needOffice(QStringLiteral("rows out of order or past the office's last row"));
            // Columns start afresh on each row.
            row_ = int(r - 1);
            column_ = -1;
            while (in.nextChild()) {
                if (in.is(Ns::Sheet, "c"))
                    cell(in);
                else
                    in.skip();
            }
        }
    }

    void cell(XmlStream& in)
    {
        // A cell without a reference takes the column after the previous cell. A reference must
        // stay in the current row.
        int column = column_ + 1;
        int row = row_;
        const odf::XmlValue ref = in.attribute(Ns::None, "r");
        if (!ref.isNull() && (!parseReference(ref.bytes(), column, row) || row != row_))
            odf::needOffice(QStringLiteral("a cell reference the reader does not know"));
        if (column <= column_ || column >= odf::kMaxColumns)
            odf::needOffice(QStringLiteral("cells out of order or past the office's last column"));
        column_ = column;
        const std::string type(in.attribute(Ns::None, "t").bytes());
        int style = 0;
        const odf::XmlValue s = in.attribute(Ns::None, "s");
        // With no cell formats at all, only style 0 is allowed; this is why std::max uses 1.
        if (!s.isNull() && (!s.toInteger(style) || style < 0 || size_t(style) >= std::max<size_t>(formats_.size(), 1)))
            odf::needOffice(QStringLiteral("a cell format that is not there"));
        static const CellFormat general;
        // The static default CellFormat has id 0, the general format.
        const CellFormat& format = formats_.empty() ? general : formats_[size_t(style)];

        std::string value;
        QString inline_;
        bool hasValue = false, hasInline = false, hasFormula = false;
        while (in.nextChild()) {
            if (in.is(Ns::Sheet, "v")) {
                // If a cell has several v elements, the last one wins.
                value = in.elementBytes();
                hasValue = true;
            } else if (in.is(Ns::Sheet, "is")) {
                inline_ = richText(in);
                hasInline = true;
            } else if (in.is(Ns::Sheet, "f")) {
                hasFormula = true;
                // The office makes a data table's cells one formula of its own and shows what it computes.
                if (in.attribute(Ns::None, "t") == "dataTable")
                    odf::needOffice(QStringLiteral("a data table"));
                // An array's cells the office fills as it computes the array again.
                if (in.attribute(Ns::None, "t") == "array")
                    odf::needOffice(QStringLiteral("an array formula"));
                if (volatileFormula(in.elementText()))
                    odf::needOffice(QStringLiteral("a formula that the office recalculates or links elsewhere"));
            } else {
                in.skip();
            }
        }
        // The reader shows stored results only and never computes a formula.
        if (hasFormula && !hasValue)
            odf::needOffice(QStringLiteral("a formula without a stored result"));
        const QString text = shownText(type, value, hasValue, inline_, hasInline, format);
        // A cell whose text is empty is neither stored nor counted.
        if (text.isEmpty())
            return;
        // Shared strings cost nothing until used: a small file can claim gigabytes of text.
        claimed_ += text.size();
        // Characters are doubled to count UTF-16 bytes. Going past the text count or the memory
        // bound throws a Refused ReadError, which readWorkbook does not catch.
        if (++texts_ > limits_.maxTexts || claimed_ * 2 > limits_.memoryBytes)
            throw ReadError("claims more text than a spreadsheet holds", ReadError::Kind::Refused);
        // Past keepBytes the text is still counted but no longer stored. readPackage then leaves
        // the whole file to the office.
        if (claimed_ * 2 > limits_.keepBytes)
            return; // counted on, kept no more: the office reads the file
        cells_.push_back({row, column, text});
    }

    // General (0) and Text (49) are the formats the reader shows as the office does.
    static bool isGeneral(const CellFormat& f)
    {
        // An id of the workbook's own range that it does not define is the general format too.
        return f.code.isEmpty() ? f.numFmtId == 0 || f.numFmtId >= 164
                                : f.code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0;
    }
    // A built-in id of 49, or a workbook code of exactly "@".
    static bool isText(const CellFormat& f)
    {
        return f.code.isEmpty() ? f.numFmtId == 49 : f.code == QLatin1String("@");
    }

    QString shownText(const std::string& type, const std::string& value, bool hasValue, const QString& inlineText,
                      bool hasInline, const CellFormat& format) const
    {
        // An untyped cell with only an inline string is read as one too.
        if (type == "inlineStr" || (type.empty() && hasInline && !hasValue))
            return stringText(inlineText, format);
        if (!hasValue)
            return {};
        if (type == "s") {
            qint64 index = -1;
            // The shared-string index must lie within the strings read from the shared strings
            // part.
            if (!odf::XmlValue(value).toInteger(index) || index < 0 || size_t(index) >= strings_.size())
                odf::needOffice(QStringLiteral("a shared string that is not there"));
            return stringText(strings_[size_t(index)], format);
        }
        if (type.empty() || type == "n")
            return numberText(value, format);
        const QString text = QString::fromUtf8(value.data(), qsizetype(value.size()));
        // A formula's string result is unescaped here; shared and inline strings were already
        // unescaped when read.
        if (type == "str")
            return stringText(unescapeText(text), format);
        if (type == "e")
            return errorText(text);
        if (type == "b") {
            // A truth value is shown only in the general format and only as 0 or 1.
            if (!isGeneral(format) || (value != "0" && value != "1"))
                odf::needOffice(QStringLiteral("a truth value in a format the reader does not know"));
            return value == "1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        }
        // Any other type, such as "d", is left to the office.
        odf::needOffice(QStringLiteral("a cell of type %1").arg(QString::fromStdString(type)));
    }

    QString numberText(const std::string& value, const CellFormat& format) const
    {
        const size_t first = value.find_first_not_of(" \t\r\n");
        const size_t last = value.find_last_not_of(" \t\r\n");
        // Surrounding whitespace is trimmed before parsing; a value that is all whitespace gives
        // an empty view.
        const std::string_view digits =
            first == std::string::npos ? std::string_view() : std::string_view(value).substr(first, last - first + 1);
        double number = 0;
        if (!odf::XmlValue(digits).toFiniteDouble(number))
            odf::needOffice(QStringLiteral("a number the reader does not know"));
        if (isGeneral(format))
            return odf::generalNumber(number);
        // A null style, which ids 23 to 26 give, is passed on to dataStyles_.number as it is.
        const odf::DataStyles::Style* style =
            format.code.isEmpty() ? builtinFormat(format.numFmtId) : customFormat(format.code, customFormats_);
        // Dates count their days from 1899-12-30 in the office; a 1904 workbook's from 1904-01-01.
        const bool dated = style && (style->family == odf::DataStyles::Style::Date ||
                                     (style->family == odf::DataStyles::Style::Time && !style->duration));
        // 1462 is the number of days from 1899-12-30 to 1904-01-01, so 0 in a 1904 workbook shows
        // 1904-01-01. Durations such as id 46 are not shifted.
        return dataStyles_.number(style, dated && date1904_ ? number + 1462 : number);
    }

    // Built-in ids 37 to 163 other than 49 are refused. A workbook code is refused when it still
    // holds "@" after a final ";@" is cut off: "0.00;@" passes, while "0;@;0" does not.
    static QString stringText(const QString& text, const CellFormat& format)
    {
        // A format's text section (and the padding around it) changes what a string shows.
        // A last section of "@" alone shows the text as it is.
        const QString code = format.code.endsWith(QLatin1String(";@")) ? format.code.chopped(2) : format.code;
        if (!isGeneral(format) && !isText(format) &&
            (format.code.isEmpty() ? format.numFmtId >= 37 : code.contains(QLatin1Char('@'))))
            odf::needOffice(QStringLiteral("a text in a format with a text section"));
        return text;
    }

    // Only the top-left cell of each merged range may hold a text among the cells already read;
    // any other cell inside the range is refused.
    void merges(XmlStream& in)
    {
        while (in.nextChild()) {
            if (in.is(Ns::Sheet, "mergeCell")) {
                const QString ref = in.attribute(Ns::None, "ref").toString();
                const QStringList ends = ref.split(QLatin1Char(':'));
                int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
                if (ends.size() != 2 || !parseReference(ends[0].toStdString(), c1, r1) ||
                    !parseReference(ends[1].toStdString(), c2, r2))
                    odf::needOffice(QStringLiteral("a merged range the reader does not know"));
                // What the merged cell hides the office may keep or drop: the reader does not guess.
                for (const odf::Cell& cell : cells_)
                    if (cell.row >= r1 && cell.row <= r2 && cell.column >= c1 && cell.column <= c2 &&
                        (cell.row != r1 || cell.column != c1))
                        odf::needOffice(QStringLiteral("a text under a merged cell"));
            }
            in.skip();
        }
    }

    const std::vector<QString>& strings_;
    const std::vector<CellFormat>& formats_;
    const odf::Limits& limits_;
    qint64& claimed_;
    bool date1904_;
    odf::DataStyles dataStyles_;
    mutable std::map<QString, odf::DataStyles::Style> customFormats_;
    qint64 texts_ = 0;
    int row_ = -1;
    int column_ = -1;
    std::vector<odf::Cell> cells_;
};

odf::Book readPackage(const QString& path, const odf::Limits& limits)
{
    // One deadline, counted from now, covers every part of the package.
    Package package(path, std::chrono::steady_clock::now() + limits.time);
    QString workbookPart;
    // If several officeDocument relationships exist, the last internal one is used.
    for (const Package::Relationship& r : package.relationships({}))
        if (r.type == QLatin1String("officeDocument") && !r.external)
            workbookPart = r.target;
    if (workbookPart.isEmpty() || !package.has(workbookPart))
        odf::needOffice(QStringLiteral("a package without a workbook"));
    const QString type = package.contentType(workbookPart);
    // Only the normal and the macro-enabled workbook types are read.
    if (type != QLatin1String("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml") &&
        type != QLatin1String("application/vnd.ms-excel.sheet.macroEnabled.main+xml"))
        odf::needOffice(QStringLiteral("a workbook of type %1").arg(type));

    const WorkbookPart workbook = readWorkbookPart(package, workbookPart);
    if (workbook.sheets.empty())
        odf::needOffice(QStringLiteral("a workbook without sheets"));
    // keepBytes is halved to give characters, matching the doubling used for cell texts.
    const std::vector<QString> strings = workbook.sharedStrings.isEmpty()
                                             ? std::vector<QString>{}
                                             : readSharedStrings(package, workbook.sharedStrings, limits.keepBytes / 2);
    const std::vector<CellFormat> formats =
        workbook.styles.isEmpty() ? std::vector<CellFormat>{} : readCellFormats(package, workbook.styles);

    odf::Book book;
    qint64 claimed = 0;
    // Names are stored in lower case, so two sheets differing only in case are refused.
    std::set<QString> names;
    for (const WorkbookPart::Sheet& sheet : workbook.sheets) {
        // A chart or dialog sheet is a sheet without cells in the office.
        const bool cellless = sheet.type == QLatin1String("chartsheet") || sheet.type == QLatin1String("dialogsheet");
        if (!cellless && sheet.type != QLatin1String("worksheet"))
            odf::needOffice(QStringLiteral("a sheet of a kind the reader does not know"));
        // Matches any of ] [ * ? : / and backslash.
        static const QRegularExpression unusable(QStringLiteral("[][*?:/\\\\]"));
        if (sheet.name.isEmpty() || sheet.name.contains(unusable) || sheet.name.startsWith(QLatin1Char('\'')) ||
            sheet.name.endsWith(QLatin1Char('\'')) || !names.insert(sheet.name.toLower()).second)
            odf::needOffice(QStringLiteral("a sheet name the office changes"));
        // A fresh reader per sheet resets the row and column order, while claimed keeps adding up
        // across all sheets.
        SheetReader reader(strings, formats, limits, claimed, workbook.date1904);
        odf::BookSheet read{sheet.name, {}, false, {}};
        if (!cellless) {
            // The office builds a pivot table's cells anew, in its own words ("Total Result").
            for (const Package::Relationship& r : package.relationships(sheet.part))
                if (r.type == QLatin1String("pivotTable"))
                    odf::needOffice(QStringLiteral("a pivot table"));
            package.read(sheet.part, [&](XmlStream& in) { read.cells = reader.read(in); });
        }
        book.sheets.push_back(std::move(read));
    }
    // Checked after every sheet has been read, because the cell readers stop storing texts past
    // this bound without stopping.
    if (claimed * 2 > limits.keepBytes)
        odf::needOffice(QStringLiteral("more text than the reader keeps"));
    return book;
}

} // namespace

odf::Book readWorkbook(const QString& path, const odf::Limits& limits)
{
    // Returns at once with the reason, without opening the file.
    if (!limits.enUsNumbers)
        return odf::Book{{}, false, QStringLiteral("numbers in a locale other than en-US")};
    try {
        return readPackage(path, limits);
    } catch (const odf::NeedsOffice& needs) {
        odf::Book book;
        book.needsOffice = needs.reason;
        return book;
    }
}

} // namespace xlsx
