#include "Uno.h"

#include <QRegularExpression>

namespace office {

std::string describe(const css::uno::Exception& e)
{
    QString message = toQString(e.Message);
    // Builds of the office append the source position (" at ./path/file.cxx:123"); the person needs only the words.
    static const QRegularExpression sourcePosition(QStringLiteral("(^|\\s+)at\\s+\\S+\\.(cxx|hxx|cpp|h|c):\\d+\\s*$"));
    message.remove(sourcePosition);
    message = message.trimmed();
    return (message.isEmpty() ? QStringLiteral("The office reported a failure without a description.") : message)
        .toStdString();
}

} // namespace office
