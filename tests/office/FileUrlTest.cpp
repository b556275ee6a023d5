/*
 * Checks that fileUrl turns paths into file URLs: absolute paths have . and .. resolved and are
 * percent-encoded as UTF-8, and relative paths resolve against the current folder.
 */
#include "base/Paths.h"
#include "office/Office.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

TEST(FileUrl, EncodesEverythingButPlainCharacters)
{
    // Slashes, letters, digits and - _ ~ stay as they are, ü becomes %C3%BC, and a name byte that
    // isn't UTF-8 stays the single byte %E9.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("/Data/My Book.ods"), QStringLiteral("file:///Data/My%20Book.ods")},
        {QStringLiteral("/d/a#b%c?.ods"), QStringLiteral("file:///d/a%23b%25c%3F.ods")},
        {QStringLiteral("/d/Zürich €.ods"), QStringLiteral("file:///d/Z%C3%BCrich%20%E2%82%AC.ods")},
        {QStringLiteral("/d/x/../y/./b-c_d~e.ods"), QStringLiteral("file:///d/y/b-c_d~e.ods")},
        {QStringLiteral("/d/semi;colon+plus.ods"), QStringLiteral("file:///d/semi%3Bcolon%2Bplus.ods")},
        {base::decodePath("/d/caf\xe9.ods"), QStringLiteral("file:///d/caf%E9.ods")},
    };
    for (const auto& [path, url] : cases)
        EXPECT_EQ(office::fileUrl(path), url) << path.toStdString();
}

TEST(FileUrl, RelativePathsStartFromTheCurrentFolder)
{
    EXPECT_EQ(office::fileUrl(QStringLiteral("book.ods")),
              office::fileUrl(QDir::currentPath() + QStringLiteral("/book.ods")));
}

} // namespace
