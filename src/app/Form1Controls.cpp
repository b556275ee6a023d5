// The main window's controls and their wiring: its look and layout, apart from what it does.
#include "Form1.h"

#include "InputListMouse.h"
#include "ResultsActions.h"

#include "base/SettingsStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace app {

namespace {
// This is the list's own tooltip. WholeTextToolTips hands hover events back to the list wherever
// the pointer is not over a cell with text.
const QString kInputHint = QStringLiteral(
    "Drag and drop files here. Double-click item to remove it. Move | line to right and out of window to reveal full "
    "names.");
const QString kResultsHint =
    QStringLiteral("Double-click item to remove it. Move | line to right and out of window to reveal full names.");

// Over a cell, its whole text (line breaks included) as the tooltip; elsewhere the list's own hint.
class WholeTextToolTips : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // A result's file keeps its name in view, which tells files apart better than their folders.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // A column-0 cell marked with kBesideFileRole is elided from the left, so
        // "C:/data/q/report.ods" shows as "…/report.ods" when narrow. Other cells keep the list's
        // middle eliding.
        if (index.column() == 0 && index.siblingAtColumn(0).data(TreeReportList::kBesideFileRole).toBool())
            option->textElideMode = Qt::ElideLeft;
    }
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        const QString text = index.data(Qt::DisplayRole).toString();
        // Only tooltip requests over a cell with text are handled here. Other help events and
        // empty cells go to the base class, so the list's own hint shows.
        if (event->type() != QEvent::ToolTip || text.isEmpty())
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        // As plain text, whatever markup the cell holds.
        QToolTip::showText(event->globalPos(),
                           QStringLiteral("<p style='white-space:pre-wrap'>") + text.toHtmlEscaped() +
                               QStringLiteral("</p>"),
                           view, view->visualRect(index));
        // Returning true stops the view from showing its own tooltip. The cell rect given above
        // hides the tip once the pointer leaves the cell, and pre-wrap keeps line breaks and runs
        // of blanks.
        return true;
    }
};

// Both lists share this setup: flat rows of one height, one selected row at a time, and focus
// drawn across the whole row.
QTreeWidget* makeList(const char* name, const QString& hint)
{
    auto* list = new QTreeWidget;
    list->setObjectName(QString::fromLatin1(name));
    list->setToolTip(hint);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setAllColumnsShowFocus(true);
    // A long path keeps its file name in view; the whole text shows when the pointer rests on it.
    list->setTextElideMode(Qt::ElideMiddle);
    // The delegate is parented to the list, so it is deleted with the list.
    list->setItemDelegate(new WholeTextToolTips(list));
    return list;
}

} // namespace

// The object name is the one wireControls pairs with a handler, and the hover pointer watches each
// button.
QPushButton* Form1::button(const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(true); // Return presses the focused button, as in a dialog
    hover_->watchButton(b);
    return b;
}

QGroupBox* Form1::listWithButtons(const QString& title, QTreeWidget* list,
                                  std::initializer_list<std::pair<const char*, QString>> buttons)
{
    auto* box = new QGroupBox(title);
    auto* layout = new QGridLayout(box);
    layout->addWidget(list, 0, 0);
    // The list sits at row 0, and the buttons fill the rows beneath it: six buttons take rows 1 to
    // 6.
    int i = 0;
    // One button to a row keeps the window narrow enough for a small screen.
    for (const auto& [name, caption] : buttons)
        layout->addWidget(button(name, caption), ++i, 0);
    return box;
}

void Form1::buildControls()
{
    // The lists come first because listWithButtons needs listView1_ and listView2_. wireControls
    // comes last, because it needs every control and both report lists.
    buildLists();

    // Input files, with their buttons.
    QGroupBox* files = listWithButtons(QStringLiteral("Files"), listView1_,
                                       {{"PushButton1", QStringLiteral("Add Calc File(s)")},
                                        {"PushButton5", QStringLiteral("Add All Calc File(s) In Folder")},
                                        {"PushButton7", QStringLiteral("Clear List")},
                                        {"PushButton21", QStringLiteral("Load Sample/Example Files")},
                                        {"PushButton14", QStringLiteral("Remove Filenames Containing X")},
                                        {"PushButton15", QStringLiteral("Remove Filenames Not Cont. X")}});

    QGroupBox* modes = buildModes();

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
    // Extra width goes 2 parts to the files, 5 to the results and none to the modes: 700 more
    // pixels give 200 and 500.
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 0);
    splitter->setStretchFactor(2, 5); // the results, with their sheet and cell, need the room most
    // No pane can be dragged shut.
    splitter->setChildrenCollapsible(false);

    QHBoxLayout* bottom = buildBottomBar();

    auto* central = new QWidget;
    central->setObjectName(QStringLiteral("Surface"));
    // The hover pointer watches this bare surface, as it does the results list and the options
    // box.
    hover_->watchPlain(central);
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(splitter, 1);
    layout->addLayout(bottom);
    setCentralWidget(central);
    // The same 1260 by 760 that restoreWindowGeometry falls back to.
    resize(1260, 760); // until it is placed as the person left it

    wireControls();
}

