/*
 * describe strips a trailing source position from a UNO exception's message and trims it;
 * wordsForOfficeMessage then replaces messages naming an interface query or internal types with
 * plain sentences, and an empty message gets a fixed text.
 */
#include "Uno.h"

#include <QRegularExpression>

namespace office {

std::string describe(const css::uno::Exception& e)
{
    QString message = toQString(e.Message);
    // Builds of the office append the source position (" at ./path/file.cxx:123"); the person needs only the words.
    static const QRegularExpression sourcePosition(QStringLiteral("(^|\\s+)at\\s+\\S+\\.(cxx|hxx|cpp|h|c):\\d+\\s*$"));
    // "Bad value at ./x.cxx:12" becomes "Bad value"; a message that is only a position becomes
    // empty.
    message.remove(sourcePosition);
    message = message.trimmed();
    return (message.isEmpty() ? QStringLiteral("The office reported a failure without a description.")
                              : wordsForOfficeMessage(message))
        .toStdString();
}

QString wordsForOfficeMessage(const QString& message)
{
    if (message.contains(QStringLiteral("unsatisfied query for interface"), Qt::CaseInsensitive))
        return QStringLiteral("The office has no single text for what was asked: it is not one cell.");
    if (message.contains(QStringLiteral("com.sun.star.")))
        return QStringLiteral("The office failed inside and gave no words for it.");
    return message;
}

} // namespace office
