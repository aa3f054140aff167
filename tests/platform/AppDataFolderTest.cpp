/*
 * Runs AppDataFolder against real temporary folders and then looks at the disk with QFile, QDir
 * and stat. A read gives an optional, so a file that is not there (nullopt) stays distinct from
 * one that is empty. The tests go from the plain round trip to refused names, a folder that cannot
 * be made, permission bits and the clearing of old temporary copies. Helpers before the last two
 * tests read a path's mode bits and plant files with a modification time in the past.
 */
#include "corvane/platform/DataFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(AppDataFolder, DefaultPathIsTheApplicationsDataFolder) {
    EXPECT_TRUE(AppDataFolder::defaultPath().endsWith(QStringLiteral("/Corvane")))
        << AppDataFolder::defaultPath().toStdString();
}

TEST(AppDataFolder, CreatesTheFolderAndReplacesFilesWhole) {
    QTemporaryDir dir;
    // Neither level of "nested/Corvane" exists yet: the read must report nullopt without them, and
    // the first write has to create both.
    AppDataFolder folder(dir.filePath(QStringLiteral("nested/Corvane")));
    EXPECT_EQ(folder.read(QStringLiteral("uptime.json")), std::nullopt);

    ASSERT_TRUE(folder.write(QStringLiteral("uptime.json"), "{\"a\":1}"));
    EXPECT_EQ(folder.read(QStringLiteral("uptime.json")), QByteArray("{\"a\":1}"));
    ASSERT_TRUE(folder.write(QStringLiteral("uptime.json"), "{}"));
    EXPECT_EQ(folder.read(QStringLiteral("uptime.json")), QByteArray("{}"));
    // An empty document still counts as a file, so it comes back as an empty array and not as
    // nullopt.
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

    // The data folder lies next to outside.json, so "../outside.json" would reach a real file if
    // the name were simply joined to the path.
    AppDataFolder folder(dir.filePath(QStringLiteral("data")));
    for (const QString& name : {QStringLiteral("../outside.json"), QStringLiteral(".."),
                                QStringLiteral("."), QStringLiteral("a/b.json"), QString()}) {
        EXPECT_FALSE(folder.write(name, "x")) << name.toStdString();
        EXPECT_EQ(folder.read(name), std::nullopt) << name.toStdString();
    }
    // A write that returned false could still have touched the file, so its content is checked
    // too.
    QFile check(outside.fileName());
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), "secret");
}

TEST(AppDataFolder, WriteFailsWhenTheFolderCannotBeMade) {
    QTemporaryDir dir;
    // A plain file sits where the folder should be, so creating the folder fails whatever rights
    // the user has.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    AppDataFolder folder(blocker.fileName());
    EXPECT_FALSE(folder.write(QStringLiteral("uptime.json"), "{}"));
}

mode_t dataFolderMode(const QString& path) {
    // The mask drops the file type bits and keeps the permission, setuid, setgid and sticky bits,
    // so a folder compares as exactly 0700.
    struct stat info {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode & 07777;
}

void writeAgedFile(const QString& path, const QByteArray& bytes, qint64 secondsAgo) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    ASSERT_TRUE(file.flush());  // a later flush would set the time again
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-secondsAgo),
                                 QFileDevice::FileModificationTime));
}

TEST(AppDataFolder, NewFilesAndFoldersAreTheUsersAloneAndAChosenModeStays) {
    // Under umask 022 default modes would come out as 0755 and 0644, so 0700 and 0600 below must
    // be asked for explicitly. The umask belongs to the whole process, hence the restore at the
    // end.
    const mode_t previous = ::umask(022);
    QTemporaryDir dir;
    AppDataFolder folder(dir.filePath(QStringLiteral("share/corvane")));
    ASSERT_TRUE(folder.write(QStringLiteral("agent-uptime.json"), "{}"));
    EXPECT_EQ(dataFolderMode(dir.filePath(QStringLiteral("share"))), 0700u);
    EXPECT_EQ(dataFolderMode(folder.path()), 0700u);
    const QString file = QDir(folder.path()).filePath(QStringLiteral("agent-uptime.json"));
    EXPECT_EQ(dataFolderMode(file), 0600u);

    // 0644 differs from the 0600 of a new file, so the next write passes only if it carries the
    // old file's mode over.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
    ASSERT_TRUE(folder.write(QStringLiteral("agent-uptime.json"), "{\"a\":1}"));
    EXPECT_EQ(dataFolderMode(file), 0644u);
    EXPECT_EQ(folder.read(QStringLiteral("agent-uptime.json")), QByteArray("{\"a\":1}"));
    ::umask(previous);
}

TEST(AppDataFolder, StaleTemporaryCopiesOfAFileGoWhenItIsFirstRead) {
    QTemporaryDir dir;
    AppDataFolder folder(dir.path());
    // All four files are an hour old, so only names decide. Reading uptime.json removes its own
    // copy with the mixed-case suffix; the lower-case "keepme" stays, and so does the
    // agent-uptime.json copy, although its name ends in "uptime.json.XkQzPw".
    writeAgedFile(dir.filePath(QStringLiteral("uptime.json")), "{}", 3600);
    writeAgedFile(dir.filePath(QStringLiteral("uptime.json.XkQzPw")), "{\"x\":1}", 3600);
    writeAgedFile(dir.filePath(QStringLiteral("agent-uptime.json.XkQzPw")), "{}", 3600);
    writeAgedFile(dir.filePath(QStringLiteral("uptime.json.keepme")), "{}", 3600);

    EXPECT_EQ(folder.read(QStringLiteral("uptime.json")), QByteArray("{}"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("agent-uptime.json.XkQzPw"),
                           QStringLiteral("uptime.json"), QStringLiteral("uptime.json.keepme")}));
    // Also when the file itself is missing.
    EXPECT_EQ(folder.read(QStringLiteral("agent-uptime.json")), std::nullopt);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("uptime.json"), QStringLiteral("uptime.json.keepme")}));
}

}  // namespace
}  // namespace corvane
