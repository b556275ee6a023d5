// The built-in reader against the office on files written as other programs write them: XML of
// their own prefixes, versions and arrangements, data styles of the whole vocabulary wherever a
// writer puts them, broken and duplicated styles, values under styles of other types. A file the
// reader hands over or refuses is no fault; one it takes must show every cell as the office does.
#include "ForeignOds.h"
#include "OfficeFixture.h"
#include "XmlTokens.h"
#include "odf/Zip.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

constexpr unsigned kSeed = 20260301;
constexpr int kFiles = 300; // of each mix

// A wrong verdict must come from the reader, never from a package the generator botched: every
// part of every file is a zip entry the reader finds and XML that Qt's reader takes whole.
TEST(ForeignWriters, GeneratedPackagesAreWellFormed)
{
    QTemporaryDir dir;
    for (int i = 0; i < 2 * kFiles; ++i) {
        const ForeignOds file = makeForeignOds(kSeed, i / 2, i % 2 ? ForeignMix::Mild : ForeignMix::Any);
        SCOPED_TRACE(QStringLiteral("file %1/%2 %3").arg(kSeed).arg(i / 2).arg(i % 2 ? "mild" : "any").toStdString());
        const QString path = dir.filePath(QStringLiteral("f%1.ods").arg(i));
        ASSERT_TRUE(writeForeignOds(file, path));
        ASSERT_EQ(file.parts.front().first, QByteArray("mimetype"));
        odf::ZipArchive zip(path);
        ASSERT_EQ(zip.entries().size(), file.parts.size());
        for (const auto& [name, data] : file.parts) {
            const auto* entry = zip.find(name);
            ASSERT_NE(entry, nullptr) << name.constData();
            EXPECT_EQ(zip.readAll(*entry, 1 << 24), data) << name.constData();
            if (name.endsWith(".xml")) {
                EXPECT_TRUE(qtXmlTokens(data).has_value()) << name.constData() << "\n" << data.constData();
            }
        }
    }
}

// Files of every habit of other writers, most of which the reader hands over, and files of mild
// habits only, most of which it takes.
class ForeignWritersMix : public ::testing::TestWithParam<ForeignMix> {};

TEST_P(ForeignWritersMix, EveryTakenFileShowsAsInTheOffice)
{
    const ForeignMix mix = GetParam();
    const char* const mixName = mix == ForeignMix::Mild ? "mild" : "any";
    QTemporaryDir dir;
    int taken = 0, refused = 0, wrong = 0;
    std::map<QString, int> handedOver;
    for (int i = 0; i < kFiles; ++i) {
        const ForeignOds file = makeForeignOds(kSeed, i, mix);
        const QString path = dir.filePath(QStringLiteral("foreign%1.ods").arg(i));
        ASSERT_TRUE(writeForeignOds(file, path));
        if (readerCrashes(path)) {
            ADD_FAILURE() << "the reader crashes on file " << kSeed << "/" << i << " (" << file.traits.toStdString()
                          << ")";
            QFile::copy(path, QDir::temp().filePath(
                                  QStringLiteral("foreign-crash-%1-%2-%3.ods").arg(mixName).arg(kSeed).arg(i)));
            continue;
        }
        const ForeignVerdict verdict = compareWithOffice(sharedOffice(), path);
        taken += verdict.outcome == ForeignVerdict::Taken;
        refused += verdict.outcome == ForeignVerdict::Refused;
        if (verdict.outcome == ForeignVerdict::HandedOver)
            ++handedOver[verdict.reason];
        if (verdict.wrong()) {
            ++wrong;
            // Kept for a person to look into; makeForeignOds(seed, index, mix) writes it again.
            const QString kept =
                QDir::temp().filePath(QStringLiteral("foreign-wrong-%1-%2-%3.ods").arg(mixName).arg(kSeed).arg(i));
            QFile::remove(kept);
            QFile::copy(path, kept);
            ADD_FAILURE() << describeWrong(file, verdict).toStdString() << "  kept as " << kept.toStdString();
        }
    }
    for (const auto& [reason, count] : handedOver)
        std::printf("handed over %d: %s\n", count, qPrintable(reason));
    std::printf("%s: %d files, %d taken (%d wrong), %d refused\n", mixName, kFiles, taken, wrong, refused);
    // Files the reader takes are what this compares: a reader that takes too few of the mild
    // ones is not tested.
    if (mix == ForeignMix::Mild) {
        EXPECT_GE(taken, kFiles / 4);
    }
}

INSTANTIATE_TEST_SUITE_P(Mixes, ForeignWritersMix, ::testing::Values(ForeignMix::Any, ForeignMix::Mild),
                         [](const auto& info) { return std::string(info.param == ForeignMix::Mild ? "Mild" : "Any"); });

} // namespace
