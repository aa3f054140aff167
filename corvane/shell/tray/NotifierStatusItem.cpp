#include "corvane/shell/tray/NotifierStatusItem.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <atomic>

#include "corvane/shell/tray/DBusMenuExporter.h"
#include "corvane/shell/tray/TrayPanelReader.h"
#include "corvane/shell/tray/TrayPicture.h"

namespace corvane {

const std::initializer_list<int> NotifierStatusItem::iconSizes = {16, 22, 24, 32, 48, 64};

SniIconPixmapList StatusNotifierObject::iconPixmap() const {
    const StatusItemContent& content = item_.content();
    const TrayInk ink = item_.ink();
    const bool readout = item_.readoutInIcon();
    SniIconPixmapList pixmaps;
    for (int size : NotifierStatusItem::iconSizes) {
        pixmaps.append(SniIconPixmap::fromImage(
            readout ? TrayPicture::readout(size, content.readout, content.dot, ink)
                    : TrayPicture::glyph(size, content.dot, ink)));
    }
    return pixmaps;
}

SniToolTip StatusNotifierObject::toolTip() const {
    return SniToolTip{QString(), {}, item_.toolTip(), item_.content().readout};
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
    if (item_.host().menuOnPrimary && calledFromDBus()) {
        // GNOME's AppIndicator extension counts the press and the release of one click as a
        // double click, and activates an item without a menu on it, until an activation has
        // once succeeded: from then on it waits for two presses. A plain answer would thus
        // leave every later single click without effect; this one keeps each click opening the
        // panel. The press has been handled above all the same.
        sendErrorReply(QStringLiteral("org.corvane.Error.ActivateOnEachPress"),
                       QStringLiteral("Corvane opens its panel on each press"));
    }
}

void StatusNotifierObject::SecondaryActivate(int x, int y) {
    item_.activate(x, y);
}

void StatusNotifierObject::ContextMenu(int x, int y) {
    item_.activate(x, y);
}

void StatusNotifierObject::Scroll(int, const QString&) {}

NotifierStatusItem::NotifierStatusItem(QDBusConnection bus, QObject* parent)
    : StatusItem(parent),
      bus_(std::move(bus)),
      desktop_(qEnvironmentVariable("XDG_CURRENT_DESKTOP")),
      readPanel_(&TrayPanelReader::dock) {
    registerNotifierTypes();
    static std::atomic<int> counter{0};
    serviceName_ = QStringLiteral("org.kde.StatusNotifierItem-%1-%2")
                       .arg(QCoreApplication::applicationPid())
                       .arg(++counter);
    object_ = std::make_unique<StatusNotifierObject>(*this);
    host_ = TrayHost::identify(desktop_, QString());
    reregister_.setSingleShot(true);
    connect(&reregister_, &QTimer::timeout, this, &NotifierStatusItem::show);
}

NotifierStatusItem::~NotifierStatusItem() {
    if (published_) {
        bus_.unregisterService(serviceName_);
        bus_.unregisterObject(itemPath);
    }
}

TrayInk NotifierStatusItem::ink() const {
    if (panel_ && panel_->colour) {
        return TrayInk::forPanel(*panel_->colour);
    }
    if (host_.usualPanel) {
        return TrayInk::forPanelTone(*host_.usualPanel);
    }
    if (host_.styledBar) {
        return TrayInk::forAnyPanel(content_.appearance);
    }
    return TrayInk::forAppearance(content_.appearance);
}

void NotifierStatusItem::setContent(const StatusItemContent& content) {
    const StatusItemContent before = content_;
    const bool readoutBefore = readoutInIcon();
    content_ = content;
    if (!published_) {
        return;
    }
    const bool newText = before.readout != content.readout || before.kind != content.kind;
    if (before.appearance != content.appearance) {
        // A light/dark switch may repaint the panel too.
        readPanel();
    }
    if (before.dot != content.dot || before.appearance != content.appearance ||
        ((readoutBefore || readoutInIcon()) && newText)) {
        Q_EMIT object_->NewIcon();
    }
    if (newText) {
        Q_EMIT object_->XAyatanaNewLabel(object_->label(), object_->labelGuide());
    }
    if (before.readout != content.readout) {
        Q_EMIT object_->NewToolTip();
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
    contextMenu_ = menu;
    if (menu_ && !host_.menuOnPrimary) {
        menu_->setMenu(menu);
    }
}

void NotifierStatusItem::show() {
    if (!published_) {
        published_ = bus_.registerObject(itemPath, object_.get(),
                                         QDBusConnection::ExportAllSlots |
                                             QDBusConnection::ExportAllSignals |
                                             QDBusConnection::ExportAllProperties) &&
                     bus_.registerService(serviceName_);
        if (!published_) {
            return;
        }
        bus_.connect(watcherService, QStringLiteral("/StatusNotifierWatcher"), watcherService,
                     QStringLiteral("StatusNotifierItemUnregistered"), this,
                     SLOT(itemUnregistered(QString)));
        // A panel that comes, goes or moves changes the work area (under a window manager that
        // keeps one): the item may have been registered before its panel was there.
        for (QScreen* screen : QGuiApplication::screens()) {
            connect(screen, &QScreen::availableGeometryChanged, this,
                    &NotifierStatusItem::readPanel);
        }
    }
    // Which program owns the watcher decides how the item shows; hosts read the item's menu
    // path once, when it registers, so this comes first.
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"));
    call << watcherService;
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* done) {
                done->deleteLater();
                const QDBusPendingReply<uint> reply = *done;
                registerItem(reply.isValid() ? qint64(reply.value()) : 0);
            });
}

