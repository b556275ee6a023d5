/*
 * Drives an office process over a UNO pipe bridge. Impl bootstraps the local UNO runtime once,
 * starts the process, connects, holds the bridge, remote context and desktop, and tears them down
 * in stop. loadHidden pings a live office under a short bound and restarts it when it does not
 * answer or broke a bound. It then loads the file hidden and read-only inside a FileScope, and the
 * returned document keeps that scope. A failed start is remembered for 30 seconds so later files
 * fail fast; localeFacts reads number, date, boolean and currency conventions from the office's
 * locale data.
 */
#include "LibreOfficeSuite.h"

#include "PackageCheck.h"
#include "Uno.h"
#include "UnoDocument.h"
#include "base/Paths.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <com/sun/star/bridge/BridgeFactory.hpp>
#include <com/sun/star/bridge/XBridge.hpp>
#include <com/sun/star/connection/Connector.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/document/UpdateDocMode.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/i18n/LocaleData2.hpp>
#include <com/sun/star/i18n/NumberFormatIndex.hpp>
#include <com/sun/star/lang/Locale.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XEventListener.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/util/NumberFormatsSupplier.hpp>
#include <com/sun/star/util/NumberFormatter.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XNumberFormatTypes.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <cppuhelper/implbase1.hxx>

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace office {
namespace {

// The UNO runtime of this process: bootstrapped once from the office's own fundamentalrc.
Reference<css::uno::XComponentContext> localContext(const QString& programDir)
{
    // Mutex and context are shared by every suite object of the process; the lock makes the first
    // bootstrap happen once even under concurrent calls.
    static std::mutex mutex;
    static Reference<css::uno::XComponentContext> context;
    std::lock_guard lock(mutex);
    if (!context.is()) {
        const QString rc = programDir + QStringLiteral("/fundamentalrc");
        // Checked first so a missing office gives a plain message rather than a bootstrap failure.
        if (!QFileInfo::exists(rc))
            throw OfficeError("The office suite is not installed: " + rc.toStdString() + " is missing.");
        ::setenv("URE_BOOTSTRAP", (QStringLiteral("vnd.sun.star.pathname:") + rc).toLocal8Bit().constData(), 1);
        context = guarded([] { return cppu::defaultBootstrap_InitialComponentContext(); });
    }
    return context;
}

// Why a file the office refused to open could not be read.
std::string unreadableReason(const QString& path)
{
    // A problem found in the file's package itself is reported in preference to the generic
    // reason.
    if (const QString problem = packageProblem(path); !problem.isEmpty())
        return base::messageBytes(problem);
    return "The office could not open " + base::messageBytes(path) +
           ": it is damaged, encrypted or not a document the office knows.";
}

// Sets the shared flag on the bridge's disposing event, which alive and stop read to tell a
// dropped connection from a live one.
class BridgeWatcher : public cppu::WeakImplHelper1<css::lang::XEventListener> {
public:
    explicit BridgeWatcher(std::shared_ptr<std::atomic<bool>> gone) : gone_(std::move(gone)) {}
    void SAL_CALL disposing(const css::lang::EventObject&) override { gone_->store(true); }

private:
    std::shared_ptr<std::atomic<bool>> gone_;
};

} // namespace

struct LibreOfficeSuite::Impl {
    QString programDir;
    OfficeProcess process{programDir};
    Bounds bounds;
    Reference<css::bridge::XBridge> bridge;
    Reference<css::frame::XDesktop2> desktop;
    Reference<css::uno::XComponentContext> remote;
    // Shared with the BridgeWatcher so the flag outlives the bridge it watches.
    std::shared_ptr<std::atomic<bool>> bridgeGone;
    // An office that cannot be started is not tried again for every file of a run.
    QString startFailure;
    // Until this timer expires after a failure, start throws the remembered reason instead of
    // trying.
    QDeadlineTimer retryStart;

    explicit Impl(QString program) : programDir(std::move(program)) {}

    // Needs a desktop, a bridge that has not reported disposal and a running process; lacking any
    // of them, the caller must run start.
    bool alive() const { return desktop.is() && bridgeGone && !bridgeGone->load() && process.running(); }

    void start()
    {
        if (!startFailure.isEmpty() && !retryStart.hasExpired())
            throw OfficeUnavailable(startFailure.toStdString());
        try {
            // Tears down whatever remains of the previous office before launching a new one.
            stop();
            const auto context = localContext(programDir);
            process.start();
            connect(context);
            process.noteConnected();
            startFailure.clear();
        } catch (const std::exception& e) {
            // Standard and UNO exceptions both end in failedToStart, which records the reason and
            // rethrows it as OfficeUnavailable.
            failedToStart(QString::fromUtf8(e.what()));
        } catch (const css::uno::Exception& e) {
            failedToStart(QString::fromStdString(describe(e)));
        }
    }

    [[noreturn]] void failedToStart(const QString& reason)
    {
        stop();
        startFailure = reason;
        // For the next 30 seconds, start and unavailable report this failure instead of trying
        // again.
        retryStart.setRemainingTime(30000);
        throw OfficeUnavailable(reason.toStdString());
    }

    void connect(const Reference<css::uno::XComponentContext>& context)
    {
        const auto connector = css::connection::Connector::create(context);
        // The process may not have made its pipe yet, so connecting is retried every 50 ms until
        // it succeeds, the process exits or a minute passes.
        const QDeadlineTimer deadline(60000);
        Reference<css::connection::XConnection> connection;
        while (!connection.is()) {
            try {
                connection = connector->connect(toOUString(QStringLiteral("pipe,name=") + process.pipeName()));
            } catch (const css::connection::NoConnectException&) {
                // An exited process ends the wait at once, with its end description as the reason.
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
            // A fresh flag per bridge, so an earlier bridge's late disposal cannot mark this one
            // gone.
            bridgeGone = std::make_shared<std::atomic<bool>>(false);
            Reference<css::lang::XComponent>(bridge, UNO_QUERY_THROW)->addEventListener(new BridgeWatcher(bridgeGone));
            // The desktop is created in the remote context fetched through the bridge, so it is
            // the office process's own desktop.
            remote.set(bridge->getInstance(OUString("StarOffice.ComponentContext")), UNO_QUERY_THROW);
            desktop = css::frame::Desktop::create(remote);
        });
    }

    void stop()
    {
        // Only a connection still up is asked to terminate the office.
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

// The destructor ends the office through shutdown, so no office outlives its suite object.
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
    // True only within the 30-second hold after a failed start.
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
        // The ping keeps the file's bounds but caps their time at 10 seconds: a 60 s bound gives
        // the ping 10 s, while a 5 s bound stays 5 s.
        Bounds ping = d->bounds;
        ping.time = std::min<std::chrono::milliseconds>(ping.time, std::chrono::seconds(10));
        // The ping gets the same beginFile/enterCall bracket as a real call, so the process's
        // bounds act on it.
        d->process.beginFile(ping);
        d->process.enterCall();
        try {
            d->desktop->getCurrentComponent();
        } catch (const css::uno::RuntimeException&) {
            // A UNO runtime failure, such as a dropped bridge, counts as no answer.
            answers = false;
        }
        d->process.leaveCall();
        d->process.endFile();
        // A ping that returned but broke a bound, as breach reports, also forces a restart.
        answers = answers && d->process.breach().isEmpty();
    }
    if (!answers)
        d->start();
    d->process.beginFile(d->bounds);
    // The scope is shared so the returned document can hold it; it carries the process, the path
    // and this bridge's gone flag.
    auto scope = std::make_shared<FileScope>(FileScope{&d->process, path, d->bridgeGone});
    // Ends the file's bounds on every exit, a throw included, unless a document was returned and
    // keeps them.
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
    // Declared after watch, so it is destroyed first: UNO references drop before the file's bounds
    // end.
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
    // A null component means the office refused the file; the reason is then sought in the file
    // itself.
    if (!component.is())
        throw OfficeError(unreadableReason(path));
    scope->call([&] { spreadsheet.set(component, UNO_QUERY); });
    if (!spreadsheet.is()) {
        // A loaded document that is not a spreadsheet is closed before the error, so it does not
        // stay open in the office.
        scope->call([&] {
            if (const Reference<css::util::XCloseable> closeable(component, UNO_QUERY); closeable.is())
                closeable->close(true);
        });
        throw OfficeError(base::messageBytes(path) + " is not a spreadsheet.");
    }
    auto document = scope->call([&] { return unoDocument(spreadsheet, scope); });
    watch.kept = true; // until the document is closed
    return document;
}

namespace {
// The names of the default calendar's months and days and of AM and PM, as odf::LocaleFacts lists
// them; none where a date names its months in another case than they stand alone.
QStringList dateNames(const css::uno::Sequence<css::i18n::Calendar2>& calendars, const css::i18n::LocaleDataItem2& item)
{
    // Only the default calendar is used; with none marked default the result is empty.
    for (const css::i18n::Calendar2& calendar : calendars) {
        if (!calendar.Default)
            continue;
        auto same = [](const css::uno::Sequence<css::i18n::CalendarItem2>& a,
                       const css::uno::Sequence<css::i18n::CalendarItem2>& b) {
            if (a.getLength() != b.getLength())
                return false;
            for (sal_Int32 i = 0; i < a.getLength(); ++i)
                if (a[i].FullName != b[i].FullName || a[i].AbbrevName != b[i].AbbrevName)
                    return false;
            return true;
        };
        // A non-Gregorian calendar, wrong month or day counts, or genitive or partitive month
        // names differing from the stand-alone ones all yield no names.
        if (calendar.Name != "gregorian" || calendar.Months.getLength() != 12 || calendar.Days.getLength() != 7 ||
            !same(calendar.Months, calendar.GenitiveMonths) || !same(calendar.Months, calendar.PartitiveMonths))
            return {};
        // Days are gathered by ID in Sunday-first order, whatever order the calendar lists them
        // in.
        static const char* const days[] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
        QStringList full{toQString(item.timeAM), toQString(item.timePM)}, dayNames, shortDays, shortMonths;
        for (const css::i18n::CalendarItem2& month : calendar.Months) {
            full << toQString(month.FullName);
            shortMonths << toQString(month.AbbrevName);
        }
        for (const char* id : days)
            for (const css::i18n::CalendarItem2& day : calendar.Days)
                if (day.ID.equalsAscii(id)) {
                    dayNames << toQString(day.FullName);
                    shortDays << toQString(day.AbbrevName);
                }
        // The order is AM, PM, full months, short months, full days, short days. Any count other
        // than odf::kNameCount, or any name holding '|', discards them all.
        QStringList all = full + shortMonths + dayNames + shortDays;
        if (all.size() != odf::kNameCount ||
            std::any_of(all.begin(), all.end(), [](const QString& n) { return n.contains(QLatin1Char('|')); }))
            return {};
        return all;
    }
    return {};
}
// The form of a system date from its showing of 2033-11-22 (wide) and 2033-01-02 (narrow): the
// runs of digits are the parts, the rest is text; empty where the two do not agree.
QString dateForm(const QString& wide, const QString& narrow)
{
    // Splits each text into alternating runs of digits and non-digits.
    static const QRegularExpression runs(QStringLiteral("\\d+|\\D+"));
    QStringList a, b;
    for (auto it = runs.globalMatch(wide); it.hasNext();)
        a << it.next().captured();
    for (auto it = runs.globalMatch(narrow); it.hasNext();)
        b << it.next().captured();
    if (a.size() != b.size())
        return {};
    QString form;
    int parts = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!a[i].front().isDigit()) {
            // Text runs must match exactly between both dates and may not hold '{', which marks
            // the parts in the form.
            if (a[i] != b[i] || a[i].contains(QLatin1Char('{')))
                return {};
            form += a[i];
            continue;
        }
        // In the wide date, 22, 11 and 2033 appear only as day, month and year, so each digit run
        // names its part. Any other run, such as a two-digit year "33", rejects the form.
        const char part = a[i] == QLatin1String("22")     ? 'D'
                          : a[i] == QLatin1String("11")   ? 'M'
                          : a[i] == QLatin1String("2033") ? 'Y'
                                                          : 0;
        if (!part || !b[i].front().isDigit())
            return {};
        // Day and month take their digit count from the narrow date, which tells padded from
        // unpadded; the year takes it from the wide date. "22.11.2033" with "02.01.2033" gives
        // "{D2}.{M2}.{Y4}", while with "2.1.2033" it gives "{D1}.{M1}.{Y4}".
        form += QStringLiteral("{%1%2}").arg(QLatin1Char(part)).arg(part == 'Y' ? a[i].size() : b[i].size());
        ++parts;
    }
    // Exactly three digit runs must have been found; fewer or more yield no form.
    return parts == 3 ? form : QString();
}
} // namespace

