/*
 * Turns the chosen panel shortcut into an X11 key chord and keeps the grabber in step with it.
 * `apply` drops the old chord before it tries the new one, and `registered_` is set only after a
 * successful grab. Presses come back through the grabber's callback and are queued to the event
 * loop.
 */
#include "corvane/shell/app/GlobalShortcut.h"

#include <QMetaObject>

#include <xcb/xproto.h>

namespace corvane {

namespace {

// X key codes of the evdev keyboard driver (the kernel's key number plus 8).
constexpr quint8 keyR = 27;
constexpr quint8 keySpace = 65;
constexpr quint16 control = XCB_MOD_MASK_CONTROL;
constexpr quint16 alt = XCB_MOD_MASK_1;
constexpr quint16 super = XCB_MOD_MASK_4;

}  // namespace

GlobalShortcut::GlobalShortcut(std::unique_ptr<HotKeyGrabber> grabber, QObject* parent)
    : QObject(parent), grabber_(std::move(grabber)) {
    // Queued so that the grabber's event handling returns before the action runs. `action` is
    // tested on delivery, so it may be set or replaced after construction.
    grabber_->onPressed = [this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (action) {
                    action();
                }
            },
            Qt::QueuedConnection);
    };
}

std::optional<KeyChord> GlobalShortcut::chord(PanelShortcut choice) {
    switch (choice) {
        case PanelShortcut::off:
            return std::nullopt;
        case PanelShortcut::controlOptionR:
            return KeyChord{keyR, control | alt};
        case PanelShortcut::controlOptionSpace:
            return KeyChord{keySpace, control | alt};
        case PanelShortcut::optionCommandR:
            return KeyChord{keyR, alt | super};
    }
    // Reached only by a value outside the enumerators.
    return std::nullopt;
}

void GlobalShortcut::apply(PanelShortcut choice) {
    if (registered_) {
        if (auto old = chord(*registered_)) {
            grabber_->release(*old);
        }
        registered_.reset();
    }
    const std::optional<KeyChord> wanted = chord(choice);
    if (!wanted || !grabber_->available()) {
        return;
    }
    if (grabber_->grab(*wanted)) {
        registered_ = choice;
    }
}

}  // namespace corvane
