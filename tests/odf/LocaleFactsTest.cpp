// The reader's table of locale facts against the installed office's locale data: every row must
// be what the office says today. With TABULYNX_PRINT_LOCALE_FACTS set to locale tags ("de-DE
// fr-FR ..."), the test prints the rows for them as the table writes them, from the office.
#include "odf/LocaleFacts.h"
#include "OfficeFixture.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// A text as a C++ literal of UTF-16 text, non-ASCII as escapes.
QString literal(const QString& text)
{
    QString out = QStringLiteral("u\"");
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F && c != QLatin1Char('"') && c != QLatin1Char('\\'))
            out += c;
        else
            out += QStringLiteral("\\u%1")
                       .arg(c.unicode(), 4, 16, QLatin1Char('0'))
                       .toUpper()
                       .replace(QLatin1String("\\U"), QLatin1String("\\u"));
    }
    return out + QLatin1Char('"');
}

TEST(LocaleFacts, TheTableIsTheOfficesOwn)
{
    const QString wanted = qEnvironmentVariable("TABULYNX_PRINT_LOCALE_FACTS");
    for (const QString& tag : wanted.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = tag.split(QLatin1Char('-'));
        ASSERT_EQ(parts.size(), 2) << tag.toStdString();
        const odf::LocaleFacts facts = sharedOffice().localeFacts(parts[0], parts[1]);
        std::printf("    {%s, %s, %s, %s, %s},\n", qPrintable(literal(facts.language)),
                    qPrintable(literal(facts.country)), qPrintable(literal(facts.decimal)),
                    qPrintable(literal(facts.thousands)), qPrintable(literal(facts.currency)));
    }
    // The names of dates, a row each for the names' table.
    for (const QString& tag : wanted.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = tag.split(QLatin1Char('-'));
        const odf::LocaleFacts facts = sharedOffice().localeFacts(parts[0], parts[1]);
        if (!facts.names.isEmpty())
            std::printf("    {%s, %s, %s},\n", qPrintable(literal(facts.language)), qPrintable(literal(facts.country)),
                        qPrintable(literal(facts.names.join(QLatin1Char('|')))));
    }
    // The currencies, a row each for the currencies' table.
    for (const QString& tag : wanted.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = tag.split(QLatin1Char('-'));
        const odf::LocaleFacts facts = sharedOffice().localeFacts(parts[0], parts[1]);
        std::printf("    {%s, %s, %s},\n", qPrintable(literal(facts.language)), qPrintable(literal(facts.country)),
                    qPrintable(literal(facts.currencies.join(QLatin1Char('|')))));
    }
    // The system dates' forms, a row each for the dates' table.
    for (const QString& tag : wanted.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = tag.split(QLatin1Char('-'));
        const odf::LocaleFacts facts = sharedOffice().localeFacts(parts[0], parts[1]);
        std::printf("    {%s, %s, %s},\n", qPrintable(literal(facts.language)), qPrintable(literal(facts.country)),
                    qPrintable(literal(facts.dateForm)));
    }
    // The words of booleans, a row each for the booleans' table.
    for (const QString& tag : wanted.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = tag.split(QLatin1Char('-'));
        const odf::LocaleFacts facts = sharedOffice().localeFacts(parts[0], parts[1]);
        std::printf("    {%s, %s, %s},\n", qPrintable(literal(facts.language)), qPrintable(literal(facts.country)),
                    qPrintable(literal(facts.trueWord + QLatin1Char('|') + facts.falseWord)));
    }
    ASSERT_FALSE(odf::localeFactsTable().empty());
    for (const odf::LocaleFacts& row : odf::localeFactsTable()) {
        SCOPED_TRACE((row.language + QLatin1Char('-') + row.country).toStdString());
        const odf::LocaleFacts office = sharedOffice().localeFacts(row.language, row.country);
        EXPECT_EQ(row.decimal, office.decimal);
        EXPECT_EQ(row.thousands, office.thousands);
        EXPECT_EQ(row.currency, office.currency);
        EXPECT_EQ(row.names, office.names);
        EXPECT_EQ(row.currencies, office.currencies);
        EXPECT_EQ(row.dateForm, office.dateForm);
        EXPECT_EQ(row.trueWord, office.trueWord);
        EXPECT_EQ(row.falseWord, office.falseWord);
        // Each separator is one character, and they differ: the reader relies on both.
        EXPECT_EQ(row.decimal.size(), 1);
        EXPECT_EQ(row.thousands.size(), 1);
        EXPECT_NE(row.decimal, row.thousands);
        EXPECT_EQ(odf::localeFacts(row.language, row.country), &row);
    }
}

} // namespace
