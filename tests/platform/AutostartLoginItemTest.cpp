/*
 * Checks the desktop file through which AutostartLoginItem has the program started at login. A
 * table fixes how the executable's path is quoted; then an item is switched on and off in a
 * temporary folder, and entries written by hand show when an existing file still counts as off.
 * The path is handed to the item, so these tests leave the user's real autostart folder alone.
 */
#include "corvane/platform/LoginItem.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(AutostartLoginItem, QuotesTheExecutableAsTheDesktopEntryFormatRequires) {
    struct Row {
        QString path;
        QString value;  ///< as written after "Exec=" in the file
    };
    // Two layers of escaping apply. Quoting puts a backslash before a double quote, backtick,
    // dollar sign or backslash, and the file's string format then doubles each backslash: a\b
    // becomes a\\b and then a\\\\b. A newline meets only the second layer and becomes \n. A
    // percent sign is doubled because a single one starts a field code, while ; | & need no more
    // than the quotes.
    const Row rows[] = {
        {QStringLiteral("/usr/bin/corvane"), QStringLiteral("\"/usr/bin/corvane\"")},
        {QStringLiteral("/opt/My Apps/corvane"), QStringLiteral("\"/opt/My Apps/corvane\"")},
        {QStringLiteral("/opt/a\"b/corvane"), QStringLiteral("\"/opt/a\\\\\"b/corvane\"")},
        {QStringLiteral("/opt/$HOME/corvane"), QStringLiteral("\"/opt/\\\\$HOME/corvane\"")},
        {QStringLiteral("/opt/`x`/corvane"), QStringLiteral("\"/opt/\\\\`x\\\\`/corvane\"")},
        {QStringLiteral("/opt/a\\b/corvane"), QStringLiteral("\"/opt/a\\\\\\\\b/corvane\"")},
        {QStringLiteral("/opt/100%/corvane"), QStringLiteral("\"/opt/100%%/corvane\"")},
        {QStringLiteral("/opt/a;b|c&d/corvane"), QStringLiteral("\"/opt/a;b|c&d/corvane\"")},
        {QStringLiteral("/opt/line\nbreak"), QStringLiteral("\"/opt/line\\nbreak\"")},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(AutostartLoginItem::quotedExecArgument(row.path), row.value)
            << row.path.toStdString();
    }
}

TEST(AutostartLoginItem, DefaultPathIsTheUsersAutostartFolder) {
    EXPECT_TRUE(
        AutostartLoginItem::defaultPath().endsWith(QStringLiteral("/autostart/corvane.desktop")))
        << AutostartLoginItem::defaultPath().toStdString();
}

TEST(AutostartLoginItem, RegistersAndUnregistersThroughTheDesktopFile) {
    QTemporaryDir dir;
    // The "autostart" folder does not exist yet, so enabling has to create it as well.
    const QString path = dir.filePath(QStringLiteral("autostart/corvane.desktop"));
    AutostartLoginItem item(path, QStringLiteral("/opt/My Apps/corvane"));
    EXPECT_FALSE(item.isEnabled());

    ASSERT_TRUE(item.setEnabled(true));
    EXPECT_TRUE(item.isEnabled());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    file.close();
    // The group header must come first. The keys are matched with a newline on both sides, so that
    // only a whole line counts.
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(text.contains("\nType=Application\n"));
    EXPECT_TRUE(text.contains("\nExec=\"/opt/My Apps/corvane\"\n"));

    ASSERT_TRUE(item.setEnabled(false));
    EXPECT_FALSE(item.isEnabled());
    EXPECT_FALSE(QFile::exists(path));
    // Switching off an entry that is already gone is a success, not an error.
    EXPECT_TRUE(item.setEnabled(false));
}

TEST(AutostartLoginItem, AnEntrySwitchedOffByTheDesktopIsNotEnabled) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("corvane.desktop"));
    // Both entries are complete and have an Exec line, so the file's presence alone must not
    // decide; either key is enough to switch it off.
    const QByteArray entries[] = {
        "[Desktop Entry]\nType=Application\nExec=corvane\nHidden=true\n",
        "[Desktop Entry]\nType=Application\nExec=corvane\nX-GNOME-Autostart-enabled=false\n",
    };
    for (const auto& entry : entries) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(entry);
        file.close();
        EXPECT_FALSE(AutostartLoginItem(path, QStringLiteral("/usr/bin/corvane")).isEnabled());
    }
}

}  // namespace
}  // namespace corvane
