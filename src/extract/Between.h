#pragma once

#include "ModeHosts.h"
#include "base/Toolkit.h"
#include "office/Office.h"

#include <QString>

#include <optional>
#include <vector>

namespace extract {

// A document's texts as one running text: each followed by one space.
QString documentText(const std::vector<QString>& texts);

// The repeated scan for texts between a start and an end marker, letter case ignored: each start
// marker, left to right and never overlapping another, pairs with the first end marker that
// begins after its first character. Occurrences are found once per marker, so a pass costs
// little however long the text: the whole scan is linear in the text.
class MarkerScan {
public:
    struct Span {
        qsizetype from = 0;
        qsizetype length = 0;
    };

    explicit MarkerScan(QString text);

    // Both markers still occur in what is left of the text. An empty marker never does: it
    // would never move the scan on.
    bool bothRemain(const QString& start, const QString& end);
    // Takes the first start marker left, and drops the text up to and including it. Gives the
    // text between it and the next end marker, if one follows; none also when the end marker
    // begins inside the start marker.
    std::optional<Span> pass(const QString& start, const QString& end);

    QString text(Span span) const { return text_.mid(span.from, span.length); }

private:
    struct Occurrences {
        QString needle; // lower case
        std::vector<qsizetype> at;
        bool valid = false;
    };
    const std::vector<qsizetype>& occurrences(Occurrences& cache, const QString& marker);
    // The first occurrence at or after a position, or -1.
    static qsizetype firstFrom(const std::vector<qsizetype>& at, qsizetype position);

    QString text_;
    QString lower_;
    qsizetype rest_ = 0; // where the text left to scan begins
    Occurrences start_, end_;
};

// Every text between the markers, in order, empty ones included.
std::vector<MarkerScan::Span> textsBetween(const QString& text, const QString& start, const QString& end);

// The between-markers run over the input list.
void runBetween(BetweenHost& host, base::Toolkit& toolkit, office::Suite& suite);

} // namespace extract
