// Filling the input list in the window: the folder scan, drops from the desktop, the reorder drag
// and the sample files.
#include "MainWindow.h"
#include "app/InputListMouse.h"
#include "app/WindowSetup.h"
#include "filelist/Samples.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Creates an empty file at path, making any missing parent folders first. Opening with WriteOnly
// creates the file, and the QFile destructor closes it, leaving it with zero bytes. A failed open
// fails the current test, but ASSERT_TRUE only returns from touch, so the caller carries on.
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

// The exact question the folder scan asks first. The two carriage returns are part of the compared
// text, so changing the line breaks in the prompt breaks the comparison.
const QString kPrompt = QStringLiteral(
    "Enter file extension to load:\r\r(* for all files, txt for all txt files, doc for all doc files, etc.)");

// Gives each test a fresh temporary folder holding a small tree. Two .ods files differ only in
// extension case; beside them are a text file, a name starting with "~$", a dot-file and one file
// in a subfolder. Together they show matching by extension, the skipping of "~" and hidden names,
// and the descent into subfolders.
class FileListTest : public ::testing::Test {
protected:
    // Rebuilds the tree under dir/tree before every test. QTemporaryDir deletes its folder when
    // the fixture is destroyed, so no test sees files left by another.
    void SetUp() override
    {
        for (const char* file : {"one.ods", "Two.ODS", "notes.txt", "~$lock.ods", ".hidden.ods", "sub/three.ods"})
            touch(tree(file));
    }
    // The settings file sits in the same temporary folder, so every Window starts without a stored
    // Extension, LastFolder or Snapshot unless the test writes one itself.
    QString settingsFile() const { return dir.filePath(QStringLiteral("settings.ini")); }
    // The first character of name decides the result: an empty name gives the tree root, any other
    // gives a path below it. For example, tree("sub/three.ods") gives <dir>/tree/sub/three.ods.
    QString tree(const char* name = "") const
    {
        const QString path = dir.filePath(QStringLiteral("tree"));
        return *name ? path + QLatin1Char('/') + QLatin1String(name) : path;
    }
    QTemporaryDir dir;
};

// Drives a full scan through the toolkit's scripted answers, then a second scan of the same
// folder.
TEST_F(FileListTest, FolderScanAsksForTheExtensionAndTheFolderAndRemembersBoth)
{
    Window w(settingsFile());
    w.toolkit.inputAnswers = {QStringLiteral("ods")};
    w.toolkit.folderAnswers = {tree()};
    // busy latches to true once any yield sees the hourglass. This proves the scan showed it at
    // least once, even though the pointer is back to default by the end.
    bool busy = false;
    w.toolkit.onYield = [&] {
        busy = busy || w.form.pointer() == extract::Pointer::Hourglass;
        w.click("PushButton7"); // clearing waits while the hourglass shows
    };
    w.click("PushButton5");
    EXPECT_EQ(w.toolkit.inputPrompts, QStringList{kPrompt});
    // Each picker call records its title and then its starting folder. The starting folder is
    // empty here because no LastFolder has been stored yet.
    EXPECT_EQ(w.toolkit.folderBrowsers, (QStringList{QStringLiteral("Please select folder:"), QString()}));
    // Within a folder, names come in case-insensitive order, and the subfolder's files come after
    // its own. "~$lock.ods", ".hidden.ods" and notes.txt are left out, and "Two.ODS" matches the
    // lower-case answer "ods". The list still holds all three, so the Clear List click from the
    // yield hook had no effect.
    EXPECT_EQ(w.column("ListView1", 0), (QStringList{tree("one.ods"), tree("Two.ODS"), tree("sub/three.ods")}));
    EXPECT_TRUE(busy);
    EXPECT_EQ(w.form.pointer(), extract::Pointer::Default);
    EXPECT_EQ(w.settings.read(QStringLiteral("Extension")), QStringLiteral("ods"));
    EXPECT_EQ(w.settings.read(QStringLiteral("LastFolder")), tree());
    EXPECT_TRUE(w.toolkit.messages.empty());

    // The same folder again, every file: everything is added again, the picker opens on it.
    w.toolkit.onYield = nullptr;
    // "*" matches every extension, so notes.txt joins in, sorted before one.ods. The four new rows
    // are appended after the earlier three, and repeated paths are not dropped.
    w.toolkit.inputAnswers = {QStringLiteral("*")};
    w.toolkit.folderAnswers = {tree()};
    w.click("PushButton5");
    EXPECT_EQ(w.toolkit.folderBrowsers.last(), tree());
    EXPECT_EQ(w.column("ListView1", 0),
              (QStringList{tree("one.ods"), tree("Two.ODS"), tree("sub/three.ods"), tree("notes.txt"), tree("one.ods"),
                           tree("Two.ODS"), tree("sub/three.ods")}));
    EXPECT_EQ(w.settings.read(QStringLiteral("Extension")), QStringLiteral("*"));
}

