/*
 * The "Extract Lines Containing These Text Sets" dialog. It keeps its entries in a combo box,
 * where the person can add, remove or clear them. The Start button hands this dialog to
 * extract::runTextSets, which reads the entries through entryCount and entry. While running, that
 * call can switch the results list's input off through setResultsEnabled. eventFilter enforces
 * this on the main results view and its viewport, both of which it watches from construction
 * onward.
 */
#include "Form3.h"

#include "base/Procedure.h"
#include "extract/HelpTexts.h"
#include "extract/TextSets.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QInputEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

namespace {
const QString kObject = QStringLiteral("Form3");
} // namespace

Form3::Form3(const MainWindowParts& main, base::Toolkit& toolkit, office::Suite& suite, QWidget* parent)
    : ModeDialog("Form3", QStringLiteral("Extract Lines Containing These Text Sets"), main, toolkit, suite, parent),
      DialogRunHost(main.lists, hover())
{
    hideOnClose(true);
    // Both the view and its viewport are watched, because mouse events reach the viewport while
    // key events reach the view.
    main_.resultsView->installEventFilter(this);
    // Only a scroll-area view has a viewport to watch; any other view is filtered on itself alone.
    if (auto* view = qobject_cast<QAbstractScrollArea*>(main_.resultsView))
        view->viewport()->installEventFilter(this);
    auto* frame2 = new QGroupBox(QStringLiteral("Containing Text"), this);
    frame2->setObjectName(QStringLiteral("Frame2"));
    hover().watchPlain(frame2);
    combo1_ = new QComboBox(frame2);
    combo1_->setObjectName(QStringLiteral("Combo1"));
    combo1_->setPlaceholderText(QStringLiteral("Add texts, then pick one here to remove it"));
    // With this policy the combo's width does not grow to fit a long entry, so the dialog keeps
    // its size.
    combo1_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    (new QVBoxLayout(frame2))->addWidget(combo1_);

    QPushButton* start = button("PushButton4", QStringLiteral("Start Extracting"));
    start->setDefault(true);
    auto* layout = new QGridLayout(this);
    layout->addWidget(button("PushButton11", QStringLiteral("Help")), 0, 0, 1, 2);
    layout->addWidget(frame2, 1, 0, 1, 2);
    layout->addWidget(button("PushButton2", QStringLiteral("Add Text")), 2, 0);
    layout->addWidget(button("PushButton1", QStringLiteral("Remove Selected Text")), 2, 1);
    layout->addWidget(button("PushButton5", QStringLiteral("Remove All")), 3, 0);
    layout->addWidget(button("PushButton3", QStringLiteral("Close")), 3, 1);
    layout->addWidget(start, 4, 0, 1, 2);
    setMinimumWidth(420);

    connectClicks<Form3>(this, {
                                   {"PushButton1", &Form3::PushButton1_Click},
                                   {"PushButton2", &Form3::PushButton2_Click},
                                   {"PushButton3", &Form3::PushButton3_Click},
                                   {"PushButton4", &Form3::PushButton4_Click},
                                   {"PushButton5", &Form3::PushButton5_Click},
                                   {"PushButton11", &Form3::PushButton11_Click},
                               });
}

void Form3::Form_Load()
{
    base::Procedure p{toolkit_, kObject, QStringLiteral("Form_Load")};
    setUpWindow(p, 100);
}

void Form3::PushButton1_Click()
{
    base::Procedure p{toolkit_, kObject, QStringLiteral("PushButton1_Click")};
    // The index is -1 while only the placeholder shows, and then nothing is removed.
    if (p.test(100, [&] { return combo1_->currentIndex() >= 0; }))
        p.step(102, [&] {
            combo1_->removeItem(combo1_->currentIndex());
            combo1_->setCurrentIndex(-1); // nothing is chosen until the person chooses again
        });
}

void Form3::PushButton2_Click()
{
    base::Procedure p{toolkit_, kObject, QStringLiteral("PushButton2_Click")};
    QString answer;
    // Duplicates are not checked, so the same text can be added twice.
    p.assign(100, answer, [&] { return toolkit_.inputBox(QStringLiteral("Enter text:"), base::kAppTitle, QString()); });
    // An empty answer adds nothing.
    if (p.test(102, [&] { return answer.isEmpty(); }))
        return;
    p.step(104, [&] {
        // Adding to an empty combo would make the new item current (0); restoring the earlier
        // index, here -1, keeps the placeholder shown.
        const int chosen = combo1_->currentIndex();
        combo1_->addItem(answer);
        combo1_->setCurrentIndex(chosen); // adding chooses nothing
    });
}

void Form3::PushButton3_Click()
{
    base::Procedure p{toolkit_, kObject, QStringLiteral("PushButton3_Click")};
    p.step(100, [&] { close(); });
}

void Form3::PushButton4_Click()
{
    extract::runTextSets(*this, toolkit_, suite_);
}

void Form3::PushButton5_Click()
{
    base::Procedure p{toolkit_, kObject, QStringLiteral("PushButton5_Click")};
    // Removes every entry at once, with no confirmation.
    p.step(100, [&] { combo1_->clear(); });
}

void Form3::PushButton11_Click()
{
    base::Procedure p{toolkit_, kObject, QStringLiteral("PushButton11_Click")};
    p.step(100, [&] { toolkit_.messageBox(extract::textSetsHelp(), base::OkOnly); });
}

int Form3::entryCount() const
{
    return combo1_->count();
}

QString Form3::entry(int index) const
{
    // Valid indexes run from 0 to count-1; for example, with 3 entries, an index of 3 throws
    // std::out_of_range.
    if (index < 0 || index >= combo1_->count())
        throw std::out_of_range("Invalid entry index: " + std::to_string(index));
    return combo1_->itemText(index);
}

void Form3::setResultsEnabled(bool enabled)
{
    // Switched for every cell: a flag that holds back the list's input costs nothing, where
    // disabling the widget would re-style it twice a cell.
    resultsDisabled_ = !enabled;
}

bool Form3::eventFilter(QObject* watched, QEvent* event)
{
    // While the list is held back, input and context-menu events for the watched objects are
    // swallowed by returning true.
    if (resultsDisabled_ && (dynamic_cast<QInputEvent*>(event) || event->type() == QEvent::ContextMenu))
        return true;
    // All other events, and every event while the list is enabled, go to ModeDialog's own filter.
    return ModeDialog::eventFilter(watched, event);
}

} // namespace app
