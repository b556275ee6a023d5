#pragma once

#include <QMainWindow>

namespace office {
class Suite;
}

namespace app {

class SettingsStore;
class Toolkit;

// The main window.
class Form1 : public QMainWindow {
    Q_OBJECT
public:
    Form1(Toolkit& toolkit, SettingsStore& settings, office::Suite& suite, QWidget* parent = nullptr);

    // The start-up steps; false when the program must end before the window is shown.
    bool Form_Load();

private:
    Toolkit& toolkit_;
    SettingsStore& settings_;
    office::Suite& suite_;
};

} // namespace app