// A null answer to the extension question stops before the folder picker opens and leaves the
// stored extension as it was. A cancelled folder picker still stores the new extension, but leaves
// LastFolder unchanged.
TEST_F(FileListTest, CancelAtEitherPromptAddsNothing)
{
    Window w(settingsFile());
    w.settings.write(QStringLiteral("Extension"), QStringLiteral("txt"));
    w.settings.write(QStringLiteral("LastFolder"), QStringLiteral("/somewhere"));
    w.toolkit.inputAnswers = {QString()};
    w.click("PushButton5");
    EXPECT_EQ(w.settings.read(QStringLiteral("Extension")), QStringLiteral("txt"));
    EXPECT_TRUE(w.toolkit.folderBrowsers.isEmpty());

    // The answer is kept even when the folder picker is cancelled afterwards.
    w.toolkit.inputAnswers = {QStringLiteral("ODS")};
    w.toolkit.folderAnswers = {QString()};
    w.click("PushButton5");
    // The picker opens on "/somewhere", the LastFolder written before the first click, since
    // cancelling the extension question did not touch it.
    EXPECT_EQ(w.toolkit.folderBrowsers, (QStringList{QStringLiteral("Please select folder:"), "/somewhere"}));
    EXPECT_EQ(w.settings.read(QStringLiteral("Extension")), QStringLiteral("ODS"));
    EXPECT_EQ(w.settings.read(QStringLiteral("LastFolder")), QStringLiteral("/somewhere"));
    // No rows and the default pointer show that a cancelled picker returns without leaving the
    // hourglass up.
    EXPECT_EQ(w.child<QTreeWidget>("ListView1")->topLevelItemCount(), 0);
    EXPECT_EQ(w.form.pointer(), extract::Pointer::Default);
    EXPECT_TRUE(w.toolkit.messages.empty());
}

// Drops, as the desktop delivers them: a list of file addresses.

bool offer(QWidget* target, const QMimeData& data, QEvent::Type type)
{
    // All three kinds of event are built at the same point with a copy action, but only the one
    // matching type is sent. Each refers to data, which the caller keeps alive while the
    // synchronous sendEvent runs.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QDragMoveEvent move(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QEvent* event = type == QEvent::DragEnter  ? static_cast<QEvent*>(&enter)
                    : type == QEvent::DragMove ? static_cast<QEvent*>(&move)
                                               : static_cast<QEvent*>(&drop);
    // A QEvent starts out accepted, so without this reset every offer would report true. After it,
    // the return value is whatever the target decided at that stage.
    event->setAccepted(false);
    QCoreApplication::sendEvent(target, event);
    return event->isAccepted();
}

// Drops four addresses: a loose file outside the tree, the subfolder, the tree root written with a
// trailing slash, and a path that does not exist.
TEST_F(FileListTest, DroppedFilesAndFoldersAreAppendedInDropOrder)
{
    Window w(settingsFile());
    QWidget* viewport = w.child<QTreeWidget>("ListView1")->viewport();
    // loose.png lies outside the tree and has an extension no scan asked for. It shows that a
    // dropped file is taken whatever its type.
    touch(dir.filePath(QStringLiteral("loose.png")));
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(dir.filePath(QStringLiteral("loose.png"))), QUrl::fromLocalFile(tree("sub")),
                   QUrl::fromLocalFile(tree() + QLatin1Char('/')), QUrl::fromLocalFile(dir.filePath("gone.ods"))});
    // Enter and move must both be accepted, or a real desktop drag would never get as far as the
    // drop.
    EXPECT_TRUE(offer(viewport, files, QEvent::DragEnter));
    EXPECT_TRUE(offer(viewport, files, QEvent::DragMove));
    // The subfolder is expanded first and the root second, so sub/three.ods appears twice: rows
    // follow drop order, not folder order. The trailing slash on the root makes no difference to
    // the paths produced.
    EXPECT_TRUE(offer(viewport, files, QEvent::Drop));
    // A file as dropped, unchecked; a folder's every file below it, "~" and hidden files left out.
    EXPECT_EQ(w.column("ListView1", 0),
              (QStringList{dir.filePath("loose.png"), tree("sub/three.ods"), tree("notes.txt"), tree("one.ods"),
                           tree("Two.ODS"), tree("sub/three.ods"), dir.filePath("gone.ods")}));
    EXPECT_TRUE(w.toolkit.messages.empty());
    EXPECT_EQ(w.form.pointer(), extract::Pointer::Default);

    // Text, or addresses that are no files, are refused before they can be dropped.
    QMimeData text;
    text.setText(QStringLiteral("/etc/passwd"));
    QMimeData web;
    web.setUrls({QUrl(QStringLiteral("https://example.org/book.ods"))});
    // A plain text naming a path and a web address are each refused at both enter and move. No
    // drop is ever sent for them.
    for (const QMimeData* refused : {&text, &web}) {
        EXPECT_FALSE(offer(viewport, *refused, QEvent::DragEnter));
        EXPECT_FALSE(offer(viewport, *refused, QEvent::DragMove));
    }
}

