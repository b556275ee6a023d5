/*
 * Lists folders and files with POSIX calls, while keeping the attribute flags and name order of a
 * classic desktop file system. fileAttributes derives Directory, Archive, Hidden and ReparsePoint
 * bits from lstat and stat, and listFolder reads a folder's entries through a filter and sorts
 * them. folderTree walks the tree level by level through GetSubDirectories2016, recording device
 * and inode pairs so that a folder reached twice through links is entered once. addMatchingFiles
 * takes one entry of that list and adds the files in it that match a wildcard pattern.
 */
#include "FolderScan.h"

#include "PathCleanUp.h"
#include "base/Paths.h"
#include "base/Procedure.h"
#include "results/ReportList.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <climits>

#include <dirent.h>
#include <sys/stat.h>

namespace filelist {

namespace {
// The classic desktop's path limit, mapped to this platform's own.
constexpr qsizetype kPathLimit = PATH_MAX;
// Folder attributes that the walk never descends into: hidden system folders, linked or not.
constexpr int kHiddenSystemFolder = Directory | System | Hidden;
constexpr int kLinkedHiddenSystemFolder = kHiddenSystemFolder | ReparsePoint;
// A regular file whose name starts with a dot has exactly these attributes, and addMatchingFiles
// leaves such files out.
constexpr int kHiddenArchiveFile = Hidden | Archive;

const QChar kSeparator = QDir::separator();

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

bool statPath(const QString& path, struct stat& info)
{
    return ::stat(native(path).constData(), &info) == 0;
}

// The order the classic desktop's file system gave: by name, letter case ignored; names that differ
// only in case keep a fixed order too.
void sortNames(QStringList& names)
{
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = QString::compare(a, b, Qt::CaseInsensitive);
        // Names equal except for case fall back to a plain comparison: "Abc" sorts before "abc",
        // since 'A' is 65 and 'a' is 97.
        return c != 0 ? c < 0 : a < b;
    });
}

bool isRootFolder(const QString& folder)
{
    return QDir::cleanPath(folder) == QDir::rootPath();
}

// Whether the walk goes into a folder; the chosen folder itself is always scanned.
bool mayDescend(const QString& folder)
{
    const int attributes = fileAttributes(folder);
    // The attribute set is compared as a whole, not bit by bit, and the root is entered whatever
    // its attributes.
    return isRootFolder(folder) || (attributes != kHiddenSystemFolder && attributes != kLinkedHiddenSystemFolder);
}

struct Listing {
    QStringList names;
    int error = 0; // errno of a listing that failed, 0 when it went through
};

// The entries of a folder, or why it could not be listed.
template <typename Keep> Listing listFolder(const QString& folder, Keep keep)
{
    Listing listing;
    DIR* dir = ::opendir(native(folder).constData());
    if (!dir) {
        listing.error = errno;
        return listing;
    }
    // errno is reset before each readdir because a null result means either the end or a failure,
    // and only errno tells them apart. An error of 0 after the loop means the whole folder was
    // read.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name != QStringLiteral(".") && name != QStringLiteral("..") && keep(name, entry->d_type))
            listing.names << name;
        errno = 0;
    }
    listing.error = errno;
    ::closedir(dir);
    sortNames(listing.names);
    return listing;
}

QString withSeparator(const QString& folder)
{
    return folder.endsWith(kSeparator) ? folder : folder + kSeparator;
}

} // namespace

int fileAttributes(const QString& path)
{
    struct stat link {};
    // An empty path, or one that lstat cannot see, gives -1.
    if (path.isEmpty() || ::lstat(native(path).constData(), &link) != 0)
        return -1;
    int attributes = 0;
    struct stat target = link;
    if (S_ISLNK(link.st_mode)) {
        attributes |= ReparsePoint;
        // A link whose target cannot be stat'ed keeps a zeroed target, so it has ReparsePoint but
        // neither Directory nor Archive.
        if (!statPath(path, target))
            target = {};
    }
    if (S_ISDIR(target.st_mode))
        attributes |= Directory;
    if (S_ISREG(target.st_mode))
        attributes |= Archive;
    QString name = path;
    // Trailing separators are cut first, so "/a/.cache/" yields the name ".cache" and counts as
    // Hidden; the size check keeps "/" whole.
    while (name.size() > 1 && name.endsWith(kSeparator))
        name.chop(1);
    if (base::GetFileName(name).startsWith(QLatin1Char('.')) && name != QStringLiteral("."))
        attributes |= Hidden;
    return attributes;
}

bool IsFolder(const QString& path)
{
    const int attributes = fileAttributes(path);
    return attributes != -1 && (attributes & Directory) != 0;
}

bool IsExistingFile(const QString& path)
{
    struct stat info {};
    return !path.isEmpty() && statPath(path, info) && S_ISREG(info.st_mode);
}

bool HasUnsafeChars(const QString& name)
{
    return std::any_of(name.begin(), name.end(), [](QChar c) {
        const char16_t code = c.unicode();
        // Flags the controls below 32, plus 127 to 159, which are DEL and the C1 controls.
        return code < 32 || (code >= 127 && code <= 159);
    });
}

