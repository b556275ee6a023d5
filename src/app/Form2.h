#pragma once

#include "ModeDialog.h"
#include "extract/ModeHosts.h"

class QLineEdit;

namespace base {
class SettingsStore;
}

namespace app {

// "Extract Between": every text between a start and an end marker, repeatedly. Hidden, not
// unloaded, when closed while the program goes on; its markers are stored as they change.
class Form2 : public ModeDialog, private DialogRunHost<extract::BetweenHost> {
public:
    Form2(const MainWindowParts& main, base::Toolkit& toolkit, base::SettingsStore& settings, office::Suite& suite,
          QWidget* parent);

    void Form_Load();
    void PushButton1_Click();
    void PushButton2_Click();
    void PushButton4_Click();
    void PushButton11_Click();

private:
    // BetweenHost
    QString startMarker() const override;
    QString endMarker() const override;
    bool& running() override { return running_; }

    base::SettingsStore& settings_;
    QLineEdit* text1_ = nullptr;
    QLineEdit* text2_ = nullptr;
    bool running_ = false;
};

} // namespace app
