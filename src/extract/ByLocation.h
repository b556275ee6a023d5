#pragma once

#include "RunHost.h"
#include "base/Toolkit.h"
#include "office/Office.h"

#include <QStringList>

#include <functional>

namespace extract {

// The addresses typed as "C2, C3": split at every comma, every blank removed; empty pieces stay.
QStringList splitAddresses(const QString& text);

// What is wrong with the addresses, in words for the person; empty when each is one cell ("C2",
// "$c$2") within the sheet's bounds.
QString addressProblems(const QStringList& addresses);

// The cell an address names, as the office writes it ("$c$2" is "C2").
QString cellOfAddress(const QString& address);

// "Sheet!address text": where a by-location result comes from, then the cell's text.
QString locationText(const QString& sheet, const QString& address, const QString& cellText);

// The by-location run: the same addresses on every sheet of every file, one row each. It holds
// the thread (the windows repaint, nothing else gets in).
void runByLocation(RunHost& host, base::Toolkit& toolkit, office::Suite& suite,
                   const std::function<QString()>& addressField);

} // namespace extract
