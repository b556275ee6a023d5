#pragma once

#include "ModeDialog.h"
#include "extract/ModeHosts.h"

class QComboBox;

namespace app {

// "Extract Lines Containing These Text Sets": whole cells that contain any of the entries, letter
// case ignored. Hidden, not unloaded, when closed while the program goes on, so the entries stay
// until the program ends; they are never stored.
class Form3 : public ModeDialog, private DialogRunHost<extract::TextSetsHost> {
public:
    Form3(const MainWindowParts& main, base::Toolkit& toolkit, office::Suite& suite, QWidget* parent);

    void Form_Load();
    void PushButton1_Click();
    void PushButton2_Click();
    void PushButton3_Click();
    void PushButton4_Click();
    void PushButton5_Click();
    void PushButton11_Click();

private:
    // TextSetsHost
    int entryCount() const override;
    QString entry(int index) const override;
    void setResultsEnabled(bool enabled) override;
    void unload() override { close(); }
    bool& running() override { return running_; }

    bool eventFilter(QObject* watched, QEvent* event) override;

    QComboBox* combo1_ = nullptr;
    bool running_ = false;
    bool resultsDisabled_ = false;
};

} // namespace app
