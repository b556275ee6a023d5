/*
 * Checks the startup guard that asks the office suite whether it can be reached. When it can,
 * nothing is shown and the program goes on. When it can't, or the question throws, one yes/no
 * message appears, the download page opens only on yes, and the program is ended once. A real
 * LibreOfficeSuite pointed at a missing folder is checked as well.
 */
#include "office/CheckOfficeInstalled.h"
#include "ScriptedToolkit.h"
#include "office/LibreOfficeSuite.h"

#include <gtest/gtest.h>

namespace {

class FakeSuite : public office::Suite {
public:
    // Chooses what isReachable does: answer true, answer false, or throw. loadHidden always
    // throws, since these tests never load a file.
    enum class Answer { Reachable, Unreachable, Throws } answer = Answer::Reachable;
    bool isReachable() override
    {
        if (answer == Answer::Throws)
            throw std::runtime_error("no automation server");
        return answer == Answer::Reachable;
    }
    std::unique_ptr<office::Document> loadHidden(const QString&) override { throw office::OfficeError("fake"); }
};

const QString kMissingText = QStringLiteral(
    "Error 214878392\r\n\r\n"
    "OpenOffice is required to run this software. It is not installed on this computer.\r\r"
    "Woud you like to open this site now?\r\n\r\n"
    "(If you think this error is a mistake and you have OpenOffice installed, please email a screenshot of this "
    "error message and a screenshot of the OpenOffice 'About' window to support@norvessa.example)");

TEST(CheckOfficeInstalled, SilentWhenTheSuiteAnswers)
{
    FakeSuite suite;
    ScriptedToolkit toolkit;
    EXPECT_TRUE(office::CheckOfficeInstalled(suite, toolkit));
    EXPECT_TRUE(toolkit.messages.empty());
    EXPECT_EQ(toolkit.ended, 0);
}

TEST(CheckOfficeInstalled, AsksThenEndsTheProgram)
{
    struct Case {
        FakeSuite::Answer suiteAnswer;
        int personAnswer;
        QStringList opened;
    };
    const Case cases[] = {
        {FakeSuite::Answer::Unreachable, base::AnswerNo, {}},
        {FakeSuite::Answer::Unreachable, base::AnswerYes, {office::kOfficeDownloadPage}},
        {FakeSuite::Answer::Throws, base::AnswerNo, {}},
    };
    for (const Case& c : cases) {
        FakeSuite suite;
        suite.answer = c.suiteAnswer;
        ScriptedToolkit toolkit;
        // Queues the person's reply to the one message box the check is expected to show.
        toolkit.messageAnswers.push_back(c.personAnswer);
        // The check returns false even when the page is opened, and the program is ended once in
        // every case.
        EXPECT_FALSE(office::CheckOfficeInstalled(suite, toolkit));
        ASSERT_EQ(toolkit.messages.size(), 1u);
        EXPECT_EQ(toolkit.messages[0].text, kMissingText);
        EXPECT_EQ(toolkit.messages[0].style, base::YesNo);
        EXPECT_EQ(toolkit.messages[0].title, QStringLiteral("Tabulynx"));
        EXPECT_EQ(toolkit.opened, c.opened);
        EXPECT_EQ(toolkit.ended, 1);
    }
}

TEST(CheckOfficeInstalled, AMissingOfficeFolderIsUnreachable)
{
    office::LibreOfficeSuite suite(QStringLiteral("/nonexistent/libreoffice/program"));
    EXPECT_FALSE(suite.isReachable());
    EXPECT_THROW(suite.loadHidden(QStringLiteral(TABULYNX_FIXTURES "/cells.ods")), office::OfficeError);
    // No office was started, so there is no process group, and it reads as 0.
    EXPECT_EQ(suite.processGroup(), 0);
}

} // namespace
