/*
 * Finds the desktop's panels among the X server's windows and reads colours off the screen. around
 * samples the pixels about our icon; dock picks the likeliest panel and samples it; dockAt gives
 * just the frame under a point. The last two go through readerDocks, which collects candidate
 * windows, keeps those typed as docks and asks for their frames and owners. Windows can vanish
 * between one request and the next, so a missing reply means nothing found. No result is kept, so
 * each call asks the server again and waits for it.
 */
#include "corvane/shell/tray/TrayPanelReader.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "corvane/shell/tray/TrayPicture.h"
#include "corvane/shell/tray/XcbAtoms.h"

namespace corvane::TrayPanelReader {

namespace {

/// The 32-bit values of a window's property, at most `longest` of them.
std::vector<uint32_t> readerProperty(xcb_connection_t* connection, xcb_window_t window,
                                     xcb_atom_t property, xcb_atom_t type, uint32_t longest = 32) {
    // Empty when the window is gone, the property is not set, or its values are not 32 bits wide.
    std::vector<uint32_t> values;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, longest), nullptr);
    if (reply != nullptr && reply->format == 32) {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        // The reply's length is in bytes: 12 bytes are 3 values.
        values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    // xcb hands the reply to the caller, who must free it; freeing null does nothing.
    std::free(reply);
    return values;
}

std::vector<xcb_window_t> readerChildren(xcb_connection_t* connection, xcb_window_t window) {
    std::vector<xcb_window_t> children;
    xcb_query_tree_reply_t* reply =
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
    if (reply != nullptr) {
        const xcb_window_t* list = xcb_query_tree_children(reply);
        children.assign(list, list + xcb_query_tree_children_length(reply));
    }
    std::free(reply);
    return children;
}

/// A window's rectangle on the root window; empty when it is not mapped.
QRect readerFrame(xcb_connection_t* connection, xcb_window_t window, xcb_window_t root) {
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr);
    // Viewable means that the window and all its ancestors are mapped, so a panel inside an
    // unmapped frame does not count.
    const bool viewable = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    if (!viewable) {
        return {};
    }
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    if (geometry == nullptr) {
        return {};
    }
    const QSize size(geometry->width, geometry->height);
    std::free(geometry);
    // The geometry's own x and y are relative to the parent window. A client at 0,0 in a frame at
    // 0,1040 has to come out at 0,1040, so its corner is translated to the root.
    xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr);
    if (origin == nullptr) {
        return {};
    }
    const QRect frame(QPoint(origin->dst_x, origin->dst_y), size);
    std::free(origin);
    return frame;
}

/// The screen's pixels in `area` (screen coordinates), cut to the screen that holds its centre.
QImage readerGrab(const QRect& area, QRect* grabbed) {
    QScreen* screen = QGuiApplication::screenAt(area.center());
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return {};
    }
    // Past this check grabbed is set; on the earlier returns it keeps the caller's value.
    const QRect inside = area & screen->geometry();
    if (inside.isEmpty()) {
        return {};
    }
    *grabbed = inside;
    // The grab counts from the screen's own corner: for a screen that starts at 1920,0, an area at
    // 3000,5 has the offset 1080,5.
    const QPoint offset = inside.topLeft() - screen->geometry().topLeft();
    return screen->grabWindow(0, offset.x(), offset.y(), inside.width(), inside.height()).toImage();
}

}  // namespace

std::optional<QColor> around(const QRect& icon) {
    if (xcbtray::connection() == nullptr || !icon.isValid() || icon.isEmpty()) {
        return std::nullopt;
    }
    constexpr int band = 3;
    QRect grabbed;
    // The icon is grown by the band on every side, so one of 22 by 22 at 100,4 is grabbed as 28 by
    // 28 from 97,1.
    const QImage image = readerGrab(icon.adjusted(-band, -band, band, band), &grabbed);
    // Our own icon is in the grab: one colour throughout means the screen cannot be read.
    if (TrayBackdrop::blank(image)) {
        return std::nullopt;
    }
    // The icon's rectangle is moved into the grab's coordinates, here to 3,3. The corner really
    // grabbed is used because the screen's edge may have cut the band.
    return TrayBackdrop::commonest(image, icon.translated(-grabbed.topLeft()));
}

