#include "Form1.h"

#include "AppTitle.h"
#include "Form2.h"
#include "Form3.h"
#include "Form4.h"
#include "base/Paths.h"
#include "base/Procedure.h"
#include "base/SettingsStore.h"
#include "extract/ByLocation.h"
#include "extract/Collectors.h"
#include "extract/HelpTexts.h"
#include "filelist/ListFilters.h"
#include "office/CheckOfficeInstalled.h"
#include "results/Exports.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace app {

using namespace base;

namespace {
const QString kObject = QStringLiteral("Form1");

const QString kInputHint = QStringLiteral(
    "Drag and drop files here. Double-click item to remove it. Move | line to right and out of window to reveal full "
    "names.");
const QString kResultsHint =
    QStringLiteral("Double-click item to remove it. Move | line to right and out of window to reveal full names.");

QTreeWidget* makeList(const char* name, const QString& hint)
{
    auto* list = new QTreeWidget;
    list->setObjectName(QString::fromLatin1(name));
    list->setToolTip(hint);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setAllColumnsShowFocus(true);
    return list;
}

QString fileFilterText()
{
    return QStringLiteral("Calc Spreadsheets (*.ods;*.ots;*.sxc;*.stc)|*.ods;*.ots;*.sxc;*.stc|All Files (*.*)|*.*");
}
} // namespace

Form1::Form1(Toolkit& toolkit, SettingsStore& settings, office::Suite& suite, QWidget* parent)
    : QMainWindow(parent), toolkit_(toolkit), settings_(settings), suite_(suite), hover_(new HoverPointer(this))
{
    setObjectName(kObject);
    buildControls();
}

Form1::~Form1() = default;

QPushButton* Form1::button(const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption);
    b->setObjectName(QString::fromLatin1(name));
    hover_->watchButton(b);
    return b;
}

QGroupBox* Form1::listWithButtons(const QString& title, QTreeWidget* list,
                                  std::initializer_list<std::pair<const char*, QString>> buttons)
{
    auto* box = new QGroupBox(title);
    auto* layout = new QGridLayout(box);
    layout->addWidget(list, 0, 0, 1, 2);
    int i = 0;
    for (const auto& [name, caption] : buttons) {
        layout->addWidget(button(name, caption), 1 + i / 2, i % 2);
        ++i;
    }
    return box;
}

