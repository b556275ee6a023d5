/*
 * Runs one of the collector-based extractions over the listed files, with its steps numbered by a
 * RunNumbers table. Each RunPlan supplies the handler name, a collector, an optional field and one
 * of the three tables. runExtraction opens each file, collects its FoundText list, and adds each
 * text as a result with its file, sheet and cell. A zero in a table turns a check off: fieldTest 0
 * skips the field check, and keepTest 0 adds every text without a duplicate test. The host's
 * runInProgress flag stops a second run and is cleared at the end.
 */
#include "ExtractionRun.h"

#include "Collectors.h"
#include "base/Paths.h"
#include "base/Procedure.h"

#include <cmath>
#include <stdexcept>

namespace extract {

// clang-format off
const RunNumbers kAllCellsNumbers{
    .flagTest = 102, .setFlag = 104, .fieldTest = 0, .listTest = 106,
    .layout = {108, 110, 112, 114, 116, 118, 120, 122}, .loop = 124, .progress = 126, .currentFile = 128, .caption = 130, .yield = 132,
    .hourglass = {134}, .open = {136, 138, 140}, .collect = 142,
    .keepTest = 0, .add = {148, 150, 152, 154}, .containsTest = 0, .addAfterTest = {0, 0, 0, 0}, .close = 158,
    .pointerDefault = 162, .progressZero = 164, .progressCaption = 166, .done = 168, .noFiles = 170, .fillOut = 0,
    .clearFlag = 172};

// In the containing run both fieldTest and keepTest are non-zero, so the field is checked and
// duplicates can be skipped.
const RunNumbers kContainingNumbers{
    .flagTest = 100, .setFlag = 102, .fieldTest = 106, .listTest = 108,
    .layout = {110, 112, 114, 116, 118, 120, 122, 124}, .loop = 126, .progress = 128, .currentFile = 130, .caption = 132, .yield = 134,
    .hourglass = {136, 138}, .open = {140, 142, 144}, .collect = 146,
    .keepTest = 154, .add = {156, 158, 160, 162}, .containsTest = 164, .addAfterTest = {166, 168, 170, 172},
    .close = 176, .pointerDefault = 180, .progressZero = 182, .progressCaption = 184, .done = 186, .noFiles = 188,
    .fillOut = 190, .clearFlag = 192};

// The without run has the same shape as the containing table; only the numbers differ.
const RunNumbers kWithoutNumbers{
    .flagTest = 102, .setFlag = 104, .fieldTest = 106, .listTest = 108,
    .layout = {110, 112, 114, 116, 118, 120, 122, 124}, .loop = 126, .progress = 128, .currentFile = 130, .caption = 132, .yield = 134,
    .hourglass = {136, 138}, .open = {140, 142, 144}, .collect = 146,
    .keepTest = 152, .add = {154, 156, 158, 160}, .containsTest = 162, .addAfterTest = {164, 166, 168, 170},
    .close = 174, .pointerDefault = 178, .progressZero = 180, .progressCaption = 182, .done = 184, .noFiles = 186,
    .fillOut = 188, .clearFlag = 190};
// clang-format on

void runExtraction(RunHost& host, base::Toolkit& toolkit, office::Suite& suite, const RunPlan& plan)
{
    const RunNumbers& n = plan.numbers;
    base::Procedure p{toolkit, QStringLiteral("Form1"), plan.handler};
    results::ReportList& input = host.inputList();
    results::ReportList& results = host.resultsList();
    auto message = [&](int number, const char* text) { showMessage(p, toolkit, number, QString::fromLatin1(text)); };

    if (p.test(n.flagTest, [&] { return host.runInProgress(); }))
        return;
    p.step(n.setFlag, [&] { host.runInProgress() = true; });

    // With fieldTest 0 the condition fails before plan.field is called.
    if (n.fieldTest && p.test(n.fieldTest, [&] { return plan.field().isEmpty(); })) {
        message(n.fillOut, "Fill out text.");
    } else if (p.test(n.listTest, [&] { return input.rowCount() == 0; })) {
        message(n.noFiles, "No files added.");
    } else {
        rebuildLayout(p, host, n.layout);
        const int files = fileCount(p, n.loop, input);
        beginFiles(host);
        int i = 1;
        // moreFiles can end the loop early; i - 1 is the number of files handled.
        for (; i <= files && moreFiles(host, suite); ++i) {
            p.step(n.progress, [&] {
                const int rows = input.rowCount();
                if (rows == 0)
                    throw std::domain_error("Division by zero");
                // This is the percent of the list done, rounded down: file 1 of 3 gives
                // floor(33.3) = 33, and file 3 of 3 gives 100. The row count is read again at each
                // file, and an empty list throws domain_error inside the step instead of dividing.
                host.progress().setValue(int(std::floor(double(i) / rows * 100)));
            });
            // A vanished row must not leave the previous file in place, or its results would come twice.
            QString currentFile;
            p.assign(n.currentFile, currentFile, [&] { return input.text(i - 1, 0); });
            const FileReport report(p, host, currentFile);
            p.step(n.caption, [&] {
                host.progress().setCaption(QStringLiteral("Processing: ") + base::GetFileName(currentFile));
            });
            p.step(n.yield, [&] { toolkit.yield(); });
            // Sets the hourglass once for each number the table lists, one or two.
            for (const int number : n.hourglass)
                p.step(number, [&] { host.setPointer(Pointer::Hourglass); });
            const std::unique_ptr<office::Document> document = openDocument(p, suite, n.open, currentFile);
            // A failed collector leaves no array: this file adds nothing.
            std::vector<FoundText> current;
            p.assign(n.collect, current, [&] {
                // A plan without a field passes an empty text to its collector.
                return plan.collector(loadedDocument(document, currentFile), plan.field ? plan.field() : QString());
            });
            for (const FoundText& found : current) {
                const QString& candidate = found.text;
                const results::Origin origin{currentFile, found.sheet, found.cell};
                // With keepTest 0 every text is added under n.add. Otherwise, keeping duplicates
                // also uses n.add, while dropping them adds under n.addAfterTest only after the
                // contains check fails.
                if (n.keepTest == 0) {
                    addResult(p, host, n.add, origin, candidate);
                } else if (p.test(n.keepTest, [&] { return host.keepDuplicates(); })) {
                    addResult(p, host, n.add, origin, candidate);
                } else if (!p.test(n.containsTest, [&] { return ListviewContains(results, candidate); })) {
                    addResult(p, host, n.addAfterTest, origin, candidate);
                }
            }
            p.step(n.close, [&] { loadedDocument(document, currentFile).close(); });
        }
        // The end text is taken before the pointer and the progress bar are reset, and shown only
        // after them.
        const QString ended = endFiles(host, suite, i - 1, files);
        p.step(n.pointerDefault, [&] { host.setPointer(Pointer::Default); });
        p.step(n.progressZero, [&] { host.progress().setValue(0); });
        p.step(n.progressCaption, [&] { host.progress().setCaption(QStringLiteral("Progress Bar")); });
        showMessage(p, toolkit, n.done, ended);
    }
    // Reached after each branch, so the flag set above is cleared whether the run stopped at a
    // message or went through the files.
    p.step(n.clearFlag, [&] { host.runInProgress() = false; });
}

} // namespace extract