// The reorder drag, with real mouse events on the shown list.
class ReorderTest : public FileListTest {
protected:
    // Builds the window on the heap only after the base fixture's files exist. It then shows it
    // and waits until it is exposed, because the mouse positions come from visualItemRect and need
    // real geometry.
    void SetUp() override
    {
        FileListTest::SetUp();
        w = std::make_unique<Window>(settingsFile());
        list = w->child<QTreeWidget>("ListView1");
        w->form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w->form));
    }
    // Adds each row through the Add button, queueing one file-dialog answer per click so the
    // dialog hands back exactly that text. The rows therefore need not be real files.
    void fill(const QStringList& rows)
    {
        for (const QString& row : rows) {
            w->toolkit.fileDialogAnswers.push_back([row](const base::FileDialogRequest&) { return row; });
            w->click("PushButton1");
        }
    }
    // On the row, within the visible part of the list (its column may be wider than the list).
    QPoint at(int row) const
    {
        // x is clamped to half the viewport width so the point lies on the row even when the
        // column is wider than the visible area; y is the row's centre. For example, a row centred
        // at x=900 in a 400-pixel-wide viewport gives x=200.
        const QPoint centre = list->visualItemRect(list->topLevelItem(row)).center();
        return {std::min(centre.x(), list->viewport()->width() / 2), centre.y()};
    }
    void press(QPoint position) { QTest::mousePress(list->viewport(), Qt::LeftButton, {}, position); }
    void moveTo(QPoint position)
    {
        // Builds the move by hand so it can report the left button as held, as during a real drag.
        // The global position is mapped from viewport coordinates.
        QMouseEvent move(QEvent::MouseMove, position, list->viewport()->mapToGlobal(position), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &move);
    }
    void release(QPoint position) { QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, position); }
    QStringList rows() const { return w->column("ListView1", 0); }

    // w is held by pointer so SetUp can build it after the files exist. list is a non-owning
    // pointer into w's widget tree and is valid only while w lives.
    std::unique_ptr<Window> w;
    QTreeWidget* list = nullptr;
};

// Moving one row at a time from 0 to 2 carries "a" down through each row, giving b, c, a. Pressing
// row 0 and moving straight to row 2, without passing row 1, swaps the two ends instead: b, c, a
// becomes a, c, b, and the carried row and the current item are then row 2.
TEST_F(ReorderTest, ASlowDragCarriesTheRowAJumpSwapsTheEnds)
{
    fill({"a", "b", "c"});
    press(at(0));
    EXPECT_TRUE(w->form.inputListMouse().isDragging());
    EXPECT_EQ(list->viewport()->cursor().shape(), Qt::DragMoveCursor); // no drag.ico beside the tests
    moveTo(at(1));
    moveTo(at(2));
    release(at(2));
    EXPECT_EQ(rows(), (QStringList{"b", "c", "a"}));
    EXPECT_FALSE(w->form.inputListMouse().isDragging());
    // After the release the viewport's own cursor is unset again, so the pointer falls back to the
    // one it inherits.
    EXPECT_FALSE(list->viewport()->testAttribute(Qt::WA_SetCursor));

    press(at(0));
    moveTo(at(2));
    release(at(2));
    EXPECT_EQ(rows(), (QStringList{"a", "c", "b"}));
    EXPECT_EQ(w->form.inputListMouse().draggedRow(), 2);
    EXPECT_EQ(list->currentItem(), list->topLevelItem(2));
}

