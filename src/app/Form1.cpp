#include "Form1.h"

#include "Procedure.h"
#include "SettingsStore.h"
#include "office/CheckOfficeInstalled.h"

#include <QLabel>

namespace app {

Form1::Form1(Toolkit& toolkit, SettingsStore& settings, office::Suite& suite, QWidget* parent)
    : QMainWindow(parent), toolkit_(toolkit), settings_(settings), suite_(suite)
{
    setObjectName(QStringLiteral("Form1"));
    resize(1100, 760);
}

bool Form1::Form_Load()
{
    Procedure p{toolkit_, QStringLiteral("Form1"), QStringLiteral("Form_Load")};
    p.step(128, [&] { setWindowTitle(kAppTitle); });
    return office::CheckOfficeInstalled(suite_, toolkit_);
}

} // namespace app
