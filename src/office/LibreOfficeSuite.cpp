#include "LibreOfficeSuite.h"

#include "base/Paths.h"

#include "CellWalk.h"
#include "PackageCheck.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QThread>
#include <QUuid>

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/bridge/BridgeFactory.hpp>
#include <com/sun/star/bridge/XBridge.hpp>
#include <com/sun/star/connection/Connector.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/document/UpdateDocMode.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/i18n/LocaleData2.hpp>
#include <com/sun/star/lang/Locale.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XEventListener.hpp>
#include <com/sun/star/sheet/XCellAddressable.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XCellRangesQuery.hpp>
#include <com/sun/star/sheet/XSheetCellCursor.hpp>
#include <com/sun/star/sheet/XSheetCellRanges.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/sheet/XUsedAreaCursor.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <cppuhelper/implbase1.hxx>
#include <rtl/ustring.hxx>

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <mutex>

#include <unistd.h>

namespace css = com::sun::star;
using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;
using rtl::OUString;

namespace office {
namespace {

QString toQString(const OUString& s)
{
    return QString(reinterpret_cast<const QChar*>(s.getStr()), s.getLength());
}

OUString toOUString(const QString& s)
{
    return OUString(reinterpret_cast<const sal_Unicode*>(s.utf16()), s.size());
}

std::string describe(const css::uno::Exception& e)
{
    QString message = toQString(e.Message);
    // Builds of the office append the source position (" at ./path/file.cxx:123"); the person needs only the words.
    static const QRegularExpression sourcePosition(QStringLiteral("(^|\\s+)at\\s+\\S+\\.(cxx|hxx|cpp|h|c):\\d+\\s*$"));
    message.remove(sourcePosition);
    message = message.trimmed();
    return (message.isEmpty() ? QStringLiteral("The office reported a failure without a description.") : message)
        .toStdString();
}

// Every UNO failure crosses the boundary as an OfficeError carrying the office's own message.
template <typename F> auto guarded(F&& f) -> decltype(f())
{
    try {
        return f();
    } catch (const css::uno::Exception& e) {
        throw OfficeError(describe(e));
    }
}

css::beans::PropertyValue BuildPropertyValue(const char* name, const css::uno::Any& value)
{
    css::beans::PropertyValue property;
    property.Name = OUString::createFromAscii(name);
    property.Value = value;
    return property;
}

// The UNO runtime of this process: bootstrapped once from the office's own fundamentalrc.
Reference<css::uno::XComponentContext> localContext(const QString& programDir)
{
    static std::mutex mutex;
    static Reference<css::uno::XComponentContext> context;
    std::lock_guard lock(mutex);
    if (!context.is()) {
        const QString rc = programDir + QStringLiteral("/fundamentalrc");
        if (!QFileInfo::exists(rc))
            throw OfficeError("The office suite is not installed: " + rc.toStdString() + " is missing.");
        ::setenv("URE_BOOTSTRAP", (QStringLiteral("vnd.sun.star.pathname:") + rc).toLocal8Bit().constData(), 1);
        context = guarded([] { return cppu::defaultBootstrap_InitialComponentContext(); });
    }
    return context;
}

// Lets go of a remote object. Over a bridge whose office has died the release itself can fail;
// that must not escape a destructor.
template <typename T> void releaseQuietly(Reference<T>& reference) noexcept
{
    try {
        reference.clear();
    } catch (...) {
    }
}

// Why a file the office refused to open could not be read.
std::string unreadableReason(const QString& path)
{
    if (const QString problem = packageProblem(path); !problem.isEmpty())
        return base::messageBytes(problem);
    return "The office could not open " + base::messageBytes(path) +
           ": it is damaged, encrypted or not a document the office knows.";
}

// The file a document came from, and the watch over the office while it reads it: a failure after
// the office has been ended, or has ended by itself, says so instead of the bridge's last words.
struct FileScope {
    OfficeProcess* process;
    QString path;
    std::shared_ptr<std::atomic<bool>> bridgeGone;

    template <typename F> auto call(F&& f) -> decltype(f())
    {
        process->enterCall();
        struct Leave {
            OfficeProcess* process;
            ~Leave() { process->leaveCall(); }
        } leave{process};
        try {
            return guarded(std::forward<F>(f));
        } catch (const OfficeError&) {
            if (const QString reason = failureReason(); !reason.isEmpty())
                throw OfficeError(base::messageBytes(reason));
            throw;
        }
    }

