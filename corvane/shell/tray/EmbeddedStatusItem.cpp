#include "corvane/shell/tray/EmbeddedStatusItem.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QCursor>
#include <QIcon>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QSystemTrayIcon>

#include <xcb/xcb.h>

#include <cstdlib>

#include "corvane/shell/tray/TrayPanelReader.h"
#include "corvane/shell/tray/TrayPicture.h"
#include "corvane/shell/tray/XcbAtoms.h"

namespace corvane {

/// The tray manager's foreground colour, followed through property changes and manager restarts.
class EmbeddedStatusItem::HostColours final : public QAbstractNativeEventFilter {
public:
    explicit HostColours(std::function<void()> changed) : changed_(std::move(changed)) {
        connection_ = xcbtray::connection();
        if (connection_ == nullptr) {
            return;
        }
        selection_ = xcbtray::atom(connection_, "_NET_SYSTEM_TRAY_S0");
        colours_ = xcbtray::atom(connection_, "_NET_SYSTEM_TRAY_COLORS");
        manager_ = xcbtray::atom(connection_, "MANAGER");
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

/// Draws the tray picture at whatever size the tray paints it.
class EmbeddedIconEngine final : public QIconEngine {
public:
    EmbeddedIconEngine(StatusItemContent content, TrayInk ink, QPointer<EmbeddedStatusItem> item)
        : content_(std::move(content)), ink_(std::move(ink)), item_(std::move(item)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        if (item_) {
            item_->painted();
        }
        const qreal ratio =
            painter->device() != nullptr ? painter->device()->devicePixelRatio() : 1;
        QImage image = picture(rect.size() * ratio);
        image.setDevicePixelRatio(ratio);
        painter->drawImage(rect, image);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
        return QPixmap::fromImage(picture(size));
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine* clone() const override { return new EmbeddedIconEngine(content_, ink_, item_); }
    QString key() const override { return QStringLiteral("CorvaneTray"); }

private:
    /// The picture at a size; the last one is kept, as trays repaint a slot at the same size.
    QImage picture(QSize size) {
        if (size != cachedSize_) {
            cached_ = draw(size);
            cachedSize_ = size;
        }
        return cached_;
    }

    QImage draw(QSize size) const {
        return TrayPicture::forSlot(size, content_.readout, content_.dot, ink_);
    }

    StatusItemContent content_;
    TrayInk ink_;
    QPointer<EmbeddedStatusItem> item_;
    QSize cachedSize_;
    QImage cached_;
};

EmbeddedStatusItem::EmbeddedStatusItem(QObject* parent)
    : StatusItem(parent), icon_(new QSystemTrayIcon(this)) {
    connect(icon_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason != QSystemTrayIcon::Unknown) {
                    Q_EMIT activated(QCursor::pos());
                }
            });
    hostColours_ = std::make_unique<HostColours>([this] {
        if (drawn_) {
            redraw();
        }
    });
}

EmbeddedStatusItem::~EmbeddedStatusItem() = default;

void EmbeddedStatusItem::setContent(const StatusItemContent& content) {
    if (content.appearance != content_.appearance) {
        // A light/dark switch may repaint the panel too: read it again at the next paint.
        readAt_ = QRect();
    }
    content_ = content;
    redraw();
}

void EmbeddedStatusItem::redraw() {
    const std::optional<QColor> host = hostColours_ ? hostColours_->foreground() : std::nullopt;
    const TrayInk ink = host     ? TrayInk::fromHost(*host)
                        : panel_ ? TrayInk::forPanel(*panel_)
                                 : TrayInk::forAppearance(content_.appearance);
    icon_->setIcon(QIcon(new EmbeddedIconEngine(content_, ink, this)));
    drawn_ = true;
}

void EmbeddedStatusItem::painted() {
    if (readQueued_) {
        return;
    }
    // Read after the paint: the tray is in the middle of drawing its slot.
    readQueued_ = true;
    QMetaObject::invokeMethod(this, &EmbeddedStatusItem::readPanel, Qt::QueuedConnection);
}

void EmbeddedStatusItem::readPanel() {
    readQueued_ = false;
    const QRect place = icon_->geometry();
    // An icon that is not embedded yet reports a place at the screen's origin.
    if (!place.isValid() || place.topLeft() == QPoint(0, 0) || place == readAt_) {
        return;
    }
    readAt_ = place;
    const std::optional<QColor> panel = TrayPanelReader::around(place);
    if (panel && panel != panel_) {
        panel_ = panel;
        redraw();
    }
}

void EmbeddedStatusItem::setToolTip(const QString& text) {
    icon_->setToolTip(text);
}

void EmbeddedStatusItem::setContextMenu(QMenu*) {}

QRect EmbeddedStatusItem::geometry() const {
    return icon_->geometry();
}

void EmbeddedStatusItem::show() {
    if (!drawn_) {
        redraw();
    }
    icon_->show();
    hostColours_->relisten();
}

bool EmbeddedStatusItem::hosted() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

}  // namespace corvane
