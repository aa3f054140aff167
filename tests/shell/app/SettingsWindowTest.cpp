/*
 * Checks the content size chosen for several screen areas, then takes one holder through a first
 * show, a close and a second show. The factory counts its calls, which tells a reused window from
 * a rebuilt one.
 */
#include "corvane/shell/app/SettingsWindow.h"
#include "corvane/shell/app/SettingsWindowSize.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(SettingsWindowTest, ContentSizeFollowsTheScreen) {
    struct Case {
        std::optional<QSize> available;
        QSize content;
    };
    // The expected sizes are 80 less than the screen each way, up to 880 by 680: 900 by 700 gives
    // 820 by 620, while a width of 1000 would leave 920 and is capped. No screen gives the full
    // size.
    const Case cases[] = {
        {QSize(1440, 875), QSize(880, 680)},
        {QSize(900, 700), QSize(820, 620)},
        {QSize(1000, 2000), QSize(880, 680)},
        {std::nullopt, QSize(880, 680)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(settingswindowsize::contentSize(c.available), c.content);
    }
}

TEST(SettingsWindowTest, MadeOnceFromTheFactoryAndBroughtBack) {
    int made = 0;
    SettingsWindow holder([&made] {
        ++made;
        return new QLabel(QStringLiteral("page"));
    });
    EXPECT_EQ(holder.window(), nullptr);
    EXPECT_EQ(made, 0) << "no view before the window is first shown";

    holder.show();
    QWidget* window = holder.window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Corvane Settings"));
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(window->size(), settingswindowsize::contentSize(available.size()));
    EXPECT_EQ(window->frameGeometry().center(), available.center());

    // Moved off the centre, so that a second show that centred the window again would fail the
    // last check.
    window->move(window->pos() + QPoint(7, 9));
    const QPoint moved = window->pos();
    window->close();
    EXPECT_FALSE(window->isVisible());
    holder.show();
    EXPECT_EQ(holder.window(), window);
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->pos(), moved) << "a later showing keeps the user's place";
}

}  // namespace
}  // namespace corvane
