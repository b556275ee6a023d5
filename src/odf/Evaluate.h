#pragma once

#include "DataStyle.h"
#include "Formula.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>

// Formulas computed as the office computes them, with the format the office gives a result in a
// cell of the general format: a date plus days is a date, a comparison a truth value, a sum of
// prices a price. What the evaluator cannot tell for certain throws NeedsOffice.
namespace odf::formula {

// An error value; the office shows each by its own text.
enum class Error : quint8 { None, Null, DivZero, Value, Ref, Name, Num, NA, Other };

// The kind of a value's format as the office tracks it through a formula.
enum class FormatType : quint8 {
    Undefined,
    Number,
    Text,
    Logical,
    Date,
    Time,
    DateTime,
    Duration,
    Percent,
    Currency,
    Styled, // a number style of the file's own: which way the office goes with it is not known
    Unknown // a cell the reader cannot tell the format of: a formula reading it is left to the office
};

// A format: its kind, and the data style it stands for (null: the office's standard one of the kind).
struct Format {
    FormatType type = FormatType::Undefined;
    const DataStyles::Style* style = nullptr;
};

struct Value {
    enum class Type : quint8 { Empty, Number, Text, Error };
    Type type = Type::Empty;
    double number = 0;
    QString text;
    Error error = Error::None;

    static Value ofNumber(double n) { return {Type::Number, n, {}, Error::None}; }
    static Value ofText(QString t) { return {Type::Text, 0, std::move(t), Error::None}; }
    static Value ofError(Error e) { return {Type::Error, 0, {}, e}; }
};

// A cell as formulas see it: the value the office holds for it and the format it is shown in.
struct CellEntry {
    Value value;
    Format format;
};

// The cells of a workbook, as the evaluator asks for them.
class Cells {
public:
    virtual ~Cells() = default;
    // The sheet of that name (as the office compares names), or -1.
    virtual int sheetIndex(const QString& name) const = 0;
    virtual int sheetCount() const = 0;
    // A cell's value and format; an empty cell is Empty with no format. A formula cell's format
    // may need its own formula computed first.
    virtual CellEntry cell(int sheet, int row, int column) = 0;
    // The cells with content in a range, column by column, each top to bottom, as the office
    // walks a range; the visitor returns false to stop.
    virtual void forEach(int sheet, int firstRow, int firstColumn, int lastRow, int lastColumn,
                         const std::function<bool(int row, int column, const CellEntry&)>& visit) = 0;
    // The format of any cell, an empty one's too (its style's).
    virtual Format formatAt(int sheet, int row, int column) = 0;
    // The reference a name stands for; null for one the reader does not compute with.
    virtual const Node* named(const QString& name) = 0;
};

// How a file asks for formulas to be computed (its calculation settings).
struct Settings {
    bool caseSensitive = true;
    bool wholeCell = true; // search criteria must match whole cells
    bool regularExpressions = true;
    bool wildcards = false;
    // What SUBTOTAL leaves out is known only without hidden or filtered rows, and without
    // subtotals among the cells it reads.
    QSet<int> sheetsHidingRows;
    int subtotals = 0; // SUBTOTAL and AGGREGATE in the workbook's formulas
    // Values are rounded to the places their formats show: only numbers no format changes
    // (whole ones in plain formats) are computed with.
    bool precisionAsShown = false;
};

// The document's named ranges by case-folded name: an address such as "$Sheet1.$B$1:.$D$1", or
// nothing for a name the reader does not compute with.
struct Names {
    QHash<QString, QString> ranges;
    bool sheetLocal = false; // some sheet has names of its own
};

struct Result {
    Value value;
    Format format;
};

// Computes a parsed formula standing in a cell of the sheet at that row and column.
Result evaluate(const Node& formula, Cells& cells, int sheet, int row, int column, const Settings& settings);

// The text of an error as the office shows it, and back (Other for a text of no known error).
QString errorText(Error error);
Error errorOf(const QString& text);

} // namespace odf::formula
