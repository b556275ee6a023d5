#include "ByLocation.h"

#include "RunLog.h"
#include "RunSteps.h"

namespace extract {

QStringList splitAddresses(const QString& text)
{
    QStringList addresses = text.split(QLatin1Char(','));
    for (QString& address : addresses)
        address.remove(QLatin1Char(' '));
    return addresses;
}

QString locationText(const QString& sheet, const QString& address, const QString& cellText)
{
    return sheet + QLatin1Char('!') + address + QLatin1Char(' ') + cellText;
}

namespace {

// Adds one result whose text is read only now; a text that cannot be read adds no row at all,
// not even the file row of the two-column layout.
void addRead(base::Procedure& p, ResultsHost& host, const AddNumbers& n, const QString& file,
             const std::function<QString()>& read)
{
    results::ReportList& results = host.resultsList();
    if (p.test(n.readOption, [&] { return host.showFilename(); })) {
        QString text;
        bool wasRead = false;
        p.step(n.addSubItem, [&] {
            text = read();
            wasRead = true;
        });
        if (!wasRead)
            return;
        p.step(n.appendFile, [&] { results.addRow(file); });
        p.step(n.addSubItem, [&] { results.addSubItem(results.rowCount() - 1, text); });
    } else {
        p.step(n.appendText, [&] { results.addRow(read()); });
    }
}

} // namespace

void runByLocation(RunHost& host, base::Toolkit& toolkit, office::Suite& suite,
                   const std::function<QString()>& addressField)
{
    base::Procedure p{toolkit, QStringLiteral("Form1"), QStringLiteral("PushButton8_Click")};
    results::ReportList& input = host.inputList();
    results::ReportList& results = host.resultsList();

    if (p.test(102, [&] { return host.runInProgress(); }))
        return;
    p.step(104, [&] { host.runInProgress() = true; });
    if (p.test(106, [&] { return addressField().isEmpty(); })) {
        showMessage(p, toolkit, 188, QStringLiteral("Fill out text to use to extract lines."));
    } else if (p.test(108, [&] { return input.rowCount() == 0; })) {
        showMessage(p, toolkit, 186, QStringLiteral("No files added."));
    } else {
        p.step(110, [&] { host.setPointer(Pointer::Hourglass); });
        rebuildLayout(p, host, {112, 114, 116, 118, 120, 122, 124, 126});
        QStringList addresses;
        p.assign(128, addresses, [&] { return splitAddresses(addressField()); });

        const int files = fileCount(p, 136, input);
        beginFiles(host);
        for (int i = 1; i <= files && moreFiles(host, suite); ++i) {
            toolkit.repaint();
            QString currentFile;
            p.assign(142, currentFile, [&] { return input.text(i - 1, 0); });
            const FileReport report(p, host, currentFile);
            const std::unique_ptr<office::Document> document = openDocument(p, suite, {144, 146, 148}, currentFile);

            for (const QString& address : addresses) {
                int sheets = 0;
                p.assign(152, sheets, [&] { return loadedDocument(document, currentFile).sheetCount(); });
                for (int s = 0; s < sheets; ++s) {
                    std::unique_ptr<office::Sheet> sheet;
                    p.step(154, [&] { sheet = loadedDocument(document, currentFile).sheet(s); });
                    const auto read = [&] {
                        office::Sheet& named = base::required(sheet, "sheet");
                        return locationText(named.name(), address, named.rangeText(address));
                    };
                    if (p.test(156, [&] { return host.keepDuplicates(); })) {
                        addRead(p, host, {158, 160, 162, 164}, currentFile, read);
                        continue;
                    }
                    // Duplicates are whole rows: the same "Sheet!address text" (beside the same file
                    // when file names are shown), so that an address typed twice or a file listed
                    // twice adds nothing new.
                    QString text;
                    bool listed = true;
                    p.step(166, [&] {
                        text = read();
                        listed =
                            host.showFilename() ? results.containsRow(currentFile, text) : results.containsItem(text);
                    });
                    if (!listed)
                        addResult(p, host, {168, 170, 172, 174}, currentFile, text);
                }
            }
            p.step(180, [&] { loadedDocument(document, currentFile).close(); });
        }
        p.step(184, [&] { host.setPointer(Pointer::Default); });
    }
    p.step(190, [&] { host.runInProgress() = false; });
}

} // namespace extract
