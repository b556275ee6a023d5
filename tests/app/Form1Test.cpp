/*
 * Exercises the main window end to end through a scripted toolkit. Each test builds a Window on a
 * settings file in a temporary folder, drives buttons, fields and lists by their object names,
 * then checks the result rows, the messages the toolkit recorded, the progress bar, the pointer
 * and the stored settings. Runs read two fixture spreadsheets, and the toolkit's yield and repaint
 * hooks let a test act in the middle of a run. Stored state is checked by destroying one Window
 * and building another on the same settings file. A few tests call the form or the toolkit's
 * static helpers directly.
 */
#include "MainWindow.h"
#include "app/QtToolkit.h"

#include <QCheckBox>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Both paths are resolved once during static initialisation, so fixture() must not depend on
// anything a test sets up.
const QString kRuns = fixture(QStringLiteral("runs.ods"));
const QString kCells = fixture(QStringLiteral("cells.ods"));

// The fixture holds only a temporary folder, so every test starts from an empty settings file.
class Form1Test : public ::testing::Test {
protected:
    QString settingsFile() const { return dir.filePath(QStringLiteral("settings.ini")); }
    QTemporaryDir dir;
};

TEST_F(Form1Test, FirstStartOnACleanProfile)
{
    Window w(settingsFile());
    EXPECT_TRUE(w.loaded);
    EXPECT_TRUE(w.toolkit.messages.empty());
    EXPECT_EQ(w.form.windowTitle(), QStringLiteral("Tabulynx"));
    for (const char* name : {"Text1", "Text6", "Text2"})
        EXPECT_EQ(w.field(name)->text(), QString()) << name;
    EXPECT_FALSE(w.option("Check1")->isChecked());
    EXPECT_FALSE(w.option("Check14")->isChecked());
    EXPECT_EQ(w.headers("ListView1"), QStringList{QStringLiteral("Calc File(s)")});
    EXPECT_EQ(w.headers("ListView2"), (QStringList{"Results", "Sheet", "Cell"}));
    EXPECT_TRUE(w.option("ShowOrigin")->isChecked());
    EXPECT_EQ(w.child<QLabel>("ResultsCount")->text(), QStringLiteral("0 results"));
    // The width is 7000 scaled by logicalDpiX over 1440 and rounded. At 96 dpi this gives 466.67,
    // so 467 pixels.
    EXPECT_EQ(w.child<QTreeWidget>("ListView1")->header()->sectionSize(0),
              qRound(7000 * w.form.logicalDpiX() / 1440.0));
    EXPECT_EQ(w.child<QProgressBar>("ProgressBar1")->format(), QStringLiteral("Progress Bar"));
    EXPECT_TRUE(w.child<QTreeWidget>("ListView1")->toolTip().startsWith(QStringLiteral("Drag and drop files here.")));
    EXPECT_TRUE(w.child<QTreeWidget>("ListView2")->toolTip().startsWith(QStringLiteral("Double-click item to remove")));

    // Each name is paired with its expected caption, and the name is streamed into any failure so
    // a mismatch says which button it was. PushButton7 and PushButton9 both read "Clear List".
    const std::pair<const char*, const char*> captions[] = {
        {"PushButton3", "Extract All Cells From Files"},
        {"PushButton2", "Extract All Cells Containing This Text:"},
        {"PushButton16", "Extract All Cells Without This Text:"},
        {"PushButton8", "Extract Cells By Location"},
        {"PushButton4", "Extract Cell Block (i.e. A1 to B4)"},
        {"PushButton17", "Extract Between X and Y (Repeatedly)"},
        {"PushButton18", "Extract Cells Containing These Text Sets"},
        {"PushButton1", "Add Calc File(s)"},
        {"PushButton5", "Add All Calc File(s) In Folder"},
        {"PushButton7", "Clear List"},
        {"PushButton14", "Remove Filenames Containing X"},
        {"PushButton15", "Remove Filenames Not Cont. X"},
        {"PushButton21", "Load Sample/Example Files"},
        {"PushButton9", "Clear List"},
        {"PushButton22", "Remove Results Containing X"},
        {"PushButton23", "Remove Results Not Cont. X"},
        {"PushButton6", "Save Results As Text File"},
        {"PushButton12", "Save As Comma Delimited"},
        {"PushButton13", "Copy Results To Clipboard"},
    };
    for (const auto& [name, caption] : captions)
        EXPECT_EQ(w.child<QPushButton>(name)->text(), QString::fromUtf8(caption)) << name;
    for (const char* help : {"PushButton10", "PushButton11", "PushButton19", "PushButton20"})
        EXPECT_EQ(w.child<QPushButton>(help)->text(), QStringLiteral("Help >"));
    EXPECT_EQ(w.option("Check1")->text(), QStringLiteral("Keep duplicate results"));
    EXPECT_EQ(w.option("Check14")->text(), QStringLiteral("Show filename next to results"));
}

TEST_F(Form1Test, ARestartRestoresTheFieldsAndTheShowFilenameOption)
{
    {
        Window w(settingsFile());
        // Every keystroke stores the whole text so far.
        for (const QString& soFar : {QStringLiteral("T"), QStringLiteral("To"), QStringLiteral("To ")}) {
            // keyClick types only the last character of soFar. After each keystroke the stored
            // value equals the whole field so far, trailing blank included.
            QTest::keyClick(w.field("Text1"), soFar.back().toLatin1());
            EXPECT_EQ(w.settings.read(QStringLiteral("Text1")), soFar);
        }
        w.field("Text6")->setText(QStringLiteral("x"));
        w.field("Text2")->setText(QStringLiteral("A1"));
        // Clearing Text2 stores an empty string rather than removing the key, so the later read
        // with the default "unset" still returns empty.
        w.field("Text2")->clear();
        w.option("Check14")->click();
        // The Show Filename option is stored as the text "1".
        EXPECT_EQ(w.settings.read(QStringLiteral("Show Filename")), QStringLiteral("1"));
    }
    Window w(settingsFile());
    EXPECT_EQ(w.field("Text1")->text(), QStringLiteral("To "));
    EXPECT_EQ(w.field("Text6")->text(), QStringLiteral("x"));
    EXPECT_EQ(w.field("Text2")->text(), QString());
    EXPECT_EQ(w.settings.read(QStringLiteral("Text2"), QStringLiteral("unset")), QString());
    EXPECT_TRUE(w.option("Check14")->isChecked());
    EXPECT_FALSE(w.option("Check1")->isChecked());
}

