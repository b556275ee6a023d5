#include "LibreOfficeSuite.h"

#include "CellWalk.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QStringDecoder>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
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

#include <array>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <mutex>

#include <sys/prctl.h>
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

// Process groups of the offices this process runs, for the emergency exit below. A fixed table
// of atomics, because a signal handler may read it at any moment.
std::array<std::atomic<pid_t>, 16> g_officeGroups{};

void registerGroup(pid_t group)
{
    for (auto& slot : g_officeGroups) {
        pid_t empty = 0;
        if (slot.compare_exchange_strong(empty, group))
            return;
    }
}

void unregisterGroup(pid_t group)
{
    for (auto& slot : g_officeGroups) {
        pid_t expected = group;
        slot.compare_exchange_strong(expected, 0);
    }
}

extern "C" void killOffices()
{
    for (auto& slot : g_officeGroups)
        if (const pid_t group = slot.exchange(0))
            ::kill(-group, SIGKILL);
}

extern "C" void killOfficeAndReraise(int sig)
{
    killOffices();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// However the program ends (a signal, exit() from deep inside a library, quick_exit), the office
// it started goes with it; the orderly shutdown has already cleared the group by then.
void installEmergencyHandlers()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE})
            std::signal(sig, killOfficeAndReraise);
        // The bridge may still write to the office's pipe while the office ends; that must be a
        // failed write, not the end of this program.
        std::signal(SIGPIPE, SIG_IGN);
        std::atexit(killOffices);
        std::at_quick_exit(killOffices);
    });
}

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
    QString scratchDir;
};

class LoSheet : public Sheet {
public:
    LoSheet(Reference<css::sheet::XSpreadsheet> sheet, SheetExport exporter, int index)
        : sheet_(std::move(sheet)), export_(std::move(exporter)), index_(index)
    {
    }

    QString name() override
    {
        return guarded(
            [&] { return toQString(Reference<css::container::XNamed>(sheet_, UNO_QUERY_THROW)->getName()); });
    }

    QString cellText(int column, int row) override
    {
        return guarded([&] {
            const Reference<css::text::XTextRange> text(sheet_->getCellByPosition(column, row), UNO_QUERY_THROW);
            return toQString(text->getString());
        });
    }

    QString rangeText(const QString& address) override
    {
        return guarded([&] {
            const Reference<css::text::XTextRange> text(range(address), UNO_QUERY_THROW);
            return toQString(text->getString());
        });
    }

