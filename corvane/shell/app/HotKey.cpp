/*
 * Grabs a key chord on the X root window and recognises its presses in the native event stream.
 * `grab` stores the chord and switches matching on, the event filter compares each key press with
 * it and calls `onPressed`, and `release` ends both. The factory chooses this grabber on the xcb
 * platform when a connection and a screen exist, and otherwise one that refuses every grab.
 */
#include "corvane/shell/app/HotKey.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <vector>

namespace corvane {

namespace {

class UnavailableGrabber final : public HotKeyGrabber {
public:
    bool available() const override { return false; }
    bool grab(KeyChord) override { return false; }
    void release(KeyChord) override {}
};

// Caps Lock and Num Lock must not stop the combination from working, so each grab is made once
// for every state of the two.
constexpr quint16 lockMasks[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                 XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
// Leaves out Caps Lock and Num Lock, so their state does not affect the match. Control+Alt with
// Num Lock on arrives as 4 + 8 + 16 = 28, and the mask reduces it to 12, the chord's own
// modifiers.
constexpr quint16 modifierMask = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 |
                                 XCB_MOD_MASK_3 | XCB_MOD_MASK_4 | XCB_MOD_MASK_5;

class X11Grabber final : public HotKeyGrabber, public QAbstractNativeEventFilter {
public:
    X11Grabber(xcb_connection_t* connection, xcb_window_t root)
        : connection_(connection), root_(root) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~X11Grabber() override {
        // The filter may outlive the application object, in which case there is nothing left to
        // remove it from.
        if (QCoreApplication* app = QCoreApplication::instance()) {
            app->removeNativeEventFilter(this);
        }
    }

    bool available() const override { return true; }

    bool grab(KeyChord chord) override {
        // All four requests are sent before the first answer is awaited, which saves a round trip
        // for each.
        std::vector<xcb_void_cookie_t> cookies;
        for (quint16 lock : lockMasks) {
            cookies.push_back(xcb_grab_key_checked(connection_, 1, root_, chord.modifiers | lock,
                                                   chord.keycode, XCB_GRAB_MODE_ASYNC,
                                                   XCB_GRAB_MODE_ASYNC));
        }
        bool refused = false;
        for (xcb_void_cookie_t cookie : cookies) {
            if (xcb_generic_error_t* error = xcb_request_check(connection_, cookie)) {
                refused = true;
                std::free(error);
            }
        }
        // One refusal fails the whole chord, and the variants that were granted are given back, so
        // no partial grab remains.
        if (refused) {
            release(chord);
            return false;
        }
        // Only one chord is remembered, so a caller must release the previous one before grabbing
        // another.
        grabbed_ = chord;
        active_ = true;
        return true;
    }

    void release(KeyChord chord) override {
        for (quint16 lock : lockMasks) {
            xcb_ungrab_key(connection_, chord.keycode, root_, chord.modifiers | lock);
        }
        // Ungrab requests wait in xcb's output buffer until it is flushed.
        xcb_flush(connection_);
        if (active_ && grabbed_ == chord) {
            active_ = false;
        }
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (!active_ || eventType != "xcb_generic_event_t") {
            return false;
        }
        auto* event = static_cast<xcb_generic_event_t*>(message);
        // The top bit marks events sent by another client and is not part of the event code.
        if ((event->response_type & ~0x80) != XCB_KEY_PRESS) {
            return false;
        }
        auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
        if (press->detail != grabbed_.keycode ||
            (press->state & modifierMask) != grabbed_.modifiers) {
            return false;
        }
        if (onPressed) {
            onPressed();
        }
        // Stops Qt from handling the press further, so it does not also reach a focused widget.
        return true;
    }

private:
    xcb_connection_t* connection_;
    xcb_window_t root_;
    KeyChord grabbed_;
    bool active_ = false;
};

}  // namespace

std::unique_ptr<HotKeyGrabber> makeSystemHotKeyGrabber() {
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
            xcb_connection_t* connection = x11->connection();
            if (connection != nullptr) {
                const xcb_setup_t* setup = xcb_get_setup(connection);
                xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
                if (screens.rem > 0) {
                    return std::make_unique<X11Grabber>(connection, screens.data->root);
                }
            }
        }
    }
    return std::make_unique<UnavailableGrabber>();
}

}  // namespace corvane