TEST_F(ReorderTest, EqualPathsStayAndTheDraggedRowOutlivesTheRelease)
{
    fill({"same", "same", "other"});
    press(at(0));
    // Moving onto a row that holds an equal path changes nothing, and the carried row stays at 0.
    moveTo(at(1));
    EXPECT_EQ(rows(), (QStringList{"same", "same", "other"}));
    EXPECT_EQ(w->form.inputListMouse().draggedRow(), 0);
    moveTo(at(2)); // the dragged row is still the first: a jump
    release(at(2));
    EXPECT_EQ(rows(), (QStringList{"other", "same", "same"}));

    // A press below the last row starts no new drag, so the moves carry the row dragged last.
    const QPoint below = at(2) + QPoint(0, 3 * list->visualItemRect(list->topLevelItem(2)).height());
    press(below);
    moveTo(at(1));
    moveTo(at(0));
    release(at(0));
    // Starting from other, same, same with row 2 still carried: the move onto row 1 meets an equal
    // path and does nothing. The move onto row 0 is a jump and swaps the ends back.
    EXPECT_EQ(rows(), (QStringList{"same", "same", "other"}));

    // Moving without a press only resets the pointer; a removed row is no longer carried.
    moveTo(at(2));
    EXPECT_EQ(rows(), (QStringList{"same", "same", "other"}));
    ASSERT_EQ(w->form.inputListMouse().draggedRow(), 0);
    list->setCurrentItem(list->topLevelItem(0));
    // Deleting the carried row resets draggedRow to -1, rather than leaving it pointing at the row
    // that moved up into its place.
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(rows(), (QStringList{"same", "other"}));
    EXPECT_EQ(w->form.inputListMouse().draggedRow(), -1);
}

TEST_F(ReorderTest, TheListScrollsNearItsOwnEdges)
{
    QStringList many;
    // 200 zero-padded rows, row 000 to row 199, so the list must scroll, and the names compare as
    // text in their numeric order.
    for (int i = 0; i < 200; ++i)
        many << QStringLiteral("row %1").arg(i, 3, 10, QLatin1Char('0'));
    fill(many);
    // The row at the viewport's lower edge, two pixels up. The ASSERT makes sure at least two rows
    // fit, so the drag has somewhere to go.
    const int lastShown = list->indexAt(QPoint(5, list->viewport()->height() - 2)).row();
    ASSERT_GT(lastShown, 0);
    press(at(0));
    for (int row = 1; row <= lastShown; ++row)
        moveTo(at(row));
    // The row below the last one in view has come into view.
    EXPECT_GT(list->indexAt(QPoint(5, list->viewport()->height() - 2)).row(), lastShown);
    release(at(lastShown));
    // Step by step, row 000 was carried down to the row that was last in view. Being near the
    // lower edge scrolled the view without breaking the carry.
    EXPECT_EQ(rows().at(lastShown), QStringLiteral("row 000"));
}

TEST_F(FileListTest, TheShippedPointerImages)
{
    // Given the source data folder, the window loads its pointer images from there, rather than
    // using the standard fallback shape seen in the other reorder tests.
    Window w(settingsFile(), QStringLiteral(TABULYNX_SOURCE_DIR "/data"));
    auto* list = w.child<QTreeWidget>("ListView1");
    w.addFiles({"a", "b"});
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(0)).center());
    // The press shows a 32 by 32 bitmap cursor; the release unsets it again just as it does with
    // the fallback.
    EXPECT_EQ(list->viewport()->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(list->viewport()->cursor().pixmap().size(), QSize(32, 32));
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(0)).center());
    EXPECT_FALSE(list->viewport()->testAttribute(Qt::WA_SetCursor));
    // The buttons' hand points with its fingertip, where the cursor file puts its hot spot.
    EXPECT_EQ(app::loadCursorFile(QStringLiteral(TABULYNX_SOURCE_DIR "/data/HAND-M.CUR")).hotSpot(), QPoint(11, 3));
}

TEST_F(ReorderTest, MovingOverEitherListUndoesTheButtonsPointer)
{
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(w->child<QPushButton>("PushButton3"), &enter);
    ASSERT_EQ(w->form.pointer(), extract::Pointer::Custom);
    moveTo(QPoint(5, 5));
    EXPECT_EQ(w->form.pointer(), extract::Pointer::Default);
    QCoreApplication::sendEvent(w->child<QPushButton>("PushButton3"), &enter);
    QTest::mouseMove(w->child<QTreeWidget>("ListView2")->viewport(), QPoint(5, 5));
    EXPECT_EQ(w->form.pointer(), extract::Pointer::Default);
}

