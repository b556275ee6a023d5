/*
 * Ties a run to its run log. FileReport writes down one file's failed steps and its time, from
 * construction to destruction. beginFiles, moreFiles and endFiles frame a run's file loop, and
 * endFiles writes down the files that a stopped or officeless run never came to.
 */
#include "RunLog.h"

#include "RunHost.h"

namespace extract {

FileReport::FileReport(base::Procedure& p, ResultsHost& host, const QString& path) : p_(p), log_(host.runLog())
{
    clock_.start();
    if (!log_)
        return;
    log_->begin(path);
    // begin has just pushed the file's record, so that record is the last one.
    index_ = log_->records().size() - 1;
    RunLog* log = log_;
    const size_t index = index_;
    const bool boxes = host.showsFailureBoxes();
    // The observer captures the log, the index and the box choice by value, so it never touches
    // this report. It returns the host's choice of whether failure boxes are still shown.
    p_.setObserver([log, index, boxes](int, const QString& description) {
        log->record(index).failures << description;
        return boxes;
    });
}

FileReport::~FileReport()
{
    if (!log_)
        return;
    // The observer is removed before the time is written, so failed steps after this file is done
    // are not written into its record.
    p_.setObserver({});
    log_->record(index_).seconds = clock_.nsecsElapsed() / 1e9;
    log_->noteChanged();
}

void FileReport::fail(const QString& description)
{
    if (log_)
        log_->record(index_).failures << description;
}

QString endFiles(ResultsHost& host, const office::Suite& suite, int reached, int files)
{
    const bool stopped = host.stopRequested();
    if (RunLog* log = host.runLog(); log && reached < files && (stopped || suite.unavailable())) {
        const results::ReportList& input = host.inputList();
        // The bound is the smaller of the file count and the list's current rows. For example,
        // with 3 of 4 files reached and 4 rows, only row 3 is written down as not read.
        for (int row = reached; row < std::min(files, input.rowCount()); ++row)
            log->begin(input.text(row, 0)).notRead =
                stopped ? QStringLiteral("stopped") : QStringLiteral("the office could not be started");
        log->noteChanged();
    }
    if (stopped && reached < files)
        return QStringLiteral("Stopped after %1 of %2 files.").arg(reached).arg(files);
    return QStringLiteral("Done.");
}

void sayIfStopped(base::Toolkit& toolkit, const QString& ended)
{
    if (ended != QStringLiteral("Done."))
        toolkit.messageBox(ended, base::OkOnly);
}

bool moreFiles(const ResultsHost& host, const office::Suite& suite)
{
    return !host.stopRequested() && !suite.unavailable();
}

void beginFiles(ResultsHost& host)
{
    host.clearStopRequest();
    if (RunLog* log = host.runLog())
        log->clear();
}

} // namespace extract