void NotifierStatusItem::registerItem(qint64 watcherPid) {
    QString process;
    if (watcherPid > 0) {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(watcherPid));
        if (comm.open(QIODevice::ReadOnly)) {
            process = QString::fromUtf8(comm.readAll()).trimmed();
        }
    }
    watcherPid_ = watcherPid;
    host_ = TrayHost::identify(desktop_, process);
    // A host whose left press opens the item's menu gets an empty one: the press then reaches
    // us, and the host still finds a menu where it looks for one (GNOME's extension shows an
    // item without a menu only after a race-prone wait, and may drop it).
    if (!menu_) {
        menu_ = std::make_unique<DBusMenuExporter>(bus_, menuPath);
    }
    menu_->setMenu(host_.menuOnPrimary ? nullptr : contextMenu_.data());
    readPanel();

    QDBusMessage call = QDBusMessage::createMethodCall(
        watcherService, QStringLiteral("/StatusNotifierWatcher"), watcherService,
        QStringLiteral("RegisterStatusNotifierItem"));
    call << (host_.registersByPath ? itemPath : serviceName_);
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* done) {
                done->deleteLater();
                const bool ok = !done->isError();
                if (ok != registered_) {
                    registered_ = ok;
                    Q_EMIT hostedChanged(ok);
                }
                if (ok) {
                    // The host has our item in its panel now; its colour may read differently.
                    readPanel();
                }
            });
}

void NotifierStatusItem::itemUnregistered(const QString& item) {
    // Hosts name an item by the name it registered with (its well-known bus name, or for an item
    // registered by path its connection's unique name), alone or followed by the object path
    // ("name/path", or GNOME's "name@path"). GNOME's AppIndicator extension drops an item whose
    // set-up failed and says so here; the item would otherwise stay out of the panel for the rest
    // of the session. The pause grows with each drop, so a host that keeps dropping it is not
    // asked without end.
    const auto namedBy = [&item](const QString& name) {
        return !name.isEmpty() && (item == name || item.startsWith(name + QLatin1Char('/')) ||
                                   item.startsWith(name + QLatin1Char('@')));
    };
    const bool ours = namedBy(serviceName_) || namedBy(bus_.baseService());
    if (!ours || !published_ || reregister_.isActive()) {
        return;
    }
    if (registered_) {
        registered_ = false;
        Q_EMIT hostedChanged(false);
    }
    reregister_.start(reregisterPause_);
    reregisterPause_ = std::min(reregisterPause_ * 2, longestReregisterPause);
}

void NotifierStatusItem::readPanel() {
    const std::optional<TrayPanelReader::Panel> panel =
        readPanel_ ? readPanel_(watcherPid_, itemPoint_) : std::nullopt;
    if (panel == panel_) {
        return;
    }
    const TrayInk before = ink();
    panel_ = panel;
    // Only a picture that changes is announced: a host that is still setting up its view of the
    // item (GNOME's extension, right after the registration) may drop an item whose icon changes
    // under it.
    if (published_ && ink() != before) {
        Q_EMIT object_->NewIcon();
    }
}

void NotifierStatusItem::activate(int x, int y) {
    // Hosts that do not know the position send 0, 0; some send one of their own window's.
    const bool known = host_.trustsPosition && !(x == 0 && y == 0);
    Q_EMIT activated(known ? std::optional<QPoint>(QPoint(x, y)) : std::nullopt);
    if (known) {
        // Now the panel that holds the item is known: the one under the press.
        itemPoint_ = QPoint(x, y);
        readPanel();
    }
}

}  // namespace corvane