void Form1::buildControls()
{
    listView1_ = makeList("ListView1", kInputHint);
    listView2_ = makeList("ListView2", kResultsHint);
    inputList_ = std::make_unique<TreeReportList>(listView1_);
    resultsList_ = std::make_unique<TreeReportList>(listView2_);
    listView1_->installEventFilter(this);
    hover_->watchPlain(listView2_);

    // Input files, with their buttons.
    QGroupBox* files = listWithButtons(QStringLiteral("Files"), listView1_,
                                       {{"PushButton1", QStringLiteral("Add Calc File(s)")},
                                        {"PushButton5", QStringLiteral("Add All Calc File(s) In Folder")},
                                        {"PushButton7", QStringLiteral("Clear List")},
                                        {"PushButton21", QStringLiteral("Load Sample/Example Files")},
                                        {"PushButton14", QStringLiteral("Remove Filenames Containing X")},
                                        {"PushButton15", QStringLiteral("Remove Filenames Not Cont. X")}});

    // Modes, each with its field or help.
    auto* modes = new QGroupBox(QStringLiteral("Extract"));
    auto* modesLayout = new QGridLayout(modes);
    text1_ = new QLineEdit;
    text1_->setObjectName(QStringLiteral("Text1"));
    text6_ = new QLineEdit;
    text6_->setObjectName(QStringLiteral("Text6"));
    text2_ = new QLineEdit;
    text2_->setObjectName(QStringLiteral("Text2"));
    int row = 0;
    modesLayout->addWidget(button("PushButton3", QStringLiteral("Extract All Cells From Files")), row++, 0, 1, 2);
    modesLayout->addWidget(button("PushButton2", QStringLiteral("Extract All Cells Containing This Text:")), row++, 0,
                           1, 2);
    modesLayout->addWidget(text1_, row++, 0, 1, 2);
    modesLayout->addWidget(button("PushButton16", QStringLiteral("Extract All Cells Without This Text:")), row++, 0, 1,
                           2);
    modesLayout->addWidget(text6_, row++, 0, 1, 2);
    modesLayout->addWidget(button("PushButton8", QStringLiteral("Extract Cells By Location")), row, 0);
    modesLayout->addWidget(button("PushButton10", QStringLiteral("Help >")), row++, 1);
    modesLayout->addWidget(text2_, row++, 0, 1, 2);
    const std::tuple<const char*, QString, const char*> dialogModes[] = {
        {"PushButton4", QStringLiteral("Extract Cell Block (i.e. A1 to B4)"), "PushButton11"},
        {"PushButton17", QStringLiteral("Extract Between X and Y (Repeatedly)"), "PushButton19"},
        {"PushButton18", QStringLiteral("Extract Cells Containing These Text Sets"), "PushButton20"},
    };
    for (const auto& [name, caption, help] : dialogModes) {
        modesLayout->addWidget(button(name, caption), row, 0);
        modesLayout->addWidget(button(help, QStringLiteral("Help >")), row++, 1);
    }
    modesLayout->setColumnStretch(0, 1);
    frame2_ = new QGroupBox(QStringLiteral("Options"));
    frame2_->setObjectName(QStringLiteral("Frame2"));
    hover_->watchPlain(frame2_);
    auto* options = new QVBoxLayout(frame2_);
    check1_ = new QCheckBox(QStringLiteral("Keep duplicate results"));
    check1_->setObjectName(QStringLiteral("Check1"));
    check14_ = new QCheckBox(QStringLiteral("Show filename next to results"));
    check14_->setObjectName(QStringLiteral("Check14"));
    options->addWidget(check1_);
    options->addWidget(check14_);
    modesLayout->addWidget(frame2_, row++, 0, 1, 2);
    modesLayout->setRowStretch(row, 1);

    // Results, with their ways out.
    QGroupBox* resultsBox = listWithButtons(QStringLiteral("Results"), listView2_,
                                            {{"PushButton9", QStringLiteral("Clear List")},
                                             {"PushButton6", QStringLiteral("Save Results As Text File")},
                                             {"PushButton22", QStringLiteral("Remove Results Containing X")},
                                             {"PushButton12", QStringLiteral("Save As Comma Delimited")},
                                             {"PushButton23", QStringLiteral("Remove Results Not Cont. X")},
                                             {"PushButton13", QStringLiteral("Copy Results To Clipboard")}});

    auto* splitter = new QSplitter;
    splitter->addWidget(files);
    splitter->addWidget(modes);
    splitter->addWidget(resultsBox);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 0);
    splitter->setStretchFactor(2, 4);
    splitter->setChildrenCollapsible(false);

    progressBar1_ = new QProgressBar;
    progressBar1_->setObjectName(QStringLiteral("ProgressBar1"));
    progressBar1_->setRange(0, 100);
    progressBar1_->setValue(0);
    progressBar1_->setTextVisible(true);
    progressBar1_->setFormat(QStringLiteral("Progress Bar"));
    progressBar1_->setAlignment(Qt::AlignCenter);

    auto* central = new QWidget;
    central->setObjectName(QStringLiteral("Surface"));
    hover_->watchPlain(central);
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(splitter, 1);
    layout->addWidget(progressBar1_);
    setCentralWidget(central);
    resize(1260, 760);

    // Each button calls its handler; the modes of later work say so politely.
    const std::pair<const char*, void (Form1::*)()> handlers[] = {
        {"PushButton1", &Form1::PushButton1_Click},   {"PushButton2", &Form1::PushButton2_Click},
        {"PushButton3", &Form1::PushButton3_Click},   {"PushButton6", &Form1::PushButton6_Click},
        {"PushButton7", &Form1::PushButton7_Click},   {"PushButton9", &Form1::PushButton9_Click},
        {"PushButton12", &Form1::PushButton12_Click}, {"PushButton13", &Form1::PushButton13_Click},
        {"PushButton14", &Form1::PushButton14_Click}, {"PushButton15", &Form1::PushButton15_Click},
        {"PushButton16", &Form1::PushButton16_Click}, {"PushButton22", &Form1::PushButton22_Click},
        {"PushButton23", &Form1::PushButton23_Click}, {"PushButton4", &Form1::PushButton4_Click},
        {"PushButton8", &Form1::PushButton8_Click},   {"PushButton10", &Form1::PushButton10_Click},
        {"PushButton11", &Form1::PushButton11_Click}, {"PushButton17", &Form1::PushButton17_Click},
        {"PushButton18", &Form1::PushButton18_Click}, {"PushButton19", &Form1::PushButton19_Click},
        {"PushButton20", &Form1::PushButton20_Click},
    };
    for (const auto& [name, handler] : handlers)
        connect(findChild<QPushButton*>(QString::fromLatin1(name)), &QPushButton::clicked, this, handler);
    for (const char* name : {"PushButton5", "PushButton21"})
        connect(findChild<QPushButton*>(QString::fromLatin1(name)), &QPushButton::clicked, this,
                &Form1::notAvailableYet);

    // Fields are stored the moment they change.
    const std::pair<QLineEdit*, QString> fields[] = {
        {text1_, QStringLiteral("Text1")}, {text6_, QStringLiteral("Text6")}, {text2_, QStringLiteral("Text2")}};
    for (const auto& [field, key] : fields)
        connect(field, &QLineEdit::textChanged, this, [this, key](const QString& text) { settings_.write(key, text); });
    connect(check14_, &QCheckBox::toggled, this, [this](bool on) {
        settings_.write(QStringLiteral("Show Filename"), on ? QStringLiteral("1") : QStringLiteral("0"));
    });

    connect(listView1_, &QTreeWidget::itemDoubleClicked, this, [this] { removeSelectedRow(*inputList_); });
    connect(listView2_, &QTreeWidget::itemDoubleClicked, this, [this] { removeSelectedRow(*resultsList_); });
}

