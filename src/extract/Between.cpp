/*
 * Finds the texts between a start and an end marker in each document and lists them as results.
 * documentText joins a file's cell texts into one running text, and cellStarts records where each
 * cell begins in it. MarkerScan walks that text pass by pass, keeping its position in rest_ and
 * one cached occurrence list per marker. spanOrigin maps a found span back to its sheet and cell
 * when the span lies inside one cell. runBetween drives this per file under a base::Procedure,
 * reading the markers again before each pass and skipping duplicates unless the host keeps them.
 */
#include "Between.h"

#include "RunLog.h"
#include "RunSteps.h"
#include "base/Paths.h"

#include <QStringMatcher>

#include <algorithm>

namespace extract {

// Example: {"ab", "c"} gives "ab c ". The space after every text, the last included, makes each
// cell take its length plus one, which cellStarts relies on.
QString documentText(const std::vector<QString>& texts)
{
    QString text;
    for (const QString& t : texts)
        text += t + QLatin1Char(' ');
    return text;
}

namespace {
// Where each cell's text begins in the running text of documentText.
std::vector<qsizetype> cellStarts(const std::vector<FoundText>& cells)
{
    std::vector<qsizetype> starts;
    starts.reserve(cells.size());
    qsizetype at = 0;
    for (const FoundText& cell : cells) {
        starts.push_back(at);
        // The +1 is the space documentText puts after each text: "ab" and "c" start at 0 and 3.
        at += cell.text.size() + 1;
    }
    return starts;
}

// The file, and the sheet and cell when one cell's text holds the whole span.
results::Origin spanOrigin(const QString& file, const std::vector<FoundText>& cells,
                           const std::vector<qsizetype>& starts, MarkerScan::Span span)
{
    // upper_bound finds the first cell starting after the span, so the cell before it is the one
    // the span starts in. Since the first start is 0, begin is returned only when there are no
    // cells.
    const auto after = std::upper_bound(starts.begin(), starts.end(), span.from);
    if (after == starts.begin())
        return {file, {}, {}};
    const auto index = size_t(after - starts.begin() - 1);
    // A span that runs past its cell's text, into the separating space or a later cell, has no
    // single cell. With starts 0 and 3 for "ab" and "c", span {1, 1} is in cell 0, but span {1, 2}
    // gives the file only.
    if (span.from + span.length > starts[index] + cells[index].text.size())
        return {file, {}, {}};
    return {file, cells[index].sheet, cells[index].cell};
}
} // namespace

MarkerScan::MarkerScan(QString text) : text_(std::move(text)), lower_(base::lowerCase(text_)) {}

const std::vector<qsizetype>& MarkerScan::occurrences(Occurrences& cache, const QString& marker)
{
    // The cache key is the lower-cased marker, so "ABC" and "abc" share one occurrence list; any
    // other marker rebuilds the list.
    const QString needle = base::lowerCase(marker);
    if (cache.valid && cache.needle == needle)
        return cache.at;
    cache.needle = needle;
    cache.at.clear();
    cache.valid = true;
    const QStringMatcher matcher(needle);
    // Searching again from at + 1 lists overlapping occurrences too, and in ascending order, which
    // the binary search in firstFrom needs.
    for (qsizetype at = matcher.indexIn(lower_, 0); at >= 0; at = matcher.indexIn(lower_, at + 1))
        cache.at.push_back(at);
    return cache.at;
}

qsizetype MarkerScan::firstFrom(const std::vector<qsizetype>& at, qsizetype position)
{
    const auto it = std::lower_bound(at.begin(), at.end(), position);
    return it == at.end() ? -1 : *it;
}

bool MarkerScan::bothRemain(const QString& start, const QString& end)
{
    if (start.isEmpty() || end.isEmpty())
        return false;
    return firstFrom(occurrences(start_, start), rest_) >= 0 && firstFrom(occurrences(end_, end), rest_) >= 0;
}

std::optional<MarkerScan::Span> MarkerScan::pass(const QString& start, const QString& end)
{
    if (start.isEmpty() || end.isEmpty())
        return std::nullopt;
    const qsizetype p = firstFrom(occurrences(start_, start), rest_);
    if (p < 0)
        return std::nullopt;
    const qsizetype q = firstFrom(occurrences(end_, end), p + 1);
    // rest_ moves past the start marker even when no end follows, so each pass uses up one start
    // marker and the loops that call it end.
    rest_ = p + start.size();
    // q < rest_ is an end marker that begins inside the start marker. On "ab" with start "ab" and
    // end "b": p is 0, q is 1 and rest_ is 2, so no span is given.
    if (q < 0 || q < rest_)
        return std::nullopt;
    // For "a[x]b[y]" with "[" and "]": p is 1, q is 3 and the span is {2, 1}, "x". The next pass
    // gives p 5, q 7 and span {6, 1}, "y". After that no start marker remains.
    return Span{rest_, q - rest_};
}

std::vector<MarkerScan::Span> textsBetween(const QString& text, const QString& start, const QString& end)
{
    std::vector<MarkerScan::Span> spans;
    MarkerScan scan(text);
    // A pass that finds no span adds nothing, but it still moves the scan on.
    while (scan.bothRemain(start, end))
        if (const auto span = scan.pass(start, end))
            spans.push_back(*span);
    return spans;
}

void runBetween(BetweenHost& host, base::Toolkit& toolkit, office::Suite& suite)
{
    base::Procedure p{toolkit, QStringLiteral("Form2"), QStringLiteral("PushButton4_Click")};
    results::ReportList& input = host.inputList();
    results::ReportList& results = host.resultsList();

    // When a run is already going, this call returns at once, before any check or message.
    if (host.running())
        return;
    if (p.test(102, [&] { return host.startMarker().isEmpty() || host.endMarker().isEmpty(); })) {
        showMessage(p, toolkit, 202,
                    QStringLiteral("Fill out starting text (or character) and fill out ending text (or character)."));
        return;
    }
    if (p.test(104, [&] { return input.rowCount() == 0; })) {
        showMessage(p, toolkit, 200, QStringLiteral("No files added."));
        return;
    }
    host.running() = true;
    rebuildLayout(p, host, {106, 108, 110, 112, 114, 116, 118, 120});

    const int files = fileCount(p, 122, input);
    beginFiles(host);
    int i = 1;
    // moreFiles can end the loop early. i stays one past the last file handled, so i - 1 is the
    // count given to endFiles.
    for (; i <= files && moreFiles(host, suite); ++i) {
        p.step(124, [&] { toolkit.yield(); });
        const LookedAtFile file = lookAtFile(p, host, suite, i - 1);
        std::vector<QString> texts;
        texts.reserve(file.texts.size());
        for (const FoundText& cell : file.texts)
            texts.push_back(cell.text);
        MarkerScan scan(documentText(texts));
        // These starts come from the same cell list as documentText, so they line up with
        // positions in the scan's text.
        const std::vector<qsizetype> starts = cellStarts(file.texts);
        while (p.test(150, [&] { return scan.bothRemain(host.startMarker(), host.endMarker()); })) {
            p.step(152, [&] { toolkit.yield(); });
            // Steps 154 to 164: the markers as they read now, after the yield.
            QString between;
            results::Origin origin;
            bool taken = false;
            p.step(154, [&] {
                if (const auto span = scan.pass(host.startMarker(), host.endMarker())) {
                    between = scan.text(*span);
                    origin = spanOrigin(file.path, file.texts, starts, *span);
                    taken = true;
                }
            });
            // When a pass finds no span (no end after the start, or an end inside it), nothing is
            // added and the loop checks again from the new position.
            if (!taken)
                continue;
            // Empty texts between adjacent markers are never added. When duplicates are dropped, a
            // text already in the results' first column is skipped as well.
            if (p.test(166, [&] { return host.keepDuplicates(); })) {
                if (!between.isEmpty())
                    addResult(p, host, {182, 184, 186, 188}, origin, between);
            } else if (!p.test(168, [&] { return results.containsItem(between); }) && !between.isEmpty()) {
                addResult(p, host, {172, 174, 176, 178}, origin, between);
            }
        }
        // Closing the document, resetting the pointer and setting the caption happen once per
        // file, after all passes over it.
        p.step(190, [&] { loadedDocument(file.document, file.path).close(); });
        p.step(192, [&] { host.setPointer(Pointer::Default); });
        p.step(194, [&] { results.setColumnCaption(0, QStringLiteral("Results")); });
    }
    host.running() = false;
    showMessage(p, toolkit, 198, endFiles(host, suite, i - 1, files));
}

} // namespace extract
