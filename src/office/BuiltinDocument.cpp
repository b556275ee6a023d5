#include "BuiltinDocument.h"

#include "OfficeProcess.h"
#include "base/Paths.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <utility>

namespace office {

namespace {

// Loads the file in the office the first time something needs it.
class Fallback {
public:
    Fallback(Suite* office, QString path, QString reason)
        : office_(office), path_(std::move(path)), reason_(std::move(reason))
    {
    }
    Document& document()
    {
        if (!office_)
            throw needsOffice(path_, reason_);
        if (!document_)
            document_ = office_->loadHidden(path_);
        return *document_;
    }
    void close()
    {
        if (document_)
            document_->close();
        document_.reset();
    }
    // Lets the office document go without closing it, as its owner goes.
    void drop() { document_.reset(); }

private:
    Suite* office_;
    QString path_;
    QString reason_;
    std::unique_ptr<Document> document_;
};

// "C2", "$c$2": one cell; anything else is left to the office.
bool singleCell(const QString& address, int& column, int& row)
{
    static const QRegularExpression form(QStringLiteral("^\\$?([A-Za-z]{1,3})\\$?([1-9][0-9]{0,6})$"));
    const QRegularExpressionMatch match = form.match(address);
    if (!match.hasMatch())
        return false;
    int c = 0;
    for (const QChar letter : match.captured(1).toUpper())
        c = c * 26 + (letter.unicode() - 'A' + 1);
    column = c - 1;
    row = match.captured(2).toInt() - 1;
    return column < 1024 && row < 1048576;
}

// Adds the time from its making to its end to a total, however the scope is left.
class Stopwatch {
public:
    explicit Stopwatch(std::chrono::milliseconds& total) : total_(total) {}
    ~Stopwatch() { total_ += elapsed(); }
    Stopwatch(const Stopwatch&) = delete;
    Stopwatch& operator=(const Stopwatch&) = delete;
    std::chrono::milliseconds elapsed() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_);
    }

private:
    std::chrono::milliseconds& total_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

CellText officeCell(const odf::Cell& cell)
{
    return {cell.row, cell.column, cell.text};
}

// The text of one cell among cells in reading order; empty when it has none.
QString textAt(const std::vector<odf::Cell>& cells, int column, int row)
{
    const auto at = std::lower_bound(cells.begin(), cells.end(), std::pair(row, column),
                                     [](const odf::Cell& cell, const std::pair<int, int>& place) {
                                         return std::pair(cell.row, cell.column) < place;
                                     });
    return at != cells.end() && at->row == row && at->column == column ? at->text : QString();
}

// What a document and its sheets share: the book, the file, and the time its reading has taken
// so far, which counts against its bound however often its sheets are read again.
class Source {
public:
    Source(odf::Book book, QString path, const odf::Limits& limits, std::chrono::milliseconds used, Suite* office)
        : book_(std::move(book)), path_(std::move(path)), limits_(limits), used_(used),
          fallback_(office, path_, QStringLiteral("a cell block or range"))
    {
    }

    const odf::BookSheet& sheet(int index) const
    {
        check();
        return book_.sheets[size_t(index)];
    }
    int sheetCount() const
    {
        check();
        return int(book_.sheets.size());
    }
    Document& office()
    {
        check();
        return fallback_.document();
    }
    // Closes the document; its sheets fail from now on. As the document goes without being
    // closed, the office's document is let go without closing it too.
    void close(bool closeOffice = true)
    {
        closed_ = true;
        if (closeOffice)
            fallback_.close();
        else
            fallback_.drop();
        std::vector<odf::Cell>().swap(cached_);
    }

    // The texts of a sheet read again from the file, until the visitor returns false.
    void visit(int sheet, const std::function<bool(const odf::Cell&)>& visitor)
    {
        check();
        odf::Limits left = limits_;
        left.time = limits_.time - used_;
        const Stopwatch watch(used_);
        try {
            if (left.time.count() <= 0)
                throw odf::ReadError("took too long", odf::ReadError::Kind::Time);
            odf::visitSheet(path_, sheet, visitor, left, book_.sheets[size_t(sheet)].computed);
        } catch (const odf::ReadError& e) {
            throw readFailure(path_, e, limits_);
        }
    }

    // One cell of a sheet whose texts were more than the reader kept. The last such sheet is
    // read once and kept while its texts fit the reader's budget; a larger one is read up to the
    // cell for each cell asked.
    QString streamedText(int sheet, int column, int row)
    {
        if (cachedSheet_ != sheet)
            cacheSheet(sheet);
        if (cachedSheet_ == sheet)
            return textAt(cached_, column, row);
        QString text;
        visit(sheet, [&](const odf::Cell& cell) {
            if (cell.row == row && cell.column == column)
                text = cell.text;
            return std::pair(cell.row, cell.column) < std::pair(row, column);
        });
        return text;
    }

private:
    void check() const
    {
        if (closed_)
            throw OfficeError("The document is closed.");
    }

