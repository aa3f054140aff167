#pragma once

#include <memory>

#include "corvane/kit/Compositing.h"

namespace corvane {

/// Whether the desktop composites windows. On an X11 desktop (the xcb platform outside a Wayland
/// session) a compositor runs while some client owns the selection `_NET_WM_CM_S<screen>`; the
/// answer follows the selection's owner as the X server reports it (XFixes), and is read again
/// when a window asks before it shows. Null elsewhere: Wayland compositors always composite, and
/// the offscreen platform has no desktop to ask.
std::unique_ptr<Compositing> makeDesktopCompositing();

}  // namespace corvane
