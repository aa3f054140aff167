#include "corvane/platform/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(AppDataFolder, DefaultPathIsTheApplicationsDataFolder) {
    EXPECT_TRUE(AppDataFolder::defaultPath().endsWith(QStringLiteral("/Corvane")))
        << AppDataFolder::defaultPath().toStdString();
}

TEST(AppDataFolder, CreatesTheFolderAndReplacesFilesWhole) {
    QTemporaryDir dir;
    AppDataFolder folder(dir.filePath(QStringLiteral("nested/Corvane")));
    EXPECT_EQ(folder.read(QStringLiteral("uptime.json")), std::nullopt);

    ASSERT_TRUE(folder.write(QStringLiteral("uptime.json"), "{\"a\":1}"));
    EXPECT_EQ(folder.read(QStringLiteral("uptime.json")), QByteArray("{\"a\":1}"));
    ASSERT_TRUE(folder.write(QStringLiteral("uptime.json"), "{}"));
    EXPECT_EQ(folder.read(QStringLiteral("uptime.json")), QByteArray("{}"));
    ASSERT_TRUE(folder.write(QStringLiteral("empty.json"), QByteArray()));
    EXPECT_EQ(folder.read(QStringLiteral("empty.json")), QByteArray());
    // No temporary files are left behind.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("empty.json"), QStringLiteral("uptime.json")}));
}

TEST(AppDataFolder, OnlyPlainNamesInsideTheFolder) {
    QTemporaryDir dir;
    QFile outside(dir.filePath(QStringLiteral("outside.json")));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write("secret");
    outside.close();

    AppDataFolder folder(dir.filePath(QStringLiteral("data")));
    for (const QString& name : {QStringLiteral("../outside.json"), QStringLiteral(".."),
                                QStringLiteral("."), QStringLiteral("a/b.json"), QString()}) {
        EXPECT_FALSE(folder.write(name, "x")) << name.toStdString();
        EXPECT_EQ(folder.read(name), std::nullopt) << name.toStdString();
    }
    QFile check(outside.fileName());
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), "secret");
}

TEST(AppDataFolder, WriteFailsWhenTheFolderCannotBeMade) {
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    AppDataFolder folder(blocker.fileName());
    EXPECT_FALSE(folder.write(QStringLiteral("uptime.json"), "{}"));
}

}  // namespace
}  // namespace corvane
