/*
 * Checks the settings store against real files. Missing keys give the default passed in, or empty
 * text. Writes survive into a new store on the same file. A default-constructed store writes under
 * the per-user configuration folder, in its own file and section.
 */
#include "base/SettingsStore.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(SettingsStore, MissingKeysGiveTheirDefaultsAndEmptyTextIsStoredAsEmpty)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("settings.ini"));
    {
        base::SettingsStore store(ini);
        EXPECT_EQ(store.read(QStringLiteral("Sheet"), QStringLiteral("Sheet1")), QStringLiteral("Sheet1"));
        EXPECT_EQ(store.read(QStringLiteral("Text1")), QString());

        store.write(QStringLiteral("Show Filename"), QStringLiteral("1"));
        store.write(QStringLiteral("Text2"), QStringLiteral("A1, b7 ;Ü"));
        // This replaces the previous Text2, so only the longer text may be read back.
        store.write(QStringLiteral("Text2"), QStringLiteral("A1, b7 ;Ünï"));
        store.write(QStringLiteral("Sheet"), QString());
    }
    // A new store on the same file sees what the last one wrote, as after a restart.
    base::SettingsStore store(ini);
    EXPECT_EQ(store.read(QStringLiteral("Show Filename"), QStringLiteral("0")), QStringLiteral("1"));
    EXPECT_EQ(store.read(QStringLiteral("Text2")), QStringLiteral("A1, b7 ;Ünï"));
    // An empty written value wins over the default: it is stored, not treated as missing.
    EXPECT_EQ(store.read(QStringLiteral("Sheet"), QStringLiteral("Sheet1")), QString());
}

TEST(SettingsStore, PersonalStoreLivesUnderNorvessaSectionTabulynx)
{
    // Point the per-user configuration at a temporary folder: a test never touches a real profile.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    {
        base::SettingsStore store;
        // The store is destroyed at the brace below, before the file is opened and read.
        store.write(QStringLiteral("Extension"), QStringLiteral("ots"));
    }
    QFile file(home.filePath(QStringLiteral("Norvessa.conf")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("[Tabulynx]")) << text.constData();
    EXPECT_TRUE(text.contains("Extension=ots")) << text.constData();
}

} // namespace
