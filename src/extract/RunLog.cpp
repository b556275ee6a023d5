#include "RunLog.h"

#include "RunHost.h"

namespace extract {

FileReport::FileReport(base::Procedure& p, ResultsHost& host, const QString& path) : p_(p), log_(host.runLog())
{
    clock_.start();
    if (!log_)
        return;
    log_->begin(path);
    index_ = log_->records().size() - 1;
    RunLog* log = log_;
    const size_t index = index_;
    const bool boxes = host.showsFailureBoxes();
    p_.setObserver([log, index, boxes](int, const QString& description) {
        log->record(index).failures << description;
        return boxes;
    });
}

FileReport::~FileReport()
{
    if (!log_)
        return;
    p_.setObserver({});
    log_->record(index_).seconds = clock_.nsecsElapsed() / 1e9;
    log_->noteChanged();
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
