// Times the folder scan of the main window, offscreen, over a generated tree of 10,000 folders
// and 100,000 files: seconds, rows added, and the longest time the window went unserved (the
// largest gap between ticks of a 1 ms timer while the scan runs). The same tree is then dropped
// onto the input list.
// Run by hand: scan_bench [WORKDIR]
#include "app/Form1.h"
#include "app/QtToolkit.h"
#include "base/SettingsStore.h"
#include "office/LibreOfficeSuite.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include <cstdio>
#include <functional>

namespace {

class BenchToolkit : public app::QtToolkit {
public:
    QString folder;
    QString inputBox(const QString&, const QString&, const QString&) override { return QStringLiteral("ods"); }
    QString browseForFolder(const QString&, const QString&) override { return folder; }
};

// 10 x 10 x 100 folders (10,110 in all), ten files in each of the 10,000 deepest: nine
// spreadsheets and one text file.
void makeTree(const QString& root)
{
    for (int a = 0; a < 10; ++a)
        for (int b = 0; b < 10; ++b)
            for (int c = 0; c < 100; ++c) {
                const QString folder = QStringLiteral("%1/Region %2/Year %3/Batch %4").arg(root).arg(a).arg(b).arg(c);
                QDir().mkpath(folder);
                for (int f = 0; f < 10; ++f) {
                    QFile file(folder +
                               QStringLiteral("/sheet %1.%2").arg(f).arg(QLatin1String(f == 9 ? "txt" : "ods")));
                    if (!file.open(QIODevice::WriteOnly))
                        std::abort();
                }
            }
}

// Runs work while a 1 ms timer ticks; returns seconds and the longest gap between ticks.
std::pair<double, qint64> timed(const std::function<void()>& work)
{
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, &ticker, [&] {
        longestGap = std::max(longestGap, sinceTick.elapsed());
        sinceTick.start();
    });
    ticker.start(1);
    sinceTick.start();
    QElapsedTimer clock;
    clock.start();
    work();
    const double elapsed = clock.nsecsElapsed() / 1e9;
    longestGap = std::max(longestGap, sinceTick.elapsed());
    return {elapsed, longestGap};
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QTemporaryDir scratch;
    const QString work = argc > 1 ? QString::fromLocal8Bit(argv[1]) : scratch.path();
    const QString root = work + QStringLiteral("/tree");
    QElapsedTimer made;
    made.start();
    if (!QDir(root).exists())
        makeTree(root);
    std::printf("tree of 10,110 folders and 100,000 files ready in %.1f s\n", made.elapsed() / 1000.0);

    office::LibreOfficeSuite suite; // never started: the scan needs no office
    BenchToolkit toolkit;
    toolkit.folder = root;
    base::SettingsStore settings(work + QStringLiteral("/settings.ini"));
    app::Form1 form(toolkit, settings, suite);
    form.show();
    auto* list = form.findChild<QTreeWidget*>(QStringLiteral("ListView1"));

    const auto [scanSeconds, scanGap] = timed([&] { form.PushButton5_Click(); });
    std::printf("folder scan (\"ods\"): %.2f s, %d rows, longest unserved gap %lld ms\n", scanSeconds,
                list->topLevelItemCount(), scanGap);

    list->clear();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(root)});
    const auto [dropSeconds, dropGap] = timed([&] {
        // As the desktop delivers it: the drag enters the list, then drops.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &drop);
    });
    std::printf("drop of the same folder (every file): %.2f s, %d rows, longest unserved gap %lld ms\n", dropSeconds,
                list->topLevelItemCount(), dropGap);
    std::fflush(stdout);
    std::_Exit(0); // the window's own ending would end the program through the toolkit
}
