#pragma once

#include <xcb/xcb.h>

namespace corvane::xcbtray {

/// The X server connection of the application; null unless it runs on the xcb platform.
xcb_connection_t* connection();
/// The atom of the name, interned if the server does not know it yet; none when the server did
/// not answer.
xcb_atom_t atom(xcb_connection_t* connection, const char* name);

}  // namespace corvane::xcbtray
