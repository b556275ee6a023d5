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
const QString kObject = QStringLiteral("Form1");

// Asks for a file to save to, and whether to overwrite it when it exists; empty when the person
// cancelled or declined.
QString askSaveFileName(Toolkit& toolkit)
{
    FileDialogRequest request;
    request.title = QStringLiteral("Save");
    request.filter = QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*|");
    request.save = true;
    QString name = toolkit.fileDialog(request);
    if (name.isEmpty())
        return {};
    if (FileExists(name) &&
        toolkit.messageBox(QStringLiteral("Are you sure you wish to overwrite ") + name + QStringLiteral(" ?"),
                           YesNo) != AnswerYes)
        return {};
    return name;
}
} // namespace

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

void Form1::PushButton6_Click()
{
    withAnswer(
        QStringLiteral("PushButton6_Click"), [this] { return askSaveFileName(toolkit_); },
        [this](Procedure& p, const QString& name) {
            p.step(106, [&] { results::SaveListviewProperlySpaced(*resultsList_, name, this, toolkit_); });
            return 108;
        });
}

void Form1::PushButton12_Click()
{
    withAnswer(
        QStringLiteral("PushButton12_Click"), [this] { return askSaveFileName(toolkit_); },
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
