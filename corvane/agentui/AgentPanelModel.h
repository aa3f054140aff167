#pragma once

#include <QObject>
#include <QUuid>

#include <cstdint>
#include <memory>
#include <optional>

#include "corvane/core/AgentLink.h"
#include "corvane/core/Clock.h"
#include "fernhold/support/Instant.h"

namespace corvane {

class AgentStore;

/// What the agent panels of a server page (overview, invitation, system card) read of the core
/// and the two operations they call: one server's agent link and state, whether its agent is
/// older than this application expects, and the clock. The application hands the page one over
/// its agent store (AgentStorePanelModel); tests may hand it one of their own. Main thread only.
class AgentPanelModel : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual std::optional<AgentLink> link(const QUuid& project, std::int64_t server) const = 0;
    virtual std::optional<AgentState> state(const QUuid& project, std::int64_t server) const = 0;
    virtual bool needsUpdate(const QUuid& project, std::int64_t server) const = 0;
    virtual fernhold::Instant now() const = 0;

    /// Forgets the pin so that a following poll pairs again.
    virtual void pairAgain(const QUuid& project, std::int64_t server) = 0;
    /// Removes the server's agent from the application: keys, link, state, uptime record.
    virtual void remove(const QUuid& project, std::int64_t server) = 0;

Q_SIGNALS:
    /// A link, a state or an agent uptime record changed.
    void changed();
};

/// The panels' view of the application's agent store.
class AgentStorePanelModel final : public AgentPanelModel {
    Q_OBJECT

public:
    AgentStorePanelModel(AgentStore& agents, std::shared_ptr<Clock> clock = SystemClock::shared(),
                         QObject* parent = nullptr);

    std::optional<AgentLink> link(const QUuid& project, std::int64_t server) const override;
    std::optional<AgentState> state(const QUuid& project, std::int64_t server) const override;
    bool needsUpdate(const QUuid& project, std::int64_t server) const override;
    fernhold::Instant now() const override;
    void pairAgain(const QUuid& project, std::int64_t server) override;
    void remove(const QUuid& project, std::int64_t server) override;

private:
    AgentStore& agents_;
    std::shared_ptr<Clock> clock_;
};

}  // namespace corvane