TEST_F(Form1Test, AShowFilenameValueThatIsNoNumberIsReportedAndLeavesTheOptionOff)
{
    // A non-numeric Show Filename value makes loading report exactly one error message, compared
    // word for word. The option stays unchecked.
    base::SettingsStore(settingsFile()).write(QStringLiteral("Show Filename"), QStringLiteral("yes"));
    Window w(settingsFile());
    ASSERT_EQ(w.toolkit.messages.size(), 1u);
    EXPECT_EQ(w.toolkit.messages[0].text,
              QStringLiteral("Type mismatch\r\nin Cellwick2021/08/31.Form1.Form_Load at line 146\r\r"
                             "Please email screenshot of this message to support@norvessa.example"));
    EXPECT_FALSE(w.option("Check14")->isChecked());
}

TEST_F(Form1Test, AllCellsRunsSheetBySheetRowByRowInBothLayouts)
{
    Window w(settingsFile());
    QSignalSpy progress(w.child<QProgressBar>("ProgressBar1"), &QProgressBar::valueChanged);
    // Three copies of the runs file. All Cells keeps every text even with Keep duplicates off:
    // "Total 5" appears twice per file, and each copy adds all ten texts.
    w.addFiles({kRuns, kRuns, kRuns});
    w.click("PushButton3");

    const QStringList oneFile{QStringLiteral("Total 5"), QStringLiteral("A Tot"),    QStringLiteral("TOTAL"),
                              QStringLiteral("total"),   QStringLiteral("Subtotal"), QStringLiteral("Total 5"),
                              QStringLiteral(" "),       QStringLiteral("Xmas"),     QStringLiteral("abc"),
                              QStringLiteral("xyz, too")};
    EXPECT_EQ(w.column("ListView2", 0), oneFile + oneFile + oneFile);
    EXPECT_EQ(w.toolkit.messageTexts(), QStringList{QStringLiteral("Done.")});
    EXPECT_EQ(w.toolkit.messages[0].style, 0);
    EXPECT_EQ(w.toolkit.messages[0].title, QStringLiteral("Tabulynx"));
    QList<int> values;
    for (const QList<QVariant>& signal : progress)
        values << signal.at(0).toInt();
    // One step per file, truncated: one of three gives 33, two of three gives 66 (not 67), three
    // of three gives 100, then the bar is reset to 0 at the end.
    EXPECT_EQ(values, (QList<int>{33, 66, 100, 0}));
    EXPECT_EQ(w.child<QProgressBar>("ProgressBar1")->format(), QStringLiteral("Progress Bar"));
    // One yield per file, so three.
    EXPECT_EQ(w.toolkit.yields, 3);
    EXPECT_FALSE(w.form.isRunInProgress());
    EXPECT_EQ(w.form.pointer(), extract::Pointer::Default);

    // Every row says its sheet and cell, and the count says how many rows came from how many files.
    const QStringList sheets{"P", "P", "P", "Q", "Q", "Q", "Q", "Q", "Q", "Q"};
    const QStringList cells{"A1", "B1", "A2", "A1", "B1", "A2", "B2", "C2", "A3", "B3"};
    EXPECT_EQ(w.headers("ListView2"), (QStringList{"Results", "Sheet", "Cell"}));
    EXPECT_EQ(w.column("ListView2", 1), sheets + sheets + sheets);
    EXPECT_EQ(w.column("ListView2", 2), cells + cells + cells);
    // The count label is updated only once queued events run, so they are processed before it is
    // read. All rows share one path, hence "1 file".
    QCoreApplication::processEvents();
    EXPECT_EQ(w.child<QLabel>("ResultsCount")->text(), QStringLiteral("30 results, 1 file"));

    // Show filename lays every row out anew at once, the earlier ones with their file too; a run
    // after it adds rows in the same layout.
    w.option("Check14")->click();
    // Switching Show Filename on rebuilds the existing rows at once. The path goes into column 0
    // and the result text moves to column 1.
    EXPECT_EQ(w.headers("ListView2"), (QStringList{"Source Filename", "Extraction Results", "Sheet", "Cell"}));
    EXPECT_EQ(w.column("ListView2", 0), QStringList(30, kRuns));
    EXPECT_EQ(w.column("ListView2", 1), oneFile + oneFile + oneFile);
    w.child<QTreeWidget>("ListView1")->clear();
    w.addFiles({kCells});
    w.click("PushButton3");
    // After a second run on the cells file, the first 30 rows keep the runs path and every later
    // row carries the cells path. The sheet now sits in column 2 of the four-column layout.
    const QStringList files = w.column("ListView2", 0);
    ASSERT_GT(files.size(), 30);
    EXPECT_EQ(files.mid(0, 30), QStringList(30, kRuns));
    EXPECT_EQ(files.mid(30), QStringList(files.size() - 30, kCells));
    EXPECT_EQ(w.column("ListView2", 2).mid(0, 10), sheets);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.child<QLabel>("ResultsCount")->text(), QStringLiteral("%1 results, 2 files").arg(files.size()));

    // Back to the results alone, and without the sheet and cell, a restart remembering that.
    w.option("Check14")->click();
    w.option("ShowOrigin")->click();
    EXPECT_EQ(w.headers("ListView2"), QStringList{"Results"});
    EXPECT_EQ(w.column("ListView2", 0).mid(0, 10), oneFile);
    EXPECT_EQ(w.column("ListView2", 1), QStringList(files.size(), QString()));
    w.click("PushButton9");
    QCoreApplication::processEvents();
    EXPECT_EQ(w.child<QLabel>("ResultsCount")->text(), QStringLiteral("0 results"));
    // A new Window on the same settings file finds ShowOrigin still off.
    Window again(settingsFile());
    EXPECT_FALSE(again.option("ShowOrigin")->isChecked());
}