bool Form1::Form_Load()
{
    Procedure p{toolkit_, kObject, QStringLiteral("Form_Load")};
    const QString programDir = programFolder();
    p.step(100, [&] {
        // Without a skin engine, the skin file only asks for the system's face colours.
        if (base::FileExists(programDir + QStringLiteral("/x/o.cjs")))
            setAutoFillBackground(true);
    });
    p.step(104, [&] { appClosing_ = false; });
    if (p.test(106, [&] { return base::FileExists(programDir + QStringLiteral("/HAND-M.CUR")); }))
        p.step(108, [&] { hover_->setCustomCursor(loadCursorFile(programDir + QStringLiteral("/HAND-M.CUR"))); });
    p.step(128, [&] { setWindowTitle(SetAppTitle(kAppTitle)); });
    p.step(130, [&] { inputList_->addColumn(QStringLiteral("Calc File(s)"), 7000); });
    p.step(132, [&] { inputList_->addColumn(QStringLiteral("Filename"), 7000); });
    p.step(134, [&] { inputList_->setColumnWidth(0, 7000); });
    p.step(136, [&] { inputList_->setColumnWidth(1, 0); });
    p.step(138, [&] { resultsList_->addColumn(QStringLiteral("Results"), 7000); });
    p.step(140, [&] { resultsList_->addColumn(QStringLiteral("Results"), 7000); });
    p.step(142, [&] { resultsList_->setColumnWidth(0, 7000); });
    p.step(144, [&] { resultsList_->setColumnWidth(1, 0); });
    p.step(146, [&] {
        bool isNumber = false;
        const double value =
            settings_.read(QStringLiteral("Show Filename"), QStringLiteral("0")).trimmed().toDouble(&isNumber);
        if (!isNumber)
            throw std::runtime_error("Type mismatch");
        check14_->setChecked(value == 1);
    });
    p.step(148, [&] { text1_->setText(settings_.read(QStringLiteral("Text1"))); });
    p.step(150, [&] { text6_->setText(settings_.read(QStringLiteral("Text6"))); });
    p.step(152, [&] { text2_->setText(settings_.read(QStringLiteral("Text2"))); });
    return office::CheckOfficeInstalled(suite_, toolkit_);
}

void Form1::closeEvent(QCloseEvent* event)
{
    Procedure p{toolkit_, kObject, QStringLiteral("Form_QueryUnload")};
    p.step(100, [&] { appClosing_ = true; });
    p.step(102, [&] { toolkit_.yield(); });
    p.step(104, [&] { toolkit_.yield(); });
    event->accept();
    // Unloading the main window ends the program, and every window with it.
    toolkit_.endProgram();
}

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched == listView1_ &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        removeSelectedRow(*inputList_);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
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

void Form1::setValue(int value)
{
    // Long exports can compute a little over 100 near their end.
    progressBar1_->setValue(std::clamp(value, 0, 100));
}

void Form1::setCaption(const QString& caption)
{
    progressBar1_->setFormat(caption);
}

void Form1::notAvailableYet()
{
    toolkit_.messageBox(QStringLiteral("This feature is not available yet."), OkOnly);
}

// Input file list

void Form1::PushButton1_Click()
{
    Procedure p{toolkit_, kObject, QStringLiteral("PushButton1_Click")};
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
            inputList_->addRow(filelist::NormalizeBackslashes(parts.first() + QDir::separator() + parts[k]));
        });
}

void Form1::PushButton7_Click()
{
    Procedure p{toolkit_, kObject, QStringLiteral("PushButton7_Click")};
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
    withAnswer(
        handler, [&] { return toolkit_.inputBox(prompt, kAppTitle, QString()); },
        [&](Procedure& p, const QString& answer) {
            p.step(106, [&] {
                containing ? filelist::RemoveItemsContaining(*inputList_, answer)
                           : filelist::RemoveItemsNotContaining(*inputList_, answer);
            });
            return 108;
        });
}

