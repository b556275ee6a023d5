#pragma once

#include <QByteArray>
#include <QStringList>

#include <optional>

// An XML document's tokens as lines ("S ns:name attributes", "E ns:name", "C text"), text runs
// joined and nothing outside the document's element: the built-in reader's XML stream fed in
// pieces of the given size (throws as it does), and Qt's reader (nothing when it finds an error).
QStringList builtinXmlTokens(const QByteArray& document, qsizetype piece);
std::optional<QStringList> qtXmlTokens(const QByteArray& document);
