#include "RunSteps.h"

namespace extract {

void rebuildLayout(base::Procedure& p, ResultsHost& host, const LayoutNumbers& n)
{
    results::ReportList& results = host.resultsList();
    p.step(n.removeColumns, [&] { results.clearColumns(); });
    if (p.test(n.layoutTest, [&] { return host.showFilename(); })) {
        p.step(n.sourceColumn, [&] { results.addColumn(QStringLiteral("Source Filename"), 3000); });
        p.step(n.sourceWidth, [&] { results.setColumnWidth(0, 3000); });
        p.step(n.resultsColumn, [&] { results.addColumn(QStringLiteral("Extraction Results"), 4400); });
        p.step(n.resultsWidth, [&] { results.setColumnWidth(1, 4400); });
    } else {
        p.step(n.oneColumn, [&] { results.addColumn(QStringLiteral("Results"), 7000); });
        p.step(n.oneWidth, [&] { results.setColumnWidth(0, 7000); });
    }
}

void addResult(base::Procedure& p, ResultsHost& host, const AddNumbers& n, const QString& file, const QString& text)
{
    results::ReportList& results = host.resultsList();
    if (p.test(n.readOption, [&] { return host.showFilename(); })) {
        p.step(n.appendFile, [&] { results.addRow(file); });
        p.step(n.addSubItem, [&] { results.addSubItem(results.rowCount() - 1, text); });
    } else {
        p.step(n.appendText, [&] { results.addRow(text); });
    }
}

void requireOffice(office::Suite& suite)
{
    if (!suite.isReachable())
        throw office::OfficeError("The office suite cannot be reached.");
}

void showMessage(base::Procedure& p, base::Toolkit& toolkit, int number, const QString& text)
{
    p.step(number, [&] { toolkit.messageBox(text, base::OkOnly); });
}

int fileCount(base::Procedure& p, int number, const results::ReportList& input)
{
    int files = 0;
    p.assign(number, files, [&] { return input.rowCount(); });
    return files;
}

} // namespace extract
