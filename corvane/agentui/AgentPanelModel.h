#pragma once

#include <QObject>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>

#include "corvane/core/AgentLink.h"
#include "fernhold/support/Instant.h"

namespace corvane {

/// What the agent panels of a server page (overview, invitation, system card) read of the core
/// and the two operations they call: one server's agent link and state, whether its agent is
/// older than this application expects, and the clock. The application hands the page one over
/// its agent store (AgentStoreAgentSetupModel, which serves the setup page as well); tests may hand
/// it one of their own. Main thread only.
/// Pages read the core this way (the read pattern): docs/architecture.md.
class AgentPanelModel : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual std::optional<AgentLink> link(const QUuid& project, std::int64_t server) const = 0;
    virtual std::optional<AgentState> state(const QUuid& project, std::int64_t server) const = 0;
    virtual bool needsUpdate(const QUuid& project, std::int64_t server) const = 0;
    /// The newest agent version this application knows, which an older agent is offered.
    virtual QString latestVersion() const = 0;
    /// The one-line command that updates an installed agent in place.
    virtual QString updateCommand() const = 0;
    virtual fernhold::Instant now() const = 0;

    /// Forgets the pin so that a following poll pairs again.
    virtual void pairAgain(const QUuid& project, std::int64_t server) = 0;
    /// Removes the server's agent from the application: keys, link, state, uptime record.
    virtual void remove(const QUuid& project, std::int64_t server) = 0;

Q_SIGNALS:
    /// A link, a state or a pairing key changed.
    void changed();
};

}  // namespace corvane
