#pragma once

#include <QObject>
#include <QString>

#include <map>
#include <memory>

#include "corvane/core/Clock.h"
#include "fernhold/support/Instant.h"

namespace corvane {

class AgentStore;

/// What the Docker panel reads of the core and the one thing it changes: the remembered open or
/// closed state of its container groups, and the clock. The application hands the panel one over
/// its agent store (AgentStoreDockerModel); tests may hand it one over a store of their own.
/// Main thread only.
class DockerPanelModel : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    /// Group key (server key, "|", group id) → shown expanded.
    virtual const std::map<QString, bool>& dockerGroups() const = 0;
    /// Remembers a group's state; `dockerGroupsChanged` follows when it changed.
    virtual void setDockerGroup(const QString& key, bool expanded) = 0;
    virtual fernhold::Instant now() const = 0;

Q_SIGNALS:
    void dockerGroupsChanged();
};

/// The Docker panel's view of the application's agent store.
class AgentStoreDockerModel final : public DockerPanelModel {
    Q_OBJECT

public:
    AgentStoreDockerModel(AgentStore& agents, std::shared_ptr<Clock> clock = SystemClock::shared(),
                          QObject* parent = nullptr);

    const std::map<QString, bool>& dockerGroups() const override;
    void setDockerGroup(const QString& key, bool expanded) override;
    fernhold::Instant now() const override;

private:
    AgentStore& agents_;
    std::shared_ptr<Clock> clock_;
};

}  // namespace corvane
