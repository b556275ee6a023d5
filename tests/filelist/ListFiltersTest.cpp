/*
 * Checks the path cleanup and the filters that remove rows from a report list. The item filters
 * search the whole path in column 0, and the result filters search only column 1. All of them
 * compare ignoring letter case, non-ASCII letters included. The last test makes sure that the
 * list's lookup of items by text follows the removals.
 */
#include "filelist/ListFilters.h"

#include <gtest/gtest.h>

namespace {

using results::MemoryReportList;

// Reads one column from every row, in row order, so a test can compare what is left with a
// QStringList.
QStringList column(const MemoryReportList& list, int c)
{
    QStringList texts;
    for (int row = 0; row < list.rowCount(); ++row)
        texts << list.text(row, c);
    return texts;
}

TEST(NormalizeBackslashes, CollapsesPairsAndLeadingRuns)
{
    const QChar back = QLatin1Char('\\');
    // Written out, the backslash cases are: two backslashes become one, three become two, and four
    // in the middle become two. A leading run of one, three or four becomes exactly two. With '/',
    // a leading pair becomes one and three slashes in the middle become two.
    const std::tuple<QString, QChar, QString> cases[] = {
        {QStringLiteral("C:\\\\Data\\\\\\Book.ods"), back, QStringLiteral("C:\\Data\\\\Book.ods")},
        {QStringLiteral("\\\\\\\\server\\share\\a.ods"), back, QStringLiteral("\\\\server\\share\\a.ods")},
        {QStringLiteral("\\x"), back, QStringLiteral("\\\\x")},
        {QStringLiteral("\\\\\\"), back, QStringLiteral("\\\\")},
        {QStringLiteral("C:\\\\\\\\a"), back, QStringLiteral("C:\\\\a")},
        // Here the separator is '/', and a leading run is the root, not a network path.
        {QStringLiteral("//home/me//books///a.ods"), QLatin1Char('/'), QStringLiteral("/home/me/books//a.ods")},
        {QStringLiteral("relative//a.ods"), QLatin1Char('/'), QStringLiteral("relative/a.ods")},
    };
    for (const auto& [path, separator, expected] : cases)
        EXPECT_EQ(filelist::NormalizeBackslashes(path, separator), expected) << path.toStdString();
}

TEST(ListFilters, RemoveByTextIgnoringCaseOnTheChosenColumn)
{
    // A function pointer lets both item filters share one table of cases.
    struct Case {
        const char* what;
        void (*filter)(results::ReportList&, const QString&);
        QString text;
        QStringList kept; // item texts that remain, in order
    };
    // "ODS" removes One.ods, b.txt (its folder name contains "ods") and TWO.ODS. "not containing"
    // keeps those three for the same reason, so the whole path is searched, not just the file
    // name. A single blank removes nothing, because the search text is used as given, not trimmed.
    const Case cases[] = {
        {"items containing, any case",
         filelist::RemoveItemsContaining,
         QStringLiteral("ODS"),
         {QStringLiteral("/x/notes.txt"), QStringLiteral("/x/Ünï.OTS")}},
        {"items not containing",
         filelist::RemoveItemsNotContaining,
         QStringLiteral("ods"),
         {QStringLiteral("/a/One.ods"), QStringLiteral("/odsfolder/b.txt"), QStringLiteral("/b/TWO.ODS")}},
        {"non-ASCII letters fold too",
         filelist::RemoveItemsContaining,
         QStringLiteral("üNÏ"),
         {QStringLiteral("/a/One.ods"), QStringLiteral("/odsfolder/b.txt"), QStringLiteral("/x/notes.txt"),
          QStringLiteral("/b/TWO.ODS")}},
        {"blanks count",
         filelist::RemoveItemsContaining,
         QStringLiteral(" "),
         {QStringLiteral("/a/One.ods"), QStringLiteral("/odsfolder/b.txt"), QStringLiteral("/x/notes.txt"),
          QStringLiteral("/x/Ünï.OTS"), QStringLiteral("/b/TWO.ODS")}},
    };
    for (const Case& c : cases) {
        // Each case starts from the same five rows.
        MemoryReportList list;
        for (const char* path : {"/a/One.ods", "/odsfolder/b.txt", "/x/notes.txt", "/x/Ünï.OTS", "/b/TWO.ODS"})
            list.addRow(QString::fromUtf8(path));
        c.filter(list, c.text);
        EXPECT_EQ(column(list, 0), c.kept) << c.what;
    }
}

TEST(ListFilters, ResultFiltersTestTheSecondColumnOnly)
{
    MemoryReportList list;
    // total.ods has the word only in its file name in column 0, so RemoveResultsContaining keeps
    // its row.
    const std::pair<const char*, const char*> rows[] = {
        {"/data/total.ods", "Sum"}, {"/data/b.ods", "Total 5"}, {"/data/c.ods", "other"}};
    for (const auto& [file, text] : rows) {
        list.addRow(QString::fromUtf8(file));
        list.addSubItem(list.rowCount() - 1, QString::fromUtf8(text));
    }
    // A copy, so both result filters start from the same three rows.
    MemoryReportList copy = list;
    // "TOTAL" removes "Total 5" although the case differs.
    filelist::RemoveResultsContaining(list, QStringLiteral("TOTAL"));
    EXPECT_EQ(column(list, 1), (QStringList{QStringLiteral("Sum"), QStringLiteral("other")}));
    // Only "Total 5" contains "total", so it is the one row that stays.
    filelist::RemoveResultsNotContaining(copy, QStringLiteral("total"));
    EXPECT_EQ(column(copy, 1), QStringList{QStringLiteral("Total 5")});
}

TEST(ListFilters, KeepTheItemIndexInStep)
{
    MemoryReportList list;
    list.addRow(QStringLiteral("a"));
    list.addRow(QStringLiteral("b"));
    // "a" is added twice, so the lookup must drop the text only when its last row goes.
    list.addRow(QStringLiteral("a"));
    filelist::RemoveItemsContaining(list, QStringLiteral("A"));
    // After both "a" rows are removed, containsItem no longer finds "a" but still finds "b".
    EXPECT_FALSE(list.containsItem(QStringLiteral("a")));
    EXPECT_TRUE(list.containsItem(QStringLiteral("b")));
}

} // namespace
