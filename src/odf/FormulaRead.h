#pragma once

#include "DataStyle.h"
#include "Evaluate.h"

namespace odf {

class XmlStream;

// What a document's <table:calculation-settings> says of its formulas.
struct CalculationSettings {
    formula::Settings formulas;
    bool precisionAsShown = false; // numbers are computed as shown, rounded
    bool iterative = false;        // circular references are iterated
    bool otherNullDate = false;    // days are counted from a date other than 1899-12-30
};

// Reads the element just started, to its end.
CalculationSettings readCalculationSettings(XmlStream& in);

// Reads <table:named-expressions> to its end: the named ranges of fixed cells; a named expression,
// or a range relative to its base cell, is kept without an address, so that a formula naming it
// goes to the office.
formula::Names readNames(XmlStream& in);

// The format a cell of that data style (null: the general format) is in, whatever its value.
formula::Format formatOfStyle(const DataStyles::Style* style);

} // namespace odf
