#pragma once

#include "ModeDialog.h"
#include "extract/ModeHosts.h"

class QLineEdit;

namespace base {
class SettingsStore;
}

namespace app {

// "Extract Cell Block": one block of cells on a named sheet, one result per file. Made anew
// for every opening; its fields are stored as they change.
class Form4 : public ModeDialog, private DialogRunHost<extract::CellBlockHost> {
public:
    Form4(const MainWindowParts& main, base::Toolkit& toolkit, base::SettingsStore& settings, office::Suite& suite,
          QWidget* parent);

    void Form_Load();
    void PushButton1_Click();
    void PushButton2_Click();
    void PushButton4_Click();
    void PushButton11_Click();

private:
    // CellBlockHost
    QString upperLeft() const override;
    QString bottomRight() const override;
    QString sheetName() const override;

    base::SettingsStore& settings_;
    QLineEdit* text1_ = nullptr;
    QLineEdit* text2_ = nullptr;
    QLineEdit* text3_ = nullptr;
};

} // namespace app
