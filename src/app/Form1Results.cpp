/*
 * The main window's handlers that act on the results list: clearing it, removing rows by a typed
 * text, saving it to a file, and copying it to the clipboard. Both save handlers use
 * askSaveFileName, which returns a path and the chosen filter, and that filter decides between the
 * with-origins CSV and the plain formats. Both removal handlers use removeResultsByText, which
 * picks row-level or result-level removal from the first row's sub-item count. Each handler runs
 * its actions through a base::Procedure labelled with kObject and its own name.
 */
#include "Form1.h"

#include "base/Paths.h"
#include "base/Procedure.h"
#include "results/Exports.h"
#include "results/ResultFilters.h"

#include <QProgressBar>
#include <QTreeWidget>

// The main window's handlers of the results list: pruning, saving and copying it.
namespace app {

using namespace base;

namespace {
// The object name given to every Procedure in this file, next to the handler's name.
const QString kObject = QStringLiteral("Form1");
// The save dialog's choice that writes every result with its file, sheet and cell.
constexpr int kWithOriginsFilter = 2;
} // namespace

// Asks for a save path and reports the chosen filter through withOrigins. It returns an empty name
// when the dialog gives no name, or when the file exists and the person answers anything but Yes.
QString Form1::askSaveFileName(bool* withOrigins)
{
    FileDialogRequest request;
    request.title = QStringLiteral("Save");
    request.filter =
        QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*|CSV with file, sheet and cell (*.csv)|*.csv|");
    request.save = true;
    int chosen = 0;
    request.chosenFilter = &chosen;
    QString name = toolkit_.fileDialog(request);
    *withOrigins = chosen == kWithOriginsFilter;
    if (name.isEmpty())
        return {};
    // The overwrite question is asked only for an existing file; answering No keeps that file
    // untouched and returns an empty name.
    if (FileExists(name) &&
        toolkit_.messageBox(QStringLiteral("Are you sure you wish to overwrite ") + name + QStringLiteral(" ?"),
                            YesNo) != AnswerYes)
        return {};
    return name;
}

void Form1::PushButton9_Click()
{
    Procedure p{toolkit_, kObject, QStringLiteral("PushButton9_Click")};
    // Empties the whole list at once, with no confirmation.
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

// With containing true, rows that hold the answer are removed; with false, rows that lack it are
// removed.
void Form1::removeResultsByText(const QString& handler, const QString& prompt, bool containing)
{
    withAnswer(
        handler, [&] { return toolkit_.inputBox(prompt, kAppTitle, QString()); },
        [&](Procedure& p, const QString& answer) {
            // An empty list shows a message and stops, and no removal is attempted.
            if (p.test(106, [&] { return resultsList_->rowCount() == 0; })) {
                p.step(118, [&] { toolkit_.messageBox(QStringLiteral("There are no results to remove."), OkOnly); });
                return 120;
            }
            int subItems = 0;
            // The first row's sub-item count picks the remover: 0 uses the Items variants and 1
            // uses the Results variants. Any other count removes nothing, and at most one of the
            // two tests can pass.
            p.assign(108, subItems, [&] { return resultsList_->subItemCount(0); });
            if (p.test(110, [&] { return subItems == 0; }))
                p.step(112, [&] {
                    containing ? results::RemoveItemsContaining(*resultsList_, answer)
                               : results::RemoveItemsNotContaining(*resultsList_, answer);
                });
            if (p.test(114, [&] { return subItems == 1; }))
                p.step(116, [&] {
                    containing ? results::RemoveResultsContaining(*resultsList_, answer)
                               : results::RemoveResultsNotContaining(*resultsList_, answer);
                });
            return 120;
        });
}

// Saves in the with-origins CSV or the spaced text layout; the spaced writer also receives this
// window.
void Form1::PushButton6_Click()
{
    bool withOrigins = false;
    withAnswer(
        QStringLiteral("PushButton6_Click"), [&] { return askSaveFileName(&withOrigins); },
        [&](Procedure& p, const QString& name) {
            p.step(106, [&] {
                withOrigins ? results::SaveWithOrigins(*resultsList_, name, toolkit_)
                            : results::SaveListviewProperlySpaced(*resultsList_, name, this, toolkit_);
            });
            return 108;
        });
}

// Unless the with-origins filter was chosen, the whole list is written to the file as one
// comma-delimited line.
void Form1::PushButton12_Click()
{
    bool withOrigins = false;
    withAnswer(
        QStringLiteral("PushButton12_Click"), [&] { return askSaveFileName(&withOrigins); },
        [&](Procedure& p, const QString& name) {
            if (withOrigins) {
                p.step(106, [&] { results::SaveWithOrigins(*resultsList_, name, toolkit_); });
                return 112;
            }
            // The file is created before the line is built, and it is written and closed together
            // in a later step.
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
    // Shown only after the copy step, to tell the person how to paste.
    p.step(102, [&] {
        toolkit_.messageBox(QStringLiteral("Results have been copied to the clipboard.\r\rClick a text area where you "
                                           "normally type and press Ctrl+V to paste the clipboard."),
                            OkOnly);
    });
}

} // namespace app
