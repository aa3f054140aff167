/*
 * Hands out the application's X connection and turns names into atoms. Check the connection for
 * null first: atom() passes it on as it is, then blocks for one server round trip.
 */
#include "corvane/shell/tray/XcbAtoms.h"

#include <QGuiApplication>

#include <cstdlib>

namespace corvane::xcbtray {

xcb_connection_t* connection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return nullptr;
    }
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name), nullptr);
    if (reply == nullptr) {
        return XCB_ATOM_NONE;
    }
    const xcb_atom_t found = reply->atom;
    // The xcb library leaves the reply to its caller to free.
    std::free(reply);
    return found;
}

}  // namespace corvane::xcbtray
