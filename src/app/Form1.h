#pragma once

#include "TreeReportList.h"
#include "WindowSetup.h"
#include "extract/ExtractionRun.h"
#include "extract/RunLog.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;

namespace office {
class Suite;
}

namespace base {
class Procedure;
class SettingsStore;
class Toolkit;
} // namespace base

namespace app {

class Form2;
class Form3;
class InputListMouse;
class ResultsActions;
struct MainWindowParts;

// The main window: the input file list, the modes with their fields, the results and their ways out.
class Form1 : public QMainWindow, private extract::RunHost, private results::Progress {
    Q_OBJECT
public:
    // The program folder holds the samples and the optional pointer and skin files.
    Form1(base::Toolkit& toolkit, base::SettingsStore& settings, office::Suite& suite,
          const QString& programFolder = app::programFolder(), QWidget* parent = nullptr);
    ~Form1() override;

    // The start-up steps; false when the program must end before the window is shown.
    bool Form_Load();
    // Size and place as the person left the window last time; at first as large as fits the screen.
    void restoreWindowGeometry();
    // The office program folder that "Open at cell" starts the office's own window from.
    void setOfficeProgramDir(const QString& dir);

    // Asks the run that is going, in this window or a mode dialog, to stop after its current file.
    void requestStop();
    // Shows what the last run did with each file.
    void showRunReport();
    // Offers the choice to read files directly, without the office, wherever that gives exactly
    // the office's texts; choose hears the person's choice (stored, on at first) now and on change.
    void offerDirectReading(const std::function<void(bool direct)>& choose);
    // The pointer, which doubles as the busy signal.
    extract::Pointer pointer() const { return hover_->current(); }
    bool isRunInProgress() const { return runInProgress_; }
    bool isAppClosing() const { return appClosing_; }
    const InputListMouse& inputListMouse() const { return *mouse_; }
    ResultsActions& resultsActions() { return *resultsActions_; }

    // Handlers, named after their controls; the buttons call them.
    void PushButton1_Click();
    void PushButton2_Click();
    void PushButton3_Click();
    void PushButton4_Click();
    void PushButton5_Click();
    void PushButton6_Click();
    void PushButton7_Click();
    void PushButton8_Click();
    void PushButton9_Click();
    void PushButton10_Click();
    void PushButton11_Click();
    void PushButton12_Click();
    void PushButton13_Click();
    void PushButton14_Click();
    void PushButton15_Click();
    void PushButton16_Click();
    void PushButton17_Click();
    void PushButton18_Click();
    void PushButton19_Click();
    void PushButton20_Click();
    void PushButton21_Click();
    void PushButton22_Click();
    void PushButton23_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // RunHost
    results::ReportList& inputList() override { return *inputList_; }
    results::ReportList& resultsList() override { return *resultsList_; }
    bool keepDuplicates() const override;
    bool showFilename() const override;
    results::Progress& progress() override { return *this; }
    void setPointer(extract::Pointer pointer) override;
    bool& runInProgress() override { return runInProgress_; }
    bool stopRequested() const override { return stopRequested_; }
    void clearStopRequest() override { stopRequested_ = false; }
    extract::RunLog* runLog() override { return &runLog_; }
    bool showsFailureBoxes() const override;
    // Progress
    void setValue(int value) override;
    void setCaption(const QString& caption) override;

    // The controls, group by group, and then what each does.
    void buildControls();
    void buildLists();
    QGroupBox* buildModes();
    QGroupBox* buildOptions();
    QHBoxLayout* buildBottomBar();
    void wireControls();
    QPushButton* button(const char* name, const QString& caption);
    // A list above its buttons, one to a row.
    QGroupBox* listWithButtons(const QString& title, QTreeWidget* list,
                               std::initializer_list<std::pair<const char*, QString>> buttons);
    void removeEntriesByText(const QString& handler, const QString& prompt, bool containing);
    void removeResultsByText(const QString& handler, const QString& prompt, bool containing);
    void removeSelectedRow(TreeReportList& list);
    // Lays the results out anew after "Show filename" changed, every row in the new layout.
    void relayoutResults(bool showFilename);
    // Where a save goes, and whether to the table with file, sheet and cell; empty when the
    // person cancelled or declined to overwrite.
    QString askSaveFileName(bool* withOrigins);
    // Asks (statement 100) and returns on an empty answer (102); otherwise shows the hourglass (104)
    // while work runs its numbered steps, and restores the pointer at the number work returns.
    void withAnswer(const QString& handler, const std::function<QString()>& ask,
                    const std::function<int(base::Procedure&, const QString&)>& work);
    // What the mode dialogs use of this window.
    MainWindowParts dialogParts();
    void showHelp(const QString& handler, const QString& text);

    base::Toolkit& toolkit_;
    base::SettingsStore& settings_;
    office::Suite& suite_;
    const QString programFolder_;

    QTreeWidget* listView1_ = nullptr;
    QTreeWidget* listView2_ = nullptr;
    QLineEdit* text1_ = nullptr;
    QLineEdit* text6_ = nullptr;
    QLineEdit* text2_ = nullptr;
    QGroupBox* frame2_ = nullptr;
    QCheckBox* check1_ = nullptr;
    QCheckBox* check14_ = nullptr;
    QCheckBox* failureBoxes_ = nullptr;
    QCheckBox* readDirectly_ = nullptr;
    QCheckBox* showOrigin_ = nullptr;
    QLabel* resultsCount_ = nullptr;
    ResultsActions* resultsActions_ = nullptr;
    QPushButton* runReportButton_ = nullptr;
    QProgressBar* progressBar1_ = nullptr;
    std::unique_ptr<TreeReportList> inputList_;
    std::unique_ptr<TreeReportList> resultsList_;

    HoverPointer* hover_ = nullptr;
    InputListMouse* mouse_ = nullptr;
    Form2* form2_ = nullptr; // made on first use, then only hidden
    Form3* form3_ = nullptr;

    bool runInProgress_ = false;
    bool appClosing_ = false;
    bool stopRequested_ = false; // Escape or the stop button during a run
    extract::RunLog runLog_;     // what the last run did with each file
};

} // namespace app