    void cacheSheet(int sheet)
    {
        std::vector<odf::Cell>().swap(cached_);
        cachedSheet_ = -1;
        if (tooLarge_.contains(sheet))
            return;
        qint64 bytes = 0;
        bool fits = true;
        visit(sheet, [&](const odf::Cell& cell) {
            bytes += 2 * cell.text.size() + qint64(sizeof cell) + 32;
            fits = bytes <= limits_.keepBytes;
            if (fits)
                cached_.push_back(cell);
            return fits;
        });
        if (fits) {
            cachedSheet_ = sheet;
            return;
        }
        std::vector<odf::Cell>().swap(cached_);
        tooLarge_.insert(sheet);
    }

    odf::Book book_;
    QString path_;
    odf::Limits limits_;
    std::chrono::milliseconds used_;
    Fallback fallback_;
    bool closed_ = false;
    int cachedSheet_ = -1;
    std::vector<odf::Cell> cached_;
    QSet<int> tooLarge_;
};

class BuiltinSheet : public Sheet {
public:
    BuiltinSheet(std::shared_ptr<Source> source, int index) : source_(std::move(source)), index_(index) {}
    QString name() override { return source_->sheet(index_).name; }
    QString cellText(int column, int row) override
    {
        const odf::BookSheet& sheet = source_->sheet(index_);
        return sheet.streamed ? source_->streamedText(index_, column, row) : textAt(sheet.cells, column, row);
    }
    QString rangeText(const QString& address) override
    {
        int column = 0, row = 0;
        if (singleCell(address, column, row))
            return cellText(column, row);
        return source_->office().sheet(index_)->rangeText(address);
    }
    std::vector<CellText> contentCells(const QString& address) override
    {
        // Formatted empty cells count as content for the office: only it can say which they are.
        return source_->office().sheet(index_)->contentCells(address);
    }
    UsedAreaEnd usedAreaEnd() override { return source_->office().sheet(index_)->usedAreaEnd(); }
    void visitTexts(const std::function<void(const CellText&)>& visit) override
    {
        const odf::BookSheet& sheet = source_->sheet(index_);
        if (sheet.streamed) {
            source_->visit(index_, [&](const odf::Cell& cell) {
                visit(officeCell(cell));
                return true;
            });
            return;
        }
        for (const odf::Cell& cell : sheet.cells)
            visit(officeCell(cell));
    }

private:
    std::shared_ptr<Source> source_; // kept by every sheet, so none outlives what it reads
    int index_;
};

class BuiltinDocument : public Document {
public:
    explicit BuiltinDocument(std::shared_ptr<Source> source) : source_(std::move(source)) {}
    ~BuiltinDocument() override { source_->close(false); }
    BuiltinDocument(const BuiltinDocument&) = delete;
    BuiltinDocument& operator=(const BuiltinDocument&) = delete;
    int sheetCount() override { return source_->sheetCount(); }
    std::unique_ptr<Sheet> sheet(int index) override
    {
        if (index < 0 || index >= source_->sheetCount())
            throw OfficeError("There is no sheet " + std::to_string(index) + ".");
        return std::make_unique<BuiltinSheet>(source_, index);
    }
    void close() override { source_->close(); }

private:
    std::shared_ptr<Source> source_;
};

} // namespace

OfficeError needsOffice(const QString& path, const QString& reason)
{
    return OfficeError(base::messageBytes(path) + " needs the office: " + base::messageBytes(reason) + ".");
}

OfficeError readFailure(const QString& path, const odf::ReadError& e, const odf::Limits& limits)
{
    std::string why = e.what();
    if (e.kind() == odf::ReadError::Kind::Time)
        why = "took longer than " + durationText(limits.time).toStdString();
    else if (e.kind() == odf::ReadError::Kind::Memory)
        why += " (" + sizeText(limits.memoryBytes).toStdString() + ")";
    return OfficeError(base::messageBytes(path) + " " + why + ".");
}

std::unique_ptr<Document> builtinDocument(odf::Book book, const QString& path, const odf::Limits& limits,
                                          std::chrono::milliseconds timeUsed, Suite* fallback)
{
    return std::make_unique<BuiltinDocument>(
        std::make_shared<Source>(std::move(book), path, limits, timeUsed, fallback));
}

} // namespace office
