#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

namespace corvane {

/// One key combination of the X server: a key code (a physical key position, the same under any
/// keyboard layout) and a mask of modifiers.
struct KeyChord {
    quint8 keycode = 0;
    quint16 modifiers = 0;

    friend bool operator==(const KeyChord&, const KeyChord&) = default;
};

/// Grabs one system-wide key combination at a time and reports its presses.
class HotKeyGrabber {
public:
    virtual ~HotKeyGrabber() = default;
    /// Whether this session offers global key grabs at all.
    virtual bool available() const = 0;
    /// Grabs the combination; false when the session refuses it (another client holds it).
    virtual bool grab(KeyChord chord) = 0;
    virtual void release(KeyChord chord) = 0;

    /// Called, on the main thread, for every press of a grabbed combination.
    std::function<void()> onPressed;
};

/// The X11 grab through xcb when the application runs on the xcb platform; on any other
/// (Wayland, offscreen) a grabber that reports itself unavailable and grabs nothing.
std::unique_ptr<HotKeyGrabber> makeSystemHotKeyGrabber();

}  // namespace corvane
