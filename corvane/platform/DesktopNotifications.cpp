#include "corvane/platform/DesktopNotifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QVariant>

#include <utility>

namespace corvane {

namespace {

constexpr uchar urgencyNormal = 1;
constexpr uchar urgencyCritical = 2;

}  // namespace

FreedesktopNotifications::FreedesktopNotifications(QDBusConnection bus, QObject* parent)
    : DesktopNotifications(parent), bus_(std::move(bus)) {
    if (!bus_.isConnected()) {
        return;
    }
    // The service broadcasts these signals to every client; only our own numbers are acted on. The
    // sender is checked here against the service that answered us, not left to the bus library,
    // whose record of the name's owner can be overwritten by a late word of an earlier owner.
    bus_.connect(QString(), path, interface, QStringLiteral("ActionInvoked"), this,
                 SLOT(onActionInvoked(uint, QString, QDBusMessage)));
    bus_.connect(QString(), path, interface, QStringLiteral("NotificationClosed"), this,
                 SLOT(onNotificationClosed(uint, uint, QDBusMessage)));
    auto* watcher =
        new QDBusServiceWatcher(service, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            &FreedesktopNotifications::onOwnerChanged);
}

void FreedesktopNotifications::setCategories(const QList<NotificationCategory>& categories) {
    categories_ = categories;
}

void FreedesktopNotifications::post(const DesktopNotification& notification) {
    if (!bus_.isConnected()) {
        return;
    }
    if (!capabilities_) {
        waiting_.push_back(notification);
        askCapabilities();
        return;
    }
    send(notification);
}

bool FreedesktopNotifications::busy() const {
    return asking_ || !waiting_.empty() || !sending_.empty();
}

QString FreedesktopNotifications::escapeMarkup(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == u'&') {
            out += QLatin1String("&amp;");
        } else if (c == u'<') {
            out += QLatin1String("&lt;");
        } else if (c == u'>') {
            out += QLatin1String("&gt;");
        } else {
            out += c;
        }
    }
    return out;
}

void FreedesktopNotifications::askCapabilities() {
    if (asking_) {
        return;
    }
    asking_ = true;
    auto message =
        QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message), this);
    const std::uint64_t generation = generation_;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, generation](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                asking_ = false;
                if (generation != generation_) {
                    // The service changed hands meanwhile: ask the new one.
                    if (!waiting_.empty()) {
                        askCapabilities();
                    }
                    return;
                }
                QDBusPendingReply<QStringList> reply = *call;
                auto waiting = std::move(waiting_);
                waiting_.clear();
                if (reply.isError()) {
                    // No service: what waited is dropped; the next post asks again.
                    return;
                }
                capabilities_ = reply.value();
                owner_ = reply.reply().service();
                for (const auto& notification : waiting) {
                    send(notification);
                }
            });
}

QStringList FreedesktopNotifications::actionsFor(const QString& category) const {
    QStringList actions;
    if (!capabilities_ || !capabilities_->contains(QStringLiteral("actions"))) {
        return actions;
    }
    for (const auto& known : categories_) {
        if (known.identifier != category || category.isEmpty()) {
            continue;
        }
        // A click on the notification itself answers with the default action.
        actions << defaultAction << QString();
        for (const auto& action : known.actions) {
            actions << action.identifier << action.title;
        }
        break;
    }
    return actions;
}

