#pragma once

#include <QObject>
#include <QString>

#include <map>

#include "fernhold/support/Instant.h"

namespace corvane {

/// What the Docker panel reads of the core and the one thing it changes: the remembered open or
/// closed state of its container groups, and the clock. The application hands the panel one over
/// its agent store (AgentStoreDockerPanelModel); tests may hand it one over a store of their own.
/// Main thread only.
/// Pages read the core this way (the read pattern): docs/architecture.md.
class DockerPanelModel : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    /// Group key (server key, "|", group id) → shown expanded.
    virtual std::map<QString, bool> dockerGroups() const = 0;
    /// Remembers a group's state; `changed` follows when it changed.
    virtual void setDockerGroup(const QString& key, bool expanded) = 0;
    virtual fernhold::Instant now() const = 0;

Q_SIGNALS:
    /// The remembered groups changed.
    void changed();
};

}  // namespace corvane
