#include "OfficeFixture.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

struct CliRun {
    int status;
    QString out;
    QString err;
};

CliRun cli(const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral(TABULYNX_CLI), args);
    EXPECT_TRUE(process.waitForFinished(300000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

TEST(Cli, PrintsEveryNonEmptyCellAsJsonLinesAndReportsBadFilesOnStderr)
{
    const QString cells = fixture(QStringLiteral("cells.ods"));
    const QString legacy = fixture(QStringLiteral("legacy.sxc"));
    const QString missing = fixture(QStringLiteral("no such file.ods"));
    const CliRun run = cli({QStringLiteral("cells"), missing, legacy, cells});

    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, QStringLiteral("tabulynx-cli: %1: The file %1 does not exist.\n").arg(missing));

    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3 + 18);
    const QString legacyJson = QStringLiteral("{\"file\": \"%1\", \"sheet\": \"Legacy\", ").arg(legacy);
    EXPECT_EQ(lines[0], legacyJson + QStringLiteral("\"row\": 0, \"column\": 0, \"text\": \"Old format\"}"));
    const QString texts = QStringLiteral("{\"file\": \"%1\", \"sheet\": \"Texts\", ").arg(cells);
    EXPECT_EQ(lines[3], texts + QStringLiteral("\"row\": 0, \"column\": 0, \"text\": \"Plain text\"}"));
    EXPECT_EQ(lines[7], texts + QStringLiteral("\"row\": 1, \"column\": 1, \"text\": \"Line one\\nLine two\"}"));
    EXPECT_EQ(lines[9], texts + QStringLiteral("\"row\": 2, \"column\": 0, \"text\": \"Ünïcødé ÿ €\"}"));
    EXPECT_EQ(
        lines[14],
        QStringLiteral("{\"file\": \"%1\", \"sheet\": \"Corner\", \"row\": 7, \"column\": 3, \"text\": \"only D8\"}")
            .arg(cells));
    EXPECT_TRUE(
        lines.last().endsWith(QStringLiteral("\"sheet\": \"Block\", \"row\": 2, \"column\": 2, \"text\": \"c3\"}")));
}

TEST(Cli, ExitsZeroWhenEveryFileWasReadAndExplainsItself)
{
    const CliRun good = cli({QStringLiteral("cells"), fixture(QStringLiteral("legacy.sxc"))});
    EXPECT_EQ(good.status, 0);
    EXPECT_EQ(good.err, QString());

    const CliRun help = cli({QStringLiteral("--help")});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.contains(QStringLiteral("tabulynx-cli cells FILE...")));

    const CliRun wrong = cli({QStringLiteral("cellz")});
    EXPECT_EQ(wrong.status, 2);
    EXPECT_TRUE(wrong.err.contains(QStringLiteral("Usage")));
}

} // namespace