TEST_F(Form1Test, ContainingAndNotContainingMatchCaseAndTestDuplicates)
{
    struct Case {
        const char* what;
        const char* button;
        const char* field;
        QString text;
        bool keep, showFilename;
        QStringList firstColumn;
    };
    const QString path = kRuns;
    // Worked cases on the runs file. "Tot" is case-sensitive, so TOTAL, total and Subtotal drop
    // out, and the second "Total 5" drops out as a duplicate. Not containing "x" keeps "Xmas" but
    // drops "xyz, too", and again keeps a single "Total 5", for 8 rows.
    const Case cases[] = {
        {"containing, case-sensitive, one row per text",
         "PushButton2",
         "Text1",
         QStringLiteral("Tot"),
         false,
         false,
         {QStringLiteral("Total 5"), QStringLiteral("A Tot")}},
        {"containing, keep duplicates",
         "PushButton2",
         "Text1",
         QStringLiteral("Tot"),
         true,
         false,
         {QStringLiteral("Total 5"), QStringLiteral("A Tot"), QStringLiteral("Total 5")}},
        {"containing, file names shown: the test looks at the paths",
         "PushButton2",
         "Text1",
         QStringLiteral("Tot"),
         false,
         true,
         {path, path, path}},
        {"not containing, case-sensitive; the blank is a text",
         "PushButton16",
         "Text6",
         QStringLiteral("x"),
         false,
         false,
         {QStringLiteral("Total 5"), QStringLiteral("A Tot"), QStringLiteral("TOTAL"), QStringLiteral("total"),
          QStringLiteral("Subtotal"), QStringLiteral(" "), QStringLiteral("Xmas"), QStringLiteral("abc")}},
        {"a field of one blank searches for a blank",
         "PushButton2",
         "Text1",
         QStringLiteral(" "),
         false,
         false,
         {QStringLiteral("Total 5"), QStringLiteral("A Tot"), QStringLiteral(" "), QStringLiteral("xyz, too")}},
    };
    // Each case gets its own temporary profile, so options saved by one case cannot leak into the
    // next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir profile;
        Window w(profile.filePath(QStringLiteral("s.ini")));
        w.field(c.field)->setText(c.text);
        w.option("Check1")->setChecked(c.keep);
        w.option("Check14")->setChecked(c.showFilename);
        w.addFiles({path});
        w.click(c.button);
        EXPECT_EQ(w.column("ListView2", 0), c.firstColumn);
        EXPECT_EQ(w.toolkit.messageTexts(), QStringList{QStringLiteral("Done.")});
    }

    // Rows of an earlier run count as duplicates too.
    Window w(settingsFile());
    w.field("Text1")->setText(QStringLiteral("Tot"));
    w.addFiles({path});
    w.click("PushButton2");
    w.click("PushButton2");
    EXPECT_EQ(w.column("ListView2", 0), (QStringList{QStringLiteral("Total 5"), QStringLiteral("A Tot")}));
}

TEST_F(Form1Test, AFileThatCannotBeLoadedIsReportedAndTheRunGoesOn)
{
    Window w(settingsFile());
    const QString missing = dir.filePath(QStringLiteral("gone.ods"));
    w.field("Text6")->setText(QStringLiteral("zzz"));
    w.addFiles({kRuns, missing, kRuns});
    w.click("PushButton16");

    const QStringList texts = w.toolkit.messageTexts();
    ASSERT_EQ(texts.size(), 4);
    // The location suffix every failure message carries, with %1 filled by the number of the step
    // that failed.
    const QString where = QStringLiteral("\r\nin Cellwick2021/08/31.Form1.PushButton16_Click at line %1\r\r");
    // The missing file yields three messages, one from each step that needed it, followed by
    // "Done.". The run goes on to the third file.
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("The file %1 does not exist.").arg(missing) + where.arg(144)))
        << texts[0].toStdString();
    // The later steps say which file they lacked.
    const QString lacking = QStringLiteral("There is no document of %1: it could not be loaded.").arg(missing);
    EXPECT_TRUE(texts[1].startsWith(lacking + where.arg(146))) << texts[1].toStdString();
    EXPECT_TRUE(texts[2].startsWith(lacking + where.arg(174))) << texts[2].toStdString();
    EXPECT_EQ(texts[3], QStringLiteral("Done."));
    EXPECT_EQ(w.column("ListView2", 0).size(), 9); // one file's texts; the second file's are duplicates
    EXPECT_FALSE(w.form.isRunInProgress());

    // Afterwards the person can see what became of each file, without the boxes.
    w.withDialog("RunReportButton", "RunReport", [&](QDialog& report) {
        auto* files = report.findChild<QTreeWidget*>(QStringLiteral("Files"));
        ASSERT_NE(files, nullptr);
        ASSERT_EQ(files->topLevelItemCount(), 3);
        const QStringList results{files->topLevelItem(0)->text(1), files->topLevelItem(1)->text(1),
                                  files->topLevelItem(2)->text(1)};
        EXPECT_EQ(results, (QStringList{"read", "failed", "read"}));
        EXPECT_EQ(files->topLevelItem(1)->text(0), missing);
        EXPECT_TRUE(files->topLevelItem(1)->text(3).startsWith(QStringLiteral("The file %1 does not exist. / There is "
                                                                              "no document of ")
                                                                   .arg(missing)))
            << files->topLevelItem(1)->text(3).toStdString();
        static const QRegularExpression seconds(QStringLiteral("^[0-9]+\\.[0-9]{3}$"));
        EXPECT_TRUE(seconds.match(files->topLevelItem(0)->text(2)).hasMatch())
            << files->topLevelItem(0)->text(2).toStdString();
        // Only the first 29 characters are compared: the counts part of the summary.
        EXPECT_EQ(report.findChild<QLabel*>(QStringLiteral("Summary"))->text().left(29),
                  QStringLiteral("3 file(s): 2 read, 1 failed, "));
    });
}

