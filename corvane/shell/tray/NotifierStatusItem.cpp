#include "corvane/shell/tray/NotifierStatusItem.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <atomic>

#include "corvane/shell/tray/DBusMenuExporter.h"
#include "corvane/shell/tray/TrayPicture.h"

namespace corvane {

const std::initializer_list<int> NotifierStatusItem::iconSizes = {16, 22, 24, 32, 48, 64};

SniIconPixmapList StatusNotifierObject::iconPixmap() const {
    const StatusItemContent& content = item_.content();
    const TrayInk ink = TrayInk::forAppearance(content.appearance);
    SniIconPixmapList pixmaps;
    for (int size : NotifierStatusItem::iconSizes) {
        pixmaps.append(SniIconPixmap::fromImage(TrayPicture::glyph(size, content.dot, ink)));
    }
    return pixmaps;
}

SniToolTip StatusNotifierObject::toolTip() const {
    return SniToolTip{QString(), {}, item_.toolTip(), QString()};
}

QDBusObjectPath StatusNotifierObject::menu() const {
    return QDBusObjectPath(NotifierStatusItem::menuPath);
}

QString StatusNotifierObject::label() const {
    return item_.content().readout;
}

QString StatusNotifierObject::labelGuide() const {
    const StatusItemContent& content = item_.content();
    return content.readout.isEmpty() ? QString()
                                     : TrayPicture::labelGuide(content.kind, content.readout);
}

void StatusNotifierObject::Activate(int x, int y) {
    item_.activate(x, y);
}

void StatusNotifierObject::SecondaryActivate(int x, int y) {
    item_.activate(x, y);
}

void StatusNotifierObject::ContextMenu(int x, int y) {
    item_.activate(x, y);
}

void StatusNotifierObject::Scroll(int, const QString&) {}

NotifierStatusItem::NotifierStatusItem(QDBusConnection bus, QObject* parent)
    : StatusItem(parent), bus_(std::move(bus)) {
    registerNotifierTypes();
    static std::atomic<int> counter{0};
    serviceName_ = QStringLiteral("org.kde.StatusNotifierItem-%1-%2")
                       .arg(QCoreApplication::applicationPid())
                       .arg(++counter);
    object_ = std::make_unique<StatusNotifierObject>(*this);
}

NotifierStatusItem::~NotifierStatusItem() {
    if (published_) {
        bus_.unregisterService(serviceName_);
        bus_.unregisterObject(itemPath);
    }
}

void NotifierStatusItem::setContent(const StatusItemContent& content) {
    const StatusItemContent before = content_;
    content_ = content;
    if (!published_) {
        return;
    }
    if (before.dot != content.dot || before.appearance != content.appearance) {
        Q_EMIT object_->NewIcon();
    }
    if (before.readout != content.readout || before.kind != content.kind) {
        Q_EMIT object_->XAyatanaNewLabel(object_->label(), object_->labelGuide());
    }
}

void NotifierStatusItem::setToolTip(const QString& text) {
    if (toolTip_ == text) {
        return;
    }
    toolTip_ = text;
    if (published_) {
        Q_EMIT object_->NewToolTip();
    }
}

void NotifierStatusItem::setContextMenu(QMenu* menu) {
    if (!menu_) {
        menu_ = std::make_unique<DBusMenuExporter>(bus_, menuPath);
    }
    menu_->setMenu(menu);
}

void NotifierStatusItem::show() {
    if (!published_) {
        if (!menu_) {
            menu_ = std::make_unique<DBusMenuExporter>(bus_, menuPath);
        }
        published_ = bus_.registerObject(itemPath, object_.get(),
                                         QDBusConnection::ExportAllSlots |
                                             QDBusConnection::ExportAllSignals |
                                             QDBusConnection::ExportAllProperties) &&
                     bus_.registerService(serviceName_);
        if (!published_) {
            return;
        }
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        watcherService, QStringLiteral("/StatusNotifierWatcher"), watcherService,
        QStringLiteral("RegisterStatusNotifierItem"));
    call << serviceName_;
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* done) {
                done->deleteLater();
                const bool ok = !done->isError();
                if (ok != registered_) {
                    registered_ = ok;
                    Q_EMIT hostedChanged(ok);
                }
            });
}

void NotifierStatusItem::activate(int x, int y) {
    // Hosts that do not know the position send 0, 0.
    Q_EMIT activated(x == 0 && y == 0 ? std::nullopt : std::optional<QPoint>(QPoint(x, y)));
}

}  // namespace corvane
