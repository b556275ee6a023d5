/*
 * Lets the built-in reader stand in for the office when loading files, with the office as
 * fallback. loadHidden runs readBook, timing it against the file's limits. A damaged file under
 * Auto, or a book whose needsOffice is set, goes to the office instead. Otherwise the result is a
 * BuiltinDocument that owns the Book, a Fallback and a Source. Its BuiltinSheets hold references
 * to those three, so a sheet must not outlive its document. Streamed sheets are read again from
 * the file on each query, charging each read to the one time budget in Source. close marks the
 * Source closed, after which every sheet and document call throws.
 */
#include "EngineSuite.h"

#include "Zip.h"
#include "office/OfficeProcess.h"
#include "office/PackageCheck.h"
#include "base/Paths.h"

#include <QRegularExpression>

namespace odf {

namespace {

office::OfficeError needsOffice(const QString& path, const QString& reason)
{
    return office::OfficeError(base::messageBytes(path) + " needs the office: " + base::messageBytes(reason) + ".");
}

// Loads the file in the office the first time something needs it.
class Fallback {
public:
    Fallback(office::Suite* office, QString path, QString reason)
        : office_(office), path_(std::move(path)), reason_(std::move(reason))
    {
    }
    // A null office (the built-in engine alone) turns any fallback into a failure naming the
    // reason. Otherwise the office loads the file on first use only, and later calls reuse that
    // load.
    office::Document& document()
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

private:
    office::Suite* office_;
    QString path_;
    QString reason_;
    std::unique_ptr<office::Document> document_;
};

// "C2", "$c$2": one cell; anything else is left to the office.
bool singleCell(const QString& address, int& column, int& row)
{
    // For "$c$2" the letters give c = 3, so column 2 and row 1. "AB" gives 1 × 26 + 2 = 28, so
    // column 27. Three letters reach past 1024 columns, so the bound check refuses them.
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

// Why the built-in reader failed on a file, in the words the office's bounds use.
office::OfficeError readFailure(const QString& path, const ReadError& e, const Limits& limits)
{
    std::string why = e.what();
    // A time failure is reworded with the whole bound, not the time left. A memory failure keeps
    // its text and adds the bound's size.
    if (e.kind() == ReadError::Kind::Time)
        why = "took longer than " + office::durationText(limits.time).toStdString();
    else if (e.kind() == ReadError::Kind::Memory)
        why += " (" + office::sizeText(limits.memoryBytes).toStdString() + ")";
    return office::OfficeError(base::messageBytes(path) + " " + why + ".");
}

// Adds the time from its making to its end to a total, however the scope is left.
class Stopwatch {
public:
    explicit Stopwatch(std::chrono::milliseconds& total) : total_(total) {}
    ~Stopwatch() { total_ += elapsed(); }
    std::chrono::milliseconds elapsed() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_);
    }

private:
    std::chrono::milliseconds& total_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// What a built-in document's sheets share: the file, and the time its reading has taken so far,
// which counts against its bound however often its sheets are read again.
struct Source {
    QString path;
    Limits limits;
    std::chrono::milliseconds used{0};
    bool closed = false;

