/*
 * Checks app::SetAppTitle against a table of names and the titles they must give, and tags each
 * failure with the name that caused it.
 */
#include "app/AppTitle.h"

#include <gtest/gtest.h>

namespace {

TEST(SetAppTitle, DropsTheLastWordThenShortensToFortyCharacters)
{
    // The last word is dropped first. A result over forty characters loses whole words from its
    // end, so a lone forty-five-character word stays whole.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Tabulynx"), QStringLiteral("Tabulynx")},
        {QStringLiteral("Tabulynx Pro"), QStringLiteral("Tabulynx")},
        {QStringLiteral("Tabulynx Cell Text Extractor 2021"), QStringLiteral("Tabulynx Cell Text Extractor")},
        {QStringLiteral("Tabulynx Cell Text Extractor For Many Spreadsheets Edition"),
         QStringLiteral("Tabulynx Cell Text Extractor For Many")},
        {QStringLiteral("Averyveryveryveryveryveryveryveryverylongword x"),
         QStringLiteral("Averyveryveryveryveryveryveryveryverylongword")},
    };
    for (const auto& [name, title] : cases)
        EXPECT_EQ(app::SetAppTitle(name), title) << name.toStdString();
}

} // namespace
