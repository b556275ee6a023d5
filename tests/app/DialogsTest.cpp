/*
 * Drives the main window and its extraction dialogs on generated .fods workbooks. It checks the
 * result list's columns and headers, the messages, yields and repaints the window's toolkit
 * records, and what settings keep. Windows come from the fixture, each on a fresh settings file in
 * one temporary directory, except where a test reopens settings0.ini to see what a next start
 * finds. Dialogs open through withDialog and are driven by clicking buttons by object name, with
 * text-set entries queued in the toolkit as input answers before each add. The last test runs the
 * command-line tool on the same files and expects the window's first column.
 */
#include "Fods.h"
#include "MainWindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The statement numbers of the error reports among the messages, in order.
std::vector<int> reportedLines(const QStringList& messages)
{
    std::vector<int> lines;
    // The number must be followed by a carriage return. Messages without such a report, like
    // "Done.", add nothing, so the result holds only the reports.
    static const QRegularExpression at(QStringLiteral("at line (\\d+)\\r"));
    for (const QString& text : messages)
        if (const auto match = at.match(text); match.hasMatch())
            lines.push_back(match.captured(1).toInt());
    return lines;
}

// Keeps one temporary directory for the whole test, so workbooks and settings files written into
// it are removed when the test ends.
class DialogsTest : public ::testing::Test {
protected:
    // Writes the sheets as a flat OpenDocument file inside the temporary directory and returns the
    // path writeFods gives, ready for addFiles.
    QString file(const QString& name, const std::vector<FodsSheet>& sheets)
    {
        return writeFods(dir.filePath(name), sheets);
    }
    // A window of its own, on a settings file of its own.
    std::unique_ptr<Window> window()
    {
        // The counter names the files settings0.ini, settings1.ini and so on. Each window in a
        // test therefore starts from empty settings, and the first one always gets settings0.ini.
        return std::make_unique<Window>(dir.filePath(QStringLiteral("settings%1.ini").arg(windows++)));
    }

    QTemporaryDir dir;
    // Only window() advances this count.
    int windows = 0;
};

// Looks the line edit up by object name among the dialog's children; findChild gives null when no
// child has that name.
QLineEdit* field(QDialog& dialog, const char* name)
{
    return dialog.findChild<QLineEdit*>(QString::fromLatin1(name));
}
// click() emits the button's signals at once, so the handler has finished before press returns and
// the test can check its effects right after.
void press(QDialog& dialog, const char* name)
{
    dialog.findChild<QPushButton*>(QString::fromLatin1(name))->click();
}

// By location, on the main window

