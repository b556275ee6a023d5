/*
 * Builds a dialog from a RunLog. It shows one row per file record with path, result, seconds and
 * reasons. Above the rows sits a summary of counts and total time, and below them a Close button
 * that rejects.
 */
#include "RunReport.h"

#include "extract/RunLog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace app {

RunReport::RunReport(const extract::RunLog& log, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RunReport"));
    setWindowTitle(QStringLiteral("Last Run"));
    auto* list = new QTreeWidget;
    list->setObjectName(QStringLiteral("Files"));
    list->setRootIsDecorated(false);
    list->setHeaderLabels(
        {QStringLiteral("File"), QStringLiteral("Result"), QStringLiteral("Seconds"), QStringLiteral("Why")});
    int failed = 0;
    double seconds = 0;
    for (const extract::FileRecord& record : log.records()) {
        auto* item = new QTreeWidgetItem(list);
        item->setText(0, record.path);
        item->setToolTip(0, record.path);
        // A notRead reason wins over failures, and a record with neither counts as "read".
        item->setText(1, !record.notRead.isEmpty()   ? QStringLiteral("not read (") + record.notRead + QLatin1Char(')')
                         : record.failures.isEmpty() ? QStringLiteral("read")
                                                     : QStringLiteral("failed"));
        // Milliseconds: a file read directly takes a few of them.
        item->setText(2, QString::number(record.seconds, 'f', 3));
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(3, record.failures.join(QStringLiteral(" / ")));
        item->setToolTip(3, record.failures.join(QLatin1Char('\n')));
        // A record with any failures counts as failed, even if it is also marked not read.
        failed += record.failures.isEmpty() ? 0 : 1;
        seconds += record.seconds;
    }
    // Columns fit their contents, the last takes what remains, and long paths are cut in the
    // middle so that both ends stay visible.
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list->header()->setStretchLastSection(true);
    list->setTextElideMode(Qt::ElideMiddle);

    const int files = int(log.records().size());
    const int unread = log.unreadFiles();
    QString words =
        QStringLiteral("%1 file(s): %2 read, %3 failed").arg(files).arg(files - failed - unread).arg(failed);
    if (unread > 0)
        words += QStringLiteral(", %1 not read").arg(unread);
    // Total seconds with one decimal, so 3.14159 shows as "3.1 s in all."
    words += QStringLiteral(", %1 s in all.").arg(seconds, 0, 'f', 1);
    // With no records, a fixed sentence replaces the counts.
    auto* summary = new QLabel(files == 0 ? QStringLiteral("No run has read files yet.") : words);
    summary->setObjectName(QStringLiteral("Summary"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(summary);
    layout->addWidget(list, 1);
    layout->addWidget(buttons);
    resize(760, 420);
}

} // namespace app
