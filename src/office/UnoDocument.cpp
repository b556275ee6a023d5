#include "UnoDocument.h"

#include "CellWalk.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/sheet/XCellAddressable.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XCellRangesQuery.hpp>
#include <com/sun/star/sheet/XSheetCellCursor.hpp>
#include <com/sun/star/sheet/XSheetCellRanges.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/sheet/XUsedAreaCursor.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <algorithm>

namespace office {
namespace {

// Where the office writes sheets for reading them back in one piece.
struct SheetExport {
    Reference<css::frame::XStorable> document;
    std::shared_ptr<FileScope> scope;
};

class LoSheet : public Sheet {
public:
    LoSheet(const Reference<css::sheet::XSpreadsheet>& sheet, SheetExport exporter, int index)
        : sheet_(sheet), export_(std::move(exporter)), index_(index)
    {
    }
    ~LoSheet() override
    {
        releaseQuietly(sheet_);
        releaseQuietly(export_.document);
    }

    QString name() override
    {
        return export_.scope->call(
            [&] { return toQString(Reference<css::container::XNamed>(sheet_, UNO_QUERY_THROW)->getName()); });
    }

    QString cellText(int column, int row) override
    {
        return export_.scope->call([&] {
            const Reference<css::text::XTextRange> text(sheet_->getCellByPosition(column, row), UNO_QUERY_THROW);
            return toQString(text->getString());
        });
    }

    QString rangeText(const QString& address) override
    {
        return export_.scope->call([&] {
            const Reference<css::text::XTextRange> text(range(address), UNO_QUERY_THROW);
            return toQString(text->getString());
        });
    }

    std::vector<CellText> contentCells(const QString& address) override
    {
        return export_.scope->call([&] {
            std::vector<CellText> cells;
            const Reference<css::table::XCellRange> block = range(address);
            const css::table::CellRangeAddress inside =
                Reference<css::sheet::XCellRangeAddressable>(block, UNO_QUERY_THROW)->getRangeAddress();
            const Reference<css::sheet::XCellRangesQuery> query(block, UNO_QUERY_THROW);
            // All content flags, as the 16-bit value -1.
            const Reference<css::sheet::XSheetCellRanges> ranges = query->queryContentCells(sal_Int16(-1));
            const Reference<css::container::XEnumeration> e = ranges->getCells()->createEnumeration();
            while (e->hasMoreElements()) {
                const Reference<css::table::XCell> cell(e->nextElement(), UNO_QUERY_THROW);
                const Reference<css::sheet::XCellAddressable> addressable(cell, UNO_QUERY_THROW);
                const css::table::CellAddress at = addressable->getCellAddress();
                // The office's answer can hold a cell beside the range (a lone text in A1 comes back
                // for B1:D4); only the range's own cells belong to it.
                if (at.Row < inside.StartRow || at.Row > inside.EndRow || at.Column < inside.StartColumn ||
                    at.Column > inside.EndColumn)
                    continue;
                const Reference<css::text::XTextRange> text(cell, UNO_QUERY_THROW);
                cells.push_back({at.Row, at.Column, toQString(text->getString())});
            }
            return cells;
        });
    }

    UsedAreaEnd usedAreaEnd() override
    {
        return export_.scope->call([&] {
            // The cursor starts at the first cell, so the area always begins at row 0, column 0.
            const Reference<css::sheet::XSheetCellRange> first(sheet_->getCellRangeByPosition(0, 0, 0, 0),
                                                               UNO_QUERY_THROW);
            const Reference<css::sheet::XSheetCellCursor> cursor = sheet_->createCursorByRange(first);
            Reference<css::sheet::XUsedAreaCursor>(cursor, UNO_QUERY_THROW)->gotoEndOfUsedArea(true);
            const css::table::CellRangeAddress area =
                Reference<css::sheet::XCellRangeAddressable>(cursor, UNO_QUERY_THROW)->getRangeAddress();
            return UsedAreaEnd{area.EndRow, area.EndColumn};
        });
    }

