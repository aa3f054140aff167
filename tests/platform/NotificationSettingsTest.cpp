/*
 * Checks how the desktop name picks a settings program and how that program is then started,
 * without starting a real one. The first test compares the static candidate list for a range of
 * desktop strings. The others build the object through a fixture whose two callbacks stand in for
 * looking up an executable and launching it, so a test sets what is installed, calls open() and
 * reads the recorded starts.
 */
#include "corvane/platform/NotificationSettings.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace corvane {
namespace {

struct NotificationSettingsStart {
    QString program;
    QStringList arguments;
};

TEST(NotificationSettingsTest, TheDesktopChoosesTheProgram) {
    struct Case {
        const char* desktops;
        std::vector<SettingsCommand> commands;
    };
    const SettingsCommand gnome{QStringLiteral("gnome-control-center"),
                                {QStringLiteral("notifications")}};
    const SettingsCommand plasma{QStringLiteral("systemsettings"),
                                 {QStringLiteral("kcm_notifications")}};
    const SettingsCommand plasma5{QStringLiteral("systemsettings5"),
                                  {QStringLiteral("kcm_notifications")}};
    const SettingsCommand xfce{QStringLiteral("xfce4-notifyd-config"), {}};
    const SettingsCommand cinnamon{QStringLiteral("cinnamon-settings"),
                                   {QStringLiteral("notifications")}};
    // The lists are compared in order, because the order decides which program is tried first: KDE
    // gives systemsettings before systemsettings5. In "sway:GNOME" the unknown part adds nothing
    // and GNOME still yields its one command.
    const Case cases[] = {
        {"GNOME", {gnome}},
        {"ubuntu:GNOME", {gnome}},
        {"Unity:GNOME", {gnome}},  // both name the same program, which is offered once
        {"KDE", {plasma, plasma5}},
        {"kde", {plasma, plasma5}},
        {"XFCE", {xfce}},
        {"X-Cinnamon", {cinnamon}},
        {"", {}},
        {"Hyprland", {}},
        {"KDE;touch /tmp/x", {}},  // one unknown name, never a command line
        {"sway:GNOME", {gnome}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DesktopNotificationSettings::candidates(QString::fromLatin1(c.desktops)),
                  c.commands)
            << c.desktops;
    }
}

class NotificationSettingsOpenTest : public ::testing::Test {
protected:
    // Both callbacks capture the fixture, so the returned object must not outlive the test. An
    // empty path from the first one means not installed.
    DesktopNotificationSettings settings(const QString& desktops) {
        return DesktopNotificationSettings(
            desktops,
            [this](const QString& program) {
                return installed.count(program) != 0 ? QStringLiteral("/usr/bin/") + program
                                                     : QString();
            },
            [this](const QString& program, const QStringList& arguments) {
                // Recorded before the result is returned, so a start that fails still counts in
                // starts.
                starts.push_back({program, arguments});
                return startSucceeds;
            });
    }

    std::set<QString> installed;
    std::vector<NotificationSettingsStart> starts;
    bool startSucceeds = true;
};

TEST_F(NotificationSettingsOpenTest, StartsTheFirstInstalledProgramOnceWithFixedArguments) {
    // With just the second KDE candidate installed, open() has to pass over systemsettings and
    // start the path the lookup returned, not the bare name.
    installed = {QStringLiteral("systemsettings5")};
    DesktopNotificationSettings plasma = settings(QStringLiteral("KDE"));
    EXPECT_TRUE(plasma.open());
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].program, QStringLiteral("/usr/bin/systemsettings5"));
    EXPECT_EQ(starts[0].arguments, QStringList{QStringLiteral("kcm_notifications")});
}

TEST_F(NotificationSettingsOpenTest, NothingKnownOrInstalledStartsNothing) {
    // An installed GNOME program must not serve as a fallback for an unknown, empty or different
    // desktop.
    installed = {QStringLiteral("gnome-control-center")};
    EXPECT_FALSE(settings(QStringLiteral("Hyprland")).open());
    EXPECT_FALSE(settings(QString()).open());
    EXPECT_FALSE(settings(QStringLiteral("XFCE")).open());
    EXPECT_TRUE(starts.empty());
    EXPECT_FALSE(settings(QStringLiteral("XFCE")).command().has_value());
}

TEST_F(NotificationSettingsOpenTest, AProgramThatDoesNotStartIsReported) {
    installed = {QStringLiteral("gnome-control-center")};
    startSucceeds = false;
    EXPECT_FALSE(settings(QStringLiteral("GNOME")).open());
    // One attempt was made and its failure became the result of open().
    EXPECT_EQ(starts.size(), 1u);
}

}  // namespace
}  // namespace corvane
