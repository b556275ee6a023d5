// The reader's evaluation of formulas against the office's. Random formulas over typed cells are
// written without results and computed by the office itself; the reader is then tested on the
// office's file, on the same with the formats the office inferred taken away (as libraries write
// computed files), and on both with some results stale. Loading, the office computes again some
// formula cells (a number result in the general format and without a style of the cell's own, an
// error, a zero that may stand for nothing, no result) and shows the stored result of the others,
// stale or not. A file the reader hands over is no fault; one it takes must show every cell as the
// office does.
//
// TABULYNX_FORMULA_FILES=N and TABULYNX_FORMULA_SEED=S run another sample, for a long campaign.
#include "ForeignOds.h"
#include "FormulaFods.h"
#include "OfficeFixture.h"
#include "XmlTokens.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

namespace {

constexpr unsigned kSeed = 20260315;
constexpr int kFiles = 150;

unsigned sampleSeed()
{
    const char* seed = std::getenv("TABULYNX_FORMULA_SEED");
    return seed && *seed ? unsigned(std::strtoul(seed, nullptr, 10)) : kSeed;
}
int sampleFiles()
{
    const char* files = std::getenv("TABULYNX_FORMULA_FILES");
    return files && *files ? std::max(1, std::atoi(files)) : kFiles;
}

QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
bool writeText(const QString& path, const QString& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0;
}

// The sample, generated and computed by the office once for all the tests of the binary.
struct Sample {
    QTemporaryDir dir;
    std::vector<FormulaFods> files;
    std::vector<QString> computed; // the office's writing of each
    QString error;                 // why there is none
};

const Sample& sample()
{
    static const std::unique_ptr<Sample> made = [] {
        auto s = std::make_unique<Sample>();
        QDir(s->dir.path()).mkpath("generated");
        QStringList paths;
        for (int i = 0; i < sampleFiles(); ++i) {
            s->files.push_back(makeFormulaFods(sampleSeed(), i));
            paths << s->dir.filePath(QStringLiteral("generated/f%1.fods").arg(i, 5, 10, QLatin1Char('0')));
            writeText(paths.back(), s->files.back().xml);
        }
        s->error = convertWithOffice(paths, s->dir.filePath("computed"), s->dir.filePath("profile"));
        for (const QString& path : paths)
            s->computed.push_back(readText(s->dir.filePath("computed/" + QFileInfo(path).fileName())));
        return s;
    }();
    return *made;
}

QString describeFile(const FormulaFods& file)
{
    return QStringLiteral("file %1/%2%3%4")
        .arg(file.seed)
        .arg(file.index)
        .arg(file.cycle ? " (with a cycle)" : "")
        .arg(file.settings.isEmpty() ? QString() : " " + file.settings);
}

// A wrong result must come from the reader, never from a file the generator botched.
TEST(FormulaOffice, GeneratedFilesAreWellFormedAndRepeatable)
{
    for (int i = 0; i < sampleFiles(); ++i) {
        const FormulaFods file = makeFormulaFods(sampleSeed(), i);
        SCOPED_TRACE(describeFile(file).toStdString());
        EXPECT_TRUE(qtXmlTokens(file.xml.toUtf8()).has_value()) << file.xml.toStdString();
        EXPECT_EQ(makeFormulaFods(sampleSeed(), i).xml, file.xml);
        ASSERT_FALSE(file.formulas.empty());
        const FodsLayout layout = layoutOf(file.xml);
        for (const FormulaFods::Formula& formula : file.formulas) {
            const FodsLayout::Cell* cell = layout.at(formula.sheet, formula.row, formula.column);
            ASSERT_NE(cell, nullptr) << formula.formula.toStdString();
            const QStringView tag = QStringView(file.xml).mid(cell->begin, cell->tagEnd - cell->begin);
            EXPECT_EQ(attributeOf(tag, u"table:formula"), formula.formula);
            EXPECT_TRUE(attributeOf(tag, u"office:value-type").isEmpty()) << "the office is to compute it";
        }
    }
}

// Errors of the formulas' text rather than of their values: the office's way of saying the
// generator wrote what it cannot read. (Err:504, a wrong parameter list, is also what AND of texts
// gives.)
bool syntaxError(const QString& shown)
{
    static const QRegularExpression error(QStringLiteral("^(#NAME\\?|Err:50[15-9]|Err:51[01])$"));
    return error.match(shown).hasMatch();
}

// The office reads every generated formula and computes it; what it computed is counted by the
// type and format of the result, for a person to see what the sample exercises.
TEST(FormulaOffice, TheOfficeComputesEveryGeneratedFormula)
{
    const Sample& s = sample();
    ASSERT_TRUE(s.error.isEmpty()) << s.error.toStdString();
    std::map<QString, int> results, errors;
    int formulas = 0, formatted = 0;
    for (size_t i = 0; i < s.files.size(); ++i) {
        const FormulaFods& file = s.files[i];
        SCOPED_TRACE(describeFile(file).toStdString());
        const QString& xml = s.computed[i];
        ASSERT_TRUE(qtXmlTokens(xml.toUtf8()).has_value());
        const FodsLayout layout = layoutOf(xml);
        for (const FormulaFods::Formula& formula : file.formulas) {
            const FodsLayout::Cell* cell = layout.at(formula.sheet, formula.row, formula.column);
            ASSERT_NE(cell, nullptr) << formula.formula.toStdString();
            const QStringView tag = QStringView(xml).mid(cell->begin, cell->tagEnd - cell->begin);
            ASSERT_FALSE(attributeOf(tag, u"table:formula").isEmpty()) << formula.formula.toStdString();
            ++formulas;
            const QString type = attributeOf(tag, u"calcext:value-type");
            const QString shown = paragraphOf(QStringView(xml).mid(cell->begin, cell->end - cell->begin));
            const bool styled = layout.hasDataStyle(xml, *cell);
            formatted += styled && formula.style.isEmpty();
            ++results[(type.isEmpty() ? QStringLiteral("no value (an empty text)") : type) +
                      (styled ? " with a data style" : "")];
            if (type == QLatin1String("error"))
                ++errors[shown];
            EXPECT_FALSE(syntaxError(shown)) << formula.formula.toStdString() << " shows " << shown.toStdString();
            if (!file.cycle) {
                EXPECT_NE(shown, QLatin1String("Err:522")) << formula.formula.toStdString();
            }
        }
    }
    std::printf("%d formulas in %zu files; the office gave %d of those in the general format a format of its own\n",
                formulas, s.files.size(), formatted);
    for (const auto& [type, count] : results)
        std::printf("  %5d %s\n", count, qPrintable(type));
    for (const auto& [shown, count] : errors)
        std::printf("  %5d error %s\n", count, qPrintable(shown));
}

// What the variant promises of its formula cells: the syntax they were generated in, and no data
// style where the formats are taken away.
void expectVariant(const FormulaFods& file, const DerivedFods& derived, FormulaVariant variant)
{
    const FodsLayout layout = layoutOf(derived.xml);
    for (const FormulaFods::Formula& formula : file.formulas) {
        const FodsLayout::Cell* cell = layout.at(formula.sheet, formula.row, formula.column);
        ASSERT_NE(cell, nullptr) << formula.formula.toStdString();
        const QStringView tag = QStringView(derived.xml).mid(cell->begin, cell->tagEnd - cell->begin);
        EXPECT_EQ(attributeOf(tag, u"table:formula").startsWith(QLatin1String("oooc:")),
                  formula.formula.startsWith(QLatin1String("oooc:")));
        if (variant == FormulaVariant::Unformatted || variant == FormulaVariant::Stale) {
            EXPECT_FALSE(layout.hasDataStyle(derived.xml, *cell)) << formula.formula.toStdString();
        }
    }
    const bool stale = variant == FormulaVariant::Stale || variant == FormulaVariant::StaleStyled;
    EXPECT_EQ(derived.changes.isEmpty(), !stale);
}

class FormulaOfficeVariant : public ::testing::TestWithParam<FormulaVariant> {};

TEST_P(FormulaOfficeVariant, EveryTakenFileShowsAsInTheOffice)
{
    const Sample& s = sample();
    ASSERT_TRUE(s.error.isEmpty()) << s.error.toStdString();
    const FormulaVariant variant = GetParam();
    const QString name = QLatin1String(variantName(variant));
    QTemporaryDir dir;
    int taken = 0, refused = 0, wrong = 0, cells = 0;
    std::map<QString, int> handedOver;
    for (size_t i = 0; i < s.files.size(); ++i) {
        const FormulaFods& file = s.files[i];
        const DerivedFods derived = deriveVariant(s.computed[i], file, variant);
        SCOPED_TRACE((describeFile(file) + " " + name).toStdString());
        ASSERT_TRUE(qtXmlTokens(derived.xml.toUtf8()).has_value());
        expectVariant(file, derived, variant);
        const QString path = dir.filePath(QStringLiteral("%1-%2.fods").arg(name).arg(i));
        ASSERT_TRUE(writeText(path, derived.xml));
        const QString kept = QDir::temp().filePath(
            QStringLiteral("formula-wrong-%1-%2-%3.fods").arg(name).arg(file.seed).arg(file.index));
        if (readerCrashes(path)) {
            QFile::remove(kept);
            QFile::copy(path, kept);
            ADD_FAILURE() << "the reader crashes on " << describeFile(file).toStdString() << ", kept as "
                          << kept.toStdString();
            continue;
        }
        const ForeignVerdict verdict = compareWithOffice(sharedOffice(), path);
        taken += verdict.outcome == ForeignVerdict::Taken;
        refused += verdict.outcome == ForeignVerdict::Refused;
        if (verdict.outcome == ForeignVerdict::HandedOver)
            ++handedOver[verdict.reason];
        if (verdict.outcome == ForeignVerdict::Taken)
            cells += int(file.formulas.size());
        if (!verdict.wrong())
            continue;
        ++wrong;
        // Kept for a person; makeFormulaFods(seed, index) and the office write it again.
        QFile::remove(kept);
        QFile::copy(path, kept);
        QString report = describeFile(file) + ", " + name + "\n";
        for (const QString& difference : verdict.sheetDifferences)
            report += "  " + difference + "\n";
        for (const CellDifference& d : verdict.cells)
            report += QStringLiteral("  office \"%1\", reader \"%2\"\n").arg(d.office, d.reader) +
                      explainFormulaCell(file, derived.xml, d.sheet, d.row, d.column);
        for (const QString& change : derived.changes)
            report += "  made stale: " + change + "\n";
        ADD_FAILURE() << report.toStdString() << "  kept as " << kept.toStdString();
    }
    for (const auto& [reason, count] : handedOver)
        std::printf("handed over %d: %s\n", count, qPrintable(reason));
    std::printf("%s: %zu files, %d taken (%d formula cells, %d files wrong), %d refused\n", qPrintable(name),
                s.files.size(), taken, cells, wrong, refused);
}

INSTANTIATE_TEST_SUITE_P(Variants, FormulaOfficeVariant,
                         ::testing::Values(FormulaVariant::AsWritten, FormulaVariant::Unformatted,
                                           FormulaVariant::Stale, FormulaVariant::StaleStyled),
                         [](const auto& info) {
                             std::string name = variantName(info.param);
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

} // namespace
