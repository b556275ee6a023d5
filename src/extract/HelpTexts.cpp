/*
 * Builds the help texts of four extraction modes as plain strings. Each text is glued together
 * from literal pieces with bare carriage returns: one return breaks a line, two leave a blank
 * line. The between-markers and text-sets texts walk through a sample file, the input a person
 * would type, and the results that input yields.
 */
#include "HelpTexts.h"

#include <QStringList>

namespace extract {
namespace {
const QString CR = QStringLiteral("\r");
const QString CR2 = QStringLiteral("\r\r");
} // namespace

QString byLocationHelp()
{
    return QStringLiteral("Specify cells separated by commas such as:") + CR2 +
           QStringLiteral("C2, C3, C4, C5, C6, C7") + CR2 +
           QStringLiteral("The same cells will be extracted throughout all the worksheets in all the files you add to "
                          "the list.");
}

QString cellBlockHelp()
{
    return QStringLiteral(
        "This will extract all cells within a certain block. You must specify the first cell to start "
        "at (Upper Left) and the last cell to end with (Bottom Right).");
}

QString betweenHelp()
{
    // The sample address is built once and used both inside the sample markup and as the expected
    // result, so the two always agree.
    const QString address = QStringLiteral("maria.keller@example.com");
    const QString sample =
        QStringLiteral("<p>Harbour Lane Bakery: to stop these letters <a href=\"https://news.harbourlane.example/"
                       "unsubscribe?remove=") +
        address + QStringLiteral("\" target=\"_blank\">unsubscribe here</a>.</p>");
    // Each example places the start marker and the end marker on their own lines after the input
    // prompt, then lists each extracted piece on its own line.
    return QStringLiteral("If one of the files has this for content:") + CR2 +
           QStringLiteral("The rain in spain falls mainly on the plain.") + CR2 +
           QStringLiteral("and your input is: ") + CR + QStringLiteral("p") + CR + QStringLiteral("n") + CR2 +
           QStringLiteral("then ") + CR2 + QStringLiteral("ai") + CR + QStringLiteral("lai") + CR2 +
           QStringLiteral("will be extracted.") + CR2 + QStringLiteral("If one of the files has this for content:") +
           CR2 + sample + CR2 + QStringLiteral("and your input is: ") + CR + QStringLiteral("remove=") + CR +
           QStringLiteral(" target") + CR2 + QStringLiteral("then ") + CR2 + address + CR2 +
           QStringLiteral("will be extracted.");
}

QString textSetsHelp()
{
    // Each piece already ends with the returns it needs, so the pieces are joined with no
    // separator. The last piece ends without any returns, so the text stops at its final line.
    const QStringList pieces{
        QStringLiteral("A text set is a set of words or characters.") + CR2,
        QStringLiteral("Add what you want to search for into the set by selecting \"Add Text\"") + CR2,
        QStringLiteral("Sample Execution:") + CR2 + QStringLiteral("Sample File:") + CR2,
        QStringLiteral("A door just opened on a street--") + CR + QStringLiteral("   I, lost, was passing by--") + CR +
            QStringLiteral("An instant 's width of warmth disclosed") + CR +
            QStringLiteral("   And wealth, and company.") + CR2,
        QStringLiteral("The door as sudden shut, and I,") + CR + QStringLiteral("   I, lost, was passing by,--") + CR +
            QStringLiteral("Lost doubly, but by contrast most,") + CR + QStringLiteral("   Enlightening misery.") + CR2,
        QStringLiteral("- Emily Dickinson") + CR2,
        QStringLiteral("Containing Text:") + CR2 + QStringLiteral("i") + CR + QStringLiteral("width") + CR +
            QStringLiteral("misery") + CR2,
        QStringLiteral("Results:") + CR2,
        QStringLiteral("I, lost, was passing by--") + CR + QStringLiteral("An instant 's width of warmth disclosed") +
            CR + QStringLiteral("The door as suddent shut, and I,") + CR +
            QStringLiteral("I, lost, was passing by,--") + CR + QStringLiteral("Enlightening misery."),
    };
    return pieces.join(QString());
}

} // namespace extract
