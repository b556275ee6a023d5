#pragma once

#include <QDir>
#include <QString>

namespace base {

// The part of a path after its last separator; the whole path when it has none.
QString GetFileName(const QString& path, QChar separator = QDir::separator());

// True when the file system can tell the file's (or folder's) modification time.
bool FileExists(const QString& path);

// Lower case, one character at a time (simple case mapping), so lengths and positions never change.
QString lowerCase(const QString& text);

} // namespace base