// The samples: recorded at the first start, loaded by the button.
class SamplesTest : public FileListTest {
protected:
    // Adds three sample files under dir/Samples after the base tree. Each Window here is given dir
    // as its data folder, so it looks for Samples there.
    void SetUp() override
    {
        FileListTest::SetUp();
        for (const char* name : {"Budget.ods", "Poem.ods", "Sales.ods"})
            touch(samples(name));
    }
    QString samples(const char* name) const { return dir.filePath(QStringLiteral("Samples/")) + QLatin1String(name); }
};

// The exact Yes/No question that every click of the sample button asks.
const QString kQuestion =
    QStringLiteral("Would you like this software to open the folder where these sample files are stored (so that you "
                   "can view them before working with them)?");

TEST_F(SamplesTest, TheFirstStartRecordsThemAndTheButtonAddsThemOnce)
{
    {
        // Building the first Window on a fresh settings file records the sample paths in the
        // Snapshot setting, joined with "|" in name order. UnscrambleText with kSampleKey must
        // give that string back, using a throwaway toolkit.
        Window first(settingsFile(), dir.path());
        ScriptedToolkit plain;
        EXPECT_EQ(
            filelist::UnscrambleText(first.settings.read(QStringLiteral("Snapshot")), filelist::kSampleKey, plain),
            samples("Budget.ods") + "|" + samples("Poem.ods") + "|" + samples("Sales.ods"));
    }
    // Later.ods exists only after the snapshot, so it must not appear when the button adds the
    // samples.
    touch(samples("Later.ods"));
    Window w(settingsFile(), dir.path());
    // Two clicks, answered No then Yes. The three files are added only once though the button was
    // clicked twice. The question is asked each time, and only the Yes opens the Samples folder.
    w.toolkit.messageAnswers = {base::AnswerNo, base::AnswerYes};
    w.click("PushButton21");
    w.click("PushButton21");
    const QStringList all{samples("Budget.ods"), samples("Poem.ods"), samples("Sales.ods")};
    EXPECT_EQ(w.column("ListView1", 0), all);
    EXPECT_EQ(w.toolkit.messageTexts(), (QStringList{kQuestion, kQuestion}));
    EXPECT_EQ(w.toolkit.messages.at(0).style, base::YesNo);
    EXPECT_EQ(w.toolkit.opened, QStringList{dir.filePath(QStringLiteral("Samples"))});

    // One removed from the list comes back; one deleted from the disk does not.
    auto* list = w.child<QTreeWidget>("ListView1");
    // Removes the first row twice, Budget and then Poem, leaving Sales. With Poem then deleted
    // from the disk, the next click brings back only Budget, appended after Sales. The No answer
    // opens nothing more.
    for (int removed = 0; removed < 2; ++removed) {
        list->setCurrentItem(list->topLevelItem(0));
        QTest::keyClick(list, Qt::Key_Delete);
    }
    QFile::remove(samples("Poem.ods"));
    w.toolkit.messageAnswers = {base::AnswerNo};
    w.click("PushButton21");
    EXPECT_EQ(w.column("ListView1", 0), (QStringList{samples("Sales.ods"), samples("Budget.ods")}));
    EXPECT_EQ(w.toolkit.opened.size(), 1);

    // Where no program opens folders, the person is told where the samples are.
    w.toolkit.opens = false;
    w.toolkit.messageAnswers = {base::AnswerYes};
    w.click("PushButton21");
    EXPECT_EQ(w.toolkit.messageTexts().last(),
              QStringLiteral("No program on this computer opens folders, so the folder could not be shown. The "
                             "sample files are in:\r\r") +
                  dir.filePath(QStringLiteral("Samples")));
}

TEST_F(SamplesTest, WithoutAnyTheButtonStillAsks)
{
    // With the Samples folder removed before the first start, no snapshot is stored. The button
    // still asks its question and adds nothing.
    QDir(dir.filePath(QStringLiteral("Samples"))).removeRecursively();
    Window w(settingsFile(), dir.path());
    EXPECT_TRUE(w.settings.read(QStringLiteral("Snapshot")).isEmpty());
    w.toolkit.messageAnswers = {base::AnswerNo};
    w.click("PushButton21");
    EXPECT_EQ(w.child<QTreeWidget>("ListView1")->topLevelItemCount(), 0);
    EXPECT_EQ(w.toolkit.messageTexts(), QStringList{kQuestion});
}

} // namespace
