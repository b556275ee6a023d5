/*
 * Reads the same typed cell addresses from every sheet of every listed file and lists each as
 * "Sheet!address text". splitAddresses and addressProblems check the typed field before any file
 * opens, and singleCell keeps each address within the office's largest sheet. cellOfAddress and
 * locationText shape each result's origin and row text. runByLocation loops over files, then
 * addresses, then sheets, and for each cell either adds it through addRead or reads it first so
 * that rows already listed can be skipped. The host's runInProgress flag is set after the first
 * test and cleared at the end of every path past it.
 */
#include "ByLocation.h"

#include "RunLog.h"
#include "RunSteps.h"

#include <QRegularExpression>

#include <optional>

namespace extract {

QStringList splitAddresses(const QString& text)
{
    // Example: "C2, ,C3" gives "C2", "", "C3". The empty piece is kept for addressProblems to
    // report.
    QStringList addresses = text.split(QLatin1Char(','));
    for (QString& address : addresses)
        address.remove(QLatin1Char(' '));
    return addresses;
}

namespace {
// The office's largest sheet.
constexpr int kLastColumn = 16384;
constexpr int kLastRow = 1048576;

// Column letters and row number of a single cell, or nothing.
std::optional<std::pair<int, int>> singleCell(const QString& address)
{
    // Accepts one to three letters and one to seven digits, each optionally after a $. Anything
    // else fails to match, a range with ':' included.
    static const QRegularExpression cell(QStringLiteral("^\\$?([A-Za-z]{1,3})\\$?([0-9]{1,7})$"));
    const QRegularExpressionMatch m = cell.match(address);
    if (!m.hasMatch())
        return std::nullopt;
    int column = 0;
    for (const QChar letter : m.captured(1).toUpper())
        column = column * 26 + (letter.unicode() - u'A' + 1);
    const int row = m.captured(2).toInt();
    // Row 0, rows past the limit and columns past XFD all fail. Seven digits always fit in an int.
    if (column > kLastColumn || row < 1 || row > kLastRow)
        return std::nullopt;
    return std::pair{column, row};
}
} // namespace

QString cellOfAddress(const QString& address)
{
    return QString(address).remove(QLatin1Char('$')).toUpper();
}

QString addressProblems(const QStringList& addresses)
{
    QStringList problems;
    bool emptyPiece = false;
    for (const QString& address : addresses) {
        // Empty pieces are noted only once, however many there are, and reported after the others.
        // The ':' test comes before singleCell so that a range gets its own message.
        if (address.isEmpty())
            emptyPiece = true;
        else if (address.contains(QLatin1Char(':')))
            problems << QStringLiteral("\"%1\" is a range; by location reads single cells (Extract Cell Block "
                                       "reads a range).")
                            .arg(address);
        else if (!singleCell(address))
            problems << QStringLiteral("\"%1\" is not a cell address.").arg(address);
    }
    if (emptyPiece)
        problems << QStringLiteral("There is nothing between two commas, or before the first or after the last.");
    if (problems.isEmpty())
        return {};
    // Lines of the message are separated by \r. An empty result means every address passed.
    return QStringLiteral("The cells to extract are not all single cells:\r\r") + problems.join(QStringLiteral("\r")) +
           QStringLiteral("\r\rType single cells separated by commas, for example C2, C3, C4.");
}

QString locationText(const QString& sheet, const QString& address, const QString& cellText)
{
    // Example: sheet "Data", address "$C$2" and text "7" give "Data!$C$2 7". The address appears
    // as typed, not as cellOfAddress writes it.
    return sheet + QLatin1Char('!') + address + QLatin1Char(' ') + cellText;
}

namespace {

// Adds one result whose text is read only now; a text that cannot be read adds no row at all,
// not even the file row of the two-column layout.
// The origin is complete once read has run.
void addRead(base::Procedure& p, ResultsHost& host, const AddNumbers& n, const results::Origin& origin,
             const std::function<QString()>& read)
{
    results::ReportList& results = host.resultsList();
    // When file names are shown, the text is read before the file row is added. wasRead is set
    // only once read returns, so a read that does not return leaves no half row.
    if (p.test(n.readOption, [&] { return host.showFilename(); })) {
        QString text;
        bool wasRead = false;
        // The read runs under the same step number as the sub-item it then fills.
        p.step(n.addSubItem, [&] {
            text = read();
            wasRead = true;
        });
        if (!wasRead)
            return;
        p.step(n.appendFile, [&] { results.addRow(origin.file); });
        p.step(n.addSubItem, [&] {
            results.addSubItem(results.rowCount() - 1, text);
            results.setOrigin(results.rowCount() - 1, origin, true);
        });
    } else {
        // Reading and adding happen in one step, so a read that does not return adds no row.
        p.step(n.appendText, [&] {
            results.addRow(read());
            results.setOrigin(results.rowCount() - 1, origin, false);
        });
    }
}

} // namespace

void runByLocation(RunHost& host, base::Toolkit& toolkit, office::Suite& suite,
                   const std::function<QString()>& addressField)
{
    base::Procedure p{toolkit, QStringLiteral("Form1"), QStringLiteral("PushButton8_Click")};
    results::ReportList& input = host.inputList();
    results::ReportList& results = host.resultsList();

    // When a run is already going, this returns at once and leaves the flag alone.
    if (p.test(102, [&] { return host.runInProgress(); }))
        return;
    p.step(104, [&] { host.runInProgress() = true; });
    if (p.test(106, [&] { return addressField().isEmpty(); })) {
        showMessage(p, toolkit, 188, QStringLiteral("Fill out text to use to extract lines."));
    } else if (p.test(108, [&] { return input.rowCount() == 0; })) {
        showMessage(p, toolkit, 186, QStringLiteral("No files added."));
    } else if (const QString problems = addressProblems(splitAddresses(addressField())); !problems.isEmpty()) {
        // One message before any file is opened, instead of one box for each sheet and address.
        toolkit.messageBox(problems, base::OkOnly);
    } else {
        p.step(110, [&] { host.setPointer(Pointer::Hourglass); });
        rebuildLayout(p, host, {112, 114, 116, 118, 120, 122, 124, 126});
        QStringList addresses;
        // The field is read and split again, this time under the procedure's step.
        p.assign(128, addresses, [&] { return splitAddresses(addressField()); });

        const int files = fileCount(p, 136, input);
        beginFiles(host);
        int i = 1;
        // moreFiles can end the loop early; i - 1 is the number of files handled.
        for (; i <= files && moreFiles(host, suite); ++i) {
            toolkit.repaint();
            QString currentFile;
            p.assign(142, currentFile, [&] { return input.text(i - 1, 0); });
            const FileReport report(p, host, currentFile);
            const std::unique_ptr<office::Document> document = openDocument(p, suite, {144, 146, 148}, currentFile);

            for (const QString& address : addresses) {
                int sheets = 0;
                // The sheet count is read again for each address. Because every address is read on
                // every sheet, results within a file go address by address, sheet by sheet.
                p.assign(152, sheets, [&] { return loadedDocument(document, currentFile).sheetCount(); });
                for (int s = 0; s < sheets; ++s) {
                    std::unique_ptr<office::Sheet> sheet;
                    p.step(154, [&] { sheet = loadedDocument(document, currentFile).sheet(s); });
                    // The sheet name stays blank until read fills it in through the reference the
                    // lambda holds. Both paths below call read before the origin is used.
                    results::Origin origin{currentFile, {}, cellOfAddress(address)};
                    const auto read = [&] {
                        office::Sheet& named = base::required(sheet, "sheet");
                        origin.sheet = named.name();
                        return locationText(origin.sheet, address, named.rangeText(address));
                    };
                    if (p.test(156, [&] { return host.keepDuplicates(); })) {
                        addRead(p, host, {158, 160, 162, 164}, origin, read);
                        continue;
                    }
                    // Duplicates are whole rows: the same "Sheet!address text" (beside the same file
                    // when file names are shown), so that an address typed twice or a file listed
                    // twice adds nothing new.
                    QString text;
                    // listed starts as true so that a read that does not finish in step 166 adds
                    // nothing.
                    bool listed = true;
                    p.step(166, [&] {
                        text = read();
                        // When file names are shown, a row counts as listed only beside the same
                        // file, so the same cell text from another file is still added.
                        listed =
                            host.showFilename() ? results.containsRow(currentFile, text) : results.containsItem(text);
                    });
                    if (!listed)
                        addResult(p, host, {168, 170, 172, 174}, origin, text);
                }
            }
            p.step(180, [&] { loadedDocument(document, currentFile).close(); });
        }
        p.step(184, [&] { host.setPointer(Pointer::Default); });
        sayIfStopped(toolkit, endFiles(host, suite, i - 1, files));
    }
    // This is reached after every branch above, so a run that stopped at a message can be started
    // again.
    p.step(190, [&] { host.runInProgress() = false; });
}

} // namespace extract
