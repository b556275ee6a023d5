/*
 * Runs the text-sets extraction. Every cell text of every input file is tested against each entry
 * of the dialog's set, ignoring letter case, and matching texts are added to the results list.
 * Entries and options are read from the host on every pass, so edits made while the run yields
 * take effect at once. A running flag keeps a second click out, and the dialog is asked to close
 * when the run ends.
 */
#include "TextSets.h"

#include "RunLog.h"
#include "RunSteps.h"
#include "base/Paths.h"

namespace extract {

bool containsEntry(const QString& lowerText, const QString& lowerEntry)
{
    return lowerText.contains(lowerEntry);
}

namespace {
// The entries in lower case, made again only when an entry has changed (during a yield).
class LoweredEntries {
public:
    // The cache grows to reach index k. An entry is lowered again only when its text differs from
    // the one last seen at that index.
    const QString& operator()(int k, const QString& entry)
    {
        if (size_t(k) >= entries_.size())
            entries_.resize(k + 1);
        auto& [original, lower] = entries_[k];
        if (original != entry) {
            original = entry;
            lower = base::lowerCase(entry);
        }
        return lower;
    }

private:
    std::vector<std::pair<QString, QString>> entries_;
};
} // namespace

void runTextSets(TextSetsHost& host, base::Toolkit& toolkit, office::Suite& suite)
{
    base::Procedure p{toolkit, QStringLiteral("Form3"), QStringLiteral("PushButton4_Click")};
    results::ReportList& input = host.inputList();
    results::ReportList& results = host.resultsList();

    if (host.running())
        return;
    if (p.test(102, [&] { return input.rowCount() == 0; })) {
        showMessage(p, toolkit, 200, QStringLiteral("No files added."));
        return;
    }
    host.running() = true;
    p.step(104, [&] { host.setPointer(Pointer::Hourglass); });
    if (p.test(106, [&] { return host.entryCount() == 0; })) {
        p.step(190, [&] { host.setPointer(Pointer::Default); });
        showMessage(p, toolkit, 192, QStringLiteral("Fill out combobox text to use to extract lines."));
    } else {
        rebuildLayout(p, host, {108, 110, 112, 114, 116, 118, 120, 122});
        const int files = fileCount(p, 124, input);
        beginFiles(host);
        int i = 1;
        for (; i <= files && moreFiles(host, suite); ++i) {
            const LookedAtFile file = lookAtFile(p, host, suite, i - 1);
            const QString& currentFile = file.path;
            // A fresh cache is made for each file.
            LoweredEntries lowered;
            for (const FoundText& found : file.texts) {
                const QString& candidate = found.text;
                const results::Origin origin{currentFile, found.sheet, found.cell};
                // The run yields before each cell text. Results stay disabled while the entries
                // are checked and are enabled again at step 180.
                p.step(146, [&] { toolkit.yield(); });
                p.step(148, [&] { host.setResultsEnabled(false); });
                const QString lower = base::lowerCase(candidate);
                int entries = 0;
                // The entry count is read once per candidate, so an entry added during a yield is
                // used from the next candidate on.
                p.assign(150, entries, [&] { return host.entryCount(); });
                for (int k = 0; k < entries; ++k) {
                    // With duplicates kept, each matching entry adds its own row: a text
                    // containing both "i" and "width" is added twice.
                    if (p.test(152, [&] { return host.keepDuplicates(); })) {
                        if (p.test(154, [&] { return containsEntry(lower, lowered(k, host.entry(k))); }))
                            addResult(p, host, {156, 158, 160, 162}, origin, candidate);
                    } else if (p.test(164, [&] { return containsEntry(lower, lowered(k, host.entry(k))); })) {
                        // Without duplicates, the list is searched before adding, so a text
                        // matching two entries is added once: the second match finds the row the
                        // first one made.
                        if (p.test(166, [&] { return host.showFilename(); })) {
                            if (!p.test(168, [&] { return results.containsRow(currentFile, candidate); })) {
                                p.step(170, [&] { results.addRow(currentFile); });
                                p.step(172, [&] {
                                    results.addSubItem(results.rowCount() - 1, candidate);
                                    results.setOrigin(results.rowCount() - 1, origin, true);
                                });
                            }
                        } else if (!p.test(174, [&] { return results.containsItem(candidate); })) {
                            p.step(176, [&] {
                                results.addRow(candidate);
                                results.setOrigin(results.rowCount() - 1, origin, false);
                            });
                        }
                    }
                }
                p.step(180, [&] { host.setResultsEnabled(true); });
            }
            // When the load failed, loadedDocument throws here, so this step fails too and names
            // the file.
            p.step(184, [&] { loadedDocument(file.document, file.path).close(); });
            p.step(186, [&] { host.setPointer(Pointer::Default); });
        }
        // The loop leaves i one past the last file it came to: stopping before the third of five
        // files gives i = 3, so 2 files were reached.
        sayIfStopped(toolkit, endFiles(host, suite, i - 1, files));
    }
    p.step(194, [&] { host.setPointer(Pointer::Default); });
    p.step(196, [&] { results.setColumnCaption(0, QStringLiteral("Results")); });
    // The flag is cleared before the unload step.
    host.running() = false;
    p.step(198, [&] { host.unload(); });
}

} // namespace extract