TEST_F(Form1Test, WithoutFailureBoxesARunOnlyWritesFailuresDown)
{
    const QString missing = dir.filePath(QStringLiteral("gone.ods"));
    {
        Window w(settingsFile());
        // With FailureBoxes off, a run shows only "Done." and the failures are left for the report
        // button to count.
        auto* boxes = w.form.findChild<QCheckBox*>(QStringLiteral("FailureBoxes"));
        ASSERT_NE(boxes, nullptr);
        EXPECT_TRUE(boxes->isChecked()); // the boxes come as always unless the person says otherwise
        boxes->setChecked(false);
        w.field("Text6")->setText(QStringLiteral("zzz"));
        w.addFiles({missing, kRuns, missing});
        w.click("PushButton16");
        EXPECT_EQ(w.toolkit.messageTexts(), QStringList{QStringLiteral("Done.")});
        // Nine rows: the runs file's ten texts, none containing "zzz", less its duplicate "Total
        // 5". The second copy of the runs file adds nothing new.
        EXPECT_EQ(w.column("ListView2", 0).size(), 9);
        auto* report = w.form.findChild<QPushButton*>(QStringLiteral("RunReportButton"));
        EXPECT_EQ(report->text(), QStringLiteral("Last Run (2 failed)..."));
        // A run with no failure says so too.
        w.click("PushButton7");
        w.addFiles({kRuns});
        w.click("PushButton16");
        // After a run with no failures, the caption drops the count.
        EXPECT_EQ(report->text(), QStringLiteral("Last Run..."));
    }
    Window again(settingsFile());
    // The unchecked state survives into a new Window.
    EXPECT_FALSE(again.form.findChild<QCheckBox*>(QStringLiteral("FailureBoxes"))->isChecked());
}

TEST_F(Form1Test, DirectReadingIsOfferedOnAtFirstAndRemembered)
{
    std::vector<bool> heard;
    {
        Window w(settingsFile());
        auto* box = w.form.findChild<QCheckBox*>(QStringLiteral("ReadDirectly"));
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isHidden()); // nothing to choose until a reader is offered
        // Offering a reader shows the box and reports its state at once (true). Unchecking reports
        // false. A new Window on the same settings reports the stored false when offered.
        w.form.offerDirectReading([&](bool direct) { heard.push_back(direct); });
        EXPECT_FALSE(box->isHidden());
        EXPECT_TRUE(box->isChecked());
        box->setChecked(false);
    }
    Window again(settingsFile());
    again.form.offerDirectReading([&](bool direct) { heard.push_back(direct); });
    EXPECT_EQ(heard, (std::vector<bool>{true, false, false}));
}

TEST_F(Form1Test, RowsRemovedDuringARunAreReportedAndAddNothing)
{
    Window w(settingsFile());
    w.addFiles({kRuns, kCells});
    // The first yield comes before the hourglass, so "Clear List" acts then.
    w.toolkit.onYield = [&] {
        w.toolkit.onYield = nullptr;
        w.click("PushButton7");
    };
    w.click("PushButton3");

    const QStringList texts = w.toolkit.messageTexts();
    std::vector<int> lines;
    // Collects the step number named in each message except the final "Done.". The expected order
    // is progress, the vanished row, then loading, collecting and closing.
    for (const QString& text : texts.mid(0, texts.size() - 1))
        lines.push_back(text.section(QStringLiteral("at line "), 1).section(QLatin1Char('\r'), 0, 0).toInt());
    // Progress (no rows left to divide by), the vanished row, then what needed it: load, collect, close.
    EXPECT_EQ(lines, (std::vector<int>{126, 128, 140, 142, 158}));
    EXPECT_EQ(texts.last(), QStringLiteral("Done."));
    // The first file's texts only: the second pass must not fall back on the first file.
    EXPECT_EQ(w.column("ListView2", 0).size(), 10);
    EXPECT_FALSE(w.form.isRunInProgress());
}

