#pragma once

// The evaluator's inner workings, shared by its operators (Evaluate.cpp) and functions
// (Functions.cpp); no other part includes it.
#include "Evaluate.h"
#include "Xml.h"

#include <cmath>
#include <optional>
#include <vector>

namespace odf::formula {

// What a formula's parts leave for the next: a value with the format the office gives it, or a
// reference that is read only where it is used.
struct Token {
    enum class Kind : quint8 { Value, Reference, Missing };
    Kind kind = Kind::Value;
    Value value;
    Format format;
    int sheet = 0;
    int firstRow = 0, firstColumn = 0, lastRow = 0, lastColumn = 0;
    bool area = false; // written as a range, even of one cell

    bool single() const { return kind == Kind::Reference && firstRow == lastRow && firstColumn == lastColumn; }
    static Token of(Value v, Format f)
    {
        Token t;
        t.value = std::move(v);
        t.format = f;
        return t;
    }
};

// An error value met where a number or text was wanted: it becomes the formula's result unless a
// function that looks at errors (ISERROR, IFERROR) catches it.
struct Raised {
    Error error;
};

[[noreturn]] inline void unsure(const QString& what)
{
    needOffice(QStringLiteral("a formula with %1").arg(what));
}

class Interpreter {
public:
    Interpreter(Cells& cells, int sheet, int row, int column, const Settings& settings)
        : cells_(cells), sheet_(sheet), row_(row), column_(column), settings_(settings)
    {
    }

    Token eval(const Node& node);

    // Reading a token as the office's operators do; each sets the format of what was read last,
    // which the office's arithmetic consults.
    double number(const Token& token);
    QString text(const Token& token);
    bool truth(const Token& token);
    // A single cell's entry; the formula's own cell is a circular reference.
    CellEntry entry(int sheet, int row, int column);
    // Every cell with content in a reference, column by column.
    void forEachIn(const Token& range, const std::function<bool(int, int, const CellEntry&)>& visit);
    // The format of the cell a walk through a range ends on: its last.
    Format formatAtEnd(const Token& range) { return cells_.formatAt(range.sheet, range.lastRow, range.lastColumn); }

    const Settings& settings() const { return settings_; }
    int row() const { return row_; }
    int column() const { return column_; }

    // A value's text where text is wanted: a number in the general format.
    static QString numberText(double value);
    // A text as a number, where the office converts it without doubt; throws Raised otherwise.
    static double textNumber(const QString& text);
    // Text comparison as the file asks, or ignoring case as lookups and criteria always do: 0 for
    // equal, 2 for unequal texts, whose order the reader leaves to the office.
    int compareTexts(const QString& a, const QString& b, bool ignoreCase = false) const;

private:
    Token reference(const Node& node);
    Token settled(Token token);
    struct Failed {
        Error error;
        int strength;
    };
    double operandNumber(const Token& token, std::optional<Failed>& failed);
    static void raiseStronger(const std::optional<Failed>& left, const std::optional<Failed>& right);
    Token binary(const Node& node);
    Token arithmetic(const QString& op, const Token& left, const Token& right);
    Token addOrSubtract(bool subtract, const Token& left, const Token& right);
    Token compare(const QString& op, const Token& left, const Token& right);
    int sheetOf(const QString& name) const;

    Cells& cells_;
    int sheet_, row_, column_;
    const Settings& settings_;
    Format last_; // of the value read last
};

// A function call, evaluated by name; throws NeedsOffice for a function the reader does not know.
Token callFunction(Interpreter& in, const Node& call);

inline Format numberFormat()
{
    return {FormatType::Number, nullptr};
}

inline bool dateLike(FormatType type)
{
    return type == FormatType::Date || type == FormatType::Time || type == FormatType::DateTime ||
           type == FormatType::Duration;
}

// What the functions share: their results as tokens, their arguments.
inline Token number(double value, FormatType type = FormatType::Number)
{
    if (!std::isfinite(value))
        unsure(QStringLiteral("a result past the numbers the office holds"));
    return Token::of(Value::ofNumber(value), {type, nullptr});
}

inline Token text(QString value)
{
    return Token::of(Value::ofText(std::move(value)), {FormatType::Text, nullptr});
}

// Every argument, left to right, as the office pushes them before the function runs.
inline std::vector<Token> evalAll(Interpreter& in, const Node& call)
{
    std::vector<Token> args;
    args.reserve(call.args.size());
    for (const Node& arg : call.args)
        args.push_back(in.eval(arg));
    return args;
}

inline void arity(const Node& call, size_t least, size_t most)
{
    if (call.args.size() < least || call.args.size() > most)
        unsure(QStringLiteral("%1 of %2 arguments").arg(call.text).arg(call.args.size()));
}

} // namespace odf::formula