void Form1::buildLists()
{
    listView1_ = makeList("ListView1", kInputHint);
    listView2_ = makeList("ListView2", kResultsHint);
    // RunHost hands the runs these wrappers, not the trees.
    inputList_ = std::make_unique<TreeReportList>(listView1_);
    resultsList_ = std::make_unique<TreeReportList>(listView2_);
    // With the filter also on the application, eventFilter sees every event of the program and
    // must pass on all but the keys it handles.
    listView1_->installEventFilter(this);
    qApp->installEventFilter(this); // Escape stops a run in any window of the program
    hover_->watchPlain(listView2_);
    // InputListMouse takes the input list's pointer work, with the drag icon file from the program
    // folder, and also watches the results tree.
    mouse_ =
        new InputListMouse(listView1_, *inputList_, *hover_, toolkit_, programFolder_ + QStringLiteral("/drag.ico"));
    mouse_->watchResults(listView2_);
}

QGroupBox* Form1::buildModes()
{
    // Modes, each with its field or help.
    auto* modes = new QGroupBox(QStringLiteral("Extract"));
    auto* modesLayout = new QGridLayout(modes);
    text1_ = lineEdit(modes, "Text1", QStringLiteral("Text the cells contain, e.g. Total"));
    text6_ = lineEdit(modes, "Text6", QStringLiteral("Text the cells lack, e.g. N/A"));
    text2_ = lineEdit(modes, "Text2", QStringLiteral("Cells on every sheet, e.g. C2, C3, C4"));
    // Rows trace as follows: 0 to 4 hold the first two modes and their fields, 5 the location
    // button beside its help, and 6 its field. Rows 7 to 9 hold the dialog modes, each beside its
    // help, 10 the options, and 11 an empty stretching row.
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
    // Column 0 takes the spare width, so the Help buttons stay narrow.
    modesLayout->setColumnStretch(0, 1);
    modesLayout->addWidget(buildOptions(), row++, 0, 1, 2);
    // The empty row below the options takes the spare height, holding the controls at the top.
    modesLayout->setRowStretch(row, 1);
    return modes;
}

QGroupBox* Form1::buildOptions()
{
    frame2_ = new QGroupBox(QStringLiteral("Options"));
    frame2_->setObjectName(QStringLiteral("Frame2"));
    hover_->watchPlain(frame2_);
    auto* options = new QVBoxLayout(frame2_);
    check1_ = new QCheckBox(QStringLiteral("Keep duplicate results"));
    check1_->setObjectName(QStringLiteral("Check1"));
    check14_ = new QCheckBox(QStringLiteral("Show filename next to results"));
    check14_->setObjectName(QStringLiteral("Check14"));
    failureBoxes_ = new QCheckBox(QStringLiteral("Show an error box for each failure"));
    failureBoxes_->setObjectName(QStringLiteral("FailureBoxes"));
    failureBoxes_->setToolTip(
        QStringLiteral("When off, a run goes on without stopping at failures; \"Last Run...\" lists them."));
    options->addWidget(check1_);
    options->addWidget(check14_);
    options->addWidget(failureBoxes_);
    readDirectly_ = new QCheckBox(QStringLiteral("Read files directly where exact (faster)"));
    readDirectly_->setObjectName(QStringLiteral("ReadDirectly"));
    readDirectly_->setToolTip(
        QStringLiteral("Reads OpenDocument files without the office wherever that gives exactly the office's texts; "
                       "the office reads the rest."));
    // offerDirectReading shows it and sets its state; until then it stays hidden and unchecked.
    readDirectly_->hide(); // until a reader is offered
    options->addWidget(readDirectly_);
    // Its checked state, like that of failureBoxes_, comes from the settings in wireControls, not
    // here.
    showOrigin_ = new QCheckBox(QStringLiteral("Show sheet and cell of each result"));
    showOrigin_->setObjectName(QStringLiteral("ShowOrigin"));
    showOrigin_->setToolTip(QStringLiteral("Two further columns: the sheet and the cell each result was read from."));
    options->addWidget(showOrigin_);
    return frame2_;
}

