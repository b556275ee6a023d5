#pragma once

#include "DataStyle.h"

#include <QHash>
#include <QSet>
#include <QString>

namespace odf {

class XmlStream;

// Cell styles and the data styles they name, found where the office finds them. What the office
// resolves its own way (nameless styles, cycles, a style given twice) throws NeedsOffice.
class CellStyles {
public:
    using Where = DataStyles::Where;

    // The children of <office:styles> (Common) or <office:automatic-styles> (Content).
    void readStyles(XmlStream& in, Where where);
    // The automatic styles of styles.xml, meant for headers and footers: measured, a cell of
    // content.xml finds a data style there; a cell style that only they hold is left to the office.
    void readStylesPartAutomatic(XmlStream& in);
    // An element of styles.xml whose fields (a header's date) may name data styles, to its end.
    void readStylesPartUses(XmlStream& in);

    // The data style that a cell of this style (or of none) is shown with; null for the office's
    // general format.
    const DataStyles::Style* dataStyle(const QString& cellStyle) const;
    const DataStyles& data() const { return data_; }

private:
    struct Style {
        QString parent;
        QString data;
        bool hasData = false;
        bool emptyCommonData = false;
        Where where = Where::Content;
    };

    void readCellStyle(XmlStream& in, Where where);
    void readDefaultCellProperties(XmlStream& in);
    const Style* common(const QString& name) const;

    QHash<QString, Style> automatic_;
    QHash<QString, Style> common_;
    QSet<QString> twiceCommon_;
    QSet<QString> stylesPartAutomatic_; // cell style names
    DataStyles data_;
    QString defaultData_;
};

} // namespace odf
