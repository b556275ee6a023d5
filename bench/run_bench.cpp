// Times the main window's everyday work on the real office, offscreen:
//   1. the all-cells run over 100 small files (files per second, office already running);
//   2. the all-cells run over one sheet of 20,000 rows x 10 columns, beside LibreOffice's own
//      conversion of the same file to CSV (soffice --headless --convert-to csv);
//   3. saving 100,000 results as aligned text, with the longest time the window went unserved;
//   4. the other modes beside the all-cells run of the same files in the same run: by location
//      (five addresses) over the 100 small files, text sets (three entries) and between markers
//      over the 20,000 x 10 sheet.
// Run by hand: run_bench [WORKDIR]
#include "app/Form1.h"
#include "app/QtToolkit.h"
#include "base/SettingsStore.h"
#include "office/LibreOfficeSuite.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <functional>

namespace {

// The real toolkit, with its dialogs answered in advance.
class BenchToolkit : public app::QtToolkit {
public:
    // Every file dialog returns this, so it is set before each click that opens one: adding a file
    // or saving results.
    QString nextFile;
    QStringList messages;
    // Each input box takes the next answer from the front of the list.
    QStringList answers;
    QString inputBox(const QString&, const QString&, const QString&) override { return answers.takeFirst(); }
    // Records each message and always answers yes, so no run stops to wait for a person.
    int messageBox(const QString& text, int, const QString&) override
    {
        messages << text;
        return base::AnswerYes;
    }
    QString fileDialog(const base::FileDialogRequest&) override { return nextFile; }
};

double seconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// A flat spreadsheet of rows x columns: text, whole numbers and formatted decimals.
void writeBigSheet(const QString& path, int rows, int columns)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    // A flat OpenDocument spreadsheet that declares only the office, text and table namespaces,
    // built whole in memory and written once.
    QByteArray out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" office:version=\"1.3\" "
        "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\"><office:body><office:spreadsheet>"
        "<table:table table:name=\"Big\">\n";
    for (int r = 0; r < rows; ++r) {
        out += "<table:table-row>";
        for (int c = 0; c < columns; ++c) {
            // The column number modulo 3 picks the kind of cell. In row 2, column 0 is "Row 2 col
            // 0", column 1 is 21 (2*10+1), column 2 is 2.25 (2+2/8) and column 5 is 2.625. The
            // same string fills both office:value and the shown text, so the two always agree.
            if (c % 3 == 0) {
                out += "<table:table-cell office:value-type=\"string\"><text:p>Row " + QByteArray::number(r) + " col " +
                       QByteArray::number(c) + "</text:p></table:table-cell>";
            } else {
                const QByteArray value = c % 3 == 1 ? QByteArray::number(r * 10 + c) : QByteArray::number(r + c / 8.0);
                out += "<table:table-cell office:value-type=\"float\" office:value=\"" + value + "\"><text:p>" + value +
                       "</text:p></table:table-cell>";
            }
        }
        out += "</table:table-row>\n";
    }
    out += "</table:table></office:spreadsheet></office:body></office:document>\n";
    file.write(out);
}

// Runs soffice headless from the default program directory with its own user profile, output
// discarded; true only if it ends within 600000 ms (ten minutes) with exit code 0.
bool soffice(const QStringList& args, const QString& profile)
{
    QProcess process;
    process.setProgram(office::LibreOfficeSuite::defaultProgramDir() + QStringLiteral("/soffice"));
    process.setArguments(
        QStringList{QStringLiteral("-env:UserInstallation=file://") + profile, QStringLiteral("--headless")} + args);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    return process.waitForFinished(600000) && process.exitCode() == 0;
}

// The form is built from toolkit and settings, so they are declared before it and are therefore
// constructed first.
struct Window {
    explicit Window(office::Suite& suite, const QString& settingsFile)
        : settings(settingsFile), form(toolkit, settings, suite)
    {
        form.Form_Load();
    }
    // Clicking the add button takes its path from the file dialog, which returns nextFile.
    void addFile(const QString& path)
    {
        toolkit.nextFile = path;
        form.PushButton1_Click();
    }
    // The result count is the number of top-level rows in ListView2.
    int results() const { return form.findChild<QTreeWidget*>(QStringLiteral("ListView2"))->topLevelItemCount(); }
    void clearResults() { form.PushButton9_Click(); }
    // Seconds that a run takes, started by clicking a button.
    double time(const char* button)
    {
        QElapsedTimer timer;
        timer.start();
        form.findChild<QPushButton*>(QString::fromLatin1(button))->click();
        return seconds(timer);
    }
    // Seconds that a dialog's run takes: the dialog is opened, prepared, and its run started.
    double timeDialog(const char* opener, const char* name, const std::function<void(QDialog&)>& prepare)
    {
        double elapsed = 0;
        // The zero-time timer is queued before the opener is clicked, so it runs once events are
        // processed while the dialog is up. Only the run started by PushButton4 is timed, not the
        // preparing, and elapsed is read through the reference after the opener's click returns.
        QTimer::singleShot(0, &form, [&] {
            auto* dialog = form.findChild<QDialog*>(QString::fromLatin1(name));
            prepare(*dialog);
            QElapsedTimer timer;
            timer.start();
            dialog->findChild<QPushButton*>(QStringLiteral("PushButton4"))->click();
            elapsed = seconds(timer);
            dialog->close();
        });
        form.findChild<QPushButton*>(QString::fromLatin1(opener))->click();
        return elapsed;
    }

