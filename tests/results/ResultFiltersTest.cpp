/*
 * Tests the filters that remove rows by a case-insensitive substring. The item filters look at
 * column 0 only and the result filters at column 1 only. After a removal the list's lookup by item
 * text must agree with the rows that remain.
 */
#include "results/ResultFilters.h"

#include <gtest/gtest.h>

namespace {

using results::MemoryReportList;

// Collects column c of every row, in row order, so whole columns can be compared at once.
QStringList column(const MemoryReportList& list, int c)
{
    QStringList texts;
    for (int row = 0; row < list.rowCount(); ++row)
        texts << list.text(row, c);
    return texts;
}

TEST(ResultFilters, RemoveByTextIgnoringCaseOnTheChosenColumn)
{
    struct Case {
        const char* what;
        void (*filter)(results::ReportList&, const QString&);
        QString text;
        // The texts that remain must keep the order they were added in.
        QStringList kept; // item texts that remain, in order
    };
    // "ODS" matches "/odsfolder/b.txt" through its folder name, and matches ".ods" in any case,
    // but not "/x/Ünï.OTS". "üNÏ" shows that case folding covers non-ASCII letters: it removes
    // only "/x/Ünï.OTS". A single blank matches no path, so nothing is removed.
    const Case cases[] = {
        {"items containing, any case",
         results::RemoveItemsContaining,
         QStringLiteral("ODS"),
         {QStringLiteral("/x/notes.txt"), QStringLiteral("/x/Ünï.OTS")}},
        {"items not containing",
         results::RemoveItemsNotContaining,
         QStringLiteral("ods"),
         {QStringLiteral("/a/One.ods"), QStringLiteral("/odsfolder/b.txt"), QStringLiteral("/b/TWO.ODS")}},
        {"non-ASCII letters fold too",
         results::RemoveItemsContaining,
         QStringLiteral("üNÏ"),
         {QStringLiteral("/a/One.ods"), QStringLiteral("/odsfolder/b.txt"), QStringLiteral("/x/notes.txt"),
          QStringLiteral("/b/TWO.ODS")}},
        {"blanks count",
         results::RemoveItemsContaining,
         QStringLiteral(" "),
         {QStringLiteral("/a/One.ods"), QStringLiteral("/odsfolder/b.txt"), QStringLiteral("/x/notes.txt"),
          QStringLiteral("/x/Ünï.OTS"), QStringLiteral("/b/TWO.ODS")}},
    };
    for (const Case& c : cases) {
        MemoryReportList list;
        // Every case starts from the same five fresh rows, so each filter is judged on its own.
        for (const char* path : {"/a/One.ods", "/odsfolder/b.txt", "/x/notes.txt", "/x/Ünï.OTS", "/b/TWO.ODS"})
            list.addRow(QString::fromUtf8(path));
        c.filter(list, c.text);
        EXPECT_EQ(column(list, 0), c.kept) << c.what;
    }
}

TEST(ResultFilters, ResultFiltersTestTheSecondColumnOnly)
{
    MemoryReportList list;
    const std::pair<const char*, const char*> rows[] = {
        {"/data/total.ods", "Sum"}, {"/data/b.ods", "Total 5"}, {"/data/c.ods", "other"}};
    for (const auto& [file, text] : rows) {
        list.addRow(QString::fromUtf8(file));
        list.addSubItem(list.rowCount() - 1, QString::fromUtf8(text));
    }
    // A copy is taken before filtering, so the second filter starts from the same three rows as
    // the first.
    MemoryReportList copy = list;
    // "/data/total.ods" contains "total" only in its file column. It stays because its result is
    // "Sum", which shows that column 0 is not searched.
    results::RemoveResultsContaining(list, QStringLiteral("TOTAL"));
    EXPECT_EQ(column(list, 1), (QStringList{QStringLiteral("Sum"), QStringLiteral("other")}));
    results::RemoveResultsNotContaining(copy, QStringLiteral("total"));
    EXPECT_EQ(column(copy, 1), QStringList{QStringLiteral("Total 5")});
}

TEST(ResultFilters, KeepTheItemIndexInStep)
{
    MemoryReportList list;
    list.addRow(QStringLiteral("a"));
    list.addRow(QStringLiteral("b"));
    list.addRow(QStringLiteral("a"));
    // Both rows "a" are removed, so the lookup must drop every entry for that text, not just one,
    // while "b" stays findable.
    results::RemoveItemsContaining(list, QStringLiteral("A"));
    EXPECT_FALSE(list.containsItem(QStringLiteral("a")));
    EXPECT_TRUE(list.containsItem(QStringLiteral("b")));
}

} // namespace
