/*
 * Reads the parts of a spreadsheet's XML that its formulas depend on: the calculation settings,
 * the named ranges, and the kind of format a cell's data style gives a result. Both readers expect
 * the stream to sit on an element just started, and they consume it to its end by skipping each
 * child after looking at it. formatOfStyle builds on formatType, so a style's family alone decides
 * the kind, with the style kept for every kind but text.
 */
#include "FormulaRead.h"

#include "Xml.h"

#include <QRegularExpression>

namespace odf {

namespace {

// A time style marked as a duration becomes Duration. A date style becomes DateTime as soon as any
// part shows hours, minutes or seconds, so a date shown with its time counts as DateTime. A family
// not listed here gives Unknown.
formula::FormatType formatType(const DataStyles::Style& style)
{
    using formula::FormatType;
    switch (style.family) {
    case DataStyles::Style::Number:
        return FormatType::Styled;
    case DataStyles::Style::Percentage:
        return FormatType::Percent;
    case DataStyles::Style::Currency:
        return FormatType::Currency;
    case DataStyles::Style::Boolean:
        return FormatType::Logical;
    case DataStyles::Style::Text:
        return FormatType::Text;
    case DataStyles::Style::Time:
        return style.duration ? FormatType::Duration : FormatType::Time;
    case DataStyles::Style::Date:
        for (const DataStyles::Part& part : style.parts)
            if (part.kind == DataStyles::Part::Hours || part.kind == DataStyles::Part::Minutes ||
                part.kind == DataStyles::Part::Seconds)
                return FormatType::DateTime;
        return FormatType::Date;
    }
    return FormatType::Unknown;
}

} // namespace

CalculationSettings readCalculationSettings(XmlStream& in)
{
    // An absent attribute takes the given default; a present one counts as set only when its text
    // is exactly "true".
    auto flag = [&in](const char* name, bool byDefault) {
        const XmlValue value = in.attribute(Ns::Table, name);
        return value.isNull() ? byDefault : value == "true";
    };
    CalculationSettings read;
    // The defaults are the format's, not those of the office's new documents.
    read.formulas.caseSensitive = flag("case-sensitive", true);
    read.formulas.wholeCell = flag("search-criteria-must-apply-to-whole-cell", true);
    read.formulas.regularExpressions = flag("use-regular-expressions", true);
    read.formulas.wildcards = flag("use-wildcards", false);
    read.precisionAsShown = flag("precision-as-shown", false);
    while (in.nextChild()) {
        if (in.is(Ns::Table, "iteration") && in.attribute(Ns::Table, "status") == "enable")
            read.iterative = true;
        // Numbers count days from 1899-12-30 unless the document says otherwise.
        if (in.is(Ns::Table, "null-date")) {
            const XmlValue date = in.attribute(Ns::Table, "date-value");
            // An absent or empty date-value leaves otherNullDate false, the same as the standard
            // date.
            read.otherNullDate = !date.isEmpty() && date != "1899-12-30";
        }
        // Each child is skipped after it is looked at, handled or not, so the loop resumes at the
        // next sibling.
        in.skip();
    }
    return read;
}

formula::Names readNames(XmlStream& in)
{
    // Matches only addresses whose column and row both carry a $, with an optional sheet name
    // (quoted or bare) and an optional second such cell after a colon: "$Sheet1.$A$1:.$B$2"
    // matches, ".A1" does not.
    static const QRegularExpression absolute(
        QStringLiteral("^(\\$?('[^']*'|[^.':]*))?\\.\\$[A-Z]{1,3}\\$[0-9]{1,7}(:(\\$?('[^']*'|[^.':]*))?\\.\\$[A-Z]"
                       "{1,3}\\$[0-9]{1,7})?$"));
    formula::Names names;
    while (in.nextChild()) {
        // Names are case-folded here, so a lookup must fold its name the same way.
        const QString name = in.attribute(Ns::Table, "name").toString().toCaseFolded();
        const QString address = in.attribute(Ns::Table, "cell-range-address").toString();
        // Any other child, or a range whose address is not fully absolute, is still recorded, but
        // with an empty address.
        if (in.is(Ns::Table, "named-range") && absolute.match(address).hasMatch())
            names.ranges.insert(name, address);
        else
            names.ranges.insert(name, QString());
        in.skip();
    }
    return names;
}

formula::Format formatOfStyle(const DataStyles::Style* style)
{
    // The general style gives a plain number format without a style; a text style also keeps no
    // style pointer.
    if (DataStyles::isGeneral(style))
        return {formula::FormatType::Number, nullptr};
    const formula::FormatType type = formatType(*style);
    return {type, type == formula::FormatType::Text ? nullptr : style};
}

} // namespace odf