QHBoxLayout* Form1::buildBottomBar()
{
    progressBar1_ = new QProgressBar;
    progressBar1_->setObjectName(QStringLiteral("ProgressBar1"));
    // The range of 0 to 100 matches the clamping in setValue. The format starts as a fixed
    // caption, and setCaption replaces it.
    progressBar1_->setRange(0, 100);
    progressBar1_->setValue(0);
    progressBar1_->setTextVisible(true);
    progressBar1_->setFormat(QStringLiteral("Progress Bar"));
    progressBar1_->setAlignment(Qt::AlignCenter);

    // Stops a run after its current file; Escape does the same.
    QPushButton* stop = button("StopButton", QStringLiteral("Stop (Esc)"));
    stop->setToolTip(QStringLiteral("Stop the run after the file it is reading; the results so far stay."));
    stop->setProperty("stopsRuns", true);
    // The button only raises the flag through requestStop; the run itself decides when to stop.
    connect(stop, &QPushButton::clicked, this, &Form1::requestStop);
    QPushButton* report = runReportButton_ = button("RunReportButton", QStringLiteral("Last Run..."));
    report->setToolTip(QStringLiteral("Which files the last run read, which failed and why, and how long each took."));
    connect(report, &QPushButton::clicked, this, &Form1::showRunReport);
    resultsCount_ = new QLabel;
    resultsCount_->setObjectName(QStringLiteral("ResultsCount"));
    // Wide enough for six-digit result and five-digit file counts, so the label keeps its width as
    // the counts grow.
    resultsCount_->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("000000 results, 00000 files")));
    resultsCount_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(progressBar1_, 1);
    bottom->addWidget(resultsCount_);
    bottom->addWidget(stop);
    bottom->addWidget(report);
    return bottom;
}

// All 23 names in the table are the ones given to buttons in buildControls and buildModes.
void Form1::wireControls()
{
    // Each button calls its handler.
    connectClicks<Form1>(this,
                         {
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
                             {"PushButton20", &Form1::PushButton20_Click}, {"PushButton5", &Form1::PushButton5_Click},
                             {"PushButton21", &Form1::PushButton21_Click},
                         });

    // Fields are stored the moment they change.
    storeAsTyped(
        settings_,
        {{text1_, QStringLiteral("Text1")}, {text6_, QStringLiteral("Text6")}, {text2_, QStringLiteral("Text2")}});
    // "1" and "0" are what Form_Load parses back, and Form_Load checking the box also lands here.
    connect(check14_, &QCheckBox::toggled, this, [this](bool on) {
        settings_.write(QStringLiteral("Show Filename"), on ? QStringLiteral("1") : QStringLiteral("0"));
        relayoutResults(on);
    });
    // Set before the connection below, so restoring the stored state writes nothing back. The
    // columns are applied by hand because no signal is connected yet. With no stored value the
    // option is on.
    showOrigin_->setChecked(settings_.read(QStringLiteral("Show Sheet And Cell"), QStringLiteral("1")) !=
                            QStringLiteral("0"));
    resultsList_->showOriginColumns(showOrigin_->isChecked());
    connect(showOrigin_, &QCheckBox::toggled, this, [this](bool on) {
        settings_.write(QStringLiteral("Show Sheet And Cell"), on ? QStringLiteral("1") : QStringLiteral("0"));
        resultsList_->showOriginColumns(on);
    });
    // Return in a mode's field runs that mode.
    connect(text1_, &QLineEdit::returnPressed, this, &Form1::PushButton2_Click);
    connect(text6_, &QLineEdit::returnPressed, this, &Form1::PushButton16_Click);
    connect(text2_, &QLineEdit::returnPressed, this, &Form1::PushButton8_Click);
    // ResultsActions works on the results tree and count label, and gets removeSelectedRow for the
    // results list as its way to drop the selected row.
    resultsActions_ = new ResultsActions(listView2_, *resultsList_, resultsCount_, toolkit_,
                                         [this] { removeSelectedRow(*resultsList_); });
    // Same pattern as the sheet-and-cell option: on unless "0" is stored, and restored before its
    // connection.
    failureBoxes_->setChecked(settings_.read(QStringLiteral("Failure Boxes"), QStringLiteral("1")) !=
                              QStringLiteral("0"));
    connect(failureBoxes_, &QCheckBox::toggled, this, [this](bool on) {
        settings_.write(QStringLiteral("Failure Boxes"), on ? QStringLiteral("1") : QStringLiteral("0"));
    });
    // The report's button tells of failures without being pressed.
    runLog_.onChange([this] {
        const int failed = runLog_.failedFiles();
        runReportButton_->setText(failed == 0 ? QStringLiteral("Last Run...")
                                              : QStringLiteral("Last Run (%1 failed)...").arg(failed));
    });

    // A double-click removes the selected row, which removeSelectedRow refuses during a run.
    connect(listView1_, &QTreeWidget::itemDoubleClicked, this, [this] { removeSelectedRow(*inputList_); });
    connect(listView2_, &QTreeWidget::itemDoubleClicked, this, [this] { removeSelectedRow(*resultsList_); });
}

} // namespace app
