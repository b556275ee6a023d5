#pragma once

#include <QString>

#include <string_view>
#include <vector>

// Formulas as the office stores them in a file ("of:=SUM([.A1:.B2])*2"), parsed into a tree that
// an evaluator can walk. What the parser does not know is left to the office: it throws
// NeedsOffice with the reason, never guesses.
namespace odf::formula {

// A cell's place: zero-based column and row, and the sheet it names (empty: the formula's own).
// A whole column or row leaves the other coordinate at -1.
struct CellRef {
    QString sheet;
    int column = -1;
    int row = -1;

    friend bool operator==(const CellRef&, const CellRef&) = default;
};

struct Node {
    enum class Kind {
        Number,    // number
        Text,      // text
        Reference, // from, and to when it is a range
        Name,      // text: a named range or expression
        Function,  // text: the upper-case name; args
        Prefix,    // text: "-" or "+"; args[0]
        Postfix,   // text: "%"; args[0]
        Binary,    // text: the operator; args[0] and args[1]
        Array,     // rows of columns: args are the rows, each an Array of its values
        Missing,   // an empty argument, as in IF(A1;;2)
        Error,     // text: an error constant such as #REF!, or a reference the office lost
    };
    Kind kind = Kind::Number;
    double number = 0;
    QString text;
    CellRef from;
    CellRef to;
    bool range = false;
    std::vector<Node> args;
};

// Parses a formula as the table:formula attribute holds it, with its "of:" or "oooc:" prefix and
// its "=". Throws NeedsOffice for another syntax, a reference to another file, or anything it
// cannot read.
Node parse(std::string_view formula);

// The tree written back in a plain, fully parenthesized form, for tests and reasons:
// "(* (SUM A1:B2) 2)".
QString describe(const Node& node);

} // namespace odf::formula