TEST_F(Form1Test, EmptyFieldsAndEmptyListsAreAnsweredWithTheirMessages)
{
    struct Case {
        const char* button;
        QString field; // for the search modes
        bool files;
        QString message;
    };
    // Search modes check their text before the file list. An empty field gives "Fill out text."
    // even when files exist, while All Cells, which takes no text, only checks for files.
    const Case cases[] = {
        {"PushButton3", QString(), false, QStringLiteral("No files added.")},
        {"PushButton2", QString(), false, QStringLiteral("Fill out text.")},
        {"PushButton16", QString(), true, QStringLiteral("Fill out text.")},
        {"PushButton2", QStringLiteral("a"), false, QStringLiteral("No files added.")},
        {"PushButton16", QStringLiteral("a"), false, QStringLiteral("No files added.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        QTemporaryDir profile;
        Window w(profile.filePath(QStringLiteral("s.ini")));
        w.field("Text1")->setText(c.field);
        w.field("Text6")->setText(c.field);
        if (c.files)
            w.addFiles({kRuns});
        w.click(c.button);
        EXPECT_EQ(w.toolkit.messageTexts(), QStringList{c.message});
        EXPECT_EQ(w.headers("ListView2"), (QStringList{"Results", "Sheet", "Cell"}));
        EXPECT_EQ(w.child<QProgressBar>("ProgressBar1")->format(), QStringLiteral("Progress Bar"));
        EXPECT_FALSE(w.form.isRunInProgress());
    }
}

TEST_F(Form1Test, DuringARunTheRunButtonsAndBusyRemovalsDoNothing)
{
    Window w(settingsFile());
    w.field("Text1")->setText(QStringLiteral("Tot"));
    w.addFiles({kRuns, kCells});
    bool first = true;
    // On the first yield, all three run buttons are clicked. They are ignored: only one "Done."
    // appears, and the rows are the runs file's 10 plus the cells file's 18.
    w.toolkit.onYield = [&] {
        if (!first)
            return;
        first = false;
        w.click("PushButton2");
        w.click("PushButton16");
        w.click("PushButton3");
    };
    w.click("PushButton3");
    EXPECT_EQ(w.toolkit.messageTexts(), QStringList{QStringLiteral("Done.")});
    EXPECT_EQ(w.column("ListView2", 0).size(), 10 + 18);

    // With the hourglass showing (from the first file on), clearing and removing rows wait;
    // removing by text does not.
    int yields = 0;
    w.toolkit.inputAnswers = {QStringLiteral("cells")};
    // On the second yield the hourglass is up. Clear List and the Delete key do nothing, but
    // removing by text with the answer "cells" still takes the cells file out, leaving only the
    // runs file.
    w.toolkit.onYield = [&] {
        if (++yields != 2)
            return;
        EXPECT_EQ(w.form.pointer(), extract::Pointer::Hourglass);
        w.click("PushButton7");
        QTest::keyClick(w.child<QTreeWidget>("ListView1"), Qt::Key_Delete);
        w.click("PushButton14");
    };
    w.child<QTreeWidget>("ListView1")->setCurrentItem(w.child<QTreeWidget>("ListView1")->topLevelItem(0));
    w.click("PushButton2");
    EXPECT_EQ(w.column("ListView1", 0), QStringList{kRuns});
}

TEST_F(Form1Test, RemovingByText)
{
    Window w(settingsFile());
    w.addFiles({QStringLiteral("/data/One.ODS"), QStringLiteral("/odsfolder/b.txt"), QStringLiteral("/x/c.txt")});
    w.toolkit.inputAnswers = {QString(), QStringLiteral("ODS")};
    w.click("PushButton14"); // cancelled: nothing happens
    EXPECT_EQ(w.column("ListView1", 0).size(), 3);
    w.click("PushButton14");
    // Matching ignores case and looks at the whole path. "ODS" removes both /data/One.ODS and
    // /odsfolder/b.txt, while the cancelled first prompt removed nothing.
    EXPECT_EQ(w.column("ListView1", 0), QStringList{QStringLiteral("/x/c.txt")});
    EXPECT_EQ(w.toolkit.inputPrompts, (QStringList{QStringLiteral("Remove entries containing: "),
                                                   QStringLiteral("Remove entries containing: ")}));

    // One row at a time: the Delete key on the input list, a double-click on either list.
    w.addFiles({QStringLiteral("/a.ods"), QStringLiteral("/b.ods")});
    auto* input = w.child<QTreeWidget>("ListView1");
    input->setCurrentItem(input->topLevelItem(1));
    QTest::keyClick(input, Qt::Key_Delete);
    EXPECT_EQ(w.column("ListView1", 0), (QStringList{QStringLiteral("/x/c.txt"), QStringLiteral("/b.ods")}));
    // Backspace is not a removal key. The following double-click alone removes /x/c.txt, leaving
    // /b.ods.
    QTest::keyClick(input, Qt::Key_Backspace);
    input->setCurrentItem(input->topLevelItem(0));
    emit input->itemDoubleClicked(input->topLevelItem(0), 0);
    EXPECT_EQ(w.column("ListView1", 0), QStringList{QStringLiteral("/b.ods")});

    // Results: an empty list answers only after a text was given.
    w.toolkit.inputAnswers = {QStringLiteral("a")};
    // The text is asked for before the empty results are noticed.
    w.click("PushButton22");
    EXPECT_EQ(w.toolkit.messageTexts(), QStringList{QStringLiteral("There are no results to remove.")});

    struct Case {
        bool showFilename;
        const char* button;
        QString text;
        int rowsLeft;
    };
    // All Cells on the runs file gives 10 rows. Removing rows containing "TOT" ignores case and
    // drops 6, leaving 4; keeping only those with "tot" leaves 6. With file names shown, "runs"
    // matches no text because the path column is skipped. "x" drops "Xmas" and "xyz, too", leaving
    // 8, and keeping only those leaves 2.
    const Case cases[] = {
        {false, "PushButton22", QStringLiteral("TOT"), 4}, // one column: the texts themselves
        {false, "PushButton23", QStringLiteral("tot"), 6},
        {true, "PushButton22", QStringLiteral("runs"), 10}, // two columns: the path is not tested
        {true, "PushButton22", QStringLiteral("x"), 8},
        {true, "PushButton23", QStringLiteral("x"), 2},
    };
    for (const Case& c : cases) {
        QTemporaryDir profile;
        Window v(profile.filePath(QStringLiteral("s.ini")));
        v.option("Check14")->setChecked(c.showFilename);
        v.addFiles({kRuns});
        v.click("PushButton3");
        v.toolkit.inputAnswers = {c.text};
        v.click(c.button);
        EXPECT_EQ(v.column("ListView2", 0).size(), c.rowsLeft) << c.button << " " << c.text.toStdString();
        EXPECT_EQ(v.form.pointer(), extract::Pointer::Default);
    }
}

TEST_F(Form1Test, AddingFilesThroughTheDialog)
{
    Window w(settingsFile());
    // A multi-select answer is NUL-separated: the folder first, then the names. "/" joins to
    // /root.ods without a doubled slash. An empty answer adds nothing, and a buffer that is too
    // small gives the single message. Adding a path already listed appends it again.
    w.toolkit.fileDialogAnswers.push_back([](const base::FileDialogRequest& request) {
        EXPECT_EQ(request.title, QStringLiteral("Add File(s) - Hold Ctrl to select multiple files"));
        EXPECT_EQ(request.filter,
                  QStringLiteral("Calc Spreadsheets (*.ods;*.ots;*.sxc;*.stc)|*.ods;*.ots;*.sxc;*.stc|"
                                 "Spreadsheets (*.ods *.ots *.sxc *.stc *.fods *.xlsx *.xlsm *.xls *.csv)|"
                                 "*.ods;*.ots;*.sxc;*.stc;*.fods;*.xlsx;*.xlsm;*.xls;*.csv|All Files (*.*)|*.*"));
        EXPECT_TRUE(request.multiSelect);
        return QStringLiteral("/data/books") + QChar(0) + QStringLiteral("b.ods") + QChar(0) + QStringLiteral("a.ods");
    });
    w.toolkit.fileDialogAnswers.push_back([](const base::FileDialogRequest&) {
        return QStringLiteral("/") + QChar(0) + QStringLiteral("root.ods") + QChar(0) + QStringLiteral("b.ods");
    });
    w.toolkit.fileDialogAnswers.push_back([](const base::FileDialogRequest&) { return QString(); });
    w.toolkit.fileDialogAnswers.push_back(
        [](const base::FileDialogRequest&) -> QString { throw base::FileDialogBufferTooSmall(); });
    for (int i = 0; i < 4; ++i)
        w.click("PushButton1");
    w.addFiles({QStringLiteral("/data/books/b.ods")});
    EXPECT_EQ(w.column("ListView1", 0), (QStringList{QStringLiteral("/data/books/b.ods"),
                                                     QStringLiteral("/data/books/a.ods"), QStringLiteral("/root.ods"),
                                                     QStringLiteral("/b.ods"), QStringLiteral("/data/books/b.ods")}));
    EXPECT_EQ(w.toolkit.messageTexts(),
              QStringList{QStringLiteral("You've selected too many files to add.\r\rPlease try adding via the "
                                         "\"Add All\" button.")});
}

TEST_F(Form1Test, TheThreeWaysOutByteForByte)
{
    Window w(settingsFile());
    w.option("Check14")->setChecked(true);
    w.addFiles({kRuns});
    w.field("Text1")->setText(QStringLiteral("Tot"));
    w.option("Check1")->setChecked(true);
    w.click("PushButton2"); // Total 5, A Tot, Total 5 beside the path

    const QString text = dir.filePath(QStringLiteral("results.txt"));
    const QString comma = dir.filePath(QStringLiteral("results.csv"));
    auto answer = [&](const QString& name, int filter = 0) {
        w.toolkit.fileDialogAnswers.push_back([name, filter](const base::FileDialogRequest& request) {
            EXPECT_EQ(request.title, QStringLiteral("Save"));
            EXPECT_EQ(request.filter, QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*|"
                                                     "CSV with file, sheet and cell (*.csv)|*.csv|"));
            EXPECT_TRUE(request.save);
            *request.chosenFilter = filter;
            return name;
        });
    };
    auto read = [](const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    };
    answer(text);
    w.click("PushButton6");
    answer(comma);
    w.click("PushButton12");

    // With Show Filename on, the text export pads each column to its widest entry. The source
    // column is max(path length, 15), so "Source Filename" gets path length minus 15 blanks. The
    // results column is 18 wide, the width of "Extraction Results", so "Total 5" gets 11 blanks.
    // Every row ends with a tab and CRLF.
    const QByteArray path = kRuns.toUtf8();
    const QByteArray pad(qMax(0, int(path.size()) - 15), ' ');
    const QByteArray sourceCaption = "Source Filename" + pad;
    const int sourceWidth = int(qMax(path.size(), qsizetype(15)));
    auto padded = [](QByteArray s, int width) { return s + QByteArray(width - s.size(), ' '); };
    EXPECT_EQ(read(text), sourceCaption + "\tExtraction Results\t\r\n" + padded(path, sourceWidth) +
                              "\tTotal 5           \t\r\n" + padded(path, sourceWidth) + "\tA Tot             \t\r\n" +
                              padded(path, sourceWidth) + "\tTotal 5           \t\r\n");
    // The comma export writes only the first column, the paths, separated by commas and ending
    // with a trailing comma and CRLF.
    EXPECT_EQ(read(comma), path + "," + path + "," + path + ",\r\n");

    w.click("PushButton13");
    EXPECT_EQ(w.toolkit.clipboard,
              QString::fromUtf8(path + "\tTotal 5\r\n" + path + "\tA Tot\r\n" + path + "\tTotal 5\r\n"));
    EXPECT_EQ(w.toolkit.messageTexts().last(),
              QStringLiteral("Results have been copied to the clipboard.\r\rClick a text area where you normally type "
                             "and press Ctrl+V to paste the clipboard."));

    // The further choice writes every result with its file, sheet and cell, from either button.
    const QString table = dir.filePath(QStringLiteral("table.csv"));
    for (const char* button : {"PushButton6", "PushButton12"}) {
        QFile::remove(table);
        // Filter index 2 writes a File,Sheet,Cell,Result table from either button. The path is
        // quoted only when it contains a comma.
        answer(table, 2);
        w.click(button);
        const QByteArray quotedPath = path.contains(',') ? "\"" + path + "\"" : path;
        EXPECT_EQ(read(table), "File,Sheet,Cell,Result\r\n" + quotedPath + ",P,A1,Total 5\r\n" + quotedPath +
                                   ",P,B1,A Tot\r\n" + quotedPath + ",Q,A2,Total 5\r\n")
            << button;
    }

    // An existing file is left alone unless the answer is Yes; the empty list saves one line.
    w.click("PushButton9");
    answer(comma);
    w.toolkit.messageAnswers.push_back(base::AnswerNo);
    w.click("PushButton12");
    EXPECT_EQ(read(comma), path + "," + path + "," + path + ",\r\n");
    EXPECT_EQ(w.toolkit.messages.back().text,
              QStringLiteral("Are you sure you wish to overwrite ") + comma + QStringLiteral(" ?"));
    answer(comma);
    w.toolkit.messageAnswers.push_back(base::AnswerYes);
    w.click("PushButton12");
    EXPECT_EQ(read(comma), QByteArray("\r\n"));
    w.toolkit.clipboard = QStringLiteral("kept");
    w.click("PushButton13");
    EXPECT_EQ(w.toolkit.clipboard, QStringLiteral("kept"));
}

TEST_F(Form1Test, ExportsKeepEveryLetter)
{
    Window w(settingsFile());
    w.addFiles({kCells});
    w.click("PushButton3");
    const QString file = dir.filePath(QStringLiteral("letters.txt"));
    w.toolkit.fileDialogAnswers.push_back([file](const base::FileDialogRequest&) { return file; });
    w.click("PushButton6");
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(saved.readAll());
    // Non-Latin letters and an embedded newline reach the saved file unchanged when read back as
    // UTF-8.
    EXPECT_TRUE(text.contains(QStringLiteral("Ünïcødé ÿ €")));
    EXPECT_TRUE(text.contains(QStringLiteral("Line one\nLine two")));
}

TEST_F(Form1Test, ClosingEndsTheProgram)
{
    Window w(settingsFile());
    w.form.close();
    EXPECT_TRUE(w.form.isAppClosing());
    // Closing yields twice and ends the program once.
    EXPECT_EQ(w.toolkit.yields, 2);
    EXPECT_EQ(w.toolkit.ended, 1);
}

TEST_F(Form1Test, HoveringSetsThePointer)
{
    Window w(settingsFile());
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(w.child<QPushButton>("PushButton3"), &enter);
    EXPECT_EQ(w.form.pointer(), extract::Pointer::Custom);
    QCoreApplication::sendEvent(w.child<QWidget>("Frame2"), &enter);
    EXPECT_EQ(w.form.pointer(), extract::Pointer::Default);
}

} // namespace