odf::LocaleFacts LibreOfficeSuite::localeFacts(const QString& language, const QString& country)
{
    // Starts the office if needed; a start failure propagates as OfficeUnavailable.
    if (!d->alive())
        d->start();
    return guarded([&] {
        const auto data = css::i18n::LocaleData2::create(d->remote);
        const css::lang::Locale locale(toOUString(language), toOUString(country), OUString());
        // The office answers for a locale it lacks with its fallback's data.
        const auto installed = data->getAllInstalledLocaleNames();
        // Only an exact language and country match with an empty variant counts, so fallback data
        // is never passed off as this locale's.
        if (std::none_of(installed.begin(), installed.end(), [&](const css::lang::Locale& known) {
                return known.Language == locale.Language && known.Country == locale.Country && known.Variant.isEmpty();
            }))
            throw OfficeError(
                (QStringLiteral("The office has no locale data for ") + language + QLatin1Char('-') + country)
                    .toStdString());
        const css::i18n::LocaleDataItem2 item = data->getLocaleItem2(locale);
        odf::LocaleFacts facts;
        facts.language = language;
        facts.country = country;
        facts.decimal = toQString(item.decimalSeparator);
        facts.thousands = toQString(item.thousandSeparator);
        facts.names = dateNames(data->getAllCalendars2(locale), item);
        // Its system date: 2033-11-22 and 2033-01-02 as it shows them tell the order, the texts
        // and the digits at least of each part.
        const auto supplier = css::util::NumberFormatsSupplier::createWithLocale(d->remote, locale);
        const auto formatter = css::util::NumberFormatter::create(d->remote);
        formatter->attachNumberFormatsSupplier(supplier);
        const Reference<css::util::XNumberFormatTypes> types(supplier->getNumberFormats(), UNO_QUERY_THROW);
        // DATE_SYS_DDMMYYYY selects the locale's system date format; 48905 and 48581 are the
        // formatter's serial values for the two dates named above.
        const sal_Int32 key = types->getFormatIndex(css::i18n::NumberFormatIndex::DATE_SYS_DDMMYYYY, locale);
        facts.dateForm = dateForm(toQString(formatter->convertNumberToString(key, 48905.0)),
                                  toQString(formatter->convertNumberToString(key, 48581.0)));
        // Its booleans, as its boolean format shows them.
        const sal_Int32 boolean = types->getFormatIndex(css::i18n::NumberFormatIndex::BOOLEAN, locale);
        facts.trueWord = toQString(formatter->convertNumberToString(boolean, 1.0));
        facts.falseWord = toQString(formatter->convertNumberToString(boolean, 0.0));
        // As the office's number formatter picks it: the first currency marked for compatible
        // format codes, else the default one.
        const auto currencies = data->getAllCurrencies2(locale);
        // Every currency is listed as symbol and bank symbol before one is chosen.
        for (const css::i18n::Currency2& currency : currencies)
            facts.currencies << toQString(currency.Symbol) + QLatin1Char(' ') + toQString(currency.BankSymbol);
        for (const css::i18n::Currency2& currency : currencies)
            if (currency.UsedInCompatibleFormatCodes) {
                facts.currency = toQString(currency.Symbol);
                return facts;
            }
        // Without a compatible one, the last currency marked default wins; with none marked, the
        // currency stays empty.
        for (const css::i18n::Currency2& currency : currencies)
            if (currency.Default)
                facts.currency = toQString(currency.Symbol);
        return facts;
    });
}

void LibreOfficeSuite::shutdown()
{
    // Same teardown as before a restart; a remembered start failure is left as it is.
    d->stop();
}

qint64 LibreOfficeSuite::processGroup() const
{
    return d->process.group();
}

} // namespace office
