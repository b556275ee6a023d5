/*
 * Checks NormalizeBackslashes from PathCleanUp.h on the same table as the list filter tests. Pairs
 * of separators collapse once, working from the left. A leading run becomes two backslashes, the
 * network prefix, when the separator is a backslash, and one '/', the root, when it is '/'.
 */
#include "filelist/PathCleanUp.h"

#include <gtest/gtest.h>

namespace {

TEST(NormalizeBackslashes, CollapsesPairsAndLeadingRuns)
{
    const QChar back = QLatin1Char('\\');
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
    // Each case names its own separator, so the same function is checked for both path styles.
    for (const auto& [path, separator, expected] : cases)
        EXPECT_EQ(filelist::NormalizeBackslashes(path, separator), expected) << path.toStdString();
}

} // namespace
