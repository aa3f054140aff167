// Moves the pointer of a wlroots compositor and clicks, through the virtual pointer protocol: the
// way scripts/tray-hosts reaches a Wayland panel, where X11 tools cannot click.
//
//   wayland_click WIDTH HEIGHT X Y [left|right|none] [COUNT]
//   wayland_click hold
//
// WIDTH x HEIGHT is the output's size, (X, Y) the point in it; "none" only moves the pointer.
// COUNT presses (1 by default, 2 for a double click) follow each other 120 ms apart.
// "hold" keeps a pointer until it is ended: a headless compositor with no pointer of its own
// would otherwise take the seat's pointer away after every click, and XWayland's requests for the
// vanished pointer bring sway 1.7 down.

#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace {

struct Globals {
    wl_seat* seat = nullptr;
    zwlr_virtual_pointer_manager_v1* manager = nullptr;
};

void onGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* globals = static_cast<Globals*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && globals->seat == nullptr) {
        globals->seat =
            static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
        globals->manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
    }
}

void onGlobalRemove(void*, wl_registry*, uint32_t) {}

uint32_t nowMs() {
    using namespace std::chrono;
    return static_cast<uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool toNumber(const char* text, long& out) {
    char* end = nullptr;
    out = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && out >= 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool hold = argc == 2 && std::strcmp(argv[1], "hold") == 0;
    long width = 0;
    long height = 0;
    long x = 0;
    long y = 0;
    long count = 1;
    if (!hold && (argc < 5 || !toNumber(argv[1], width) || !toNumber(argv[2], height) ||
                  !toNumber(argv[3], x) || !toNumber(argv[4], y) || width == 0 || height == 0 ||
                  x >= width || y >= height || (argc > 6 && !toNumber(argv[6], count)))) {
        std::fprintf(stderr, "usage: wayland_click WIDTH HEIGHT X Y [left|right|none] [COUNT]\n");
        return 2;
    }
    const std::string which = hold ? "none" : argc > 5 ? argv[5] : "left";
    uint32_t button = BTN_LEFT;
    if (which == "right") {
        button = BTN_RIGHT;
    } else if (which == "none") {
        count = 0;
    } else if (which != "left") {
        std::fprintf(stderr, "wayland_click: unknown button %s\n", which.c_str());
        return 2;
    }

    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "wayland_click: no Wayland display\n");
        return 1;
    }
    Globals globals;
    static const wl_registry_listener listener = {onGlobal, onGlobalRemove};
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, &globals);
    wl_display_roundtrip(display);
    if (globals.manager == nullptr) {
        std::fprintf(stderr, "wayland_click: the compositor offers no virtual pointer\n");
        wl_display_disconnect(display);
        return 1;
    }
    zwlr_virtual_pointer_v1* pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals.manager, globals.seat);
    if (hold) {
        wl_display_roundtrip(display);
        while (wl_display_dispatch(display) != -1) {
        }
        return 0;
    }
    zwlr_virtual_pointer_v1_motion_absolute(pointer, nowMs(), static_cast<uint32_t>(x),
                                            static_cast<uint32_t>(y), static_cast<uint32_t>(width),
                                            static_cast<uint32_t>(height));
    zwlr_virtual_pointer_v1_frame(pointer);
    wl_display_roundtrip(display);
    for (long i = 0; i < count; ++i) {
        // The client under the pointer learns of it before the press, as with a hand on a mouse.
        std::this_thread::sleep_for(std::chrono::milliseconds(i == 0 ? 150 : 120));
        zwlr_virtual_pointer_v1_button(pointer, nowMs(), button, WL_POINTER_BUTTON_STATE_PRESSED);
        zwlr_virtual_pointer_v1_frame(pointer);
        wl_display_roundtrip(display);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        zwlr_virtual_pointer_v1_button(pointer, nowMs(), button, WL_POINTER_BUTTON_STATE_RELEASED);
        zwlr_virtual_pointer_v1_frame(pointer);
        wl_display_roundtrip(display);
    }
    zwlr_virtual_pointer_v1_destroy(pointer);
    zwlr_virtual_pointer_manager_v1_destroy(globals.manager);
    if (globals.seat != nullptr) {
        wl_seat_destroy(globals.seat);
    }
    wl_registry_destroy(registry);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
