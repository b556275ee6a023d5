#pragma once

#include <QString>

namespace app {

// The title message boxes carry: the product name without its last word, and shortened word by
// word while it is longer than 40 characters; a name without a blank stays whole.
QString SetAppTitle(const QString& productName);

} // namespace app
