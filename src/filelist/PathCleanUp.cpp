/*
 * Collapses repeated separators in a path while keeping a network-style double backslash or a
 * single root slash at its start.
 */
#include "PathCleanUp.h"

namespace filelist {

QString NormalizeBackslashes(const QString& path, QChar separator)
{
    const QString pair = QString(2, separator);
    qsizetype start = 0;
    QString prefix;
    if (path.startsWith(separator)) {
        while (start < path.size() && path[start] == separator)
            ++start;
        // Example with '\\': "\\\\\\srv" gives prefix "\\\\" and rest "srv".
        prefix = separator == QLatin1Char('\\') ? pair : QString(separator);
    }
    QString rest = path.mid(start);
    rest.replace(pair, QString(separator)); // left to right, without overlap
    return prefix + rest;
}

} // namespace filelist