    // The texts of a sheet read again from the file, until the visitor returns false.
    void visit(int sheet, const std::function<bool(const office::CellText&)>& visitor)
    {
        // Each read gets only the time not yet used. With a 10 s limit and 4 s used, the read gets
        // 6 s. The Stopwatch adds this read's time even when it throws, and a spent budget fails
        // before the file is opened.
        Limits left = limits;
        left.time = limits.time - used;
        const Stopwatch watch(used);
        try {
            if (left.time.count() <= 0)
                throw ReadError("took too long", ReadError::Kind::Time);
            visitSheet(path, sheet, visitor, left);
        } catch (const ReadError& e) {
            throw readFailure(path, e, limits);
        }
    }
};

class BuiltinSheet : public office::Sheet {
public:
    BuiltinSheet(const BookSheet& sheet, int index, Fallback& fallback, Source& source)
        : sheet_(sheet), index_(index), fallback_(fallback), source_(source)
    {
    }
    QString name() override
    {
        check();
        return sheet_.name;
    }
    QString cellText(int column, int row) override
    {
        check();
        if (sheet_.streamed) {
            QString text;
            // The visitor asks to stop at the first cell not before the wanted place, so the
            // wanted cell is found without reading the rest of the sheet.
            source_.visit(index_, [&](const office::CellText& cell) {
                if (cell.row == row && cell.column == column)
                    text = cell.text;
                return std::pair(cell.row, cell.column) < std::pair(row, column);
            });
            return text;
        }
        const auto& cells = sheet_.cells;
        // The binary search needs the held cells sorted by row, then column.
        const auto at = std::lower_bound(cells.begin(), cells.end(), std::pair(row, column),
                                         [](const office::CellText& cell, const std::pair<int, int>& place) {
                                             return std::pair(cell.row, cell.column) < place;
                                         });
        return at != cells.end() && at->row == row && at->column == column ? at->text : QString();
    }
    QString rangeText(const QString& address) override
    {
        check();
        int column = 0, row = 0;
        if (singleCell(address, column, row))
            return cellText(column, row);
        // Any other address goes to the office. Under the built-in engine alone that throws.
        return fallback_.document().sheet(index_)->rangeText(address);
    }
    std::vector<office::CellText> contentCells(const QString& address) override
    {
        check();
        // Formatted empty cells count as content for the office: only it can say which they are.
        return fallback_.document().sheet(index_)->contentCells(address);
    }
    office::UsedAreaEnd usedAreaEnd() override
    {
        check();
        return fallback_.document().sheet(index_)->usedAreaEnd();
    }
    void visitTexts(const std::function<void(const office::CellText&)>& visit) override
    {
        check();
        if (sheet_.streamed) {
            source_.visit(index_, [&](const office::CellText& cell) {
                visit(cell);
                return true;
            });
            return;
        }
        for (const office::CellText& cell : sheet_.cells)
            visit(cell);
    }

private:
    void check() const
    {
        if (source_.closed)
            throw office::OfficeError("The document is closed.");
    }
    // These references point into the owning BuiltinDocument's members.
    const BookSheet& sheet_;
    int index_;
    Fallback& fallback_;
    Source& source_;
};

class BuiltinDocument : public office::Document {
public:
    BuiltinDocument(Book book, Fallback fallback, Source source)
        : book_(std::move(book)), fallback_(std::move(fallback)), source_(std::move(source))
    {
    }
    int sheetCount() override
    {
        check();
        return int(book_.sheets.size());
    }
    std::unique_ptr<office::Sheet> sheet(int index) override
    {
        check();
        if (index < 0 || index >= int(book_.sheets.size()))
            throw office::OfficeError("There is no sheet " + std::to_string(index) + ".");
        // Every sheet shares the document's one Fallback and Source, so an office load and the
        // time used are shared across sheets.
        return std::make_unique<BuiltinSheet>(book_.sheets[size_t(index)], index, fallback_, source_);
    }
    void close() override
    {
        // Closing before the fallback ensures that sheets still held fail at once.
        source_.closed = true;
        fallback_.close();
    }

private:
    void check() const
    {
        if (source_.closed)
            throw office::OfficeError("The document is closed.");
    }
    Book book_;
    Fallback fallback_;
    Source source_;
};

} // namespace

bool parseEngine(const QString& text, Engine& engine)
{
    if (text == QLatin1String("auto"))
        engine = Engine::Auto;
    else if (text == QLatin1String("builtin"))
        engine = Engine::Builtin;
    else if (text == QLatin1String("office"))
        engine = Engine::Office;
    else
        return false;
    return true;
}

EngineSuite::EngineSuite(office::Suite& office, Engine engine, Limits limits)
    : office_(office), engine_(engine), limits_(limits)
{
}

bool EngineSuite::isReachable()
{
    // The built-in engine alone needs no office.
    return engine_ == Engine::Builtin || office_.isReachable();
}

bool EngineSuite::unavailable() const
{
    return engine_ != Engine::Builtin && office_.unavailable();
}

std::unique_ptr<office::Document> EngineSuite::loadHidden(const QString& path)
{
    if (engine_ == Engine::Office)
        return office_.loadHidden(path);
    // Under Auto the office's own load makes these checks when it is used.
    if (engine_ == Engine::Builtin)
        office::requireLocalFile(path); // the office's own reasons for these
    Book book;
    // The reading time measured here becomes the Source's starting use, so later reads of streamed
    // sheets get only what remains.
    const auto start = std::chrono::steady_clock::now();
    try {
        book = readBook(path, limits_);
    } catch (const ReadError& e) {
        // A file past a bound fails whatever the engine; the office may still repair a damaged one.
        if (engine_ == Engine::Builtin || e.kind() != ReadError::Kind::Damaged)
            throw readFailure(path, e, limits_);
        return office_.loadHidden(path);
    }
    // A book that names a reason holds something only the office can show for certain.
    if (!book.needsOffice.isEmpty()) {
        if (engine_ == Engine::Builtin)
            throw needsOffice(path, book.needsOffice);
        return office_.loadHidden(path);
    }
    // Only Auto hands the office to the Fallback. Under the built-in engine it gets null, so
    // blocks and used areas fail with the reason given here.
    return std::make_unique<BuiltinDocument>(
        std::move(book), Fallback(engine_ == Engine::Auto ? &office_ : nullptr, path, QStringLiteral("a cell block or range")),
        Source{path, limits_, std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)});
}

} // namespace odf
