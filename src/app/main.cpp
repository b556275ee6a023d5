#include "app/Form1.h"
#include "app/QtToolkit.h"
#include "base/SettingsStore.h"
#include "office/EngineSuite.h"
#include "office/LibreOfficeSuite.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tabulynx"));
    // Desktops match the window to its menu entry and icon by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("tabulynx"));

    // Declared first so that it outlives the window and ends the office last.
    office::LibreOfficeSuite suite;
    // The built-in reader where it is exact, the office for the rest (or for all, as chosen).
    office::EngineSuite engines(suite, office::Engine::Auto);
    const office::Bounds bounds; // the office's own
    engines.setBounds(bounds.time, bounds.memoryBytes);
    app::QtToolkit toolkit;
    base::SettingsStore settings;
    app::Form1 form(toolkit, settings, engines, app::programFolder());
    form.offerDirectReading(
        [&engines](bool direct) { engines.setEngine(direct ? office::Engine::Auto : office::Engine::Office); });
    form.setOfficeProgramDir(office::LibreOfficeSuite::defaultProgramDir());
    toolkit.setOwner(&form);
    toolkit.setOnEnd([&suite] { suite.shutdown(); });
    if (!form.Form_Load())
        return 0;
    form.restoreWindowGeometry();
    form.show();
    return QApplication::exec();
}
