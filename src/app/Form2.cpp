/*
 * The "Extract Between" dialog. It lays out two marker fields and four buttons, and it stores each
 * marker in the settings under a fixed key. Form_Load reads the markers back from those same keys.
 * The Start button passes this dialog as the host to extract::runBetween, which reads the markers
 * through startMarker and endMarker and uses running() as its run flag.
 */
#include "Form2.h"

#include "base/Procedure.h"
#include "base/SettingsStore.h"
#include "extract/Between.h"
#include "extract/HelpTexts.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace app {

namespace {
// The object name that labels this dialog's Procedure steps.
const QString kObject = QStringLiteral("Form2");
} // namespace

Form2::Form2(const MainWindowParts& main, base::Toolkit& toolkit, base::SettingsStore& settings, office::Suite& suite,
             QWidget* parent)
    : ModeDialog("Form2", QStringLiteral("Extract Between"), main, toolkit, suite, parent),
      DialogRunHost(main.lists, hover()), settings_(settings)
{
    // The markers and running_ therefore outlast a close, because the dialog is only hidden.
    hideOnClose(true);
    text1_ = lineEdit(this, "Text1", QStringLiteral("the text that comes just before"));
    text2_ = lineEdit(this, "Text2", QStringLiteral("the text that comes just after"));
    auto* label2 = new QLabel(QStringLiteral("Start With:"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    auto* label6 = new QLabel(QStringLiteral("End With:"), this);
    label6->setObjectName(QStringLiteral("Label6"));

    QPushButton* start = button("PushButton4", QStringLiteral("Start Extracting"));
    start->setDefault(true);
    auto* layout = new QGridLayout(this);
    // The grid has three columns; Help spans the first two and the sample button takes the third.
    layout->addWidget(button("PushButton11", QStringLiteral("Help")), 0, 0, 1, 2);
    layout->addWidget(button("PushButton2", QStringLiteral("Load Sample/Example Data")), 0, 2);
    layout->addWidget(label2, 1, 0);
    layout->addWidget(text1_, 1, 1, 1, 2);
    layout->addWidget(label6, 2, 0);
    layout->addWidget(text2_, 2, 1, 1, 2);
    layout->addWidget(start, 3, 0, 1, 2);
    layout->addWidget(button("PushButton1", QStringLiteral("Close")), 3, 2);
    // Only column 1 stretches, so the marker fields take any extra width.
    layout->setColumnStretch(1, 1);
    setMinimumWidth(420);

    // Each name must match the objectName given through button(), or that click is never
    // connected.
    connectClicks<Form2>(this, {
                                   {"PushButton1", &Form2::PushButton1_Click},
                                   {"PushButton2", &Form2::PushButton2_Click},
                                   {"PushButton4", &Form2::PushButton4_Click},
                                   {"PushButton11", &Form2::PushButton11_Click},
                               });
    // These keys must match the ones Form_Load reads, or a stored marker would not come back.
    storeAsTyped(settings_, {{text1_, QStringLiteral("Start With")}, {text2_, QStringLiteral("End With")}});
}

void Form2::Form_Load()
{
    base::Procedure p{toolkit_, kObject, QStringLiteral("Form_Load")};
    setUpWindow(p, 100);
    // No default is given here, unlike Form4's sheet field.
    p.step(108, [&] { text1_->setText(settings_.read(QStringLiteral("Start With"))); });
    p.step(110, [&] { text2_->setText(settings_.read(QStringLiteral("End With"))); });
}

void Form2::PushButton1_Click()
{
    base::Procedure p{toolkit_, kObject, QStringLiteral("PushButton1_Click")};
    p.step(100, [&] { close(); });
}

void Form2::PushButton2_Click()
{
    base::Procedure p{toolkit_, kObject, QStringLiteral("PushButton2_Click")};
    // Fills in sample markers over whatever was typed: "Super" as the start and "Coin" as the end.
    p.step(100, [&] { text1_->setText(QStringLiteral("Super")); });
    p.step(102, [&] { text2_->setText(QStringLiteral("Coin")); });
}

void Form2::PushButton4_Click()
{
    // No Procedure is made here; the run gets this dialog as its host.
    extract::runBetween(*this, toolkit_, suite_);
}

void Form2::PushButton11_Click()
{
    base::Procedure p{toolkit_, kObject, QStringLiteral("PushButton11_Click")};
    p.step(100, [&] { toolkit_.messageBox(extract::betweenHelp(), base::OkOnly); });
}

// Returned exactly as typed, with no trimming, so spaces are part of the marker.
QString Form2::startMarker() const
{
    return text1_->text();
}

QString Form2::endMarker() const
{
    return text2_->text();
}

} // namespace app
