#pragma once

#include <QString>

namespace base {
class SettingsStore;
class Toolkit;
} // namespace base

namespace results {
class ReportList;
}

namespace filelist {

// The key the recorded sample list is scrambled with.
inline const QString kSampleKey = QStringLiteral("wheelbar");

// Adds the key's letters, cycling, to the text's UTF-8 bytes (wrapping above 255), so that any
// letters survive; each resulting byte is one character of the result. Yields for every byte.
QString ScrambleText(const QString& text, const QString& key, base::Toolkit& toolkit);
// The inverse: subtracts the key's letters and reads the bytes back as UTF-8.
QString UnscrambleText(const QString& text, const QString& key, base::Toolkit& toolkit);

// The examples that come with the program, in a folder of their own beside it.
class SampleFiles {
public:
    SampleFiles(base::SettingsStore& settings, base::Toolkit& toolkit, const QString& programFolder);

    QString folder() const;
    // Whether the samples have been recorded yet.
    bool recorded() const;
    // Records the files the folder holds now; later additions to the folder are not samples.
    void RecordSampleFiles();
    // Appends every recorded sample that still exists and is not listed yet.
    void LoadSampleFiles(results::ReportList& list);

private:
    base::SettingsStore& settings_;
    base::Toolkit& toolkit_;
    QString programFolder_;
};

} // namespace filelist