    // Why the office could not finish the file, when the office is the reason.
    QString failureReason() const
    {
        if (const QString breach = process->breach(); !breach.isEmpty())
            return QStringLiteral("%1 %2 to read; the office was ended.").arg(path, breach);
        if (bridgeGone->load() || !process->running()) {
            process->waitForEnd(2000);
            return QStringLiteral("The office ended while reading %1 (%2).").arg(path, process->endDescription());
        }
        return {};
    }
};

class BridgeWatcher : public cppu::WeakImplHelper1<css::lang::XEventListener> {
public:
    explicit BridgeWatcher(std::shared_ptr<std::atomic<bool>> gone) : gone_(std::move(gone)) {}
    void SAL_CALL disposing(const css::lang::EventObject&) override { gone_->store(true); }

private:
    std::shared_ptr<std::atomic<bool>> gone_;
};

// Where the office writes sheets for reading them back in one piece.
struct SheetExport {
    Reference<css::frame::XStorable> document;
    std::shared_ptr<FileScope> scope;
};

class LoSheet : public Sheet {
public:
    LoSheet(Reference<css::sheet::XSpreadsheet> sheet, SheetExport exporter, int index)
        : sheet_(std::move(sheet)), export_(std::move(exporter)), index_(index)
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
    LoDocument(Reference<css::sheet::XSpreadsheetDocument> doc, std::shared_ptr<FileScope> scope)
        : doc_(std::move(doc)),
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

struct LibreOfficeSuite::Impl {
    QString programDir;
    OfficeProcess process{programDir};
    Bounds bounds;
    Reference<css::bridge::XBridge> bridge;
    Reference<css::frame::XDesktop2> desktop;
    Reference<css::uno::XComponentContext> remote;
    std::shared_ptr<std::atomic<bool>> bridgeGone;
    // An office that cannot be started is not tried again for every file of a run.
    QString startFailure;
    QDeadlineTimer retryStart;

    explicit Impl(QString program) : programDir(std::move(program)) {}

    bool alive() const { return desktop.is() && bridgeGone && !bridgeGone->load() && process.running(); }

    void start()
    {
        if (!startFailure.isEmpty() && !retryStart.hasExpired())
            throw OfficeUnavailable(startFailure.toStdString());
        try {
            stop();
            const auto context = localContext(programDir);
            process.start();
            connect(context);
            process.noteConnected();
            startFailure.clear();
        } catch (const std::exception& e) {
            failedToStart(QString::fromUtf8(e.what()));
        } catch (const css::uno::Exception& e) {
            failedToStart(QString::fromStdString(describe(e)));
        }
    }

    [[noreturn]] void failedToStart(const QString& reason)
    {
        stop();
        startFailure = reason;
        retryStart.setRemainingTime(30000);
        throw OfficeUnavailable(reason.toStdString());
    }

    void connect(const Reference<css::uno::XComponentContext>& context)
    {
        const auto connector = css::connection::Connector::create(context);
        const QDeadlineTimer deadline(60000);
        Reference<css::connection::XConnection> connection;
        while (!connection.is()) {
            try {
                connection = connector->connect(toOUString(QStringLiteral("pipe,name=") + process.pipeName()));
            } catch (const css::connection::NoConnectException&) {
                if (!process.running())
                    throw OfficeError("The office could not be started: " + process.endDescription().toStdString() +
                                      ".");
                if (deadline.hasExpired())
                    throw OfficeError("The office did not answer within a minute of its start.");
                QThread::msleep(50);
            }
        }
        guarded([&] {
            bridge = css::bridge::BridgeFactory::create(context)->createBridge(OUString(), OUString("urp"), connection,
                                                                               nullptr);
            bridgeGone = std::make_shared<std::atomic<bool>>(false);
            Reference<css::lang::XComponent>(bridge, UNO_QUERY_THROW)->addEventListener(new BridgeWatcher(bridgeGone));
            remote.set(bridge->getInstance(OUString("StarOffice.ComponentContext")), UNO_QUERY_THROW);
            desktop = css::frame::Desktop::create(remote);
        });
    }

    void stop()
    {
        if (desktop.is() && bridgeGone && !bridgeGone->load()) {
            try {
                desktop->terminate();
            } catch (...) {
                // The connection drops while the office ends; that is the expected outcome.
            }
        }
        releaseQuietly(desktop);
        releaseQuietly(remote);
        if (bridge.is()) {
            try {
                Reference<css::lang::XComponent>(bridge, UNO_QUERY_THROW)->dispose();
            } catch (...) {
            }
            releaseQuietly(bridge);
        }
        process.stop();
    }