namespace {

TEST_F(Form1Test, TheWindowFitsASmallScreenAndComesBackWhereItWas)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QSize small;
    {
        Window w(settingsFile());
        // The target size is 700 by 500, grown to the minimum size hint and capped at the
        // available area less 16 by 40.
        small = QSize(700, 500).expandedTo(w.form.minimumSizeHint()).boundedTo(available.size() - QSize(16, 40));
        EXPECT_LE(w.form.minimumSizeHint().width(), 1024);
        EXPECT_LE(w.form.minimumSizeHint().height(), 700);
        // A fresh profile restores a frame that lies wholly within the available area.
        w.form.restoreWindowGeometry();
        EXPECT_TRUE(available.contains(w.form.frameGeometry()));
        w.form.show();
        w.form.resize(small);
        w.form.move(available.topLeft() + QPoint(10, 10));
        w.form.close();
    }
    {
        Window again(settingsFile());
        again.form.restoreWindowGeometry();
        EXPECT_EQ(again.form.size(), small);
        // Left larger than this screen and partly off it, as on another screen.
        again.form.show();
        // A window left larger than the screen and partly off it is brought back inside, and no
        // wider than the screen, on the next start.
        again.form.resize(available.size() + QSize(600, 400));
        again.form.move(available.bottomRight() - QPoint(100, 100));
        again.form.close();
    }
    Window back(settingsFile());
    back.form.restoreWindowGeometry();
    EXPECT_TRUE(available.contains(back.form.frameGeometry()));
    EXPECT_LE(back.form.width(), available.width());
}

