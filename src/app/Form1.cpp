/*
 * Carries out what the main window does: start-up from stored settings, filling and pruning the
 * input list, starting extraction runs and mode dialogs, and showing help. Each handler opens a
 * base::Procedure named after the window and the handler, and runs its work through it as numbered
 * steps, tests and assignments. Runs go to the extract functions with this window as their host,
 * which supplies both lists, the options, the progress bar, the pointer, the stop flag and the run
 * log. The pointer doubles as the busy signal, so several handlers leave the lists alone while it
 * shows the hourglass.
 */
#include "Form1.h"

#include "AppTitle.h"
#include "Form2.h"
#include "Form3.h"
#include "Form4.h"
#include "ResultsActions.h"
#include "RunReport.h"
#include "base/Paths.h"
#include "base/Procedure.h"
#include "base/SettingsStore.h"
#include "extract/ByLocation.h"
#include "extract/Collectors.h"
#include "extract/HelpTexts.h"
#include "extract/RunSteps.h"
#include "filelist/FolderScan.h"
#include "filelist/PathCleanUp.h"
#include "filelist/Samples.h"
#include "office/CheckOfficeInstalled.h"
#include "results/ResultFilters.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>

#include <stdexcept>

namespace app {

using namespace base;

namespace {
// Both the window's object name and the first name given to every Procedure here, beside the
// handler's own name.
const QString kObject = QStringLiteral("Form1");

// Read as alternating description and pattern list split at '|', giving three choices; a pattern
// list separates its patterns with ';'.
QString fileFilterText()
{
    // The specified choice first; then every spreadsheet the program reads, Excel workbooks included.
    return QStringLiteral("Calc Spreadsheets (*.ods;*.ots;*.sxc;*.stc)|*.ods;*.ots;*.sxc;*.stc|"
                          "Spreadsheets (*.ods *.ots *.sxc *.stc *.fods *.xlsx *.xlsm *.xls *.csv)|"
                          "*.ods;*.ots;*.sxc;*.stc;*.fods;*.xlsx;*.xlsm;*.xls;*.csv|All Files (*.*)|*.*");
}

} // namespace

// Builds every control at once, and with them restores the failure-box and sheet-and-cell options.
// The field texts and the filename option wait for Form_Load.
Form1::Form1(Toolkit& toolkit, SettingsStore& settings, office::Suite& suite, const QString& programFolder,
             QWidget* parent)
    : QMainWindow(parent), toolkit_(toolkit), settings_(settings), suite_(suite), programFolder_(programFolder),
      hover_(new HoverPointer(this))
{
    setObjectName(kObject);
    buildControls();
}

Form1::~Form1() = default;

bool Form1::Form_Load()
{
    // Statement numbers need not be consecutive or unique; 110 serves both a test and a step
    // below.
    Procedure p{toolkit_, kObject, QStringLiteral("Form_Load")};
    const QString& programDir = programFolder_;
    p.step(100, [&] {
        // Without a skin engine, the skin file only asks for the system's face colours.
        if (base::FileExists(programDir + QStringLiteral("/x/o.cjs")))
            setAutoFillBackground(true);
    });
    p.step(104, [&] { appClosing_ = false; });
    loadCustomPointer(p, *hover_, programDir, 106, 108);
    filelist::SampleFiles samples(settings_, toolkit_, programDir);
    // The test is made again under 126, so a second attempt to record the samples follows only
    // when the first left them unrecorded.
    if (p.test(110, [&] { return !samples.recorded(); }))
        p.step(110, [&] { samples.RecordSampleFiles(); });
    if (p.test(126, [&] { return !samples.recorded(); }))
        p.step(126, [&] { samples.RecordSampleFiles(); });
    p.step(128, [&] {
        setWindowTitle(kAppTitle);
        setWindowIcon(QIcon(QStringLiteral(":/tabulynx.png")));
        SetAppTitle(kAppTitle);
    });
    // Each list gets two columns, and the second is narrowed to zero width below, so only the
    // first is seen.
    p.step(130, [&] { inputList_->addColumn(QStringLiteral("Calc File(s)"), 7000); });
    p.step(132, [&] { inputList_->addColumn(QStringLiteral("Filename"), 7000); });
    p.step(134, [&] { inputList_->setColumnWidth(0, 7000); });
    p.step(136, [&] { inputList_->setColumnWidth(1, 0); });
    p.step(138, [&] { resultsList_->addColumn(QStringLiteral("Results"), 7000); });
    p.step(140, [&] { resultsList_->addColumn(QStringLiteral("Results"), 7000); });
    p.step(142, [&] { resultsList_->setColumnWidth(0, 7000); });
    p.step(144, [&] { resultsList_->setColumnWidth(1, 0); });
    p.step(146, [&] {
        // The stored text must parse as a number after trimming. "1" checks the box, while "0" or
        // any other number, such as "2", leaves it clear. A non-number such as "yes" throws inside
        // statement 146.
        bool isNumber = false;
        const double value =
            settings_.read(QStringLiteral("Show Filename"), QStringLiteral("0")).trimmed().toDouble(&isNumber);
        if (!isNumber)
            throw std::runtime_error("Type mismatch");
        // Checking the box fires the toggled handler from wireControls, which writes "1" back and
        // calls relayoutResults. That call does nothing while the results list has no rows.
        check14_->setChecked(value == 1);
    });
    p.step(148, [&] { text1_->setText(settings_.read(QStringLiteral("Text1"))); });
    p.step(150, [&] { text6_->setText(settings_.read(QStringLiteral("Text6"))); });
    p.step(152, [&] { text2_->setText(settings_.read(QStringLiteral("Text2"))); });
    return office::CheckOfficeInstalled(suite_, toolkit_);
}

namespace {
const QString kGeometry = QStringLiteral("Window Geometry");
}

void Form1::restoreWindowGeometry()
{
    // Geometry is kept as Base64 text. When it does not restore, 1260 by 760 is cut to 95 percent
    // of the available screen: a 1280 by 720 area gives 1216 by 684. The result is never below the
    // minimum size hint.
    if (!restoreGeometry(QByteArray::fromBase64(settings_.read(kGeometry).toLatin1()))) {
        QSize size(1260, 760);
        if (const QScreen* shown = screen())
            size = size.boundedTo(shown->availableGeometry().size() * 0.95);
        resize(size.expandedTo(minimumSizeHint()));
    }
    // A place saved on a larger screen, or a first size with the frame around it, may not fit.
    fitIntoScreen(this);
}

void Form1::setOfficeProgramDir(const QString& dir)
{
    resultsActions_->setOfficeProgramDir(dir);
}

void Form1::relayoutResults(bool showFilename)
{
    // An empty list keeps its columns until the next run lays it out.
    if (resultsList_->rowCount() == 0)
        return;
    extract::layOutResults(*resultsList_, showFilename);
}

void Form1::closeEvent(QCloseEvent* event)
{
    // Written before the numbered steps, so the next restoreWindowGeometry finds it.
    settings_.write(kGeometry, QString::fromLatin1(saveGeometry().toBase64()));
    Procedure p{toolkit_, kObject, QStringLiteral("Form_QueryUnload")};
    // dialogParts hands the mode dialogs a reference to appClosing_, so they see it turn true
    // before the yields and the end of the program.
    p.step(100, [&] { appClosing_ = true; });
    p.step(102, [&] { toolkit_.yield(); });
    p.step(104, [&] { toolkit_.yield(); });
    event->accept();
    // Unloading the main window ends the program, and every window with it.
    toolkit_.endProgram();
}

void Form1::requestStop()
{
    // Only raises the flag; the run reads it through stopRequested and lowers it through
    // clearStopRequest.
    stopRequested_ = true;
}

void Form1::offerDirectReading(const std::function<void(bool direct)>& choose)
{
    // With no stored value the option is on, and any stored value but "0" also keeps it on.
    readDirectly_->setChecked(settings_.read(QStringLiteral("Read Directly"), QStringLiteral("1")) !=
                              QStringLiteral("0"));
    readDirectly_->show();
    // choose hears the state once here. The box is set before the connection below, so this first
    // setting neither writes the setting back nor calls choose a second time.
    choose(readDirectly_->isChecked());
    connect(readDirectly_, &QCheckBox::toggled, this, [this, choose](bool on) {
        settings_.write(QStringLiteral("Read Directly"), on ? QStringLiteral("1") : QStringLiteral("0"));
        choose(on);
    });
}

void Form1::showRunReport()
{
    RunReport report(runLog_, this);
    report.exec();
}

namespace {
// Some window of the program shows the hourglass: a run is going.
bool runIsGoing()
{
    // A window counts only while it is visible and its own cursor is set to the wait shape.
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget* w) {
        return w->isVisible() && w->testAttribute(Qt::WA_SetCursor) && w->cursor().shape() == Qt::WaitCursor;
    });
}
} // namespace

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    // Escape stops a run, wherever the focus is; otherwise it keeps its usual meaning.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && runIsGoing()) {
        // The filter also sits on the application, so this sees key presses in every window.
        // Consuming the press keeps other widgets from acting on it.
        requestStop();
        return true;
    }
    // Delete removes the selected input file only when the key press is aimed at the input list
    // itself.
    if (event->type() == QEvent::KeyPress && watched == listView1_ &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        removeSelectedRow(*inputList_);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool Form1::showsFailureBoxes() const
{
    return failureBoxes_->isChecked();
}

bool Form1::keepDuplicates() const
{
    return check1_->isChecked();
}

bool Form1::showFilename() const
{
    return check14_->isChecked();
}

void Form1::setPointer(extract::Pointer pointer)
{
    hover_->set(pointer);
}

// Values outside the bar's 0 to 100 range are clamped: 103 shows as 100, and -5 shows as 0.
void Form1::setValue(int value)
{
    // Long exports can compute a little over 100 near their end.
    progressBar1_->setValue(std::clamp(value, 0, 100));
}

void Form1::setCaption(const QString& caption)
{
    // QProgressBar fills the %p, %v and %m placeholders of this text, so a caption that holds them
    // is shown filled in.
    progressBar1_->setFormat(caption);
}

// Input file list

void Form1::PushButton1_Click()
{
    Procedure p{toolkit_, kObject, QStringLiteral("PushButton1_Click")};
    // The request starts with no file name, allows several files and offers the filters from
    // fileFilterText.
    FileDialogRequest request;
    p.step(100, [&] { request.fileName.clear(); });
    p.step(102, [&] { request.multiSelect = true; });
    p.step(104, [&] { request.title = QStringLiteral("Add File(s) - Hold Ctrl to select multiple files"); });
    p.step(106, [&] { request.filter = fileFilterText(); });
    QString chosen;
    bool tooMany = false;
    p.step(108, [&] {
        try {
            chosen = toolkit_.fileDialog(request);
        } catch (const FileDialogBufferTooSmall&) {
            tooMany = true;
        }
    });
    if (tooMany) {
        toolkit_.messageBox(QStringLiteral("You've selected too many files to add.\r\rPlease try adding via the "
                                           "\"Add All\" button."),
                            OkOnly);
        return;
    }
    if (p.test(110, [&] { return chosen.isEmpty(); }))
        return;
    QStringList parts;
    // The names of a multiple choice come separated by NUL characters; a single part is one full
    // path, added as it stands.
    p.assign(112, parts, [&] { return chosen.split(QChar(0)); });
    if (p.test(114, [&] { return parts.size() == 1; })) {
        p.step(116, [&] { inputList_->addRow(parts.first()); });
        return;
    }
    if (!p.test(120, [&] { return parts.size() > 1; }))
        return;
    // A folder, then the names chosen in it.
    for (qsizetype k = 1; k < parts.size(); ++k)
        p.step(122, [&] {
            // Example: the parts "D:/in", "a.ods" and "b.ods" add two rows. Each is the folder
            // joined by the platform separator to one name, passed through NormalizeBackslashes.
            inputList_->addRow(filelist::NormalizeBackslashes(parts.first() + QDir::separator() + parts[k]));
        });
}

void Form1::PushButton5_Click()
{
    Procedure p{toolkit_, kObject, QStringLiteral("PushButton5_Click")};
    QString extension;
    p.step(100, [&] {
        extension = toolkit_.inputBox(QStringLiteral("Enter file extension to load:\r\r(* for all files, txt for all "
                                                     "txt files, doc for all doc files, etc.)"),
                                      kAppTitle, settings_.read(QStringLiteral("Extension"), QStringLiteral("ods")));
        if (!extension.isEmpty())
            settings_.write(QStringLiteral("Extension"), extension);
    });
    if (p.test(102, [&] { return extension.isEmpty(); }))
        return;
    p.step(104, [&] { settings_.write(QStringLiteral("Extension"), extension); });
    QString folder;
    // The picker opens at the last folder chosen, which step 334 stores.
    p.assign(106, folder, [&] {
        return toolkit_.browseForFolder(QStringLiteral("Please select folder:"),
                                        settings_.read(QStringLiteral("LastFolder")));
    });
    if (p.test(108, [&] { return folder.isEmpty(); }))
        return;
    p.step(334, [&] { settings_.write(QStringLiteral("LastFolder"), folder); });
    // The hourglass shows while the tree is listed and is set back at step 132.
    p.step(110, [&] { setPointer(extract::Pointer::Hourglass); });
    QStringList work;
    p.assign(112, work, [&] { return filelist::folderTree(folder, toolkit_); });
    // Example: "ods" gives "*.ods", and "*" gives "*.*".
    const QString pattern = QStringLiteral("*.") + extension;
    for (const QString& entry : work)
        p.step(116, [&] {
            filelist::addMatchingFiles(*inputList_, entry, pattern);
            toolkit_.repaint(); // a tree of many files takes a while to list
        });
    p.step(132, [&] { setPointer(extract::Pointer::Default); });
}

void Form1::PushButton21_Click()
{
    Procedure p{toolkit_, kObject, QStringLiteral("PushButton21_Click")};
    filelist::SampleFiles samples(settings_, toolkit_, programFolder_);
    // loaded turns true only when the load step's body runs to its end, so the offer to open the
    // folder follows only a completed load.
    bool loaded = false;
    p.step(100, [&] {
        samples.LoadSampleFiles(*inputList_);
        loaded = true;
    });
    if (!loaded)
        return;
    p.step(102, [&] {
        // If the person says yes and the folder cannot be opened, its path is shown instead.
        if (toolkit_.messageBox(QStringLiteral("Would you like this software to open the folder where these sample "
                                               "files are stored (so that you can view them before working with "
                                               "them)?"),
                                YesNo) == AnswerYes &&
            !toolkit_.openExternally(samples.folder()))
            toolkit_.messageBox(QStringLiteral("No program on this computer opens folders, so the folder could not be "
                                               "shown. The sample files are in:\r\r") +
                                    samples.folder(),
                                OkOnly);
    });
}

void Form1::PushButton7_Click()
{
    Procedure p{toolkit_, kObject, QStringLiteral("PushButton7_Click")};
    // The list is not cleared while the pointer shows the hourglass.
    if (p.test(100, [&] { return pointer() == extract::Pointer::Hourglass; }))
        return;
    p.step(102, [&] { inputList_->clearRows(); });
}

void Form1::PushButton14_Click()
{
    removeEntriesByText(QStringLiteral("PushButton14_Click"), QStringLiteral("Remove entries containing: "), true);
}

void Form1::PushButton15_Click()
{
    removeEntriesByText(QStringLiteral("PushButton15_Click"), QStringLiteral("Remove entries not containing: "), false);
}

void Form1::removeEntriesByText(const QString& handler, const QString& prompt, bool containing)
{
    // containing true removes the entries that hold the answer, and false removes those that lack
    // it. The work names 108 as the step that restores the pointer.
    withAnswer(
        handler, [&] { return toolkit_.inputBox(prompt, kAppTitle, QString()); },
        [&](Procedure& p, const QString& answer) {
            p.step(106, [&] {
                containing ? results::RemoveItemsContaining(*inputList_, answer)
                           : results::RemoveItemsNotContaining(*inputList_, answer);
            });
            return 108;
        });
}

void Form1::withAnswer(const QString& handler, const std::function<QString()>& ask,
                       const std::function<int(Procedure&, const QString&)>& work)
{
    Procedure p{toolkit_, kObject, handler};
    QString answer;
    // An empty answer ends the handler before step 104, so the pointer never changes.
    p.assign(100, answer, ask);
    if (p.test(102, [&] { return answer.isEmpty(); }))
        return;
    p.step(104, [&] { setPointer(extract::Pointer::Hourglass); });
    // work runs its own numbered steps on the same Procedure and returns the number for the
    // closing step.
    const int next = work(p, answer);
    p.step(next, [&] { setPointer(extract::Pointer::Default); });
}

void Form1::removeSelectedRow(TreeReportList& list)
{
    // Nothing is removed during a run, from an empty list, or when no row is selected (selectedRow
    // below 0).
    if (pointer() == extract::Pointer::Hourglass || list.rowCount() == 0)
        return;
    if (const int row = list.selectedRow(); row >= 0)
        list.removeRow(row);
}

// Runs

void Form1::PushButton3_Click()
{
    // Each run passes its handler name, a number set, a collector and a function that reads the
    // mode's field. This mode has no field, so the last member is empty and its collector ignores
    // the text.
    extract::runExtraction(
        *this, toolkit_, suite_,
        {QStringLiteral("PushButton3_Click"),
         extract::kAllCellsNumbers,
         [](office::Document& document, const QString&) { return extract::CollectAllCells(document); },
         {}});
}

void Form1::PushButton2_Click()
{
    // The field is passed as a function rather than as text, which leaves it to runExtraction when
    // to read it.
    extract::runExtraction(*this, toolkit_, suite_,
                           {QStringLiteral("PushButton2_Click"), extract::kContainingNumbers,
                            extract::CollectCellsContaining, [this] { return text1_->text(); }});
}

void Form1::PushButton16_Click()
{
    extract::runExtraction(*this, toolkit_, suite_,
                           {QStringLiteral("PushButton16_Click"), extract::kWithoutNumbers,
                            extract::CollectCellsWithout, [this] { return text6_->text(); }});
}

void Form1::PushButton8_Click()
{
    extract::runByLocation(*this, toolkit_, suite_, [this] { return text2_->text(); });
}

// The modes with dialogs, and the help of the modes

MainWindowParts Form1::dialogParts()
{
    // The mode dialogs get this window as their results host, a reference to appClosing_, the
    // results tree, the icon and the program folder.
    return {static_cast<extract::ResultsHost&>(*this), appClosing_, listView2_, windowIcon(), programFolder_};
}

void Form1::PushButton4_Click()
{
    Procedure p{toolkit_, kObject, QStringLiteral("PushButton4_Click")};
    p.step(100, [&] {
        // Form4 is made anew on each press and goes when the step ends, so it loads its fields
        // every time.
        Form4 dialog(dialogParts(), toolkit_, settings_, suite_, this);
        dialog.Form_Load();
        dialog.exec();
    });
}

void Form1::PushButton17_Click()
{
    Procedure p{toolkit_, kObject, QStringLiteral("PushButton17_Click")};
    p.step(100, [&] {
        // Form2 is made and loaded on the first press only. Later presses show the same dialog
        // with what it held before; Form3 below does the same.
        if (!form2_) {
            form2_ = new Form2(dialogParts(), toolkit_, settings_, suite_, this);
            form2_->Form_Load();
        }
        form2_->exec();
    });
}

void Form1::PushButton18_Click()
{
    Procedure p{toolkit_, kObject, QStringLiteral("PushButton18_Click")};
    p.step(100, [&] {
        if (!form3_) {
            form3_ = new Form3(dialogParts(), toolkit_, suite_, this);
            form3_->Form_Load();
        }
        form3_->exec();
    });
}

void Form1::showHelp(const QString& handler, const QString& text)
{
    Procedure p{toolkit_, kObject, handler};
    p.step(100, [&] { toolkit_.messageBox(text, OkOnly); });
}

void Form1::PushButton10_Click()
{
    showHelp(QStringLiteral("PushButton10_Click"), extract::byLocationHelp());
}

void Form1::PushButton11_Click()
{
    showHelp(QStringLiteral("PushButton11_Click"), extract::cellBlockHelp());
}

void Form1::PushButton19_Click()
{
    showHelp(QStringLiteral("PushButton19_Click"), extract::betweenHelp());
}

void Form1::PushButton20_Click()
{
    showHelp(QStringLiteral("PushButton20_Click"), extract::textSetsHelp());
}

} // namespace app
