/*
 * Presents one lasting StatusItem while the real item behind it is swapped as the watcher service
 * comes and goes on the bus. Setters store their value and pass it to the current item, so that
 * choose can replay everything into a replacement. The constructor ends by calling choose, so
 * current_ is set before any other method uses it.
 */
#include "corvane/shell/tray/SessionStatusItem.h"

#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QMenu>

#include "corvane/shell/tray/EmbeddedStatusItem.h"
#include "corvane/shell/tray/NotifierStatusItem.h"

namespace corvane {

SessionStatusItem::Makers SessionStatusItem::systemMakers(QDBusConnection bus) {
    Makers makers;
    // The maker keeps its own copy of the connection, as it is called again at later swaps.
    makers.notifier = [bus] { return std::make_unique<NotifierStatusItem>(bus); };
    makers.embedded = [] { return std::make_unique<EmbeddedStatusItem>(); };
    return makers;
}

SessionStatusItem::SessionStatusItem(QDBusConnection bus, QObject* parent)
    : SessionStatusItem(bus, systemMakers(bus), parent) {}

SessionStatusItem::SessionStatusItem(QDBusConnection bus, Makers makers, QObject* parent)
    : StatusItem(parent),
      bus_(std::move(bus)),
      makers_(std::move(makers)),
      watcher_(new QDBusServiceWatcher(
          NotifierStatusItem::watcherService, bus_,
          QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration,
          this)) {
    connect(watcher_, &QDBusServiceWatcher::serviceRegistered, this,
            [this] { choose(Kind::notifier); });
    connect(watcher_, &QDBusServiceWatcher::serviceUnregistered, this,
            [this] { choose(Kind::embedded); });
    // The watcher's signals tell only of changes, so a service that is already registered has to
    // be asked for here.
    const bool watched = bus_.isConnected() && bus_.interface() != nullptr &&
                         bus_.interface()->isServiceRegistered(NotifierStatusItem::watcherService);
    choose(watched ? Kind::notifier : Kind::embedded);
}

SessionStatusItem::~SessionStatusItem() = default;

void SessionStatusItem::choose(Kind kind) {
    // Read before the reset, as hosted() looks at the old kind and item; on the first call there
    // is no item and this is false.
    const bool wasHosted = current_ && hosted();
    // A watcher that restarts is registered with again: the new item registers on show().
    current_.reset();
    kind_ = kind;
    current_ = kind == Kind::notifier ? makers_.notifier() : makers_.embedded();
    connect(current_.get(), &StatusItem::activated, this, &StatusItem::activated);
    // The item's own value is ignored in favour of hosted(), which also counts the kind.
    connect(current_.get(), &StatusItem::hostedChanged, this,
            [this](bool) { Q_EMIT hostedChanged(hosted()); });
    // The QPointer is null once the menu is destroyed, so a dead menu is not handed on.
    if (menu_) {
        current_->setContextMenu(menu_);
    }
    if (toolTip_) {
        current_->setToolTip(*toolTip_);
    }
    if (content_) {
        current_->setContent(*content_);
    }
    // Shown last, so the new item already has its menu, tool tip and content.
    if (shown_) {
        current_->show();
    }
    Q_EMIT kindChanged(kind);
    if (hosted() != wasHosted) {
        Q_EMIT hostedChanged(hosted());
    }
}

void SessionStatusItem::setContent(const StatusItemContent& content) {
    content_ = content;
    current_->setContent(content);
}

void SessionStatusItem::setToolTip(const QString& text) {
    toolTip_ = text;
    current_->setToolTip(text);
}

void SessionStatusItem::setContextMenu(QMenu* menu) {
    menu_ = menu;
    current_->setContextMenu(menu);
}

QRect SessionStatusItem::geometry() const {
    return current_->geometry();
}

void SessionStatusItem::show() {
    shown_ = true;
    current_->show();
}

// With the notifier kind the watcher's presence is enough, whatever the item itself reports.
bool SessionStatusItem::hosted() const {
    return kind_ == Kind::notifier || current_->hosted();
}

}  // namespace corvane
