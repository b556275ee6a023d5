/*
 * Tests the main window's results list from end to end. Most tests build a Window on a settings
 * file in the fixture's temporary folder, add the runs fixture through the scripted open dialog,
 * and then run a search with PushButton3 or with Return in a field. They then check the list rows,
 * the count label and what the scripted toolkit recorded: started programs, the clipboard and
 * messages. One test calls office::jumpMark and office::openAtCell directly, without a window.
 */
#include "MainWindow.h"
#include "app/ResultsActions.h"
#include "office/OpenAtCell.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// The expected counts below, such as "10 results, 1 file", depend on the contents of this fixture
// file.
const QString kRuns = fixture(QStringLiteral("runs.ods"));

class ResultsWindowTest : public ::testing::Test {
protected:
    // Each test gets its own QTemporaryDir, so settings saved by one test never reach another.
    QString settingsFile() const { return dir.filePath(QStringLiteral("settings.ini")); }
    // An office program folder, with or without the plug-in that lets it show windows.
    QString officeFolder(bool withWindows)
    {
        // The two flags map to different folder names, so one test can use both kinds; calling
        // again with the same flag reuses the folder, since mkpath also succeeds when the folder
        // exists.
        const QString folder = dir.filePath(withWindows ? QStringLiteral("office") : QStringLiteral("nogui"));
        QDir().mkpath(folder);
        if (withWindows) {
            QFile plugIn(folder + QStringLiteral("/libvclplug_genlo.so"));
            EXPECT_TRUE(plugIn.open(QIODevice::WriteOnly));
        }
        return folder;
    }
    // Selects the first row whose result text is the text.
    static void select(QTreeWidget* list, const QString& text)
    {
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            if (list->topLevelItem(row)->text(0) == text) {
                list->setCurrentItem(list->topLevelItem(row));
                return;
            }
        ADD_FAILURE() << "no row " << text.toStdString();
    }
    static QString count(Window& w)
    {
        // Without this call the label could still show an earlier count when it is read.
        QCoreApplication::processEvents(); // the count follows a burst of rows once
        return w.child<QLabel>("ResultsCount")->text();
    }
    QTemporaryDir dir;
};

TEST_F(ResultsWindowTest, OpenAtCellCopyAndRemoveActOnTheSelectedResult)
{
    Window w(settingsFile());
    w.form.setOfficeProgramDir(officeFolder(true));
    w.addFiles({kRuns});
    w.click("PushButton3");
    auto* list = w.child<QTreeWidget>("ListView2");
    EXPECT_EQ(count(w), QStringLiteral("10 results, 1 file"));

    // Ctrl+Return opens the file in the office's own window, at the result's sheet and cell.
    select(list, QStringLiteral("Xmas"));
    // The toolkit records the command instead of running it, so the whole argument list can be
    // compared.
    QTest::keyClick(list, Qt::Key_Return, Qt::ControlModifier);
    // ASSERT stops the test here, so started[0] below is only read when it exists.
    ASSERT_EQ(w.toolkit.started.size(), 1);
    EXPECT_EQ(w.toolkit.started[0],
              (QStringList{officeFolder(true) + QStringLiteral("/soffice"), QStringLiteral("--nologo"),
                           office::fileUrl(kRuns) + QStringLiteral("#$'Q'.C2")}));

    // The context menu offers the same, then copying and removing.
    std::unique_ptr<QMenu> menu(w.form.resultsActions().contextMenu());
    // The menu is owned and deleted by the unique_ptr; its actions are compared by text in order,
    // so indices 1 and 2 below are Copy and Remove, acting on the current "Xmas" row.
    QStringList actions;
    for (const QAction* action : menu->actions())
        actions << action->text();
    EXPECT_EQ(actions, (QStringList{"Open at cell", "Copy", "Remove"}));
    menu->actions()[1]->trigger();
    EXPECT_EQ(w.toolkit.clipboard, QStringLiteral("Xmas"));
    // Removing one row drops the count from 10 to 9, and the later Delete drops it to 8.
    menu->actions()[2]->trigger();
    EXPECT_FALSE(w.column("ListView2", 0).contains(QStringLiteral("Xmas")));
    EXPECT_EQ(count(w), QStringLiteral("9 results, 1 file"));

    // Delete removes the selected result, as in the file list.
    select(list, QStringLiteral("abc"));
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_FALSE(w.column("ListView2", 0).contains(QStringLiteral("abc")));
    EXPECT_EQ(count(w), QStringLiteral("8 results, 1 file"));

    // An office installed without windows says so instead of starting.
    w.form.setOfficeProgramDir(officeFolder(false));
    select(list, QStringLiteral("TOTAL"));
    // The keypad Enter with Ctrl is handled like Ctrl+Return; started stays at one entry, because
    // a message is shown instead of a new start.
    QTest::keyClick(list, Qt::Key_Enter, Qt::ControlModifier);
    EXPECT_EQ(w.toolkit.started.size(), 1);
    ASSERT_FALSE(w.toolkit.messages.empty());
    EXPECT_TRUE(
        w.toolkit.messages.back().text.startsWith(QStringLiteral("The office installed here cannot show windows")));
}

