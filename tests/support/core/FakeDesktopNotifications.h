#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <vector>

#include "corvane/platform/DesktopNotifications.h"

namespace corvane::testing {

/// Keeps what the core posts; `respond` plays a user's answer to a notification.
class FakeDesktopNotifications final : public DesktopNotifications {
    Q_OBJECT

public:
    void setCategories(const QList<NotificationCategory>& list) override { categories = list; }
    void post(const DesktopNotification& notification) override { posted.push_back(notification); }

    void respond(const QString& action, const QVariantMap& userInfo) {
        Q_EMIT responded(action, userInfo);
    }

    QList<NotificationCategory> categories;
    std::vector<DesktopNotification> posted;
};

}  // namespace corvane::testing