    std::vector<CellText> contentCells(const QString& address) override
    {
        return guarded([&] {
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
        return guarded([&] {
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
        QDir folder(export_.scratchDir + QStringLiteral("/%1").arg(counter++));
        if (!folder.mkpath(QStringLiteral(".")))
            throw OfficeError("Cannot create " + folder.path().toStdString());
        const QString path = folder.filePath(QStringLiteral("sheet.csv"));
        guarded([&] {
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
    LoDocument(Reference<css::sheet::XSpreadsheetDocument> doc, QString scratchDir)
        : doc_(std::move(doc)),
          sheets_(doc_->getSheets(), UNO_QUERY_THROW), export_{Reference<css::frame::XStorable>(doc_, UNO_QUERY_THROW),
                                                               std::move(scratchDir)}
    {
    }
    ~LoDocument() override
    {
        try {
            close();
        } catch (...) {
            // A document of a dead office needs no closing.
        }
    }

    int sheetCount() override
    {
        return guarded([&] { return int(live()->getCount()); });
    }

    std::unique_ptr<Sheet> sheet(int index) override
    {
        return guarded([&] {
            return std::make_unique<LoSheet>(
                Reference<css::sheet::XSpreadsheet>(live()->getByIndex(index), UNO_QUERY_THROW), export_, index);
        });
    }

    void close() override
    {
        if (!doc_.is())
            return;
        const Reference<css::util::XCloseable> closeable(doc_, UNO_QUERY);
        doc_.clear();
        sheets_.clear();
        export_.document.clear();
        guarded([&] {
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
    QTemporaryDir scratch{QDir::tempPath() + QStringLiteral("/tabulynx-sheets-XXXXXX")};
    std::unique_ptr<QTemporaryDir> profile;
    std::unique_ptr<QProcess> process;
    Reference<css::bridge::XBridge> bridge;
    Reference<css::frame::XDesktop2> desktop;
    std::shared_ptr<std::atomic<bool>> bridgeGone;
    QString pipe;
    pid_t group = 0; // the launcher's pid, which leads the group

    bool alive() const
    {
        // QProcess learns of a death only when asked, hence the zero wait.
        return desktop.is() && bridgeGone && !bridgeGone->load() && process && process->state() == QProcess::Running &&
               !process->waitForFinished(0);
    }

    void start()
    {
        stop();
        const auto context = localContext(programDir);
        const QString launcher = programDir + QStringLiteral("/soffice");
        if (!QFileInfo(launcher).isExecutable())
            throw OfficeError("The office suite is not installed: " + launcher.toStdString() + " is missing.");

        profile = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tabulynx-office-XXXXXX"));
        if (!profile->isValid())
            throw OfficeError("Cannot create a profile folder for the office: " + profile->errorString().toStdString());
        pipe = QStringLiteral("tabulynx-%1-%2")
                   .arg(QCoreApplication::applicationPid())
                   .arg(QUuid::createUuid().toString(QUuid::Id128));

        process = std::make_unique<QProcess>();
        process->setProgram(launcher);
        process->setArguments({QStringLiteral("-env:UserInstallation=") + fileUrl(profile->path()),
                               QStringLiteral("--headless"), QStringLiteral("--invisible"), QStringLiteral("--nologo"),
                               QStringLiteral("--norestore"), QStringLiteral("--nodefault"),
                               QStringLiteral("--nolockcheck"),
                               QStringLiteral("--accept=pipe,name=%1;urp;StarOffice.ComponentContext").arg(pipe)});
        // The office's own chatter (Java probes, warnings) is not for the person.
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        process->setChildProcessModifier([] {
            // Own group, so that the launcher and the office it restarts can be ended together.
            ::setpgid(0, 0);
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        });
        installEmergencyHandlers();
        process->start();
        if (!process->waitForStarted(10000))
            throw OfficeError("The office could not be started: " + process->errorString().toStdString());
        group = pid_t(process->processId());
        registerGroup(group);

        connect(context);
    }

    void connect(const Reference<css::uno::XComponentContext>& context)
    {
        const auto connector = css::connection::Connector::create(context);
        const QDeadlineTimer deadline(60000);
        Reference<css::connection::XConnection> connection;
        while (!connection.is()) {
            try {
                connection = connector->connect(toOUString(QStringLiteral("pipe,name=") + pipe));
            } catch (const css::connection::NoConnectException&) {
                if (process->state() != QProcess::Running || process->waitForFinished(0))
                    throw OfficeError("The office ended while starting (exit code " +
                                      std::to_string(process->exitCode()) + ").");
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
            const Reference<css::uno::XComponentContext> remote(
                bridge->getInstance(OUString("StarOffice.ComponentContext")), UNO_QUERY_THROW);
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
        desktop.clear();
        if (bridge.is()) {
            try {
                Reference<css::lang::XComponent>(bridge, UNO_QUERY_THROW)->dispose();
            } catch (...) {
            }
            bridge.clear();
        }
        if (process) {
            if (process->state() != QProcess::NotRunning && !process->waitForFinished(10000))
                process->kill();
            // The launcher may leave the office itself behind when it was killed: end the whole group.
            if (group > 0) {
                ::kill(-group, SIGKILL);
                unregisterGroup(group);
                group = 0;
            }
            process->waitForFinished(2000);
            process.reset();
            // An office that was killed leaves its pipe's socket file behind.
            QFile::remove(QStringLiteral("/tmp/OSL_PIPE_%1_%2").arg(::getuid()).arg(pipe));
        }
        profile.reset();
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

LibreOfficeSuite::LibreOfficeSuite(QString programDir) : d(std::make_unique<Impl>())
{
    d->programDir = std::move(programDir);
}

LibreOfficeSuite::~LibreOfficeSuite()
{
    shutdown();
}

QString LibreOfficeSuite::defaultProgramDir()
{
    const QString configured = qEnvironmentVariable("TABULYNX_OFFICE_PROGRAM");
    return configured.isEmpty() ? QStringLiteral(LIBREOFFICE_PROGRAM_DIR) : configured;
}

bool LibreOfficeSuite::isReachable()
{
    try {
        if (!d->alive())
            d->start();
        return true;
    } catch (const std::exception&) {
        d->stop();
        return false;
    }
}

std::unique_ptr<Document> LibreOfficeSuite::loadHidden(const QString& path)
{
    // The office answers a missing file with "type detection failed"; say what is wrong instead.
    if (!QFileInfo(path).isFile())
        throw OfficeError(QFileInfo::exists(path) ? path.toStdString() + " is not a file."
                                                  : "The file " + path.toStdString() + " does not exist.");
    if (!d->alive())
        d->start();
    Reference<css::lang::XComponent> component;
    try {
        component = d->load(path);
    } catch (const css::lang::DisposedException&) {
        // The office died since the last file: start a new one and load there.
        d->start();
        component = guarded([&] { return d->load(path); });
    } catch (const css::uno::RuntimeException& e) {
        if (d->alive())
            throw OfficeError(describe(e));
        d->start();
        component = guarded([&] { return d->load(path); });
    } catch (const css::uno::Exception& e) {
        throw OfficeError(describe(e));
    }
    if (!component.is())
        throw OfficeError("The office could not open " + path.toStdString() +
                          ": it is damaged, encrypted or not a document the office knows.");
    const Reference<css::sheet::XSpreadsheetDocument> spreadsheet(component, UNO_QUERY);
    if (!spreadsheet.is()) {
        guarded([&] {
            if (const Reference<css::util::XCloseable> closeable(component, UNO_QUERY); closeable.is())
                closeable->close(true);
        });
        throw OfficeError(path.toStdString() + " is not a spreadsheet.");
    }
    if (!d->scratch.isValid())
        throw OfficeError("Cannot create a working folder: " + d->scratch.errorString().toStdString());
    return guarded([&] { return std::make_unique<LoDocument>(spreadsheet, d->scratch.path()); });
}

void LibreOfficeSuite::shutdown()
{
    d->stop();
}

qint64 LibreOfficeSuite::processGroup() const
{
    return d->group;
}

} // namespace office