TEST_F(Form1Test, FieldsHintWhatTheyTakeAndReturnPressesTheFocusedButton)
{
    Window w(settingsFile());
    for (const char* field : {"Text1", "Text6", "Text2"})
        EXPECT_FALSE(w.field(field)->placeholderText().isEmpty()) << field;
    // Return and Enter each press the focused help button once, so two messages.
    QTest::keyClick(w.child<QPushButton>("PushButton10"), Qt::Key_Return);
    QTest::keyClick(w.child<QPushButton>("PushButton10"), Qt::Key_Enter);
    EXPECT_EQ(w.toolkit.messages.size(), 2u);
}

TEST_F(Form1Test, ListsElideLongPathsInTheMiddleAndShowTheWholeTextOnRest)
{
    Window w(settingsFile());
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    const QString text = QStringLiteral("first line <b>not bold</b>\nsecond line");
    w.addFiles({text});
    auto* list = w.child<QTreeWidget>("ListView1");
    EXPECT_EQ(list->textElideMode(), Qt::ElideMiddle);
    const QPoint onRow = list->visualItemRect(list->topLevelItem(0)).center();
    QHelpEvent onCell(QEvent::ToolTip, onRow, list->viewport()->mapToGlobal(onRow));
    QCoreApplication::sendEvent(list->viewport(), &onCell);
    // The tooltip escapes the HTML in the path and wraps it in a pre-wrap paragraph, so tags show
    // as text and the newline is kept.
    EXPECT_EQ(
        QToolTip::text(),
        QStringLiteral("<p style='white-space:pre-wrap'>first line &lt;b&gt;not bold&lt;/b&gt;\nsecond line</p>"));
    QToolTip::hideText();
}

