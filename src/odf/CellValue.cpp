/*
 * Turns a cell's office:value-type text into a ValueType and reads the cell's stored value as one
 * double, then decides whether the built-in reader may show that value or formula itself.
 * valueType and typeText scan the same table in opposite directions. cellValue, fitsFamily and
 * showsCurrency settle how a value meets its data style; showsCurrency checks the style's own
 * sections and each one its maps name through DataStyles::lookup. checkFormula refuses a formula
 * through needOffice, leaning on recalculatedOrLinked's byte scan for volatile or linking
 * functions and file references.
 */
#include "CellValue.h"

#include "Xml.h"

#include <QHash>

#include <cctype>
#include <utility>

namespace odf {

namespace {

// The one table behind valueType and typeText, so a type added here is both recognised and
// printed; a type absent from it reads as Other and prints as "unknown".
constexpr std::pair<std::string_view, ValueType> kValueTypes[] = {
    {"string", ValueType::String},     {"float", ValueType::Float}, {"percentage", ValueType::Percentage},
    {"currency", ValueType::Currency}, {"date", ValueType::Date},   {"time", ValueType::Time},
    {"boolean", ValueType::Boolean},
};

} // namespace

ValueType valueType(const XmlValue& name)
{
    // A missing or empty attribute gives None, kept apart from an unrecognised name, which gives
    // Other.
    if (name.isEmpty())
        return ValueType::None;
    for (const auto& [text, type] : kValueTypes)
        if (name == text)
            return type;
    return ValueType::Other;
}

QLatin1String typeText(ValueType type)
{
    for (const auto& [text, known] : kValueTypes)
        if (known == type)
            return QLatin1String(text.data(), qsizetype(text.size()));
    return QLatin1String("unknown");
}

double cellValue(const XmlStream& in, ValueType type, const XmlValue& typeName)
{
    switch (type) {
    case ValueType::Float:
    case ValueType::Percentage:
    case ValueType::Currency: {
        double number = 0;
        // Text that fails to parse as a finite number goes to the office; number stays 0 only on
        // that path.
        if (!in.attribute(Ns::Office, "value").toFiniteDouble(number))
            needOffice(QStringLiteral("a number the built-in reader cannot read"));
        return number;
    }
    case ValueType::Date:
        return dateSerial(in.attribute(Ns::Office, "date-value").toString());
    case ValueType::Time:
        return durationDays(in.attribute(Ns::Office, "time-value").toString());
    case ValueType::Boolean: {
        const XmlValue flag = in.attribute(Ns::Office, "boolean-value");
        if (flag == "true")
            return 1;
        if (flag == "false")
            return 0;
        double number = 0; // the office writes numbers shown as booleans so
        // For example boolean-value "1" gives 1; text that is neither a word nor a number breaks
        // out to the needOffice call below.
        if (flag.toFiniteDouble(number))
            return number;
        break;
    }
    default:
        break;
    }
    // Every case without a number ends here, String, None and Other among them, so a caller cannot
    // get a zero back for such a cell.
    needOffice(QStringLiteral("a cell of type \"%1\"").arg(typeName.toString()));
}

bool fitsFamily(ValueType type, DataStyles::Style::Family family)
{
    using Family = DataStyles::Style::Family;
    switch (type) {
    case ValueType::Float:
    case ValueType::Currency: // measured: shown as a number is, whatever its currency
        return true;
    case ValueType::Percentage:
        return family == Family::Percentage;
    case ValueType::Date:
    case ValueType::Time:
        // Date and time values accept either family, so a date value shown through a time style
        // counts as fitting.
        return family == Family::Date || family == Family::Time;
    case ValueType::Boolean:
        return family == Family::Boolean;
    default:
        return false;
    }
}

bool showsCurrency(const DataStyles& styles, const DataStyles::Style& style, const QString& code)
{
    static const QHash<QString, QString> signs = {{QStringLiteral("USD"), QStringLiteral("$")},
                                                  {QStringLiteral("EUR"), QStringLiteral("\u20AC")},
                                                  {QStringLiteral("GBP"), QStringLiteral("\u00A3")},
                                                  {QStringLiteral("JPY"), QStringLiteral("\u00A5")}};
    // Only a section's first Currency part is judged; a section with none, or a null section,
    // counts as not showing the code.
    auto shows = [&](const DataStyles::Style* section) {
        if (!section)
            return false;
        for (const DataStyles::Part& part : section->parts)
            if (part.kind == DataStyles::Part::Currency) {
                const QString symbol = part.text.trimmed();
                // Measured for every currency of the locales in the table: a symbol of the
                // language it names shows a currency of that symbol and code as the style says.
                if (part.foreignSymbol && part.symbolLocale)
                    return part.symbolLocale->hasCurrency(symbol, code);
                // "$" of another language (Canada's) is no dollar of the US.
                return symbol == code ||
                       (signs.value(code) == symbol && !(part.foreignSymbol && symbol == QLatin1String("$")));
            }
        return false;
    };
    // The style and every section its maps name must all show the code; one failing section
    // refuses the whole style.
    if (!shows(&style))
        return false;
    for (const DataStyles::Map& map : style.maps)
        if (!shows(styles.lookup(map.style, style.where)))
            return false;
    return true;
}

void checkFormula(std::string_view formula, bool repeated)
{
    // Formulas of other syntaxes are computed again; repeated ones show once (measured).
    if (!formula.starts_with("of:") && !formula.starts_with("oooc:"))
        needOffice(QStringLiteral("a formula in a syntax other than OpenFormula"));
    // The syntax check comes first, so a formula of another syntax is refused for that reason even
    // when it is also repeated.
    if (repeated)
        needOffice(QStringLiteral("a repeated formula"));
    if (recalculatedOrLinked(formula))
        needOffice(QStringLiteral("a formula that the office recalculates or links elsewhere"));
}

bool recalculatedOrLinked(std::string_view formula)
{
    // Every formula of a file passes here: a scan of its bytes, no regular expression.
    static constexpr std::string_view functions[] = {
        "RAND", "RANDBETWEEN", "RAND.NV",    "RANDBETWEEN.NV", "NOW", "TODAY",     "OFFSET",   "INDIRECT",
        "INFO", "CELL",        "WEBSERVICE", "FILTERXML",      "DDE", "HYPERLINK", "ENCODEURL"};
    auto nameChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_'; };
    auto sameLetters = [](std::string_view a, std::string_view b) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
                return false;
        return true;
    };
    // For example in "of:=A1+now ()" the '(' backs over the space, then over "now", which matches
    // "NOW" in any case; any ':' preceded by "file" in any case returns at once.
    for (size_t at = 0; at < formula.size(); ++at) {
        if ((formula[at] == ':') && at >= 4 && sameLetters(formula.substr(at - 4, 4), "file"))
            return true;
        if (formula[at] != '(')
            continue;
        size_t end = at;
        while (end > 0 && formula[end - 1] == ' ')
            --end;
        size_t start = end;
        while (start > 0 && nameChar(formula[start - 1]))
            --start;
        const std::string_view name = formula.substr(start, end - start);
        // Every listed name has at least three letters ("NOW", "DDE"), so shorter names are
        // skipped without comparing.
        if (name.size() < 3)
            continue;
        for (const std::string_view f : functions)
            if (sameLetters(name, f))
                return true;
    }
    return false;
}

} // namespace odf