namespace {

struct ReaderDock {
    QRect frame;
    // 0 where the window does not name its process.
    qint64 pid = 0;
};

/// The windows to look at for docks: the window manager's clients, and the top-level windows and
/// those up to two levels under them. A reparenting window manager puts each client in a frame,
/// and KWin a wrapper between the two; without a window manager the panels are top-level.
std::vector<xcb_window_t> readerCandidates(xcb_connection_t* connection, xcb_window_t root) {
    // Reads up to 65536 windows; the default of 32 would cut a long list short.
    std::vector<xcb_window_t> candidates = readerProperty(
        connection, root, xcbtray::atom(connection, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 1u << 16);
    std::vector<xcb_window_t> level = readerChildren(connection, root);
    // Depth 0 is the top-level windows, 1 and 2 what lies under them, enough for a client inside a
    // wrapper inside a frame. The last level is added but not searched further, which saves a
    // request for each of its windows.
    for (int depth = 0; depth < 3 && !level.empty(); ++depth) {
        candidates.insert(candidates.end(), level.begin(), level.end());
        if (depth == 2) {
            break;
        }
        // The children of every window of this level, asked for at once.
        std::vector<xcb_query_tree_cookie_t> cookies;
        cookies.reserve(level.size());
        for (xcb_window_t window : level) {
            // Only sends the request; the waiting is done in the loop below, where the replies
            // share about one round trip.
            cookies.push_back(xcb_query_tree(connection, window));
        }
        std::vector<xcb_window_t> next;
        for (xcb_query_tree_cookie_t cookie : cookies) {
            // A window closed in the meantime gives null here and adds no children.
            xcb_query_tree_reply_t* reply = xcb_query_tree_reply(connection, cookie, nullptr);
            if (reply != nullptr) {
                const xcb_window_t* list = xcb_query_tree_children(reply);
                next.insert(next.end(), list, list + xcb_query_tree_children_length(reply));
            }
            std::free(reply);
        }
        level = std::move(next);
    }
    // unique drops only neighbours that are equal, so the list is sorted first; a client is often
    // found both in the list and in the tree. The docks therefore come out in order of window id.
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    return candidates;
}

/// The mapped dock windows (desktop panels) on the screen.
std::vector<ReaderDock> readerDocks() {
    std::vector<ReaderDock> docks;
    xcb_connection_t* connection = xcbtray::connection();
    if (connection == nullptr) {
        return docks;
    }
    // The first X screen's root is the only one searched.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (screen == nullptr) {
        return docks;
    }
    const xcb_window_t root = screen->root;
    const xcb_atom_t type = xcbtray::atom(connection, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t dockType = xcbtray::atom(connection, "_NET_WM_WINDOW_TYPE_DOCK");
    const xcb_atom_t pidAtom = xcbtray::atom(connection, "_NET_WM_PID");
    // With either atom missing, no window could be recognised as a dock.
    if (type == XCB_ATOM_NONE || dockType == XCB_ATOM_NONE) {
        return docks;
    }
    const std::vector<xcb_window_t> candidates = readerCandidates(connection, root);
    // Every candidate's type asked for at once: one round trip, not one per window.
    std::vector<xcb_get_property_cookie_t> cookies;
    cookies.reserve(candidates.size());
    for (xcb_window_t window : candidates) {
        cookies.push_back(xcb_get_property(connection, 0, window, type, XCB_ATOM_ATOM, 0, 32));
    }
    for (size_t i = 0; i < candidates.size(); ++i) {
        // cookies[i] belongs to candidates[i], so the two lists must stay in step. The reply is
        // taken and freed before any window is skipped.
        xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookies[i], nullptr);
        bool isDock = false;
        if (reply != nullptr && reply->format == 32) {
            const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
            const int count = xcb_get_property_value_length(reply) / 4;
            // The property is a list and may name several types; dock at any place in it is
            // enough.
            isDock = std::find(data, data + count, dockType) != data + count;
        }
        std::free(reply);
        if (!isDock) {
            continue;
        }
        // The frame takes up to three round trips, so it is asked for only once the window is
        // known to be a dock.
        const QRect frame = readerFrame(connection, candidates[i], root);
        if (frame.isEmpty()) {
            continue;
        }
        const std::vector<uint32_t> owner =
            readerProperty(connection, candidates[i], pidAtom, XCB_ATOM_CARDINAL);
        docks.push_back(ReaderDock{frame, owner.empty() ? 0 : qint64(owner.front())});
    }
    return docks;
}

}  // namespace

std::optional<Panel> dock(qint64 pid, std::optional<QPoint> at) {
    // Chooses in three steps: the dock under the point, else one owned by the process, else the
    // first found. With docks A (pid 10) and B (pid 20), a point inside A gives A even when pid is
    // 20; without a point, pid 20 gives B and pid 30 gives A.
    const std::vector<ReaderDock> docks = readerDocks();
    if (docks.empty()) {
        return std::nullopt;
    }
    const auto holding = [&](const ReaderDock& candidate) {
        return at && candidate.frame.contains(*at);
    };
    // The check for a positive pid keeps a caller's unknown 0 from matching docks whose owner is
    // unknown too.
    const auto owned = [&](const ReaderDock& candidate) { return pid > 0 && candidate.pid == pid; };
    auto chosen = std::find_if(docks.begin(), docks.end(), holding);
    if (chosen == docks.end()) {
        chosen = std::find_if(docks.begin(), docks.end(), owned);
    }
    if (chosen == docks.end()) {
        chosen = docks.begin();
    }
    // The frame is returned even when the screen cannot be grabbed; the colour is then absent.
    Panel panel{chosen->frame, std::nullopt};
    QRect grabbed;
    const QImage image = readerGrab(chosen->frame, &grabbed);
    // A panel may well be of one colour throughout before it shows our item.
    if (!image.isNull()) {
        panel.colour = TrayBackdrop::commonest(image);
    }
    return panel;
}

std::optional<QRect> dockAt(const QPoint& point) {
    // Unlike dock, this does not fall back on another panel: a point outside every dock gives
    // none. Where docks overlap, the lowest window id wins.
    for (const ReaderDock& candidate : readerDocks()) {
        if (candidate.frame.contains(point)) {
            return candidate.frame;
        }
    }
    return std::nullopt;
}

}  // namespace corvane::TrayPanelReader
