#pragma once

#include <QFuture>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <cstdint>
#include <optional>

#include "corvane/agentui/AgentPanelModel.h"
#include "corvane/core/AgentLink.h"
#include "fernhold/support/Instant.h"

namespace corvane {

/// What the agent setup page reads of the core and the operations it calls: one server's agent
/// link, state and commands, and the clock. The application hands the page one over its agent
/// store (AgentStoreAgentSetupModel); tests may hand it a model of their own. Main thread only.
/// Pages read the core this way (the read pattern): docs/architecture.md.
class AgentSetupModel : public AgentPanelModel {
    Q_OBJECT

public:
    using AgentPanelModel::AgentPanelModel;

    virtual std::optional<QString> installCommand(const QUuid& project,
                                                  std::int64_t server) const = 0;
    virtual std::optional<QString> rotationCommand(const QUuid& project,
                                                   std::int64_t server) const = 0;

    /// The futures finish once their result is applied; `changed` tells what it did.
    virtual QFuture<void> prepare(const QUuid& project, std::int64_t server, AgentAddress address,
                                  const QString& host, std::int64_t port) = 0;
    virtual QFuture<void> tryPair(const QUuid& project, std::int64_t server) = 0;
    virtual QFuture<void> startRotation(const QUuid& project, std::int64_t server) = 0;
    virtual QFuture<void> tryRotation(const QUuid& project, std::int64_t server) = 0;
    virtual void cancelRotation(const QUuid& project, std::int64_t server) = 0;
    /// Asks the desktop to open the address in the user's browser; the answer is true once the
    /// desktop took it and false when it refused it, at once or a moment later.
    virtual QFuture<bool> openAddress(const QUrl& address) = 0;
};

}  // namespace corvane
