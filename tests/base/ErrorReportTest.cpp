/*
 * Checks that the error report text is assembled exactly from a description, a location built by
 * errorLocation and a line number. It also checks that reportError shows one message box through
 * the scripted toolkit, with a fixed style value and its own title. The expected strings pin every
 * separator, including the two carriage returns before the closing request line.
 */
#include "base/ErrorReport.h"
#include "ScriptedToolkit.h"

#include <gtest/gtest.h>

namespace {

TEST(ErrorReport, TextMatchesCharacterForCharacter)
{
    struct Case {
        QString description;
        QString object, procedure, projectWord;
        int line;
        QString expected;
    };
    // The third case passes another project word and a longer line number, so the location must
    // carry whatever word is given.
    const Case cases[] = {
        {QStringLiteral("Automation error"), QStringLiteral("Form1"), QStringLiteral("PushButton3_Click"),
         QStringLiteral("Cellwick"), 140,
         QStringLiteral("Automation error\r\nin Cellwick2021/08/31.Form1.PushButton3_Click at line 140\r\r"
                        "Please email screenshot of this message to support@norvessa.example")},
        // An empty description leaves the first line empty; the rest stands.
        {QString(), QStringLiteral("Form1"), QStringLiteral("Form_Load"), QStringLiteral("Cellwick"), 146,
         QStringLiteral("\r\nin Cellwick2021/08/31.Form1.Form_Load at line 146\r\r"
                        "Please email screenshot of this message to support@norvessa.example")},
        {QStringLiteral("Path not found"), QStringLiteral("AddFolder"), QStringLiteral("GetSubDirectories2016"),
         QStringLiteral("Brindlecap"), 1000,
         QStringLiteral("Path not found\r\nin Brindlecap2021/08/31.AddFolder.GetSubDirectories2016 at line 1000\r\r"
                        "Please email screenshot of this message to support@norvessa.example")},
    };
    for (const Case& c : cases) {
        const QString location = base::errorLocation(c.object, c.procedure, c.projectWord);
        // The procedure name is streamed as context, so a failure shows which row of the table
        // broke.
        EXPECT_EQ(base::errorReportText(c.description, location, c.line), c.expected) << c.procedure.toStdString();
    }
}

TEST(ErrorReport, BoxHasExclamationOkOnlyAndItsOwnTitle)
{
    ScriptedToolkit toolkit;
    base::reportError(toolkit, QStringLiteral("x"), base::errorLocation(QStringLiteral("Form1"), QStringLiteral("P")),
                      7);
    // This is asserted rather than expected: a second box from one report fails here, before
    // messages[0] is read.
    ASSERT_EQ(toolkit.messages.size(), 1u);
    EXPECT_EQ(toolkit.messages[0].style, 48);
    EXPECT_EQ(toolkit.messages[0].title, QStringLiteral("Application Error"));
}

} // namespace
