#pragma once

#include <QString>
#include <QStringList>

#include <set>
#include <utility>

namespace base {
class Toolkit;
}

namespace results {
class ReportList;
}

namespace filelist {

// File attributes in the bits the classic desktop used, mapped onto this file system: a folder has
// the directory bit, a name beginning with "." is hidden, every regular file carries the archive
// bit (as the classic desktop sets it by default), a symbolic link is a reparse point. The system
// bit never occurs here.
enum Attribute : int { Hidden = 2, System = 4, Directory = 16, Archive = 32, ReparsePoint = 1024 };

// The attributes of a path, or -1 when the path cannot be examined.
int fileAttributes(const QString& path);

// True when the path is a folder (through a symbolic link too); false when it cannot be examined.
bool IsFolder(const QString& path);

// True when the path names an existing regular file (through a symbolic link too). A folder, a
// missing file, a device or a pipe gives false: nothing here ever opens one to read it.
bool IsExistingFile(const QString& path);

// True when the name holds a control character. Names are Unicode here, so no letter is unsafe.
bool HasUnsafeChars(const QString& name);

// "*" (any run) and "?" (one character) against a name, ignoring letter case as the classic desktop
// did; "*.*" matches every name, with or without a dot.
bool wildcardMatch(const QString& name, const QString& pattern);

// The names of the files in a folder that match the pattern, hidden ones included, folders not,
// each checked with IsExistingFile; in case-insensitive name order, so that runs are repeatable.
// Empty when the folder cannot be listed.
QStringList ListFilesInFolder(const QString& folder, const QString& pattern);

// The folders one walk has already entered, by device and inode, so that no symbolic link can
// lead the walk in circles or through a folder twice.
class VisitedFolders {
public:
    // True the first time a folder is seen; false again and for a path that cannot be examined.
    bool enter(const QString& folder);

private:
    std::set<std::pair<unsigned long long, unsigned long long>> ids_;
};

// Appends to the work list every folder below its entries (each ending in the separator), level by
// level; with recurse, all levels. A folder whose subfolders cannot be listed (no permission, gone)
// is removed from the list without a message. Yields to the event loop for every folder examined,
// every subfolder listed and every folder appended.
void GetSubDirectories2016(QStringList& folders, bool recurse, base::Toolkit& toolkit, VisitedFolders& visited);

// The chosen folder and every folder below it, breadth first, each ending in the separator.
QStringList folderTree(const QString& folder, base::Toolkit& toolkit);

// Appends the files of one folder of a work list that match the pattern: names beginning with "~"
// and hidden archive files are left out, the rest added with their paths cleaned.
void addMatchingFiles(results::ReportList& list, const QString& workListEntry, const QString& pattern);

} // namespace filelist
