#pragma once

#include <QObject>
#include <QUuid>

#include <cstdint>
#include <set>
#include <vector>

#include "corvane/core/AppSettings.h"
#include "corvane/core/Project.h"
#include "corvane/core/ProjectData.h"
#include "fernhold/agent/AgentSnapshot.h"
#include "fernhold/engine/FiringAlert.h"

namespace corvane {

/// What the server list reads of the core, and the one thing it writes (the collapsed
/// sections). Built the way `PanelModel` describes. Main thread only.
/// Pages read the core this way (the read pattern): docs/architecture.md.
class ServerListModel : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    /// The projects in view, in order.
    virtual std::vector<Project> scope() const = 0;
    /// The projects whose sections are collapsed.
    virtual std::set<QUuid> collapsed() const = 0;
    virtual void setCollapsed(std::set<QUuid> collapsed) = 0;
    virtual AppSettings settings() const = 0;
    /// What the project's poller holds; null when the project has no poller. A pointer into the
    /// poller's live state, good only until control returns to the event loop: the next poll
    /// frees it, before the `changed()` that tells of it reaches a folded refresh. Read through it
    /// only in the refresh that got it.
    virtual const ProjectData* data(const QUuid& project) const = 0;
    /// The project's poller reports a problem.
    virtual bool hasProblem(const QUuid& project) const = 0;
    /// The project has no poller yet because the keyring has not answered for its token.
    virtual bool awaitingToken(const QUuid& project) const = 0;
    /// The project's firing alerts that are not snoozed, most severe first.
    virtual std::vector<fernhold::FiringAlert> visibleAlerts(const QUuid& project) const = 0;
    /// The latest agent snapshot of a server; null when there is none. A pointer into the agent
    /// store's live state, good only until control returns to the event loop (the agent's next
    /// report replaces it), as `data` is.
    virtual const fernhold::AgentSnapshot* agent(const QUuid& project,
                                                 std::int64_t server) const = 0;

Q_SIGNALS:
    /// Any answer above may have changed.
    void changed();
};

}  // namespace corvane
