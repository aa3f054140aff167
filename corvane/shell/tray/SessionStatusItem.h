#pragma once

#include <QDBusConnection>
#include <QPointer>

#include <functional>
#include <memory>

#include "corvane/shell/tray/StatusItem.h"

class QDBusServiceWatcher;

namespace corvane {

/// The tray item the session can host: a StatusNotifierItem while the session has a
/// StatusNotifierWatcher, else an XEmbed icon. Chosen at start and again whenever the watcher
/// appears or goes away (a panel restarting, a desktop switching trays); the new item gets the
/// content, tool tip and menu the old one had and is shown if the old one was.
class SessionStatusItem final : public StatusItem {
    Q_OBJECT

public:
    enum class Kind { notifier, embedded };

    struct Makers {
        std::function<std::unique_ptr<StatusItem>()> notifier;
        std::function<std::unique_ptr<StatusItem>()> embedded;
    };

    /// The system's makers: `NotifierStatusItem` on `bus` and `EmbeddedStatusItem`.
    static Makers systemMakers(QDBusConnection bus);

    explicit SessionStatusItem(QDBusConnection bus = QDBusConnection::sessionBus(),
                               QObject* parent = nullptr);
    SessionStatusItem(QDBusConnection bus, Makers makers, QObject* parent = nullptr);
    ~SessionStatusItem() override;

    void setContent(const StatusItemContent& content) override;
    void setToolTip(const QString& text) override;
    void setContextMenu(QMenu* menu) override;
    QRect geometry() const override;
    std::optional<QRect> trayBar() const override { return current_->trayBar(); }
    void show() override;
    /// Hosted while a watcher is on the bus, or while an XEmbed tray is.
    bool hosted() const override;

    Kind kind() const { return kind_; }

Q_SIGNALS:
    /// The item was replaced by one of the other kind.
    void kindChanged(corvane::SessionStatusItem::Kind kind);

private:
    void choose(Kind kind);

    QDBusConnection bus_;
    Makers makers_;
    QDBusServiceWatcher* watcher_;
    std::unique_ptr<StatusItem> current_;
    Kind kind_ = Kind::embedded;
    std::optional<StatusItemContent> content_;
    std::optional<QString> toolTip_;
    QPointer<QMenu> menu_;
    bool shown_ = false;
};

}  // namespace corvane