TEST_F(DialogsTest, ByLocationReadsTheSameAddressesOnEverySheet)
{
    // Three sheets of uneven size. Only Data and Third reach C2, and no sheet reaches D10, so
    // those addresses give an empty text after the sheet!address label.
    const QString book = file(QStringLiteral("book.fods"), {{QStringLiteral("Data"), {{"", "", ""}, {"", "", "c2"}}},
                                                            {QStringLiteral("Second"), {{"x"}}},
                                                            {QStringLiteral("Third"), {{"", ""}, {"", "", "third"}}}});
    // keep drives Check1 (duplicates kept) and showFilename drives Check14. With file names shown,
    // the first column holds the path and the second holds the label and text.
    struct Case {
        const char* what;
        QString addresses;
        bool keep, showFilename;
        QStringList firstColumn, secondColumn;
    };
    // Rows go address by address, and sheet by sheet within each address. The address is shown as
    // typed, with blanks removed but its case kept, so "c 2" is listed as c2. In the last case, A1
    // and a1 both stay because their texts differ.
    const Case cases[] = {
        {"blanks around and inside, empty cells included",
         QStringLiteral("c 2 , D10"),
         true,
         false,
         {"Data!c2 c2", "Second!c2 ", "Third!c2 third", "Data!D10 ", "Second!D10 ", "Third!D10 "},
         {}},
        {"the same address twice, duplicates kept",
         QStringLiteral("C2,C2"),
         true,
         false,
         {"Data!C2 c2", "Second!C2 ", "Third!C2 third", "Data!C2 c2", "Second!C2 ", "Third!C2 third"},
         {}},
        {"the same address twice, duplicates dropped",
         QStringLiteral("C2,C2"),
         false,
         false,
         {"Data!C2 c2", "Second!C2 ", "Third!C2 third"},
         {}},
        {"file names shown, duplicates dropped beside the same file",
         QStringLiteral("A1, a1"),
         false,
         true,
         QStringList(6, book),
         {"Data!A1 ", "Second!A1 x", "Third!A1 ", "Data!a1 ", "Second!a1 x", "Third!a1 "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh window for each case, so no case sees rows or settings left by an earlier one.
        auto w = window();
        w->field("Text2")->setText(c.addresses);
        w->option("Check1")->setChecked(c.keep);
        w->option("Check14")->setChecked(c.showFilename);
        w->addFiles({book});
        w->click("PushButton8");
        EXPECT_EQ(w->column("ListView2", 0), c.firstColumn);
        if (c.showFilename) {
            EXPECT_EQ(w->column("ListView2", 1), c.secondColumn);
        }
        // No progress, no yield, no "Done.": the run holds the thread and lets the window repaint.
        EXPECT_EQ(w->toolkit.messages.size(), 0u);
        EXPECT_EQ(w->toolkit.yields, 0);
        EXPECT_EQ(w->toolkit.repaints, 1);
        // Once the click returns, the pointer is back to the default and no run is marked as in
        // progress.
        EXPECT_EQ(w->form.pointer(), extract::Pointer::Default);
        EXPECT_FALSE(w->form.isRunInProgress());
    }

    // Duplicates dropped across files and runs; a second file that repeats the first adds nothing.
    auto w = window();
    w->field("Text2")->setText(QStringLiteral("C2"));
    w->addFiles({book, book});
    w->click("PushButton8");
    w->click("PushButton8");
    EXPECT_EQ(w->column("ListView2", 0).size(), 3);
}

TEST_F(DialogsTest, ByLocationMessagesAndFailures)
{
    const QString book =
        file(QStringLiteral("two.fods"), {{QStringLiteral("P"), {{"a"}}}, {QStringLiteral("Q"), {{"b"}}}});
    auto w = window();
    w->click("PushButton8");
    w->field("Text2")->setText(QStringLiteral(" "));
    w->click("PushButton8");
    w->click("PushButton10");
    // The first click has no addresses. A lone blank passes that check and stops at the missing
    // files. PushButton10 shows the help text.
    EXPECT_EQ(w->toolkit.messageTexts(),
              (QStringList{QStringLiteral("Fill out text to use to extract lines."), QStringLiteral("No files added."),
                           QStringLiteral("Specify cells separated by commas such as:\r\rC2, C3, C4, C5, C6, C7\r\r"
                                          "The same cells will be extracted throughout all the worksheets in all the "
                                          "files you add to the list.")}));

    // Addresses that are not all single cells get one message naming each, before any file is
    // opened (the office would have answered every sheet and address with a box of its own).
    w->toolkit.messages.clear();
    w->option("Check1")->setChecked(true);
    w->option("Check14")->setChecked(true);
    w->addFiles({book, dir.filePath(QStringLiteral("gone.ods"))});
    // A1 passes and is not named. A0 (row zero) and XFE1 (one column past XFD) are refused like
    // bogus text. The empty entry gets one sentence after all the address faults.
    w->field("Text2")->setText(QStringLiteral("A1, bogus, A1:B2,, ZZZZ1, A0, XFE1"));
    w->click("PushButton8");
    EXPECT_EQ(w->toolkit.messageTexts(),
              QStringList{QStringLiteral(
                  "The cells to extract are not all single cells:\r\r\"bogus\" is not a cell address.\r\"A1:B2\" is a "
                  "range; by location reads single cells (Extract Cell Block reads a range).\r\"ZZZZ1\" is not a cell "
                  "address.\r\"A0\" is not a cell address.\r\"XFE1\" is not a cell address.\rThere is nothing between "
                  "two commas, or before the first or after the last.\r\rType single cells separated by commas, for "
                  "example C2, C3, C4.")});
    // When the addresses are refused, nothing is listed and no run is left open.
    EXPECT_EQ(w->child<QTreeWidget>("ListView2")->topLevelItemCount(), 0);
    EXPECT_FALSE(w->form.isRunInProgress());

    // The largest cell, with and without $; a missing file is reported at its load and at every
    // step that needed it.
    w->toolkit.messages.clear();
    w->field("Text2")->setText(QStringLiteral("a1, $XFD$1048576"));
    w->click("PushButton8");
    EXPECT_EQ(w->column("ListView2", 1), (QStringList{"P!a1 a", "Q!a1 b", "P!$XFD$1048576 ", "Q!$XFD$1048576 "}));
    // The fourth column holds the address in upper case and without $, while the second keeps it
    // as typed. Both sheets of the good file give their rows although the other file is missing.
    EXPECT_EQ(w->column("ListView2", 3), (QStringList{"A1", "A1", "XFD1048576", "XFD1048576"}));
    // Four reports all come from the one missing file. The good file still gave every row above,
    // so a failure skips only the file it belongs to.
    EXPECT_EQ(reportedLines(w->toolkit.messageTexts()), (std::vector<int>{148, 152, 152, 180}));
}

// Cell block

TEST_F(DialogsTest, CellBlockOneTextPerFile)
{
    // Inside B1:D4 only B1, C2 and D4 have content. Read row by row, they are joined with a comma
    // and a blank into the single text "a, b, c".
    const QString block = file(QStringLiteral("block.fods"),
                               {{QStringLiteral("Sheet1"), {{"", "a"}, {"", "", "b"}, {}, {"", "", "", "c"}}}});
    // The sheet is named "sheet1" in lower case, so a lookup of Sheet1 does not find it.
    const QString other = file(QStringLiteral("other.fods"), {{QStringLiteral("sheet1"), {{"", "a"}}}});
    // The only content, in A1, lies outside the block, so the block is empty.
    const QString empty = file(QStringLiteral("empty.fods"), {{QStringLiteral("Sheet1"), {{"z"}}}});

    struct Case {
        const char* what;
        QStringList files;
        bool keep, showFilename;
        QStringList firstColumn;
        QStringList messages;
    };
    const Case cases[] = {
        {"one block", {block}, false, false, {"a, b, c"}, {"Done."}},
        {"the sheet missing in the second file (letter case counts)",
         {block, other},
         false,
         false,
         {"a, b, c"},
         {"Sheet does not exist", "Done."}},
        // The office also answers with a lone text beside the block (A1 for B1:D4): not part of it.
        {"no content cell: no row, no message", {empty}, false, false, {}, {"Done."}},
        {"identical blocks, duplicates dropped", {block, block}, false, false, {"a, b, c"}, {"Done."}},
        {"identical blocks, file names shown", {block, block}, false, true, {block, block}, {"Done."}},
        {"identical blocks, duplicates kept", {block, block}, true, false, {"a, b, c", "a, b, c"}, {"Done."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto w = window();
        w->option("Check1")->setChecked(c.keep);
        w->option("Check14")->setChecked(c.showFilename);
        w->addFiles(c.files);
        w->withDialog("PushButton4", "Form4", [](QDialog& d) {
            press(d, "PushButton2"); // the sample: B1, D4, Sheet1
            press(d, "PushButton4");
        });
        EXPECT_EQ(w->column("ListView2", 0), c.firstColumn);
        EXPECT_EQ(w->toolkit.messageTexts(), c.messages);
        // One repaint per file, whether or not that file gave a row.
        EXPECT_EQ(w->toolkit.repaints, c.files.size());
    }
}

TEST_F(DialogsTest, CellBlockFieldsMessagesAndFailures)
{
    auto w = window();
    // Before the dialog has been used, settings hold no sheet name.
    EXPECT_EQ(w->settings.read(QStringLiteral("Sheet"), QStringLiteral("unset")), QStringLiteral("unset"));
    w->withDialog("PushButton4", "Form4", [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Extract Cell Block"));
        // A fresh window opens the dialog with the upper-left field empty and the sheet name set
        // to Sheet1.
        EXPECT_EQ(field(d, "Text1")->text(), QString());
        EXPECT_EQ(field(d, "Text3")->text(), QStringLiteral("Sheet1"));
        // With the sheet name cleared, the first run stops at the fill-out message. The sample
        // then fills all three fields, so the second run reaches the file check.
        field(d, "Text3")->clear();
        press(d, "PushButton4");
        press(d, "PushButton2");
        press(d, "PushButton4");
        press(d, "PushButton11");
        press(d, "PushButton1");
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(w->form.findChild<QDialog*>(QStringLiteral("Form4")), nullptr); // unloaded when closed
    EXPECT_EQ(w->toolkit.messageTexts(),
              (QStringList{QStringLiteral("Fill out Upper Left, Lower Right, and Sheet Name."),
                           QStringLiteral("No files added."),
                           QStringLiteral("This will extract all cells within a certain block. You must specify the "
                                          "first cell to start at (Upper Left) and the last cell to end with (Bottom "
                                          "Right).")}));
    // By the end, the upper-left field is stored in settings, although no file was ever read.
    EXPECT_EQ(w->settings.read(QStringLiteral("Upper")), QStringLiteral("B1"));

    // Reopened, the sample is back; a file that cannot be loaded reports its load, the sheet test,
    // the block and the close, and no "Sheet does not exist".
    w->toolkit.messages.clear();
    w->addFiles({dir.filePath(QStringLiteral("gone.ods"))});
    w->withDialog("PushButton4", "Form4", [&](QDialog& d) {
        EXPECT_EQ(field(d, "Text2")->text(), QStringLiteral("D4"));
        press(d, "PushButton4");
    });
    // Four reports for the one file that cannot be loaded, and the run still goes on to "Done.".
    EXPECT_EQ(reportedLines(w->toolkit.messageTexts()), (std::vector<int>{132, 134, 136, 172}));
    EXPECT_EQ(w->toolkit.messageTexts().last(), QStringLiteral("Done."));
    // The report names the form and the click handler it came from, followed by a blank.
    EXPECT_TRUE(w->toolkit.messageTexts()[0].contains(QStringLiteral("Cellwick2021/08/31.Form4.PushButton4_Click ")));

    // A file without the sheet gives nothing: "Last Run..." counts it as failed, with the reason.
    const QString book = file(QStringLiteral("other.fods"), {{QStringLiteral("Other"), {{"x"}}}});
    w->click("PushButton7");
    w->addFiles({book});
    w->toolkit.messages.clear();
    w->withDialog("PushButton4", "Form4", [&](QDialog& d) { press(d, "PushButton4"); });
    // The missing sheet gives one message; the run still ends with "Done.".
    EXPECT_EQ(w->toolkit.messageTexts(), (QStringList{"Sheet does not exist", "Done."}));
    w->withDialog("RunReportButton", "RunReport", [&](QDialog& report) {
        const QTreeWidgetItem* row = report.findChild<QTreeWidget*>(QStringLiteral("Files"))->topLevelItem(0);
        // The first row of the Last Run report marks the file as failed and gives the missing
        // sheet's name as the reason.
        EXPECT_EQ(row->text(1), QStringLiteral("failed"));
        EXPECT_EQ(row->text(3), QStringLiteral("It has no sheet named \"Sheet1\"."));
    });
}

// Between markers

TEST_F(DialogsTest, BetweenMarkersWorkedExamples)
{
    struct Case {
        QStringList cells;
        QString start, end;
        QStringList rows;
    };
    // Each start marker takes the text up to the next end marker, and cells in a row meet with a
    // blank. For "a|b|c|d", the first bar gives b, and the next search begins after that start, so
    // the second bar gives c. "Coin Super x" has no end after its start. Case is ignored, and
    // empty texts, as in SuperCoin, are not listed.
    const Case cases[] = {
        {{"Super A", "Super B", "Coin"}, "Super", "Coin", {" A Super B ", " B "}},
        {{"Super Mario", "Coin"}, "Super", "Coin", {" Mario "}},
        {{"The rain in spain falls mainly on the plain."}, "p", "n", {"ai", "lai"}},
        {{"a|b|c|d"}, "|", "|", {"b", "c"}},
        {{"Coin Super x"}, "Super", "Coin", {}},
        {{"SUPER x coin"}, "super", "COIN", {" x "}},
        {{"SuperCoin"}, "Super", "Coin", {}},
        {{"abab"}, "ab", "b", {}}, // the end marker inside the start marker: nothing, quietly
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cells.join(QLatin1Char('|')).toStdString());
        // Each case gets its own file: one sheet S whose first row holds the case's cells from A1
        // on.
        const QString book = file(QStringLiteral("between%1.fods").arg(n++), {{QStringLiteral("S"), {c.cells}}});
        auto w = window();
        w->addFiles({book});
        w->withDialog("PushButton17", "Form2", [&](QDialog& d) {
            field(d, "Text1")->setText(c.start);
            field(d, "Text2")->setText(c.end);
            press(d, "PushButton4");
        });
        EXPECT_EQ(w->column("ListView2", 0), c.rows);
        EXPECT_EQ(w->toolkit.messageTexts(), QStringList{QStringLiteral("Done.")});
    }
}

TEST_F(DialogsTest, BetweenMarkersDuplicatesCaptionsAndSecondClicks)
{
    const QString book = file(QStringLiteral("twice.fods"), {{QStringLiteral("S"), {{"<x>", "<x>", "<y>"}}}});
    auto w = window();
    w->option("Check14")->setChecked(true);
    w->addFiles({book, book});
    QStringList captions;
    // Runs at each yield of the run. It records the header caption, which names the file being
    // read only while the run is in progress.
    w->toolkit.onYield = [&] {
        captions << w->child<QTreeWidget>("ListView2")->headerItem()->text(0);
        // A second click while the run yields starts nothing inside it.
        if (auto* d = w->form.findChild<QDialog*>(QStringLiteral("Form2")))
            press(*d, "PushButton4");
    };
    w->withDialog("PushButton17", "Form2", [&](QDialog& d) {
        field(d, "Text1")->setText(QStringLiteral("<"));
        field(d, "Text2")->setText(QStringLiteral(">"));
        press(d, "PushButton4");
        EXPECT_TRUE(d.isVisible()); // the dialog stays open after "Done."
    });
    w->toolkit.onYield = nullptr;
    // The duplicate test looks at the path column: every text between is added, beside its file.
    EXPECT_EQ(w->column("ListView2", 1), (QStringList{"x", "x", "y", "x", "x", "y"}));
    // With file names shown there are four columns; the first header reads "Results" rather than
    // the caption it had during the run.
    EXPECT_EQ(w->headers("ListView2"), (QStringList{"Results", "Extraction Results", "Sheet", "Cell"}));
    EXPECT_EQ(w->column("ListView2", 2), (QStringList{"S", "S", "S", "S", "S", "S"}));
    EXPECT_EQ(w->column("ListView2", 3), (QStringList{"A1", "B1", "C1", "A1", "B1", "C1"}));
    EXPECT_TRUE(captions.contains(QStringLiteral("Results - Looking at: ") + book));
    EXPECT_EQ(w->toolkit.messageTexts(), QStringList{QStringLiteral("Done.")});

    // One column, duplicates dropped: a text already listed (from any file or run) is not added again.
    w->option("Check14")->setChecked(false);
    w->child<QTreeWidget>("ListView2")->clear();
    // The dialog was only hidden, so its markers are still in the fields. Pressing run alone
    // repeats the search, and two runs over two files still list x and y once each.
    w->withDialog("PushButton17", "Form2", [&](QDialog& d) { press(d, "PushButton4"); });
    w->withDialog("PushButton17", "Form2", [&](QDialog& d) { press(d, "PushButton4"); });
    EXPECT_EQ(w->column("ListView2", 0), (QStringList{"x", "y"}));
}

TEST_F(DialogsTest, BetweenMarkersFieldsMessagesAndFailures)
{
    const QString book = file(QStringLiteral("sc.fods"), {{QStringLiteral("S"), {{"Super x Coin"}}}});
    {
        auto w = window();
        w->withDialog("PushButton17", "Form2", [&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Extract Between"));
            // An empty run gives the fill-out message. The sample fills the markers, the second
            // run finds no files, PushButton11 shows the help, and PushButton1 hides the dialog.
            press(d, "PushButton4");
            press(d, "PushButton2");
            press(d, "PushButton4");
            press(d, "PushButton11");
            press(d, "PushButton1");
        });
        // Hidden, not unloaded: the same dialog comes back with its fields.
        w->withDialog("PushButton17", "Form2", [&](QDialog& d) { EXPECT_EQ(field(d, "Text1")->text(), "Super"); });
        QStringList texts = w->toolkit.messageTexts();
        ASSERT_EQ(texts.size(), 3);
        EXPECT_EQ(texts[0], QStringLiteral("Fill out starting text (or character) and fill out ending text (or "
                                           "character)."));
        EXPECT_EQ(texts[1], QStringLiteral("No files added."));
        EXPECT_TRUE(texts[2].startsWith(QStringLiteral("If one of the files has this for content:\r\rThe rain in "
                                                       "spain falls mainly on the plain.\r\rand your input is: \rp\rn"
                                                       "\r\rthen \r\rai\rlai\r\rwill be extracted.\r\r")));
        // Counting the carriage returns checks the layout of the whole help text, not only its
        // opening.
        EXPECT_EQ(texts[2].count(QLatin1Char('\r')), 27);
        // The main window's PushButton19 shows the same help text as the dialog's help button.
        w->click("PushButton19");
        EXPECT_EQ(w->toolkit.messageTexts().last(), texts[2]);
    }
    // The markers come back at the next start; a missing file among good ones is reported and skipped.
    auto w = std::make_unique<Window>(dir.filePath(QStringLiteral("settings0.ini")));
    w->addFiles({dir.filePath(QStringLiteral("gone.ods")), book});
    w->withDialog("PushButton17", "Form2", [&](QDialog& d) {
        EXPECT_EQ(field(d, "Text2")->text(), QStringLiteral("Coin"));
        press(d, "PushButton4");
    });
    // Three reports for the missing file. The good file after it still gives its one text.
    EXPECT_EQ(reportedLines(w->toolkit.messageTexts()), (std::vector<int>{136, 138, 190}));
    EXPECT_EQ(w->column("ListView2", 0), QStringList{QStringLiteral(" x ")});
}

// Text sets

const QStringList kPoem{"A door just opened on a street--",        "   I, lost, was passing by--",
                        "An instant 's width of warmth disclosed", "   And wealth, and company.",
                        "The door as sudden shut, and I,",         "   I, lost, was passing by,--",
                        "Lost doubly, but by contrast most,",      "   Enlightening misery."};

// Each entry is queued as the toolkit's answer before the add button is pressed, so the prompt
// raised by that press takes it. That means one answer per press, in order.
void addEntries(Window& w, QDialog& d, const QStringList& entries)
{
    for (const QString& entry : entries) {
        w.toolkit.inputAnswers.push_back(entry);
        press(d, "PushButton2");
    }
}

TEST_F(DialogsTest, TextSetsWorkedExample)
{
    // Eight rows, each with one line of the poem in column A.
    const QString poem =
        file(QStringLiteral("poem.fods"),
             {{QStringLiteral("Poem"),
               {{kPoem[0]}, {kPoem[1]}, {kPoem[2]}, {kPoem[3]}, {kPoem[4]}, {kPoem[5]}, {kPoem[6]}, {kPoem[7]}}}});
    const QString copy = dir.filePath(QStringLiteral("copy.fods"));
    QFile::copy(poem, copy);
    const QStringList once{kPoem[1], kPoem[2], kPoem[4], kPoem[5], kPoem[7]};
    struct Case {
        bool keep, showFilename;
        QStringList entries;
        QStringList texts; // the extracted column
        int files;         // the poem, then its copy
    };
    const Case cases[] = {
        {false, false, {"i", "width", "misery"}, once, 1},
        {true,
         false,
         {"i", "width", "misery"},
         {kPoem[1], kPoem[2], kPoem[2], kPoem[4], kPoem[5], kPoem[7], kPoem[7]},
         1},
        {false, false, {"i", "width", "misery"}, once, 2},       // the second file adds nothing
        {false, true, {"i", "width", "misery"}, once + once, 2}, // once per file
        {false, false, {"WIDTH"}, {kPoem[2]}, 1},
        {false, false, {"and c"}, {kPoem[3]}, 1}, // two words, side by side, any case
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries.join(QLatin1Char(',')).toStdString());
        auto w = window();
        w->option("Check1")->setChecked(c.keep);
        w->option("Check14")->setChecked(c.showFilename);
        w->addFiles(QStringList{poem, copy}.mid(0, c.files));
        w->withDialog("PushButton18", "Form3", [&](QDialog& d) {
            addEntries(*w, d, c.entries);
            press(d, "PushButton4");
            EXPECT_FALSE(d.isVisible()); // the dialog closes itself at the end
        });
        EXPECT_EQ(w->column("ListView2", c.showFilename ? 1 : 0), c.texts);
        EXPECT_EQ(w->toolkit.messages.size(), 0u);
        EXPECT_EQ(w->toolkit.yields, 8 * c.files); // one per cell
        EXPECT_EQ(w->headers("ListView2").value(0), QStringLiteral("Results"));
        // The results list takes input again: a double-click removes a row.
        auto* results = w->child<QTreeWidget>("ListView2");
        const int rows = results->topLevelItemCount();
        const QRect first = results->visualItemRect(results->topLevelItem(0));
        QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, first.center());
        QTest::mouseDClick(results->viewport(), Qt::LeftButton, {}, first.center());
        // A double-click on a row removes exactly that row from the results.
        EXPECT_EQ(results->topLevelItemCount(), rows - 1);
    }
}

TEST_F(DialogsTest, TextSetsEntriesMessagesAndReopening)
{
    const QString book = file(QStringLiteral("sets.fods"), {{QStringLiteral("S"), {{"one two"}}}});
    auto w = window();
    w->withDialog("PushButton18", "Form3", [&](QDialog& d) {
        auto* combo = d.findChild<QComboBox*>(QStringLiteral("Combo1"));
        addEntries(*w, d, {QString(), QStringLiteral("one"), QStringLiteral(" "), QStringLiteral("gone")});
        // The empty answer is refused, but a lone blank is kept as an entry, which leaves one, a
        // blank and gone.
        EXPECT_EQ(combo->count(), 3); // an empty answer (or Cancel) adds nothing
        press(d, "PushButton1");      // nothing chosen: nothing removed
        EXPECT_EQ(combo->count(), 3);
        combo->setCurrentIndex(2);
        // Index 2 is "gone", the last entry added.
        press(d, "PushButton1");
        EXPECT_EQ(combo->count(), 2);
        press(d, "PushButton4"); // no files: the message, and the dialog stays
        EXPECT_TRUE(d.isVisible());
        press(d, "PushButton11");
        // PushButton3 hides the dialog, and its entries are still there at the next opening in the
        // same program run.
        press(d, "PushButton3");
    });
    w->addFiles({book});
    w->withDialog("PushButton18", "Form3", [&](QDialog& d) {
        auto* combo = d.findChild<QComboBox*>(QStringLiteral("Combo1"));
        EXPECT_EQ(combo->count(), 2); // the entries stay while the program runs
        press(d, "PushButton4");
    });
    EXPECT_EQ(w->column("ListView2", 0), QStringList{QStringLiteral("one two")}); // "one" and " " both match: once
    w->withDialog("PushButton18", "Form3", [&](QDialog& d) {
        // PushButton5 empties the entries, so the run that follows shows the fill-out message and
        // closes the dialog.
        press(d, "PushButton5");
        press(d, "PushButton4"); // no entries: the message, and the dialog closes
        EXPECT_FALSE(d.isVisible());
    });
    const QStringList texts = w->toolkit.messageTexts();
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts[0], QStringLiteral("No files added."));
    EXPECT_TRUE(texts[1].startsWith(QStringLiteral("A text set is a set of words or characters.\r\r")));
    // The help text includes a worked example on the poem, its lines given with their leading
    // blanks.
    EXPECT_TRUE(texts[1].contains(QStringLiteral("\r   I, lost, was passing by--\r")));
    EXPECT_TRUE(texts[1].endsWith(QStringLiteral("Results:\r\rI, lost, was passing by--\rAn instant 's width of warmth "
                                                 "disclosed\rThe door as suddent shut, and I,\rI, lost, was passing by,"
                                                 "--\rEnlightening misery.")));
    EXPECT_EQ(texts[2], QStringLiteral("Fill out combobox text to use to extract lines."));

    // A fresh start has no entries.
    auto again = window();
    again->withDialog("PushButton18", "Form3",
                      [&](QDialog& d) { EXPECT_EQ(d.findChild<QComboBox*>(QStringLiteral("Combo1"))->count(), 0); });
}

TEST_F(DialogsTest, ClosingTheMainWindowEndsTheProgramWithADialogOpen)
{
    auto w = window();
    w->withDialog("PushButton17", "Form2", [&](QDialog& d) {
        w->form.close();
        EXPECT_TRUE(w->form.isAppClosing());
        // ended counts the toolkit's end-of-program calls; one close gives exactly one.
        EXPECT_EQ(w->toolkit.ended, 1);
        // Once the program is closing, a dialog's close is no longer turned into hiding.
        QCloseEvent close;
        QCoreApplication::sendEvent(&d, &close);
        EXPECT_TRUE(close.isAccepted());
    });
}

// The command line gives what the window gives.

QStringList cliTexts(const QStringList& args)
{
    QProcess process;
    // Runs the binary at the path the TABULYNX_CLI macro gives and waits up to 300000 ms, five
    // minutes, for it to finish.
    process.start(QStringLiteral(TABULYNX_CLI), args);
    EXPECT_TRUE(process.waitForFinished(300000));
    QStringList texts;
    // Takes the quoted value of a line that ends with a "text" field and its closing brace. The
    // escaped \n sequences are turned back into line breaks so the texts can be compared with the
    // window's rows.
    static const QRegularExpression text(QStringLiteral("\"text\": \"(.*)\"\\}$"));
    for (const QString& line :
         QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        texts << text.match(line).captured(1).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    return texts;
}

TEST_F(DialogsTest, TheCommandLineGivesTheWindowsTexts)
{
    const QString runs = fixture(QStringLiteral("runs.ods"));
    const QString cells = fixture(QStringLiteral("cells.ods"));
    // Two rows of four cells each, so a text set can match cells across columns.
    const QString poem = file(QStringLiteral("poem.fods"), {{QStringLiteral("Poem"), {kPoem.mid(0, 4), kPoem.mid(4)}}});
    const QStringList files{runs, cells, poem};

    struct Case {
        const char* what;
        QStringList args; // before the files
        std::function<void(Window&)> run;
    };
    // The inner lambda captures by value, so the field name, button and text stay valid after
    // search returns and the case runs later.
    const auto search = [](const char* fieldName, const char* button, QString text) {
        return [=](Window& w) {
            w.field(fieldName)->setText(text);
            w.click(button);
        };
    };
    const Case cases[] = {
        {"cells", {"cells"}, [](Window& w) { w.click("PushButton3"); }},
        {"containing", {"--unique", "containing", "Tot"}, search("Text1", "PushButton2", QStringLiteral("Tot"))},
        {"without", {"without", "o"}, search("Text6", "PushButton16", QStringLiteral("o"))},
        {"location", {"location", "A1, b2"}, search("Text2", "PushButton8", QStringLiteral("A1, b2"))},
        {"block",
         {"block", "A1", "C3", "Block"},
         [](Window& w) {
             w.withDialog("PushButton4", "Form4", [](QDialog& d) {
                 field(d, "Text1")->setText(QStringLiteral("A1"));
                 field(d, "Text2")->setText(QStringLiteral("C3"));
                 field(d, "Text3")->setText(QStringLiteral("Block"));
                 press(d, "PushButton4");
             });
         }},
        {"between",
         {"between", "o", "t"},
         [](Window& w) {
             w.withDialog("PushButton17", "Form2", [](QDialog& d) {
                 field(d, "Text1")->setText(QStringLiteral("o"));
                 field(d, "Text2")->setText(QStringLiteral("t"));
                 press(d, "PushButton4");
             });
         }},
        {"sets",
         {"sets", "--text", "i", "--text", "width", "--text", "misery"},
         [](Window& w) {
             w.withDialog("PushButton18", "Form3", [&](QDialog& d) {
                 addEntries(w, d, {QStringLiteral("i"), QStringLiteral("width"), QStringLiteral("misery")});
                 press(d, "PushButton4");
             });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto w = window();
        // Check1 keeps duplicates. It is turned off only where the command line asks for --unique,
        // so the window and the command line both keep or both drop the same rows.
        w->option("Check1")->setChecked(!c.args.contains(QStringLiteral("--unique")));
        w->addFiles(files);
        c.run(*w);
        const QStringList window = w->column("ListView2", 0);
        // A case that lists nothing would match trivially, so each case must give at least one
        // text.
        EXPECT_FALSE(window.isEmpty());
        // The files follow the case's arguments on the command line.
        EXPECT_EQ(cliTexts(c.args + files), window);
    }
}

} // namespace
