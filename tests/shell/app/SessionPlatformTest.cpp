// Which Qt platform the application asks for, per session.

#include "corvane/shell/app/SessionPlatform.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(SessionPlatformTest, XWaylandIsChosenOnlyInAWaylandSessionThatOffersItAndNoPlatformWasSet) {
    struct Case {
        const char* user;
        const char* wayland;
        const char* x11;
        const char* expected;
    };
    const Case cases[] = {
        {"", "wayland-1", ":0", "xcb"},        // sway, GNOME or Plasma on Wayland with XWayland
        {"", "wayland-1", "", ""},             // Wayland alone: Qt's own choice (wayland)
        {"", "", ":0", ""},                    // an X11 session
        {"wayland", "wayland-1", ":0", ""},    // the user's choice stands
        {"offscreen", "wayland-1", ":0", ""},  // so does a test's
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sessionPlatform(c.user, c.wayland, c.x11), QByteArray(c.expected))
            << "user=" << c.user << " wayland=" << c.wayland << " x11=" << c.x11;
    }
}

}  // namespace
}  // namespace corvane
