#include "CellStyles.h"

#include "Xml.h"

namespace odf {

void CellStyles::readStyles(XmlStream& in, Where where)
{
    while (in.nextChild()) {
        if (in.is(Ns::Style, "style")) {
            if (in.attribute(Ns::Style, "family") == "table-cell")
                readCellStyle(in, where);
            in.skip();
        } else if (in.is(Ns::Style, "default-style")) {
            // The office takes the default style from the common styles only.
            if (where == Where::Common && in.attribute(Ns::Style, "family") == "table-cell") {
                defaultData_ = in.attribute(Ns::Style, "data-style-name").toString();
                readDefaultCellProperties(in);
            } else {
                in.skip();
            }
        } else if (in.ns() == Ns::Number && in.name().ends_with("-style")) {
            data_.read(in, where);
        } else {
            in.skip();
        }
    }
}

void CellStyles::readStylesPartAutomatic(XmlStream& in)
{
    while (in.nextChild()) {
        if (in.ns() == Ns::Number && in.name().ends_with("-style")) {
            data_.read(in, Where::StylesAutomatic);
            continue;
        }
        if (in.is(Ns::Style, "style") && in.attribute(Ns::Style, "family") == "table-cell")
            stylesPartAutomatic_.insert(in.attribute(Ns::Style, "name").toString());
        in.skip();
    }
}

void CellStyles::readStylesPartUses(XmlStream& in)
{
    while (in.nextChild()) {
        if (const XmlValue name = in.attribute(Ns::Style, "data-style-name"); !name.isEmpty())
            data_.markUsedInStylesPart(name.toString());
        readStylesPartUses(in);
    }
}

void CellStyles::readCellStyle(XmlStream& in, Where where)
{
    // An empty data style name names none: the parent's holds.
    const XmlValue data = in.attribute(Ns::Style, "data-style-name");
    Style style{in.attribute(Ns::Style, "parent-style-name").toString(), data.toString(), !data.isEmpty(),
                where == Where::Common && !data.isNull() && data.isEmpty(), where};
    auto& styles = where == Where::Content ? automatic_ : common_;
    const QString name = in.attribute(Ns::Style, "name").toString();
    // Measured: a nameless style, and an automatic one named as the document's default, change
    // what the office shows of other cells.
    if (name.isEmpty())
        needOffice(QStringLiteral("a cell style without a name"));
    if (where == Where::Content && name == QLatin1String("Default"))
        needOffice(QStringLiteral("an automatic cell style named Default"));
    // Of two automatic styles of one name the office keeps the first; of two common ones the
    // last, which only it knows for certain.
    if (!styles.contains(name))
        styles.insert(name, style);
    else if (where == Where::Common)
        twiceCommon_.insert(name);
}

// The document's decimal places for the general format, which it keeps in its default cell style.
void CellStyles::readDefaultCellProperties(XmlStream& in)
{
    while (in.nextChild()) {
        if (in.is(Ns::Style, "table-cell-properties")) {
            const XmlValue decimals = in.attribute(Ns::Style, "decimal-places");
            int n = -1;
            if (!decimals.isNull() && (!decimals.toInteger(n) || n < -1 || n > 20)) // -1: no limit
                needOffice(QStringLiteral("an unusual count of decimal places for the general format"));
            data_.setGeneralDecimals(n);
        }
        in.skip();
    }
}

const DataStyles::Style* CellStyles::dataStyle(const QString& cellStyle) const
{
    const auto own = automatic_.constFind(cellStyle);
    const Style* style = own != automatic_.constEnd() ? &*own : common(cellStyle);
    auto elsewhere = [&](const QString& name) {
        if (stylesPartAutomatic_.contains(name))
            needOffice(QStringLiteral("a style that only styles.xml's automatic styles hold"));
    };
    if (!style && !cellStyle.isEmpty())
        elsewhere(cellStyle);
    // Parents are common styles; a chain longer than there are of them goes round.
    for (qsizetype depth = 0; style; ++depth) {
        if (depth > common_.size())
            needOffice(QStringLiteral("cell styles that are their own parents"));
        // Measured: a data style that is not there is as none named, the parent's then shows.
        if (style->hasData && data_.contains(style->data))
            return data_.lookup(style->data, style->where);
        // Measured both ways: an automatic style inherits its parent's, a common one may not.
        if (style->emptyCommonData)
            needOffice(QStringLiteral("a common cell style with an empty data style name"));
        if (style->parent.isEmpty())
            break;
        // Measured: a parent that is not there is as none named.
        elsewhere(style->parent);
        style = common(style->parent);
    }
    if (const auto it = common_.find(QStringLiteral("Default")); it != common_.end() && it->hasData)
        return data_.lookup(it->data, Where::Common);
    // The default style's data style is not the office's default format.
    if (!defaultData_.isEmpty())
        needOffice(QStringLiteral("a data style in the default style"));
    return nullptr;
}

const CellStyles::Style* CellStyles::common(const QString& name) const
{
    if (twiceCommon_.contains(name))
        needOffice(QStringLiteral("two common cell styles of one name"));
    const auto it = common_.constFind(name);
    return it == common_.constEnd() ? nullptr : &*it;
}

} // namespace odf
