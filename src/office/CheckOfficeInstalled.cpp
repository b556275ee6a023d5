/*
 * Gates the program on a reachable office suite. When the suite cannot be reached, it shows the
 * missing-office question, opens the download page on Yes and ends the program, swallowing every
 * exception on the way.
 */
#include "CheckOfficeInstalled.h"

#include "base/ErrorReport.h"

namespace office {

QString officeMissingText()
{
    return QStringLiteral("Error 214878392") + QStringLiteral("\r\n\r\n") +
           QStringLiteral("OpenOffice is required to run this software. It is not installed on this computer.") +
           QStringLiteral("\r\r") + QStringLiteral("Woud you like to open this site now?") +
           QStringLiteral("\r\n\r\n") +
           QStringLiteral("(If you think this error is a mistake and you have OpenOffice installed, please email a "
                          "screenshot of this error message and a screenshot of the OpenOffice 'About' window to ") +
           base::kSupportAddress + QStringLiteral(")");
}

bool CheckOfficeInstalled(Suite& suite, base::Toolkit& toolkit)
{
    // Every step here is best effort: a failure is skipped and the next step runs.
    bool reachable = false;
    try {
        reachable = suite.isReachable();
    } catch (...) {
    }
    if (reachable)
        return true;

    // Starting at No means a message box that throws leads straight to ending the program without
    // opening the page.
    int answer = base::AnswerNo;
    try {
        answer = toolkit.messageBox(officeMissingText(), base::YesNo);
    } catch (...) {
    }
    if (answer == base::AnswerYes) {
        try {
            toolkit.openExternally(kOfficeDownloadPage);
        } catch (...) {
        }
    }
    // Reached on every unreachable path, whatever the answer.
    toolkit.endProgram();
    return false;
}

} // namespace office