bool wildcardMatch(const QString& name, const QString& pattern)
{
    // This pattern matches every name, even one without a dot.
    if (pattern == QStringLiteral("*.*"))
        return true;
    const QString n = base::lowerCase(name);
    const QString p = base::lowerCase(pattern);
    // Greedy with one backtrack point: the last "*" seen and where its run would end next.
    qsizetype i = 0, j = 0, star = -1, resume = 0;
    // For example, "report.xls" against "*.xls": the star is noted at j = 0, and each mismatch
    // moves resume on by one, until i = 6, where ".xls" matches through to the end.
    while (i < n.size()) {
        if (j < p.size() && (p[j] == QLatin1Char('?') || p[j] == n[i])) {
            ++i;
            ++j;
        } else if (j < p.size() && p[j] == QLatin1Char('*')) {
            star = j++;
            resume = i;
        } else if (star >= 0) {
            j = star + 1;
            i = ++resume;
        } else {
            return false;
        }
    }
    while (j < p.size() && p[j] == QLatin1Char('*'))
        ++j;
    return j == p.size();
}

QStringList ListFilesInFolder(const QString& folder, const QString& pattern)
{
    const QString prefix = withSeparator(folder);
    return listFolder(prefix,
                      [&](const QString& name, unsigned char type) {
                          // d_type screens out folders cheaply; IsExistingFile follows links and
                          // also settles entries whose type is unknown.
                          return type != DT_DIR && wildcardMatch(name, pattern) && IsExistingFile(prefix + name);
                      })
        .names;
}

bool VisitedFolders::enter(const QString& folder)
{
    struct stat info {};
    if (!statPath(folder, info))
        return false;
    // insert's second member is false for a folder already seen, so a folder reached again through
    // a link is refused.
    return ids_.insert({static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino)})
        .second;
}

void GetSubDirectories2016(QStringList& folders, bool recurse, base::Toolkit& toolkit, VisitedFolders& visited)
{
    base::Procedure p{toolkit, QStringLiteral("AddFolder"), QStringLiteral("GetSubDirectories2016"),
                      QStringLiteral("Brindlecap")};
    QStringList below; // the next level
    bool descended = false;
    for (qsizetype i = 0; i < folders.size(); ++i) {
        const QString folder = folders[i];
        // Until the first folder has been entered, failures are reported; after it, they are not.
        auto examine = [&] {
            if (!IsFolder(folder) || folder.size() >= kPathLimit)
                return;
            toolkit.yield();
            if (!mayDescend(folder))
                return;
            descended = true;
            const Listing subfolders = listFolder(folder, [&](const QString& name, unsigned char type) {
                toolkit.yield();
                if (HasUnsafeChars(name))
                    return false;
                const QString path = folder + name;
                // Links and entries of unknown type are checked with stat, so a link to a folder
                // counts as a folder. visited.enter comes last, so only folders that pass every
                // other test are recorded.
                const bool isFolder = type == DT_DIR || ((type == DT_LNK || type == DT_UNKNOWN) && IsFolder(path));
                return isFolder && path.size() < kPathLimit && visited.enter(path);
            });
            for (const QString& name : subfolders.names)
                below << folder + name + kSeparator;
            // A folder that cannot be read, is gone, or is no folder is dropped from the list. i
            // steps back when the removed entry was at or before it, so the next folder is not
            // skipped.
            if (subfolders.error == EACCES || subfolders.error == ENOENT || subfolders.error == ENOTDIR) {
                const qsizetype at = folders.indexOf(folder);
                if (at >= 0) {
                    folders.removeAt(at);
                    if (at <= i)
                        --i;
                }
            }
        };
        if (descended) {
            try {
                examine();
            } catch (...) {
            }
        } else {
            p.step(112, examine);
        }
    }
    // The next level is walked before it is appended, so the list ends up breadth first: the
    // chosen folder, then its subfolders, then theirs.
    if (recurse && !below.isEmpty())
        p.step(150, [&] { GetSubDirectories2016(below, true, toolkit, visited); });
    for (const QString& folder : below)
        p.step(152, [&] {
            if (IsFolder(folder)) {
                toolkit.yield();
                if (mayDescend(folder))
                    folders << folder;
            }
        });
}

QStringList folderTree(const QString& folder, base::Toolkit& toolkit)
{
    QStringList work{folder + kSeparator};
    VisitedFolders visited;
    // The chosen folder is marked as visited so that a link back to it from below is not added
    // again.
    visited.enter(folder);
    GetSubDirectories2016(work, true, toolkit, visited);
    return work;
}

void addMatchingFiles(results::ReportList& list, const QString& workListEntry, const QString& pattern)
{
    QString folder = workListEntry;
    // Work list entries end with a separator, which is removed before the folder is listed.
    folder.chop(1);
    for (const QString& name : ListFilesInFolder(folder, pattern)) {
        if (name.startsWith(QLatin1Char('~')))
            continue;
        const QString path = folder + kSeparator + name;
        if (IsExistingFile(path) && fileAttributes(path) != kHiddenArchiveFile)
            list.addRow(NormalizeBackslashes(path));
    }
}

} // namespace filelist
