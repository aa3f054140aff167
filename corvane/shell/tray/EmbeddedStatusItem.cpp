#include "corvane/shell/tray/EmbeddedStatusItem.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QResizeEvent>
#include <QSystemTrayIcon>

#include <xcb/xcb.h>

#include <cstdlib>

#include "corvane/shell/tray/TrayPicture.h"

namespace corvane {

namespace {

xcb_atom_t embeddedAtom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name), nullptr);
    if (reply == nullptr) {
        return XCB_ATOM_NONE;
    }
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

}  // namespace

/// The tray manager's foreground colour, followed through property changes and manager restarts.
class EmbeddedStatusItem::HostColours final : public QAbstractNativeEventFilter {
public:
    explicit HostColours(std::function<void()> changed) : changed_(std::move(changed)) {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            return;
        }
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        connection_ = x11 != nullptr ? x11->connection() : nullptr;
        if (connection_ == nullptr) {
            return;
        }
        selection_ = embeddedAtom(connection_, "_NET_SYSTEM_TRAY_S0");
        colours_ = embeddedAtom(connection_, "_NET_SYSTEM_TRAY_COLORS");
        manager_ = embeddedAtom(connection_, "MANAGER");
        QCoreApplication::instance()->installNativeEventFilter(this);
        follow();
    }
    ~HostColours() override {
        if (connection_ != nullptr) {
            QCoreApplication::instance()->removeNativeEventFilter(this);
        }
    }

    std::optional<QColor> foreground() const { return foreground_; }
    /// After the tray icon has been shown (Qt then selects its own events on the manager).
    void relisten() {
        listen();
        update();
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t") {
            return false;
        }
        auto* event = static_cast<xcb_generic_event_t*>(message);
        const uint8_t type = event->response_type & ~0x80;
        if (type == XCB_PROPERTY_NOTIFY) {
            auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
            if (notify->window == owner_ && notify->atom == colours_) {
                update();
            }
        } else if (type == XCB_CLIENT_MESSAGE) {
            auto* client = reinterpret_cast<xcb_client_message_event_t*>(event);
            if (client->type == manager_ && client->data.data32[1] == selection_) {
                // A tray manager (re)started; Qt embeds into it on this same turn.
                QMetaObject::invokeMethod(
                    &turns_, [this] { follow(); }, Qt::QueuedConnection);
            }
        }
        return false;
    }

private:
    void follow() {
        xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
            connection_, xcb_get_selection_owner(connection_, selection_), nullptr);
        owner_ = reply != nullptr ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
        std::free(reply);
        listen();
        update();
    }

    /// Asks for the owner's property changes. Event masks are per connection and Qt's own tray
    /// code selects on the same window through the same connection, so ours is added to
    /// whatever is selected already, and again after Qt has set its own.
    void listen() {
        if (connection_ == nullptr || owner_ == XCB_WINDOW_NONE) {
            return;
        }
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
            connection_, xcb_get_window_attributes(connection_, owner_), nullptr);
        if (attributes == nullptr) {
            return;
        }
        const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_PROPERTY_CHANGE;
        std::free(attributes);
        xcb_change_window_attributes(connection_, owner_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
    }

    void update() {
        std::optional<QColor> colour;
        if (owner_ != XCB_WINDOW_NONE && colours_ != XCB_ATOM_NONE) {
            xcb_get_property_reply_t* reply = xcb_get_property_reply(
                connection_,
                xcb_get_property(connection_, 0, owner_, colours_, XCB_ATOM_CARDINAL, 0, 12),
                nullptr);
            if (reply != nullptr && reply->format == 32 &&
                xcb_get_property_value_length(reply) >= int(3 * sizeof(uint32_t))) {
                const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply));
                colour =
                    QColor::fromRgba64(quint16(values[0]), quint16(values[1]), quint16(values[2]));
            }
            std::free(reply);
        }
        if (colour != foreground_) {
            foreground_ = colour;
            changed_();
        }
    }

    std::function<void()> changed_;
    xcb_connection_t* connection_ = nullptr;
    xcb_atom_t selection_ = XCB_ATOM_NONE;
    xcb_atom_t colours_ = XCB_ATOM_NONE;
    xcb_atom_t manager_ = XCB_ATOM_NONE;
    xcb_window_t owner_ = XCB_WINDOW_NONE;
    std::optional<QColor> foreground_;
    /// Context of calls made on a later turn; they are dropped with it.
    QObject turns_;
};

const std::initializer_list<int> EmbeddedStatusItem::slotSizes = {16, 20, 22, 24, 28,
                                                                  32, 40, 48, 64};

EmbeddedStatusItem::EmbeddedStatusItem(QObject* parent)
    : StatusItem(parent), icon_(new QSystemTrayIcon(this)) {
    connect(icon_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason != QSystemTrayIcon::Unknown) {
                    Q_EMIT activated(QCursor::pos());
                }
            });
    hostColours_ = std::make_unique<HostColours>([this] { redraw(); });
    redraw();
}

EmbeddedStatusItem::~EmbeddedStatusItem() = default;

void EmbeddedStatusItem::setContent(const StatusItemContent& content) {
    content_ = content;
    redraw();
}

void EmbeddedStatusItem::redraw() {
    const std::optional<QColor> host = hostColours_ ? hostColours_->foreground() : std::nullopt;
    const TrayInk ink =
        host ? TrayInk::fromHost(*host) : TrayInk::forAppearance(content_.appearance);
    QIcon icon;
    for (int size : slotSizes) {
        icon.addPixmap(
            QPixmap::fromImage(TrayPicture::forSlot(size, content_.readout, content_.dot, ink)));
    }
    // A slot that is not square gets a readout of its own shape, to fill its height.
    if (!content_.readout.isEmpty() && slot_.isValid() && slot_.width() != slot_.height()) {
        icon.addPixmap(
            QPixmap::fromImage(TrayPicture::readout(slot_, content_.readout, content_.dot, ink)));
    }
    icon_->setIcon(icon);
}

void EmbeddedStatusItem::setToolTip(const QString& text) {
    icon_->setToolTip(text);
}

void EmbeddedStatusItem::setContextMenu(QMenu*) {}

QRect EmbeddedStatusItem::geometry() const {
    return icon_->geometry();
}

void EmbeddedStatusItem::show() {
    icon_->show();
    watchEmbeddedWindow();
    hostColours_->relisten();
}

void EmbeddedStatusItem::watchEmbeddedWindow() {
    if (embedded_) {
        return;
    }
    // QSystemTrayIcon's XEmbed window is a top-level widget of its own.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("QSystemTrayIconSys")) {
            embedded_ = widget;
            widget->installEventFilter(this);
            return;
        }
    }
}

bool EmbeddedStatusItem::eventFilter(QObject* watched, QEvent* event) {
    if (watched == embedded_ && event->type() == QEvent::Resize) {
        const QSize size = static_cast<QResizeEvent*>(event)->size();
        if (size != slot_) {
            slot_ = size;
            redraw();
        }
    }
    return StatusItem::eventFilter(watched, event);
}

bool EmbeddedStatusItem::hosted() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

}  // namespace corvane