TEST(SaveDialog, ANameWithoutExtensionGetsTheChosenFiltersOne)
{
    const struct {
        const char* name;
        const char* filter;
        const char* result;
    } cases[] = {
        {"/home/a/results", "Text Files (*.txt)", "/home/a/results.txt"},
        {"/home/a/results.txt", "Text Files (*.txt)", "/home/a/results.txt"},
        {"/home/a/results.csv", "Text Files (*.txt)", "/home/a/results.csv"},
        {"/home/a.b/results", "Text Files (*.txt)", "/home/a.b/results.txt"},
        {"/home/a/results", "All Files (*)", "/home/a/results"},
        {"/home/a/results", "Calc (*.ods *.ots)", "/home/a/results.ods"},
        {"", "Text Files (*.txt)", ""},
    };
    // The first extension of the chosen filter is appended only when the file name has none. A dot
    // in a folder name does not count, "*" adds nothing, "*.ods *.ots" gives .ods, and an empty
    // name stays empty.
    for (const auto& c : cases)
        EXPECT_EQ(app::QtToolkit::withFilterExtension(QString::fromUtf8(c.name), QString::fromUtf8(c.filter)),
                  QString::fromUtf8(c.result))
            << c.name << " " << c.filter;
}

TEST_F(Form1Test, AStoppedRunEndsAfterItsCurrentFileAndKeepsItsRows)
{
    Window w(settingsFile());
    w.form.show();
    w.option("Check1")->setChecked(true); // keep duplicates, so every file adds its rows
    w.addFiles({kRuns});
    w.click("PushButton3");
    // perFile is the row count one runs file adds with duplicates kept. The Escape hook uses it to
    // recognise when exactly one file's rows are in.
    const int perFile = w.child<QTreeWidget>("ListView2")->topLevelItemCount();
    ASSERT_GT(perFile, 0);
    w.click("PushButton9");
    w.toolkit.messages.clear();

    // Escape while the second of five files is read.
    w.addFiles({kRuns, kRuns, kRuns, kRuns});
    int filesStarted = 0;
    QString lastCaption;
    w.toolkit.onYield = [&] {
        const int rows = w.child<QTreeWidget>("ListView2")->topLevelItemCount();
        // The run reads a whole file's texts (yielding) before it adds them.
        if (rows == perFile && filesStarted == 0) {
            filesStarted = 2;
            QTest::keyClick(w.child<QTreeWidget>("ListView2"), Qt::Key_Escape);
        }
    };
    w.click("PushButton3");
    w.toolkit.onYield = nullptr;
    EXPECT_EQ(filesStarted, 2);
    // Two files' rows are kept, and the three files not reached are reported as "not read
    // (stopped)".
    EXPECT_EQ(w.child<QTreeWidget>("ListView2")->topLevelItemCount(), 2 * perFile);
    EXPECT_FALSE(w.form.isRunInProgress());
    EXPECT_EQ(w.form.pointer(), extract::Pointer::Default);
    // The run says how far it came, and the report names the files it never came to.
    EXPECT_EQ(w.toolkit.messageTexts(), QStringList{QStringLiteral("Stopped after 2 of 5 files.")});
    w.withDialog("RunReportButton", "RunReport", [&](QDialog& report) {
        auto* files = report.findChild<QTreeWidget*>(QStringLiteral("Files"));
        ASSERT_NE(files, nullptr);
        QStringList results;
        for (int row = 0; row < files->topLevelItemCount(); ++row)
            results << files->topLevelItem(row)->text(1);
        EXPECT_EQ(results,
                  (QStringList{"read", "read", "not read (stopped)", "not read (stopped)", "not read (stopped)"}));
        EXPECT_TRUE(report.findChild<QLabel*>(QStringLiteral("Summary"))
                        ->text()
                        .startsWith(QStringLiteral("5 file(s): 2 read, 0 failed, 3 not read, ")));
    });

    // The next run starts unstopped; the stop button stops a run that only repaints.
    w.click("PushButton9");
    w.field("Text2")->setText(QStringLiteral("A1"));
    int repaints = 0;
    // The second repaint clicks the stop button. The run still stops after two files, showing the
    // stop flag was reset by the earlier stopped run's end and set again here.
    w.toolkit.onRepaint = [&] {
        if (++repaints == 2)
            w.click("StopButton");
    };
    w.toolkit.messages.clear();
    w.click("PushButton8");
    w.toolkit.onRepaint = nullptr;
    EXPECT_EQ(repaints, 2); // one repaint per file: the second file was read, no third
    EXPECT_EQ(w.toolkit.messageTexts(), QStringList{QStringLiteral("Stopped after 2 of 5 files.")});
    const QStringList rows = w.column("ListView2", 0);
    EXPECT_FALSE(rows.isEmpty());
    w.click("PushButton9");
    w.click("PushButton8");
    // A run after the stopped one reads all five files again, so more rows come out than the
    // stopped run produced.
    EXPECT_GT(w.column("ListView2", 0).size(), rows.size()); // all five files again
}

TEST_F(Form1Test, AnOfficeThatCannotStartIsReportedForOneFileAndEndsTheRun)
{
    ScriptedToolkit toolkit;
    base::SettingsStore settings(settingsFile());
    // The office suite points at a folder that does not exist. The run reports that it cannot
    // reach the suite once, at the first file, then ends with "Done." and never tries the cells
    // file.
    office::LibreOfficeSuite missing(dir.filePath(QStringLiteral("no-office")));
    app::Form1 form(toolkit, settings, missing);
    for (const QString& path : {kRuns, kCells, kRuns}) {
        toolkit.fileDialogAnswers.push_back([path](const base::FileDialogRequest&) { return path; });
        form.PushButton1_Click();
    }
    form.PushButton3_Click();
    const QStringList texts = toolkit.messageTexts();
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.last(), QStringLiteral("Done."));
    EXPECT_TRUE(texts.first().startsWith(QStringLiteral("The office suite cannot be reached.")))
        << texts.first().toStdString();
    for (const QString& text : texts)
        EXPECT_FALSE(text.contains(kCells)) << text.toStdString(); // the second file was not tried
    EXPECT_FALSE(form.isRunInProgress());
}

} // namespace