    BenchToolkit toolkit;
    base::SettingsStore settings;
    app::Form1 form;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QTemporaryDir temporary;
    const QString work = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    QDir().mkpath(work);
    const QString settingsFile = work + QStringLiteral("/settings.ini");
    office::LibreOfficeSuite suite;
    // Starts the office up front, so its start is in none of the timings.
    suite.isReachable();

    {
        Window w(suite, settingsFile);
        for (int i = 0; i < 100; ++i) {
            const QString copy = work + QStringLiteral("/small-%1.ods").arg(i);
            // QFile::copy will not overwrite, so a copy left from an earlier run in WORKDIR is
            // removed first.
            QFile::remove(copy);
            QFile::copy(QStringLiteral(TABULYNX_FIXTURES "/runs.ods"), copy);
            w.addFile(copy);
        }
        // The first load warms the office's filters outside the timer.
        suite.loadHidden(work + QStringLiteral("/small-0.ods"))->close(); // warm the filters once
        QElapsedTimer timer;
        timer.start();
        w.form.PushButton3_Click();
        const double elapsed = seconds(timer);
        // The rate is 100 divided by the seconds: 4 s gives 25.0 files/s.
        std::printf("all cells, 100 small files: %.2f s, %.1f files/s, %d results\n", elapsed, 100 / elapsed,
                    w.results());

        // Clearing before each mode makes the printed count that mode's own; the ratio compares
        // its time with the all-cells run, so 2 s against 4 s gives 0.50.
        w.clearResults();
        w.form.findChild<QLineEdit*>(QStringLiteral("Text2"))->setText(QStringLiteral("A1, B1, A2, C3, B3"));
        w.form.findChild<QCheckBox*>(QStringLiteral("Check1"))->setChecked(true);
        const double location = w.time("PushButton8");
        std::printf("by location, 5 addresses, 100 small files: %.2f s, %d results; %.2f x all cells\n", location,
                    w.results(), location / elapsed);
    }

    const QString big = work + QStringLiteral("/big.ods");
    {
        const QString flat = work + QStringLiteral("/big.fods");
        writeBigSheet(flat, 20000, 10);
        const QString profile = work + QStringLiteral("/profile");
        // Converts the flat file into WORKDIR/big.ods, the path held in big, which the timed runs
        // read.
        soffice({QStringLiteral("--convert-to"), QStringLiteral("ods"), QStringLiteral("--outdir"), work, flat},
                profile);
        // A throwaway run, so the profile is already made when the CSV conversion is timed.
        soffice({QStringLiteral("--version")}, profile); // a warm profile, as the running office has

        QElapsedTimer timer;
        timer.start();
        const bool converted = soffice({QStringLiteral("--convert-to"), QStringLiteral("csv"),
                                        QStringLiteral("--outdir"), work + QStringLiteral("/csv"), big},
                                       profile);
        // This time spans soffice's whole process, from start to end.
        const double office = seconds(timer);

        Window w(suite, settingsFile);
        w.addFile(big);
        timer.restart();
        w.form.PushButton3_Click();
        const double ours = seconds(timer);
        std::printf("all cells, 20,000 x 10 sheet: %.2f s for %d results; soffice --convert-to csv: %.2f s%s; "
                    "ratio %.2f\n",
                    ours, w.results(), office, converted ? "" : " (failed)", ours / office);

        w.clearResults();
        // Three answers, queued in the order the input boxes will ask for them.
        w.toolkit.answers = {QStringLiteral("row 1"), QStringLiteral("COL 9"), QStringLiteral("55")};
        const double sets = w.timeDialog("PushButton18", "Form3", [&](QDialog& d) {
            for (int i = 0; i < 3; ++i)
                d.findChild<QPushButton*>(QStringLiteral("PushButton2"))->click();
        });
        std::printf("text sets, 3 entries, 20,000 x 10 sheet: %.2f s for %d results; %.2f x all cells\n", sets,
                    w.results(), sets / ours);

        w.clearResults();
        const double between = w.timeDialog("PushButton17", "Form2", [](QDialog& d) {
            d.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QStringLiteral("row"));
            d.findChild<QLineEdit*>(QStringLiteral("Text2"))->setText(QStringLiteral("col"));
        });
        std::printf("between markers, 20,000 x 10 sheet: %.2f s for %d results; %.2f x all cells\n", between,
                    w.results(), between / ours);
    }

    {
        Window w(suite, settingsFile);
        auto* results = w.form.findChild<QTreeWidget*>(QStringLiteral("ListView2"));
        for (int i = 0; i < 100000; ++i)
            results->addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("Result number %1 ünï").arg(i)}));
        // A timer that wants to fire every 5 ms shows how long the window went without being served.
        QElapsedTimer sinceTick;
        qint64 longestGap = 0;
        QTimer ticker;
        // The first tick only starts sinceTick, since it is not yet valid; each later tick keeps
        // the largest gap. Ticks at 0, 5 and 10 ms, then nothing until 310 ms, give 300 ms.
        QObject::connect(&ticker, &QTimer::timeout, &ticker, [&] {
            if (sinceTick.isValid())
                longestGap = std::max(longestGap, sinceTick.elapsed());
            sinceTick.start();
        });
        ticker.start(5);
        const QString path = work + QStringLiteral("/results.txt");
        QFile::remove(path);
        // The save dialog is answered with this path, which is removed beforehand so the size
        // printed is this run's file.
        w.toolkit.nextFile = path;
        QElapsedTimer timer;
        timer.start();
        w.form.PushButton6_Click();
        const double elapsed = seconds(timer);
        ticker.stop();
        std::printf("aligned text, 100,000 results: %.2f s, %lld bytes, longest unserved gap %lld ms\n", elapsed,
                    QFileInfo(path).size(), longestGap);
    }
    return 0;
}
