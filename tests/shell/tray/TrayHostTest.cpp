#include "corvane/shell/tray/TrayHost.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

using Kind = TrayHost::Kind;

TEST(TrayHostTest, TheWatchersOwnerAndThenTheDesktopNameTheHost) {
    struct Case {
        const char* desktop;
        const char* process;
        Kind kind;
    };
    const Case cases[] = {
        {"", "gnome-shell", Kind::gnome},
        {"ubuntu:GNOME", "", Kind::gnome},
        {"GNOME-Flashback:GNOME", "", Kind::gnome},
        {"", "plasmashell", Kind::kde},
        {"", "kded5", Kind::kde},
        {"KDE", "", Kind::kde},
        {"", "xfce4-panel", Kind::xfce},
        {"", "panel-6-systray", Kind::xfce},
        {"", "wrapper-2.0", Kind::xfce},
        {"XFCE", "", Kind::xfce},
        {"", "lxqt-panel", Kind::lxqt},
        {"LXQt", "", Kind::lxqt},
        {"sway", "waybar", Kind::waybar},
        // The program that owns the watcher is the one that shows us, whatever the desktop says.
        {"GNOME", "xfce4-panel", Kind::xfce},
        {"KDE", "waybar", Kind::waybar},
        // A watcher of no known host falls back on the desktop's name.
        {"XFCE", "snixembed", Kind::xfce},
        {"sway", "", Kind::unknown},
        {"", "", Kind::unknown},
        {"X-Cinnamon", "cinnamon", Kind::unknown},
        {"", "panel-2-clock", Kind::unknown},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            TrayHost::identify(QString::fromLatin1(c.desktop), QString::fromLatin1(c.process)).kind,
            c.kind)
            << c.desktop << " / " << c.process;
    }
}

TEST(TrayHostTest, EachHostGetsWhatItShowsAndSends) {
    struct Case {
        Kind kind;
        bool drawsLabel;
        bool menuOnPrimary;
        bool trustsPosition;
        std::optional<Appearance> usualPanel;
        bool styledBar = false;
        bool registersByPath = false;
    };
    const Case cases[] = {
        // Only GNOME's AppIndicator draws the label, and its left press opens a menu we publish;
        // an item registered there by its bus name may be dropped while it is set up.
        {Kind::gnome, true, true, true, Appearance::dark, false, true},
        {Kind::kde, false, false, true, std::nullopt},
        {Kind::xfce, false, false, true, std::nullopt},
        {Kind::lxqt, false, false, true, std::nullopt},
        // waybar sends positions in its own bar's coordinates, and its bar is whatever colour
        // its style sheet says.
        {Kind::waybar, false, false, false, std::nullopt, true},
        // Unknown: the readout goes into the icon and presses come to us.
        {Kind::unknown, false, false, true, std::nullopt},
    };
    for (const Case& c : cases) {
        const TrayHost host = TrayHost::of(c.kind);
        EXPECT_EQ(host.drawsLabel, c.drawsLabel) << int(c.kind);
        EXPECT_EQ(host.menuOnPrimary, c.menuOnPrimary) << int(c.kind);
        EXPECT_EQ(host.trustsPosition, c.trustsPosition) << int(c.kind);
        EXPECT_EQ(host.usualPanel, c.usualPanel) << int(c.kind);
        EXPECT_EQ(host.styledBar, c.styledBar) << int(c.kind);
        EXPECT_EQ(host.registersByPath, c.registersByPath) << int(c.kind);
    }
}

}  // namespace
}  // namespace corvane