void FreedesktopNotifications::send(const DesktopNotification& notification) {
    if (auto inFlight = sending_.find(notification.identifier); inFlight != sending_.end()) {
        // The earlier post's number is not known yet; this one replaces it once it is.
        inFlight->second = notification;
        return;
    }

    const bool markup = capabilities_->contains(QStringLiteral("body-markup"));
    QString body = notification.subtitle.isEmpty()
                       ? notification.body
                       : notification.subtitle + u'\n' + notification.body;
    if (markup) {
        body = escapeMarkup(body);
    }
    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"),
                 QVariant::fromValue(notification.critical ? urgencyCritical : urgencyNormal));
    hints.insert(QStringLiteral("sound-name"),
                 notification.critical ? criticalSound : defaultSound);

    auto replaces = ids_.find(notification.identifier);
    const uint replacesId = replaces == ids_.end() ? 0u : replaces->second;

    auto message =
        QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    message << QStringLiteral("Corvane") << replacesId << QString() << notification.title << body
            << actionsFor(notification.category) << hints << qint32(-1);

    sending_.emplace(notification.identifier, std::nullopt);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message), this);
    const std::uint64_t generation = generation_;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, generation, identifier = notification.identifier,
             userInfo = notification.userInfo](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                std::optional<DesktopNotification> next;
                if (auto entry = sending_.find(identifier); entry != sending_.end()) {
                    next = std::move(entry->second);
                    sending_.erase(entry);
                }
                QDBusPendingReply<uint> reply = *call;
                std::vector<EarlyResponse> answered;
                if (!reply.isError() && generation == generation_) {
                    const uint id = reply.value();
                    if (auto earlier = ids_.find(identifier);
                        earlier != ids_.end() && earlier->second != id) {
                        shown_.erase(earlier->second);
                    }
                    ids_[identifier] = id;
                    shown_[id] = Shown{identifier, userInfo};
                    // A reply handed over when its watcher was made reaches this thread through a
                    // second queue, behind signals the service sent after it: a response the
                    // service reported meanwhile under this number is this notification's.
                    std::vector<EarlyResponse> others;
                    for (auto& response : early_) {
                        (response.id == id ? answered : others).push_back(std::move(response));
                    }
                    early_ = std::move(others);
                }
                if (sending_.empty()) {
                    early_.clear();
                }
                for (const auto& response : answered) {
                    if (response.closed) {
                        forget(response.id);
                    } else {
                        respond(response.id, response.action);
                    }
                }
                if (next) {
                    post(*next);
                }
            });
}

bool FreedesktopNotifications::fromOwner(const QDBusMessage& message) const {
    return !owner_.isEmpty() && message.service() == owner_;
}

void FreedesktopNotifications::onActionInvoked(uint id, const QString& action,
                                               const QDBusMessage& message) {
    if (fromOwner(message) && !keptForLater(EarlyResponse{id, false, action})) {
        respond(id, action);
    }
}

void FreedesktopNotifications::onNotificationClosed(uint id, uint /*reason*/,
                                                    const QDBusMessage& message) {
    if (fromOwner(message) && !keptForLater(EarlyResponse{id, true, QString()})) {
        forget(id);
    }
}

bool FreedesktopNotifications::keptForLater(EarlyResponse response) {
    if (shown_.contains(response.id)) {
        return false;
    }
    if (!sending_.empty()) {
        early_.push_back(std::move(response));
    }
    return true;
}

void FreedesktopNotifications::respond(uint id, const QString& action) {
    auto found = shown_.find(id);
    if (found == shown_.end()) {
        return;
    }
    const QVariantMap userInfo = found->second.userInfo;
    Q_EMIT responded(action, userInfo);
}

void FreedesktopNotifications::forget(uint id) {
    auto found = shown_.find(id);
    if (found == shown_.end()) {
        return;
    }
    if (auto entry = ids_.find(found->second.identifier);
        entry != ids_.end() && entry->second == id) {
        ids_.erase(entry);
    }
    shown_.erase(found);
}

void FreedesktopNotifications::onOwnerChanged(const QString& /*name*/, const QString& oldOwner,
                                              const QString& newOwner) {
    // Only a change that takes the name from the service we talk to counts: a late word of an
    // earlier change (one that ended before we met the present owner) says nothing about it.
    if (owner_.isEmpty() || newOwner == owner_ || oldOwner != owner_) {
        return;
    }
    // Another program serves notifications now (or none does): its capabilities may differ and
    // the numbers of the earlier one mean nothing to it.
    ++generation_;
    owner_.clear();
    capabilities_.reset();
    shown_.clear();
    ids_.clear();
    early_.clear();
}

}  // namespace corvane
