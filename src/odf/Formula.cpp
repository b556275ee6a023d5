/*
 * Turns a stored formula into a tree of Node values by recursive descent and writes such a tree
 * back as text. parse strips the "of:" or "oooc:" prefix and the "=", then hands the rest to a
 * Parser. The Parser moves one cursor through the text, and each precedence level calls the next
 * tighter one for its operands. A nesting counter bounds recursion through comparisons, signs and
 * function calls. Whatever the grammar does not cover goes through refuse to needOffice, which
 * throws NeedsOffice instead of returning a partial tree.
 */
#include "Formula.h"

#include "Xml.h"

#include <cmath>
#include <utility>

namespace odf::formula {

namespace {

// Formulas nest; a file that nests them deeper than any person writes is left to the office
// rather than allowed to exhaust the stack.
constexpr int kMaxDepth = 200;

bool isLetter(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The "." lets dotted function names such as a namespaced one be read whole as one name.
bool isNameChar(QChar c)
{
    return isLetter(c) || isDigit(c) || c == QLatin1Char('_') || c == QLatin1Char('.');
}

// The operator text is kept as written, so the evaluator dispatches on exactly the token that
// matched.
Node binary(const QString& op, Node left, Node right)
{
    Node node;
    node.kind = Node::Kind::Binary;
    node.text = op;
    node.args.push_back(std::move(left));
    node.args.push_back(std::move(right));
    return node;
}

Node unary(Node::Kind kind, const QString& op, Node operand)
{
    Node node;
    node.kind = kind;
    node.text = op;
    node.args.push_back(std::move(operand));
    return node;
}

// A recursive descent over the office's precedence, loosest first: comparisons, "&", "+" and
// "-", "*" and "/", "^" (left to right), a sign, "%", then the operands.
class Parser {
public:
    explicit Parser(QString text) : text_(std::move(text)) {}

    // The whole text must be consumed, so trailing input such as "1 2" is refused rather than
    // dropped.
    Node formula()
    {
        Node node = comparison();
        blanks();
        if (at_ < text_.size())
            refuse(QStringLiteral("\"%1\" in a formula").arg(text_.mid(at_, 10)));
        return node;
    }

private:
    // Marked noreturn, so parse functions may end on refuse without returning a Node.
    [[noreturn]] static void refuse(const QString& what) { needOffice(what); }

    void blanks()
    {
        while (at_ < text_.size() && text_[at_].isSpace())
            ++at_;
    }
    // Returns a null QChar at the end of the text, which matches no operand start, so operand
    // refuses an empty formula.
    QChar peek()
    {
        blanks();
        return at_ < text_.size() ? text_[at_] : QChar();
    }
    // Blanks are skipped before every token, so spaces may stand between operators but not inside
    // a reference, which is read character by character.
    bool take(QLatin1String token)
    {
        blanks();
        if (!QStringView(text_).mid(at_).startsWith(token))
            return false;
        at_ += token.size();
        return true;
    }
    void expect(QLatin1String token)
    {
        if (!take(token))
            refuse(QStringLiteral("a formula the built-in reader cannot read"));
    }

    // One level of left-associative binary operators; the longer ones are tried first.
    template <typename Operand> Node level(std::initializer_list<QLatin1String> ops, Operand operand)
    {
        // Operators are tried in list order and the first one that takes wins, so "<=" must come
        // before "<" and "=". For "1<=2" the token "<>" fails, then "<=" matches. Looping instead
        // of recursing makes "1-2-3" read as "(1-2)-3".
        Node left = (this->*operand)();
        for (;;) {
            const QLatin1String* found = nullptr;
            for (const QLatin1String& op : ops)
                if (!found && take(op))
                    found = &op;
            if (!found)
                return left;
            left = binary(QString(*found), std::move(left), (this->*operand)());
        }
    }
    Node comparison()
    {
        const Depth depth(*this);
        return level({QLatin1String("<>"), QLatin1String("<="), QLatin1String(">="), QLatin1String("="),
                      QLatin1String("<"), QLatin1String(">")},
                     &Parser::concatenation);
    }
    Node concatenation() { return level({QLatin1String("&")}, &Parser::additive); }
    Node additive() { return level({QLatin1String("+"), QLatin1String("-")}, &Parser::multiplicative); }
    Node multiplicative() { return level({QLatin1String("*"), QLatin1String("/")}, &Parser::power); }
    // Both "^" and the signs below it associate like the office: "2^3^2" reads as "(2^3)^2", which
    // is 64.
    Node power() { return level({QLatin1String("^")}, &Parser::sign); }

    Node sign()
    {
        const Depth depth(*this);
        // Signs bind tighter than "^", so "-2^2" is "(-2)^2", which is 4. They also wrap "%", so
        // "-5%" is the negation of 5%.
        if (take(QLatin1String("-")))
            return unary(Node::Kind::Prefix, QStringLiteral("-"), sign());
        if (take(QLatin1String("+")))
            return unary(Node::Kind::Prefix, QStringLiteral("+"), sign());
        Node node = operand();
        // Repeated "%" nest, so "50%%" divides twice.
        while (take(QLatin1String("%")))
            node = unary(Node::Kind::Postfix, QStringLiteral("%"), std::move(node));
        return node;
    }

    Node operand();
    Node errorConstant();
    Node number();
    Node text();
    Node reference();
    Node array();
    Node nameOrCall();
    CellRef cell(const QString& sheet);
    QString sheetName();

    // Counts the nesting of a parse; too deep is left to the office.
    struct Depth {
        // Counted in comparison, sign and function calls, so each parenthesis, each sign and each
        // call adds a level. The destructor undoes the count on every exit path.
        explicit Depth(Parser& parser) : parser_(parser)
        {
            if (++parser_.depth_ > kMaxDepth)
                refuse(QStringLiteral("a formula nested deeper than %1").arg(kMaxDepth));
        }
        ~Depth() { --parser_.depth_; }
        Depth(const Depth&) = delete;
        Depth& operator=(const Depth&) = delete;
        Parser& parser_;
    };

    QString text_;
    // Index of the next unread character of text_. Every parse function advances it past what it
    // consumed.
    qsizetype at_ = 0;
    int depth_ = 0;
};

Node Parser::operand()
{
    // The first non-blank character alone picks the kind of operand, so a number cannot start with
    // a sign here; signs are handled in sign.
    const QChar c = peek();
    if (isDigit(c) || c == QLatin1Char('.'))
        return number();
    if (c == QLatin1Char('"'))
        return text();
    if (c == QLatin1Char('['))
        return reference();
    if (c == QLatin1Char('{'))
        return array();
    if (c == QLatin1Char('(')) {
        expect(QLatin1String("("));
        Node inner = comparison();
        expect(QLatin1String(")"));
        return inner;
    }
    if (isLetter(c) || c == QLatin1Char('_'))
        return nameOrCall();
    if (c == QLatin1Char('#'))
        return errorConstant();
    refuse(QStringLiteral("a formula the built-in reader cannot read"));
}

// "#REF!", "#DIV/0!", "#N/A", ...: the errors the office writes into formulas.
Node Parser::errorConstant()
{
    static const QLatin1String known[] = {QLatin1String("#NULL!"), QLatin1String("#DIV/0!"), QLatin1String("#VALUE!"),
                                          QLatin1String("#REF!"),  QLatin1String("#NAME?"),  QLatin1String("#NUM!"),
                                          QLatin1String("#N/A")};
    // Every constant starts with "#" and none is a prefix of another, so trying them in order
    // cannot match a shorter one wrongly.
    for (const QLatin1String& error : known)
        if (take(error)) {
            Node node;
            node.kind = Node::Kind::Error;
            node.text = error;
            return node;
        }
    refuse(QStringLiteral("an error constant the built-in reader does not know"));
}

Node Parser::number()
{
    const qsizetype start = at_;
    while (at_ < text_.size() && isDigit(text_[at_]))
        ++at_;
    if (at_ < text_.size() && text_[at_] == QLatin1Char('.'))
        for (++at_; at_ < text_.size() && isDigit(text_[at_]);)
            ++at_;
    if (at_ < text_.size() && (text_[at_] == QLatin1Char('e') || text_[at_] == QLatin1Char('E'))) {
        ++at_;
        if (at_ < text_.size() && (text_[at_] == QLatin1Char('+') || text_[at_] == QLatin1Char('-')))
            ++at_;
        while (at_ < text_.size() && isDigit(text_[at_]))
            ++at_;
    }
    bool ok = false;
    Node node;
    node.number = text_.mid(start, at_ - start).toDouble(&ok);
    // A literal that overflows to infinity is refused rather than carried into the computation.
    if (!ok || !std::isfinite(node.number))
        refuse(QStringLiteral("a number the built-in reader cannot read in a formula"));
    return node;
}

Node Parser::text()
{
    expect(QLatin1String("\""));
    Node node;
    node.kind = Node::Kind::Text;
    for (;;) {
        if (at_ >= text_.size())
            refuse(QStringLiteral("a formula with an unended text"));
        const QChar c = text_[at_++];
        if (c != QLatin1Char('"')) {
            node.text += c;
        } else if (at_ < text_.size() && text_[at_] == QLatin1Char('"')) {
            node.text += c; // "" stands for one quote
            ++at_;
        } else {
            return node;
        }
    }
}

// "[.A1]", "[$Sheet2.B3:.C9]", "['My sheet'.$A$1]", "[.A:.B]", "[.3:.5]".
Node Parser::reference()
{
    expect(QLatin1String("["));
    // Only the characters up to the first "]" are inspected for references to other files and for
    // error markers.
    const qsizetype end = text_.indexOf(QLatin1Char(']'), at_);
    const QStringView inside = end < 0 ? QStringView() : QStringView(text_).mid(at_, end - at_);
    if (end < 0 || inside.contains(QLatin1String("'file:")) || inside.contains(QLatin1String("'#")))
        refuse(QStringLiteral("a reference to another file or an invalid one"));
    Node node;
    // A reference whose cell or sheet was deleted: the office shows it as #REF!.
    if (inside.contains(QLatin1String("#REF!"))) {
        // A lost reference anywhere in the brackets makes the whole reference the error, and
        // parsing continues after the "]".
        at_ = end + 1;
        node.kind = Node::Kind::Error;
        node.text = QStringLiteral("#REF!");
        return node;
    }
    if (inside.contains(QLatin1Char('#')))
        refuse(QStringLiteral("a reference the built-in reader cannot read"));
    node.kind = Node::Kind::Reference;
    // The sheet part, possibly empty, is read first; a missing "." after it is refused in
    // sheetName.
    node.from = cell(sheetName());
    if (text_[at_] == QLatin1Char(':')) {
        ++at_;
        node.range = true;
        node.to = cell(sheetName());
        // A range end without its own sheet lies on the start's sheet, so ".A1:.B2" stays on one
        // sheet.
        if (node.to.sheet.isEmpty())
            node.to.sheet = node.from.sheet;
        // Both ends must be whole columns, whole rows or cells alike: "[.A:.B]" passes, while
        // "[.A1:.B]" is refused.
        if ((node.from.column < 0) != (node.to.column < 0) || (node.from.row < 0) != (node.to.row < 0))
            refuse(QStringLiteral("a range of a cell and a whole row or column"));
    } else if (node.from.column < 0 || node.from.row < 0) {
        refuse(QStringLiteral("a whole row or column without a range"));
    }
    // Anything left before the "]" is refused, such as a fifth column letter or a ninth row digit
    // that the loop in cell left unread.
    if (at_ != end)
        refuse(QStringLiteral("a reference the built-in reader cannot read"));
    ++at_;
    return node;
}

// The sheet before the ".", or nothing when the reference names the formula's own.
QString Parser::sheetName()
{
    // A "$" marking an absolute sheet is skipped; absolute and relative sheets read the same here.
    if (at_ < text_.size() && text_[at_] == QLatin1Char('$'))
        ++at_;
    QString name;
    if (at_ < text_.size() && text_[at_] == QLatin1Char('\'')) {
        for (++at_;; ++at_) {
            if (at_ >= text_.size())
                refuse(QStringLiteral("a reference with an unended sheet name"));
            if (text_[at_] == QLatin1Char('\'')) {
                // A doubled quote stays in the name as one quote: the first is skipped here and
                // the second is appended below.
                if (at_ + 1 < text_.size() && text_[at_ + 1] == QLatin1Char('\''))
                    ++at_; // '' stands for one quote
                else
                    break;
            }
            name += text_[at_];
        }
        ++at_;
    } else {
        while (at_ < text_.size() && text_[at_] != QLatin1Char('.') && text_[at_] != QLatin1Char(']') &&
               text_[at_] != QLatin1Char(':'))
            name += text_[at_++];
    }
    if (at_ >= text_.size() || text_[at_] != QLatin1Char('.'))
        refuse(QStringLiteral("a reference the built-in reader cannot read"));
    ++at_;
    return name;
}

// "$A$1", "B7", "C" (a whole column), "12" (a whole row).
CellRef Parser::cell(const QString& sheet)
{
    CellRef ref;
    ref.sheet = sheet;
    auto dollar = [this] {
        if (at_ < text_.size() && text_[at_] == QLatin1Char('$'))
            ++at_;
    };
    dollar();
    int column = 0, letters = 0;
    // Letters count in bijective base 26 and are capped at four. "AB" gives 1*26+2=28, stored as
    // column 27.
    for (; at_ < text_.size() && isLetter(text_[at_]) && letters < 4; ++at_, ++letters)
        column = column * 26 + (text_[at_].toUpper().unicode() - 'A' + 1);
    dollar();
    qint64 row = 0;
    int digits = 0;
    for (; at_ < text_.size() && isDigit(text_[at_]) && digits < 8; ++at_, ++digits)
        row = row * 10 + (text_[at_].unicode() - '0');
    // Row 0, as in "A0", is refused, as are places past kMaxColumns or kMaxRows and a part with
    // neither letters nor digits.
    if ((letters == 0 && digits == 0) || (digits > 0 && row == 0) || column > kMaxColumns || row > kMaxRows)
        refuse(QStringLiteral("a reference the built-in reader cannot read"));
    // Stored zero-based: "B7" gives column 1 and row 6. A part with no letters is a whole row and
    // gets column -1; one with no digits is a whole column and gets row -1.
    ref.column = letters > 0 ? column - 1 : -1;
    ref.row = digits > 0 ? int(row - 1) : -1;
    return ref;
}

// "{1;2|3;4}": rows apart by "|", values by ";"; a value is a number, a signed one, or a text.
Node Parser::array()
{
    expect(QLatin1String("{"));
    Node node;
    node.kind = Node::Kind::Array;
    do {
        Node row;
        row.kind = Node::Kind::Array;
        do {
            const bool negative = take(QLatin1String("-"));
            // A minus only negates a number: "-" before a quote goes to number, which fails on the
            // quote and refuses. An empty array "{}" is refused the same way.
            Node value = peek() == QLatin1Char('"') && !negative ? text() : number();
            if (value.kind == Node::Kind::Number && negative)
                value.number = -value.number;
            row.args.push_back(std::move(value));
        } while (take(QLatin1String(";")));
        // Each row is checked against the first, so "{1;2|3}" is refused.
        if (!node.args.empty() && row.args.size() != node.args.front().args.size())
            refuse(QStringLiteral("an array whose rows differ in length"));
        node.args.push_back(std::move(row));
    } while (take(QLatin1String("|")));
    expect(QLatin1String("}"));
    return node;
}

Node Parser::nameOrCall()
{
    const qsizetype start = at_;
    // The name is read before deciding, so a name and a function call share one scan.
    while (at_ < text_.size() && isNameChar(text_[at_]))
        ++at_;
    Node node;
    node.text = text_.mid(start, at_ - start);
    // Without a following "(" the text is a name, kept in its written case.
    if (peek() != QLatin1Char('(')) {
        node.kind = Node::Kind::Name;
        return node;
    }
    const Depth depth(*this);
    node.kind = Node::Kind::Function;
    // Function names are upper-cased so the evaluator matches them regardless of how the file
    // wrote them.
    node.text = node.text.toUpper();
    expect(QLatin1String("("));
    if (take(QLatin1String(")")))
        return node;
    do {
        const QChar c = peek();
        // An empty slot before ";" or ")" becomes Missing: "IF(A1;;2)" has three arguments, the
        // middle one Missing, and "F(;)" has two Missing ones.
        if (c == QLatin1Char(';') || c == QLatin1Char(')')) {
            Node missing;
            missing.kind = Node::Kind::Missing;
            node.args.push_back(std::move(missing));
        } else {
            node.args.push_back(comparison());
        }
    } while (take(QLatin1String(";")));
    expect(QLatin1String(")"));
    return node;
}

QString columnName(int column)
{
    QString name;
    // The inverse of the conversion in cell: column 27 gives "B" from (28-1)%26, then c becomes 1,
    // which gives "A", for "AB".
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        name.prepend(QChar('A' + (c - 1) % 26));
    return name;
}

QString describeCell(const CellRef& ref, bool sheet)
{
    // The sheet is written with "!" only when asked for and when the reference names one.
    QString text = sheet && !ref.sheet.isEmpty() ? ref.sheet + QLatin1Char('!') : QString();
    if (ref.column >= 0)
        text += columnName(ref.column);
    if (ref.row >= 0)
        text += QString::number(ref.row + 1);
    return text;
}

} // namespace

Node parse(std::string_view formula)
{
    std::string_view body;
    // Only the two OpenFormula prefixes are read; any other namespace is left to the office.
    if (formula.starts_with("of:"))
        body = formula.substr(3);
    else if (formula.starts_with("oooc:"))
        body = formula.substr(5);
    else
        needOffice(QStringLiteral("a formula in a syntax other than OpenFormula"));
    if (!body.starts_with('='))
        needOffice(QStringLiteral("a formula the built-in reader cannot read"));
    body.remove_prefix(1);
    // The body is decoded from UTF-8 so that sheet names and texts outside ASCII survive.
    return Parser(QString::fromUtf8(body.data(), qsizetype(body.size()))).formula();
}

QString describe(const Node& node)
{
    auto list = [](const QString& head, const std::vector<Node>& args) {
        QString text = QLatin1Char('(') + head;
        for (const Node& arg : args)
            text += QLatin1Char(' ') + describe(arg);
        return text + QLatin1Char(')');
    };
    switch (node.kind) {
    case Node::Kind::Number:
        // Seventeen significant digits let any double print back as the same value.
        return QString::number(node.number, 'g', 17);
    case Node::Kind::Text:
        return QLatin1Char('"') + node.text + QLatin1Char('"');
    case Node::Kind::Reference:
        return describeCell(node.from, true) +
               (node.range ? QLatin1Char(':') + describeCell(node.to, node.to.sheet != node.from.sheet) : QString());
    case Node::Kind::Name:
        return node.text;
    case Node::Kind::Missing:
        return QStringLiteral("_");
    case Node::Kind::Error:
        return node.text;
    case Node::Kind::Array:
        return list(QStringLiteral("{}"), node.args);
    default:
        // Functions, signs, "%" and binary operators all print as their text followed by their
        // arguments, as in "(* (SUM A1:B2) 2)".
        return list(node.text, node.args);
    }
}

} // namespace odf::formula
