#pragma once

#include "base/Procedure.h"
#include "office/Office.h"

#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <vector>

namespace extract {

class ResultsHost;

// What the last run did with each file: read or not, why not, and how long it took, so that a
// person can look at it afterwards instead of counting error boxes.
struct FileRecord {
    QString path;
    QStringList failures; // the descriptions of the steps that failed for the file, in order
    double seconds = 0;
    QString notRead; // why the run never came to the file; empty for a file it came to
};

class RunLog {
public:
    void clear()
    {
        records_.clear();
        noteChanged();
    }
    // Hears of every file written down in full, and of every clearing.
    void onChange(std::function<void()> changed) { changed_ = std::move(changed); }
    void noteChanged()
    {
        if (changed_)
            changed_();
    }
    // How many files had at least one failure.
    int failedFiles() const
    {
        return int(
            std::count_if(records_.begin(), records_.end(), [](const FileRecord& r) { return !r.failures.isEmpty(); }));
    }
    const std::vector<FileRecord>& records() const { return records_; }
    FileRecord& record(size_t index) { return records_.at(index); }
    FileRecord& begin(const QString& path)
    {
        records_.push_back({path, {}, 0, {}});
        return records_.back();
    }
    // How many files the run never came to.
    int unreadFiles() const
    {
        return int(
            std::count_if(records_.begin(), records_.end(), [](const FileRecord& r) { return !r.notRead.isEmpty(); }));
    }

private:
    std::vector<FileRecord> records_;
    std::function<void()> changed_;
};

// From its construction to its end, every failed step of the run is written down for one file,
// and the time is taken.
class FileReport {
public:
    FileReport(base::Procedure& p, ResultsHost& host, const QString& path);
    ~FileReport();
    // Writes down a failure that is no failed step, such as a file without the sheet asked for.
    void fail(const QString& description);
    FileReport(const FileReport&) = delete;
    FileReport& operator=(const FileReport&) = delete;

private:
    base::Procedure& p_;
    RunLog* log_;
    size_t index_ = 0;
    QElapsedTimer clock_;
};

// The start of a run's files: no stop asked for, an empty log.
void beginFiles(ResultsHost& host);
// Whether a run goes on to its next file: not when the person asked it to stop, nor when the
// office could not be started (that is said once, for the file that found it out).
bool moreFiles(const ResultsHost& host, const office::Suite& suite);
// The end of a run's files, of which it came to the first `reached`: the files it never came to
// are written down with the reason, and the words that end the run are given ("Done.", or
// "Stopped after 2 of 5 files." when the person stopped it).
QString endFiles(ResultsHost& host, const office::Suite& suite, int reached, int files);
// For the runs that end without a word: says how far a stopped run came.
void sayIfStopped(base::Toolkit& toolkit, const QString& ended);

} // namespace extract
