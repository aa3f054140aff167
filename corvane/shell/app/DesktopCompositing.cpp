#include "corvane/shell/app/DesktopCompositing.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

#include "corvane/shell/tray/XcbAtoms.h"

namespace corvane {

namespace {

/// The XFixes extension's SelectionNotify event, as its protocol lays it out; its code is the
/// extension's first event code plus 0.
struct SelectionOwnerNotify {
    uint8_t responseType;
    uint8_t subtype;
    uint16_t sequence;
    xcb_window_t window;
    xcb_window_t owner;
    xcb_atom_t selection;
    xcb_timestamp_t timestamp;
    xcb_timestamp_t selectionTimestamp;
    uint8_t pad[8];
};
static_assert(sizeof(SelectionOwnerNotify) == 32);

/// Qt's xcb platform asks the server, on its own connection, for XFixes notifications about the
/// owner of `_NET_WM_CM_S<screen>` (it keeps its own note of compositing); this filter reads the
/// same events as they pass. Without XFixes only the reads before showing follow a change.
class X11Compositing final : public Compositing, public QAbstractNativeEventFilter {
public:
    X11Compositing(xcb_connection_t* connection, int screen) : connection_(connection) {
        const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
        selection_ = xcbtray::atom(connection_, name.constData());
        const char xfixes[] = "XFIXES";
        xcb_query_extension_reply_t* extension = xcb_query_extension_reply(
            connection_, xcb_query_extension(connection_, uint16_t(std::strlen(xfixes)), xfixes),
            nullptr);
        if (extension != nullptr && extension->present) {
            ownerNotify_ = extension->first_event;
        }
        std::free(extension);
        active_ = readOwner();
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~X11Compositing() override {
        if (QCoreApplication* app = QCoreApplication::instance()) {
            app->removeNativeEventFilter(this);
        }
    }

    bool active() const override { return active_; }

    void refresh() override { take(readOwner()); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (ownerNotify_ < 0 || eventType != "xcb_generic_event_t") {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & ~0x80) != ownerNotify_) {
            return false;
        }
        const auto* notify = reinterpret_cast<const SelectionOwnerNotify*>(event);
        if (notify->selection == selection_) {
            const bool owned = notify->owner != XCB_WINDOW_NONE;
            // After the filters Qt goes on handling the event; the views hear of it next turn.
            QMetaObject::invokeMethod(
                this, [this, owned] { take(owned); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    bool readOwner() const {
        if (selection_ == XCB_ATOM_NONE) {
            return active_;
        }
        xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
            connection_, xcb_get_selection_owner(connection_, selection_), nullptr);
        if (reply == nullptr) {
            return active_;
        }
        const bool owned = reply->owner != XCB_WINDOW_NONE;
        std::free(reply);
        return owned;
    }

    void take(bool owned) {
        if (owned != active_) {
            active_ = owned;
            Q_EMIT changed();
        }
    }

    xcb_connection_t* connection_;
    xcb_atom_t selection_ = XCB_ATOM_NONE;
    int ownerNotify_ = -1;
    bool active_ = true;
};

}  // namespace

std::unique_ptr<Compositing> makeDesktopCompositing() {
    // Through XWayland the Wayland compositor composites our X11 windows too.
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY")) {
        return nullptr;
    }
    xcb_connection_t* connection = xcbtray::connection();
    if (connection == nullptr) {
        return nullptr;
    }
    int screen = 0;
    char* host = nullptr;
    int display = 0;
    if (xcb_parse_display(nullptr, &host, &display, &screen) == 0) {
        screen = 0;
    }
    std::free(host);
    return std::make_unique<X11Compositing>(connection, screen);
}

}  // namespace corvane
