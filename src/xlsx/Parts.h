#pragma once

#include "odf/Xml.h"
#include "odf/Zip.h"

#include <QHash>
#include <QString>

#include <chrono>
#include <functional>
#include <vector>

// A workbook package's parts as the reader needs them: found through their relationships and
// content types (never by a fixed name), each read as it inflates.
namespace xlsx {

// The package, its parts read within the file's deadline.
class Package {
public:
    Package(const QString& path, std::chrono::steady_clock::time_point deadline);

    // Whether the package holds the part (a name without its leading slash).
    bool has(const QString& part) const;
    // Reads a part as XML; throws odf::ReadError when it is missing or damaged.
    void read(const QString& part, const std::function<void(odf::XmlStream&)>& reader);

    struct Relationship {
        QString id;
        QString type;   // the last segment of the type URI: "worksheet", "sharedStrings", ...
        QString target; // the part it names, resolved against the source's folder
        bool external = false;
    };
    // The relationships of a part ("" for the package's own); none when it has no .rels part.
    std::vector<Relationship> relationships(const QString& source);
    // The content type the package gives a part; empty when it gives none.
    QString contentType(const QString& part) const { return types_.value(part.toLower()); }

private:
    void readContentTypes();
    odf::ZipArchive zip_;
    std::chrono::steady_clock::time_point deadline_;
    QHash<QString, QString> types_;    // by part name, lower case
    QHash<QString, QString> defaults_; // by extension, lower case
};

// The workbook part's facts the cells need.
struct WorkbookPart {
    struct Sheet {
        QString name;
        QString part;
        QString type; // the relationship's: worksheet, chartsheet, dialogsheet, ...
    };
    std::vector<Sheet> sheets;
    bool date1904 = false;
    QString sharedStrings; // the parts, empty when the workbook has none
    QString styles;
};
WorkbookPart readWorkbookPart(Package& package, const QString& part);

// The shared strings in order; each one's kept size counts toward keepChars, past which the
// reader leaves the file to the office.
std::vector<QString> readSharedStrings(Package& package, const QString& part, qint64 keepChars);

// A cell format: its number format's id and, for an id the workbook defines, its code.
struct CellFormat {
    int numFmtId = 0;
    QString code; // empty for a built-in id
};
std::vector<CellFormat> readCellFormats(Package& package, const QString& part);

// The text of a string item or an inline string just started, read to its end: its own text or
// its runs' texts (phonetic runs are no text), escapes decoded.
QString richText(odf::XmlStream& in);

// A string's text as the office shows it: `_xHHHH_` escapes of control characters and of the
// underscore decoded, others kept as written.
QString unescapeText(const QString& text);

} // namespace xlsx
