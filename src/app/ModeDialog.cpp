/*
 * Builds the shared frame of the mode dialogs. The constructor names the window and hands it to
 * the hover pointer. setUpWindow numbers its on-load steps inside a caller's Procedure, and button
 * makes push buttons that the pointer watches. setVisible and closeEvent decide where the dialog
 * opens and whether closing only hides it.
 */
#include "ModeDialog.h"

#include "base/Procedure.h"

#include <QCloseEvent>
#include <QPushButton>

namespace app {

ModeDialog::ModeDialog(const char* name, const QString& caption, const MainWindowParts& main, base::Toolkit& toolkit,
                       office::Suite& suite, QWidget* parent)
    : QDialog(parent), main_(main), toolkit_(toolkit), suite_(suite), hover_(this)
{
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(caption);
    hover_.watchPlain(this);
}

// Uses first, first+2, first+4 and first+6, so a caller starting at 10 takes steps 10 to 16.
void ModeDialog::setUpWindow(base::Procedure& p, int first)
{
    p.step(first, [&] { ApplyFaceColor(this); });
    p.step(first + 2, [&] { setWindowIcon(main_.icon); });
    loadCustomPointer(p, hover_, main_.programFolder, first + 4, first + 6);
}

QPushButton* ModeDialog::button(const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    hover_.watchButton(b);
    return b;
}

void ModeDialog::setVisible(bool visible)
{
    if (visible && !isVisible()) {
        if (!testAttribute(Qt::WA_Resized))
            adjustSize();
        centreOnParent(this);
    }
    QDialog::setVisible(visible);
}

void ModeDialog::closeEvent(QCloseEvent* event)
{
    if (!hideOnClose_) {
        QDialog::closeEvent(event);
        return;
    }
    base::Procedure p{toolkit_, objectName(), QStringLiteral("Form_QueryUnload")};
    // The dialog only hides while the main window is not closing; once appClosing is set, the
    // close goes through normally.
    if (p.test(100, [&] { return !main_.appClosing; })) {
        p.step(102, [&] { event->ignore(); });
        p.step(104, [&] { hide(); });
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace app
