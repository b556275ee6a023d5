#include "Office.h"

#include "base/Paths.h"

#include <QDir>

namespace office {

QString fileUrl(const QString& path)
{
    // Percent-encode everything but unreserved characters and the separator, so that names
    // holding '#', '%', '?', blanks, any letters or bytes that are not UTF-8 reach the office unchanged.
    // (String work only: QFileInfo would lose such bytes.)
    const QString absolute = QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path;
    const QByteArray bytes = base::encodePath(QDir::cleanPath(absolute));
    QString url = QStringLiteral("file://");
    static const char hex[] = "0123456789ABCDEF";
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            url += QLatin1Char(ch);
        } else {
            url += QLatin1Char('%');
            url += QLatin1Char(hex[c >> 4]);
            url += QLatin1Char(hex[c & 0xF]);
        }
    }
    return url;
}

} // namespace office
