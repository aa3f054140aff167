#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

#include "corvane/platform/DataFolder.h"
#include "fernhold/engine/AlertState.h"
#include "fernhold/engine/FiringAlert.h"
#include "fernhold/engine/UptimeHistory.h"
#include "fernhold/engine/UptimeState.h"
#include "fernhold/models/Server.h"
#include "fernhold/support/Instant.h"

namespace corvane {

/// The application's hour-by-hour record of each server's availability as its polls saw it, kept
/// in the file "uptime.json" of the data folder. Confined to the main thread.
class UptimeStore : public QObject {
    Q_OBJECT

public:
    static inline const QString fileName = QStringLiteral("uptime.json");

    /// Loads the history from the folder; a missing or unreadable file gives an empty history.
    explicit UptimeStore(std::shared_ptr<DataFolder> folder, QObject* parent = nullptr);

    const fernhold::UptimeHistory& history() const { return history_; }

    /// Records the current state of each of a project's servers in the hour of `at`, judged from
    /// the project's firing alerts (snoozed ones included). When an hour changed, hours older
    /// than the history's retention are dropped for every server and the file is rewritten.
    void record(const std::vector<fernhold::Server>& servers, const fernhold::AlertState& alerts,
                fernhold::Instant at);

    /// A server's state from the firing alerts of its project: down when a non-info server-down
    /// alert fires for it, else off when it is not running, else alert when any other non-info
    /// alert fires for it, else up. An alert belongs to the server whose number ends its id after
    /// a colon.
    static fernhold::UptimeState state(const fernhold::Server& server,
                                       const std::vector<fernhold::FiringAlert>& firing);

Q_SIGNALS:
    /// The history changed.
    void changed();

private:
    /// Drops every server's hours older than the retention, and servers left without hours.
    bool prune(fernhold::Instant at);
    void write();

    std::shared_ptr<DataFolder> folder_;
    fernhold::UptimeHistory history_;
};

}  // namespace corvane