    Reference<css::lang::XComponent> load(const QString& path)
    {
        const OUString url = toOUString(fileUrl(path));
        css::uno::Sequence<css::beans::PropertyValue> properties(4);
        css::beans::PropertyValue* property = properties.getArray();
        property[0] = BuildPropertyValue("Hidden", css::uno::Any(true));
        property[1] = BuildPropertyValue("ReadOnly", css::uno::Any(true));
        property[2] =
            BuildPropertyValue("MacroExecutionMode", css::uno::Any(css::document::MacroExecMode::NEVER_EXECUTE));
        property[3] = BuildPropertyValue("UpdateDocMode", css::uno::Any(css::document::UpdateDocMode::NO_UPDATE));
        return desktop->loadComponentFromURL(url, OUString("_blank"), 0, properties);
    }
};

LibreOfficeSuite::LibreOfficeSuite(QString programDir) : d(std::make_unique<Impl>(std::move(programDir))) {}

LibreOfficeSuite::~LibreOfficeSuite()
{
    shutdown();
}

QString LibreOfficeSuite::defaultProgramDir()
{
    const QString configured = qEnvironmentVariable("TABULYNX_OFFICE_PROGRAM");
    return configured.isEmpty() ? QStringLiteral(LIBREOFFICE_PROGRAM_DIR) : configured;
}

bool LibreOfficeSuite::unavailable() const
{
    return !d->startFailure.isEmpty() && !d->retryStart.hasExpired();
}

void LibreOfficeSuite::setBounds(const Bounds& bounds)
{
    d->bounds = bounds;
}

bool LibreOfficeSuite::isReachable()
{
    d->startFailure.clear(); // asked outright: try again
    try {
        if (!d->alive())
            d->start();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::unique_ptr<Document> LibreOfficeSuite::loadHidden(const QString& path)
{
    requireLocalFile(path);
    // An office that died since the last file is replaced; the file that killed it is never
    // loaded again. One cheap call tells whether the office still answers.
    // A frozen office gets a short bound of its own for that call.
    bool answers = d->alive();
    if (answers) {
        Bounds ping = d->bounds;
        ping.time = std::min<std::chrono::milliseconds>(ping.time, std::chrono::seconds(10));
        d->process.beginFile(ping);
        d->process.enterCall();
        try {
            d->desktop->getCurrentComponent();
        } catch (const css::uno::RuntimeException&) {
            answers = false;
        }
        d->process.leaveCall();
        d->process.endFile();
        answers = answers && d->process.breach().isEmpty();
    }
    if (!answers)
        d->start();
    d->process.beginFile(d->bounds);
    auto scope = std::make_shared<FileScope>(FileScope{&d->process, path, d->bridgeGone});
    struct EndUnlessKept {
        OfficeProcess& process;
        bool kept = false;
        ~EndUnlessKept()
        {
            if (!kept)
                process.endFile();
        }
    } watch{d->process};
    Reference<css::lang::XComponent> component;
    Reference<css::sheet::XSpreadsheetDocument> spreadsheet;
    struct Release {
        Reference<css::lang::XComponent>& component;
        Reference<css::sheet::XSpreadsheetDocument>& spreadsheet;
        ~Release()
        {
            releaseQuietly(spreadsheet);
            releaseQuietly(component);
        }
    } release{component, spreadsheet};
    component = scope->call([&] { return d->load(path); });
    if (!component.is())
        throw OfficeError(unreadableReason(path));
    scope->call([&] { spreadsheet.set(component, UNO_QUERY); });
    if (!spreadsheet.is()) {
        scope->call([&] {
            if (const Reference<css::util::XCloseable> closeable(component, UNO_QUERY); closeable.is())
                closeable->close(true);
        });
        throw OfficeError(base::messageBytes(path) + " is not a spreadsheet.");
    }
    auto document = scope->call([&] { return std::make_unique<LoDocument>(spreadsheet, scope); });
    watch.kept = true; // until the document is closed
    return document;
}

odf::LocaleFacts LibreOfficeSuite::localeFacts(const QString& language, const QString& country)
{
    if (!d->alive())
        d->start();
    return guarded([&] {
        const auto data = css::i18n::LocaleData2::create(d->remote);
        const css::lang::Locale locale(toOUString(language), toOUString(country), OUString());
        // The office answers for a locale it lacks with its fallback's data.
        const auto installed = data->getAllInstalledLocaleNames();
        if (std::none_of(installed.begin(), installed.end(), [&](const css::lang::Locale& known) {
                return known.Language == locale.Language && known.Country == locale.Country && known.Variant.isEmpty();
            }))
            throw OfficeError((QStringLiteral("The office has no locale data for ") + language + QLatin1Char('-') + country).toStdString());
        const css::i18n::LocaleDataItem2 item = data->getLocaleItem2(locale);
        odf::LocaleFacts facts;
        facts.language = language;
        facts.country = country;
        facts.decimal = toQString(item.decimalSeparator);
        facts.thousands = toQString(item.thousandSeparator);
        // As the office's number formatter picks it: the first currency marked for compatible
        // format codes, else the default one.
        const auto currencies = data->getAllCurrencies2(locale);
        for (const css::i18n::Currency2& currency : currencies)
            if (currency.UsedInCompatibleFormatCodes) {
                facts.currency = toQString(currency.Symbol);
                return facts;
            }
        for (const css::i18n::Currency2& currency : currencies)
            if (currency.Default)
                facts.currency = toQString(currency.Symbol);
        return facts;
    });
}

void LibreOfficeSuite::shutdown()
{
    d->stop();
}

qint64 LibreOfficeSuite::processGroup() const
{
    return d->process.group();
}

} // namespace office