    void visitTexts(const std::function<void(const CellText&)>& visit) override
    {
        // The office's CSV filter writes the sheet "as shown" from its first cell on, one call
        // for the whole sheet instead of several per cell. It adds the sheet's name to the file
        // name, so each export gets a folder of its own.
        static std::atomic<int> counter{0};
        QDir folder(export_.scope->process->exportDir() + QStringLiteral("/%1").arg(counter++));
        if (!folder.mkpath(QStringLiteral(".")))
            throw OfficeError("Cannot create " + folder.path().toStdString());
        const QString path = folder.filePath(QStringLiteral("sheet.csv"));
        export_.scope->call([&] {
            css::uno::Sequence<css::beans::PropertyValue> properties(3);
            css::beans::PropertyValue* property = properties.getArray();
            property[0] = BuildPropertyValue("FilterName", css::uno::Any(OUString("Text - txt - csv (StarCalc)")));
            // Comma, quote, UTF-8, from line 1, as shown, no formulas, sheet number (from 1).
            property[1] = BuildPropertyValue(
                "FilterOptions", css::uno::Any(toOUString(
                                     QStringLiteral("44,34,76,1,,0,false,true,true,false,false,%1").arg(index_ + 1))));
            property[2] = BuildPropertyValue("Overwrite", css::uno::Any(true));
            export_.document->storeToURL(toOUString(fileUrl(path)), properties);
        });
        const QStringList written = folder.entryList(QDir::Files);
        QFile file(folder.filePath(written.value(0)));
        if (written.size() != 1 || !file.open(QIODevice::ReadOnly)) {
            folder.removeRecursively();
            throw OfficeError("The office did not write the sheet as text.");
        }
        // Read and split piece by piece: a sheet can expand to gigabytes of text.
        CsvStream stream(visit);
        QStringDecoder utf8(QStringDecoder::Utf8);
        QByteArray piece;
        try {
            while (!(piece = file.read(1 << 20)).isEmpty())
                stream.feed(QString(utf8.decode(piece)));
            stream.finish();
        } catch (...) {
            folder.removeRecursively();
            throw;
        }
        file.close();
        folder.removeRecursively();
    }

private:
    // The office answers an address it does not know with an empty message; say what it was.
    Reference<css::table::XCellRange> range(const QString& address)
    {
        try {
            return sheet_->getCellRangeByName(toOUString(address));
        } catch (const css::uno::RuntimeException&) {
            throw OfficeError("The office does not accept the cell address \"" + address.toStdString() + "\".");
        }
    }

    Reference<css::sheet::XSpreadsheet> sheet_;
    SheetExport export_;
    int index_;
};

class LoDocument : public Document {
public:
    LoDocument(const Reference<css::sheet::XSpreadsheetDocument>& doc, std::shared_ptr<FileScope> scope)
        : doc_(doc),
          sheets_(doc_->getSheets(), UNO_QUERY_THROW), export_{Reference<css::frame::XStorable>(doc_, UNO_QUERY_THROW),
                                                               std::move(scope)}
    {
    }
    ~LoDocument() override
    {
        try {
            close();
        } catch (...) {
            // A document of a dead office needs no closing.
        }
        releaseQuietly(doc_);
        releaseQuietly(sheets_);
        releaseQuietly(export_.document);
    }

    int sheetCount() override
    {
        return export_.scope->call([&] { return int(live()->getCount()); });
    }

    std::unique_ptr<Sheet> sheet(int index) override
    {
        return export_.scope->call([&] {
            return std::make_unique<LoSheet>(
                Reference<css::sheet::XSpreadsheet>(live()->getByIndex(index), UNO_QUERY_THROW), export_, index);
        });
    }

    void close() override
    {
        if (!doc_.is())
            return;
        // Whatever the close gives, the document is let go of and the file's watch ends.
        struct Release {
            LoDocument& document;
            ~Release()
            {
                releaseQuietly(document.doc_);
                releaseQuietly(document.sheets_);
                releaseQuietly(document.export_.document);
                document.export_.scope->process->endFile();
            }
        } release{*this};
        export_.scope->call([&] {
            const Reference<css::util::XCloseable> closeable(doc_, UNO_QUERY);
            if (closeable.is())
                closeable->close(true);
        });
    }

private:
    const Reference<css::container::XIndexAccess>& live()
    {
        if (!sheets_.is())
            throw OfficeError("The document has been closed.");
        return sheets_;
    }

    Reference<css::sheet::XSpreadsheetDocument> doc_;
    Reference<css::container::XIndexAccess> sheets_;
    SheetExport export_; // asked of the office once, shared by every sheet
};

} // namespace

std::unique_ptr<Document> unoDocument(const Reference<css::sheet::XSpreadsheetDocument>& document,
                                      std::shared_ptr<FileScope> scope)
{
    return std::make_unique<LoDocument>(document, std::move(scope));
}

} // namespace office
