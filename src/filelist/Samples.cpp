/*
 * Records which files the program's sample folder holds, and later puts those that still exist
 * back into a report list. The paths are joined by '|', scrambled with a fixed key, and stored
 * under one settings entry. Loading reverses this through the same shift pass. RecordSampleFiles
 * must run before LoadSampleFiles has anything to add.
 */
#include "Samples.h"

#include "FolderScan.h"
#include "base/Paths.h"
#include "base/SettingsStore.h"
#include "base/Toolkit.h"
#include "results/ReportList.h"

#include <QDir>

namespace filelist {

namespace {
// The settings entry holding the scrambled path list; recorded() only tests whether it is empty.
const QString kSnapshot = QStringLiteral("Snapshot");
const QLatin1Char kJoin('|');

// One pass of the scrambler over bytes; sign +1 scrambles, -1 unscrambles.
QByteArray shift(QByteArray bytes, const QString& key, int sign, base::Toolkit& toolkit)
{
    const QByteArray keyBytes = key.toUtf8();
    // With an empty key the bytes come back unchanged.
    if (keyBytes.isEmpty())
        return bytes;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        int code =
            static_cast<unsigned char>(bytes[i]) + sign * static_cast<unsigned char>(keyBytes[i % keyBytes.size()]);
        // Example: byte 200 plus key byte 100 is 300, which wraps to 45. Unscrambling gives 45
        // minus 100 = -55, then plus 255 = 200 again.
        if (code > 255)
            code -= 255;
        if (code < 1)
            code += 255;
        bytes[i] = static_cast<char>(code);
        toolkit.yield();
    }
    return bytes;
}
} // namespace

QString ScrambleText(const QString& text, const QString& key, base::Toolkit& toolkit)
{
    // Latin-1 maps each byte to one character, so toLatin1 in UnscrambleText recovers the same
    // bytes.
    return QString::fromLatin1(shift(text.toUtf8(), key, +1, toolkit));
}

QString UnscrambleText(const QString& text, const QString& key, base::Toolkit& toolkit)
{
    return QString::fromUtf8(shift(text.toLatin1(), key, -1, toolkit));
}

SampleFiles::SampleFiles(base::SettingsStore& settings, base::Toolkit& toolkit, const QString& programFolder)
    : settings_(settings), toolkit_(toolkit), programFolder_(programFolder)
{
}

QString SampleFiles::folder() const
{
    return programFolder_ + QDir::separator() + QStringLiteral("Samples");
}

bool SampleFiles::recorded() const
{
    // An empty sample folder joins to an empty text, which scrambles to empty, so recorded() stays
    // false after recording it.
    return !settings_.read(kSnapshot).isEmpty();
}

void SampleFiles::RecordSampleFiles()
{
    QStringList paths;
    // Only file names come back, without folders, in a stable order; each is given the folder's
    // full path.
    for (const QString& name : ListFilesInFolder(folder(), QStringLiteral("*.*")))
        paths << folder() + QDir::separator() + name;
    settings_.write(kSnapshot, ScrambleText(paths.join(kJoin), kSampleKey, toolkit_));
}

void SampleFiles::LoadSampleFiles(results::ReportList& list)
{
    const QString samples = UnscrambleText(settings_.read(kSnapshot), kSampleKey, toolkit_);
    // Without this check, splitting an empty text would yield one empty path.
    if (samples.isEmpty())
        return;
    for (const QString& path : samples.split(kJoin))
        if (base::FileExists(path) && !list.containsItem(path))
            list.addRow(path);
}

} // namespace filelist
