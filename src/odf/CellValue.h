#pragma once

#include "DataStyle.h"

#include <QLatin1String>
#include <QString>

#include <string_view>

namespace odf {

class XmlStream;
class XmlValue;

// A cell's office:value-type.
enum class ValueType { None, String, Float, Percentage, Currency, Date, Time, Boolean, Other };

ValueType valueType(const XmlValue& name);
// The type's name as the file writes it, for reasons.
QLatin1String typeText(ValueType type);

// The number a cell holds, whatever its type: the office shows each through its data style.
// Throws NeedsOffice for a value the reader cannot read exactly.
double cellValue(const XmlStream& in, ValueType type, const XmlValue& typeName);

// Whether the office shows a value of this type through a data style of that family; for others
// it chooses a format of its own.
bool fitsFamily(ValueType type, DataStyles::Style::Family family);

// Whether every section of a currency style shows the symbol of the currency code: the code
// itself, or the one sign that stands for it alone.
bool showsCurrency(const DataStyles& styles, const DataStyles::Style& style, const QString& code);

// Throws NeedsOffice unless the office shows the formula's stored result as it is: it
// recalculates functions such as RAND or NOW at every load, shows an error for a reference it
// cannot resolve (#REF!), and references to other files are left to it.
void checkFormula(std::string_view formula, bool repeated);
// Whether a formula calls a function the office computes at every load (RAND, NOW, ...) or one
// that reaches outside the file, or names another file.
bool recalculatedOrLinked(std::string_view formula);

} // namespace odf
