#pragma once

#include <QString>

// The modes' help texts; pieces are joined by bare carriage returns, as the boxes show them.
namespace extract {

QString byLocationHelp();
QString cellBlockHelp();
QString betweenHelp();
QString textSetsHelp();

} // namespace extract
