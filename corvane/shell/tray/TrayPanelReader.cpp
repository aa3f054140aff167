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

/// The 32-bit values of a window's property.
std::vector<uint32_t> readerProperty(xcb_connection_t* connection, xcb_window_t window,
                                     xcb_atom_t property, xcb_atom_t type) {
    std::vector<uint32_t> values;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, 32), nullptr);
    if (reply != nullptr && reply->format == 32) {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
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
    const QRect inside = area & screen->geometry();
    if (inside.isEmpty()) {
        return {};
    }
    *grabbed = inside;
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
    const QImage image = readerGrab(icon.adjusted(-band, -band, band, band), &grabbed);
    // Our own icon is in the grab: one colour throughout means the screen cannot be read.
    if (TrayBackdrop::blank(image)) {
        return std::nullopt;
    }
    return TrayBackdrop::commonest(image, icon.translated(-grabbed.topLeft()));
}

namespace {

struct ReaderDock {
    QRect frame;
    qint64 pid = 0;
};

/// The mapped dock windows (desktop panels) on the screen.
std::vector<ReaderDock> readerDocks() {
    std::vector<ReaderDock> docks;
    xcb_connection_t* connection = xcbtray::connection();
    if (connection == nullptr) {
        return docks;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (screen == nullptr) {
        return docks;
    }
    const xcb_window_t root = screen->root;
    const xcb_atom_t type = xcbtray::atom(connection, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t dockType = xcbtray::atom(connection, "_NET_WM_WINDOW_TYPE_DOCK");
    const xcb_atom_t pidAtom = xcbtray::atom(connection, "_NET_WM_PID");
    if (type == XCB_ATOM_NONE || dockType == XCB_ATOM_NONE) {
        return docks;
    }
    // Docks are top-level windows; under a reparenting window manager, one level further down.
    std::vector<xcb_window_t> candidates = readerChildren(connection, root);
    const size_t topLevels = candidates.size();
    for (size_t i = 0; i < topLevels; ++i) {
        for (xcb_window_t child : readerChildren(connection, candidates[i])) {
            candidates.push_back(child);
        }
    }
    for (xcb_window_t window : candidates) {
        const std::vector<uint32_t> types = readerProperty(connection, window, type, XCB_ATOM_ATOM);
        if (std::find(types.begin(), types.end(), dockType) == types.end()) {
            continue;
        }
        const QRect frame = readerFrame(connection, window, root);
        if (frame.isEmpty()) {
            continue;
        }
        const std::vector<uint32_t> owner =
            readerProperty(connection, window, pidAtom, XCB_ATOM_CARDINAL);
        docks.push_back(ReaderDock{frame, owner.empty() ? 0 : qint64(owner.front())});
    }
    return docks;
}

}  // namespace

std::optional<QColor> dock(qint64 pid) {
    const std::vector<ReaderDock> docks = readerDocks();
    if (docks.empty()) {
        return std::nullopt;
    }
    QRect chosen = docks.front().frame;
    for (const ReaderDock& candidate : docks) {
        if (pid > 0 && candidate.pid == pid) {
            chosen = candidate.frame;
            break;
        }
    }
    QRect grabbed;
    const QImage image = readerGrab(chosen, &grabbed);
    // A panel may well be of one colour throughout before it shows our item.
    return image.isNull() ? std::nullopt : TrayBackdrop::commonest(image);
}

std::optional<QRect> dockAt(const QPoint& point) {
    for (const ReaderDock& candidate : readerDocks()) {
        if (candidate.frame.contains(point)) {
            return candidate.frame;
        }
    }
    return std::nullopt;
}

}  // namespace corvane::TrayPanelReader
