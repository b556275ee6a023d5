/*
 * The "Extract Cell Block" dialog. It holds three fields, an upper-left cell, a bottom-right cell
 * and a sheet name, and stores each one under a fixed settings key. Form_Load refills the fields
 * from those keys and uses Sheet1 as the default sheet. Unlike Form2 and Form3, it never calls
 * hideOnClose. The Start button passes this dialog to extract::runCellBlock, which reads the
 * fields back through upperLeft, bottomRight and sheetName.
 */
#include "Form4.h"

#include "base/Procedure.h"
#include "base/SettingsStore.h"
#include "extract/CellBlock.h"
#include "extract/HelpTexts.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

namespace app {

namespace {
// The object name that labels this dialog's Procedure steps.
const QString kObject = QStringLiteral("Form4");
} // namespace

Form4::Form4(const MainWindowParts& main, base::Toolkit& toolkit, base::SettingsStore& settings, office::Suite& suite,
             QWidget* parent)
    : ModeDialog("Form4", QStringLiteral("Extract Cell Block"), main, toolkit, suite, parent),
      DialogRunHost(main.lists, hover()), settings_(settings)
{
    text1_ = lineEdit(this, "Text1", QStringLiteral("e.g. B1"));
    text2_ = lineEdit(this, "Text2", QStringLiteral("e.g. D4"));
    text3_ = lineEdit(this, "Text3", QStringLiteral("e.g. Sheet1"));
    // The three labelled fields sit in their own form layout, placed in grid row 0 across both
    // columns.
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Upper Left:"), text1_);
    fields->addRow(QStringLiteral("Bottom Right:"), text2_);
    fields->addRow(QStringLiteral("Sheet Name:"), text3_);

    QPushButton* start = button("PushButton4", QStringLiteral("Start Extracting"));
    start->setDefault(true);
    auto* layout = new QGridLayout(this);
    layout->addLayout(fields, 0, 0, 1, 2);
    layout->addWidget(button("PushButton2", QStringLiteral("Load Sample/Example Data")), 1, 0);
    layout->addWidget(button("PushButton11", QStringLiteral("Help")), 1, 1);
    layout->addWidget(start, 2, 0);
    layout->addWidget(button("PushButton1", QStringLiteral("Close")), 2, 1);
    setMinimumWidth(380);

    connectClicks<Form4>(this, {
                                   {"PushButton1", &Form4::PushButton1_Click},
                                   {"PushButton2", &Form4::PushButton2_Click},
                                   {"PushButton4", &Form4::PushButton4_Click},
                                   {"PushButton11", &Form4::PushButton11_Click},
                               });
    // These keys must match the ones Form_Load reads: "Upper", "Bottom" and "Sheet".
    storeAsTyped(
        settings_,
        {{text1_, QStringLiteral("Upper")}, {text2_, QStringLiteral("Bottom")}, {text3_, QStringLiteral("Sheet")}});
}

void Form4::Form_Load()
{
    base::Procedure p{toolkit_, kObject, QStringLiteral("Form_Load")};
    setUpWindow(p, 100);
    p.step(108, [&] { text1_->setText(settings_.read(QStringLiteral("Upper"))); });
    p.step(110, [&] { text2_->setText(settings_.read(QStringLiteral("Bottom"))); });
    // Only the sheet has a default, Sheet1; the two corner fields stay empty when nothing is
    // stored.
    p.step(112, [&] { text3_->setText(settings_.read(QStringLiteral("Sheet"), QStringLiteral("Sheet1"))); });
}

void Form4::PushButton1_Click()
{
    base::Procedure p{toolkit_, kObject, QStringLiteral("PushButton1_Click")};
    p.step(100, [&] { close(); });
}

void Form4::PushButton2_Click()
{
    base::Procedure p{toolkit_, kObject, QStringLiteral("PushButton2_Click")};
    // The sample covers B1 to D4 on Sheet1, a block of 3 columns (B, C, D) by 4 rows.
    p.step(100, [&] { text1_->setText(QStringLiteral("B1")); });
    p.step(102, [&] { text2_->setText(QStringLiteral("D4")); });
    p.step(104, [&] { text3_->setText(QStringLiteral("Sheet1")); });
}

void Form4::PushButton4_Click()
{
    // No Procedure is made here; the run gets this dialog as its host.
    extract::runCellBlock(*this, toolkit_, suite_);
}

void Form4::PushButton11_Click()
{
    base::Procedure p{toolkit_, kObject, QStringLiteral("PushButton11_Click")};
    p.step(100, [&] { toolkit_.messageBox(extract::cellBlockHelp(), base::OkOnly); });
}

// Returned as typed; this dialog does not check it.
QString Form4::upperLeft() const
{
    return text1_->text();
}

QString Form4::bottomRight() const
{
    return text2_->text();
}

QString Form4::sheetName() const
{
    return text3_->text();
}

} // namespace app
