/*
 * Derives a message-box title from a product name by cutting words off its end at blanks.
 */
#include "AppTitle.h"

namespace app {

QString SetAppTitle(const QString& productName)
{
    QString title = productName;
    auto dropLastWord = [&] {
        const qsizetype blank = title.lastIndexOf(QLatin1Char(' '));
        if (blank < 0)
            return false;
        title.truncate(blank);
        return true;
    };
    // Where a blank exists, one word always goes: "Alpha Beta Gamma" becomes "Alpha Beta". Further
    // words go only while the title exceeds 40 characters.
    if (dropLastWord())
        while (title.size() > 40 && dropLastWord()) {
        }
    return title;
}

} // namespace app