void Form1::withAnswer(const QString& handler, const std::function<QString()>& ask,
                       const std::function<int(Procedure&, const QString&)>& work)
{
    Procedure p{toolkit_, kObject, handler};
    QString answer;
    p.assign(100, answer, ask);
    if (p.test(102, [&] { return answer.isEmpty(); }))
        return;
    p.step(104, [&] { setPointer(extract::Pointer::Hourglass); });
    const int next = work(p, answer);
    p.step(next, [&] { setPointer(extract::Pointer::Default); });
}

void Form1::removeSelectedRow(TreeReportList& list)
{
    if (pointer() == extract::Pointer::Hourglass || list.rowCount() == 0)
        return;
    if (const int row = list.selectedRow(); row >= 0)
        list.removeRow(row);
}

// Runs

void Form1::PushButton3_Click()
{
    extract::runExtraction(
        *this, toolkit_, suite_,
        {QStringLiteral("PushButton3_Click"),
         extract::kAllCellsNumbers,
         [](office::Document& document, const QString&) { return extract::CollectAllCells(document); },
         {}});
}

void Form1::PushButton2_Click()
{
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
    return {static_cast<extract::ResultsHost&>(*this), appClosing_, listView2_, windowIcon()};
}

void Form1::PushButton4_Click()
{
    Procedure p{toolkit_, kObject, QStringLiteral("PushButton4_Click")};
    p.step(100, [&] {
        Form4 dialog(dialogParts(), toolkit_, settings_, suite_, this);
        dialog.Form_Load();
        dialog.exec();
    });
}

void Form1::PushButton17_Click()
{
    Procedure p{toolkit_, kObject, QStringLiteral("PushButton17_Click")};
    p.step(100, [&] {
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

// Results

void Form1::PushButton9_Click()
{
    Procedure p{toolkit_, kObject, QStringLiteral("PushButton9_Click")};
    p.step(100, [&] { resultsList_->clearRows(); });
}

void Form1::PushButton22_Click()
{
    removeResultsByText(QStringLiteral("PushButton22_Click"), QStringLiteral("Remove results containing this text: "),
                        true);
}

void Form1::PushButton23_Click()
{
    removeResultsByText(QStringLiteral("PushButton23_Click"),
                        QStringLiteral("Remove results not containing this text: "), false);
}

void Form1::removeResultsByText(const QString& handler, const QString& prompt, bool containing)
{
    withAnswer(
        handler, [&] { return toolkit_.inputBox(prompt, kAppTitle, QString()); },
        [&](Procedure& p, const QString& answer) {
            if (p.test(106, [&] { return resultsList_->rowCount() == 0; })) {
                p.step(118, [&] { toolkit_.messageBox(QStringLiteral("There are no results to remove."), OkOnly); });
                return 120;
            }
            int subItems = 0;
            p.assign(108, subItems, [&] { return resultsList_->subItemCount(0); });
            if (p.test(110, [&] { return subItems == 0; }))
                p.step(112, [&] {
                    containing ? filelist::RemoveItemsContaining(*resultsList_, answer)
                               : filelist::RemoveItemsNotContaining(*resultsList_, answer);
                });
            if (p.test(114, [&] { return subItems == 1; }))
                p.step(116, [&] {
                    containing ? filelist::RemoveResultsContaining(*resultsList_, answer)
                               : filelist::RemoveResultsNotContaining(*resultsList_, answer);
                });
            return 120;
        });
}

void Form1::PushButton6_Click()
{
    withAnswer(
        QStringLiteral("PushButton6_Click"), [this] { return results::askSaveFileName(toolkit_); },
        [this](Procedure& p, const QString& name) {
            p.step(106, [&] { results::SaveListviewProperlySpaced(*resultsList_, name, this, toolkit_); });
            return 108;
        });
}

void Form1::PushButton12_Click()
{
    withAnswer(
        QStringLiteral("PushButton12_Click"), [this] { return results::askSaveFileName(toolkit_); },
        [this](Procedure& p, const QString& name) {
            results::LineWriter file;
            p.step(106, [&] { file.create(name); });
            QString line;
            p.step(108, [&] { line = results::commaDelimitedLine(*resultsList_, toolkit_); });
            p.step(110, [&] {
                file.writeLine(line);
                file.close();
            });
            return 112;
        });
}

void Form1::PushButton13_Click()
{
    Procedure p{toolkit_, kObject, QStringLiteral("PushButton13_Click")};
    p.step(100, [&] { results::CopyListToClipboard(*resultsList_, toolkit_); });
    p.step(102, [&] {
        toolkit_.messageBox(QStringLiteral("Results have been copied to the clipboard.\r\rClick a text area where you "
                                           "normally type and press Ctrl+V to paste the clipboard."),
                            OkOnly);
    });
}

} // namespace app
