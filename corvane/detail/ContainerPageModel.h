#pragma once

#include <QFuture>
#include <QObject>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>

#include "corvane/core/AgentLink.h"
#include "fernhold/agent/ContainerHistory.h"
#include "fernhold/support/Instant.h"

namespace corvane {

/// What a container page reads of the core: the server's agent state (its last snapshot holds
/// the container), the one history read it starts, and the clock. The application hands the page
/// an adapter over its agent store (AgentStoreContainerPageModel). Main thread only.
/// Pages read the core this way (the read pattern): docs/architecture.md.
class ContainerPageModel : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual std::optional<AgentState> agentState(const QUuid& project,
                                                 std::int64_t server) const = 0;
    /// The container's samples since the date; none on any failure (no link, no key, no answer).
    virtual QFuture<std::optional<fernhold::ContainerHistory>> containerHistory(
        const QUuid& project, std::int64_t server, const QString& name,
        fernhold::Instant since) = 0;
    virtual fernhold::Instant now() const = 0;

Q_SIGNALS:
    /// An agent state changed: a new snapshot, a failure or a forgotten link.
    void changed();
};

}  // namespace corvane
