#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

// The office suite as the extraction code sees it: no UNO type crosses this boundary.
namespace office {

// A failure reported by the office suite; what() is the office's own message.
class OfficeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The office cannot be started at all: no file can be read until that changes.
class OfficeUnavailable : public OfficeError {
public:
    using OfficeError::OfficeError;
};

struct CellText {
    int row = 0;
    int column = 0;
    QString text;

    friend bool operator==(const CellText&, const CellText&) = default;
};

struct UsedAreaEnd {
    int row = 0;
    int column = 0;
};

class Sheet {
public:
    virtual ~Sheet() = default;
    // The sheet's name as the office shows it on its tab.
    virtual QString name() = 0;
    // The cell's text as displayed (its String); empty for an empty cell. Indices are zero-based.
    virtual QString cellText(int column, int row) = 0;
    // The String of the cell or range named by an address such as "A1" or "b2:c4".
    virtual QString rangeText(const QString& address) = 0;
    // Every cell with content in the named range, in the order the office enumerates them.
    virtual std::vector<CellText> contentCells(const QString& address) = 0;
    // Last row and column of the used area, seen from the first cell; 0 and 0 for an empty sheet.
    virtual UsedAreaEnd usedAreaEnd() = 0;
    // Every cell of the used area whose displayed text is not empty, row by row and left to right
    // within a row: the same texts as reading each cell, in far fewer calls to the office.
    virtual void visitTexts(const std::function<void(const CellText&)>& visit) = 0;
};

class Document {
public:
    virtual ~Document() = default;
    virtual int sheetCount() = 0;
    // The sheet at a zero-based index; it stays valid until the document is closed.
    virtual std::unique_ptr<Sheet> sheet(int index) = 0;
    // Closes and releases the document; later calls on it or its sheets fail.
    virtual void close() = 0;
};

class Suite {
public:
    virtual ~Suite() = default;
    // True when the suite can be reached now (starting it if need be).
    virtual bool isReachable() = 0;
    // Loads a local file hidden and read-only, without macros or link updates.
    virtual std::unique_ptr<Document> loadHidden(const QString& path) = 0;
    // True when the suite just failed to start: no further file of a run can be read.
    virtual bool unavailable() const { return false; }
};

// The sheet's used area as the last row and column index (zero-based).
inline int UsedAreaEndRow(Sheet& sheet)
{
    return sheet.usedAreaEnd().row;
}
inline int UsedAreaEndColumn(Sheet& sheet)
{
    return sheet.usedAreaEnd().column;
}

// The office's own message in words for a person: a message that only names the office's
// programming interface ("unsatisfied query for interface of type com.sun.star...") says what
// went wrong instead.
QString wordsForOfficeMessage(const QString& message);

// "file://" URL of a local path, every byte outside the unreserved set percent-encoded.
QString fileUrl(const QString& path);

} // namespace office