TEST_F(ResultsWindowTest, TheJumpMarkQuotesTheSheetAsTheOfficeReadsIt)
{
    const struct {
        const char* sheet;
        const char* cell;
        const char* mark;
    } cases[] = {
        {"Q", "C2", "$'Q'.C2"},
        {"It's 50% done", "C2", "$'It''s 50% done'.C2"},
        {"Sheet1", "B1:D4", "$'Sheet1'.B1:D4"},
        {"", "", ""}, // a text from several cells: the file alone
    };
    // The sheet name is quoted with single quotes, any inner quote is doubled, and a $ prefix and
    // a dot before the cell are added, so "It's 50% done" with "C2" gives "$'It''s 50% done'.C2".
    for (const auto& c : cases)
        EXPECT_EQ(office::jumpMark(QString::fromUtf8(c.sheet), QString::fromUtf8(c.cell)), QString::fromUtf8(c.mark))
            << c.sheet;
    const office::VisibleOpen open = office::openAtCell(officeFolder(true), QStringLiteral("/a b/c#d.ods"),
                                                        QStringLiteral("It's 50% done"), QStringLiteral("C2"));
    // In the URL a space becomes %20, a # in the path becomes %23 and % becomes %25, in the path
    // and in the mark alike; the # that joins the file to the mark and the quotes stay literal.
    EXPECT_EQ(open.arguments.last(), QStringLiteral("file:///a%20b/c%23d.ods#$'It''s%2050%25%20done'.C2"));
}

TEST_F(ResultsWindowTest, TheSheetAndCellAreInViewInEitherLayout)
{
    Window w(settingsFile());
    w.form.show();
    w.form.resize(1024, 700); // the smallest screen the window is made for
    w.addFiles({kRuns});
    w.click("PushButton3");
    auto* list = w.child<QTreeWidget>("ListView2");
    // Check14 switches the layout, and both states are checked on the same window.
    for (bool besideFile : {false, true}) {
        w.option("Check14")->setChecked(besideFile);
        const QHeaderView* header = list->header();
        // The "Cell" column is expected to be the last one in both layouts.
        const int cell = header->count() - 1;
        EXPECT_EQ(list->headerItem()->text(cell), QStringLiteral("Cell"));
        // The right edge of the Cell column must lie within the viewport, so it is in view without
        // scrolling.
        EXPECT_LE(header->sectionViewportPosition(cell) + header->sectionSize(cell), list->viewport()->width())
            << besideFile;
        // The result column is index 1 when the file column is beside it, and 0 otherwise.
        EXPECT_GT(header->sectionSize(besideFile ? 1 : 0), 50) << besideFile; // the result has room
    }
}

TEST_F(ResultsWindowTest, ReturnInAFieldRunsItsMode)
{
    Window w(settingsFile());
    w.addFiles({kRuns});
    w.field("Text1")->setText(QStringLiteral("Tot"));
    QTest::keyClick(w.field("Text1"), Qt::Key_Return);
    EXPECT_EQ(w.column("ListView2", 0), (QStringList{"Total 5", "A Tot"}));

    w.click("PushButton9");
    w.field("Text6")->setText(QStringLiteral("o"));
    QTest::keyClick(w.field("Text6"), Qt::Key_Return);
    EXPECT_EQ(w.column("ListView2", 0), (QStringList{"TOTAL", " ", "Xmas", "abc"}));

    w.click("PushButton9");
    w.field("Text2")->setText(QStringLiteral("C2"));
    QTest::keyClick(w.field("Text2"), Qt::Key_Enter);
    EXPECT_EQ(w.column("ListView2", 0), (QStringList{"P!C2 ", "Q!C2 Xmas"}));
    // The whole message list is compared, so one message too many or too few fails the test.
    EXPECT_EQ(w.toolkit.messageTexts(), (QStringList{"Done.", "Done."}));
}

TEST_F(ResultsWindowTest, AReopenedDialogIsCentredOnTheWindow)
{
    Window w(settingsFile());
    w.form.restoreWindowGeometry(); // within the screen, where a dialog can be centred on it
    w.form.show();
    QPoint first;
    // The same dialog is opened twice, and each opening is checked while it is shown modally.
    for (int opening = 0; opening < 2; ++opening)
        w.withDialog("PushButton17", "Form2", [&](QDialog& d) {
            const QPoint centre = d.frameGeometry().center();
            // Within what the window manager's frame, guessed before it is drawn, may shift it.
            EXPECT_LE((centre - w.form.frameGeometry().center()).manhattanLength(), 32);
            // The first opening stores the position, and the second must match it exactly.
            if (opening == 0)
                first = d.pos();
            else
                EXPECT_EQ(d.pos(), first);
        });
}

} // namespace
