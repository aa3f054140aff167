#pragma once

#include <QFuture>
#include <QObject>
#include <QString>
#include <QUuid>

#include <chrono>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "corvane/core/Blocking.h"
#include "corvane/core/Clock.h"
#include "corvane/core/PollContext.h"
#include "corvane/core/ProjectData.h"
#include "fernhold/client/PowerAction.h"
#include "fernhold/client/TokenAccess.h"
#include "fernhold/engine/AlertEvent.h"
#include "fernhold/engine/FiringAlert.h"
#include "fernhold/models/Metrics.h"
#include "fernhold/models/ServerAction.h"

namespace fernhold {
class HetznerClient;
struct ActionSearch;
}  // namespace fernhold

namespace corvane {

class Monitor;
struct ProjectPollerProbe;

/// What one refresh brings back from the I/O pool (internal to the poller).
struct RefreshResult;

/// The poller of one watched project: it reads the provider's API for the project, hands what it
/// read to the rule engine and keeps the project's polled state (`data()`). It keeps no timer;
/// the monitor calls `refresh()`.
///
/// Lives on the main thread. Every API call runs on the I/O pool; results are applied on the main
/// thread in one change, after which `changed()` is emitted: once per poll, when it ends. The start
/// and the end of a poll are announced by `loadingChanged()`. A poller destroyed while a call is in
/// flight applies nothing, and the futures it returned are cancelled.
class ProjectPoller final : public QObject {
    Q_OBJECT

public:
    /// Builds the poller with its own clients over new curl transports: the read-only client for
    /// every read and, for a read-and-write token, the control client for power actions.
    ProjectPoller(QUuid projectID, const std::string& token, fernhold::TokenAccess access,
                  QObject* parent = nullptr);
    /// Builds the poller over given clients; `controlClient` must be null unless `access` is
    /// read-and-write. `clock` is read by snoozes and the on-demand reads.
    ProjectPoller(QUuid projectID, fernhold::TokenAccess access,
                  std::shared_ptr<fernhold::HetznerClient> client,
                  std::shared_ptr<fernhold::HetznerClient> controlClient,
                  std::shared_ptr<Clock> clock = SystemClock::shared(), QObject* parent = nullptr);
    ~ProjectPoller() override;

    const QUuid& projectID() const { return projectID_; }
    fernhold::TokenAccess access() const { return access_; }
    /// Which poller this is: no two pollers of a process share it, so a reader can tell a
    /// project's new poller from the one it replaced.
    std::uint64_t serial() const { return serial_; }

    /// The polled state. The reference stays valid until the next `changed()`.
    const ProjectData& data() const { return *data_; }
    /// The text of the last failed refresh; absent at creation and after every successful one.
    const std::optional<QString>& problem() const { return problem_; }
    /// True while a refresh runs.
    bool isLoading() const { return isLoading_; }

    /// One poll of the project with the monitor's context. The future gives the alert events of
    /// this poll, applied to `data()` by the time it finishes; it is empty at once when a refresh
    /// already runs, and empty after a failed poll (then `problem()` says why). It is cancelled
    /// when the poller is destroyed before the poll ends.
    QFuture<std::vector<fernhold::AlertEvent>> refresh(PollContext context);

    /// Snoozes the alert for a day from the clock's time. Kept across a refresh in flight.
    void snooze(const std::string& alertID);
    /// The firing alerts that are not snoozed at the clock's time, most severe first.
    std::vector<fernhold::FiringAlert> visibleAlerts() const;

    /// Sends a power action through the control client. Without one (a read-only token) the
    /// outcome is the write-not-allowed error at once and nothing is sent. Changes no state.
    QFuture<Outcome<Done>> power(fernhold::PowerAction action, std::int64_t server);
    /// One server's metrics over the window that ends at the clock's time, at historyStep(window).
    /// Errors are carried in the outcome; nothing is stored.
    QFuture<Outcome<fernhold::ServerMetrics>> history(std::int64_t server,
                                                      std::chrono::seconds window);
    /// The step of a history window: window / 120 in whole seconds, at least 60.
    static int historyStep(std::chrono::seconds window);
    /// The server's actions of the last 31 days (at most ten pages); absent on any error.
    QFuture<std::optional<fernhold::ActionSearch>> powerHistory(std::int64_t server);
    /// The server's ten newest actions; on an error, the polled actions that target the server.
    QFuture<std::vector<fernhold::ServerAction>> recentActions(std::int64_t server);
    /// Firewall number to name: the cached names, or one read that fills the cache. Empty on an
    /// error, and nothing is cached then.
    QFuture<std::map<std::int64_t, std::string>> firewallNames();

    /// The problem text of a failed poll.
    static QString describe(const std::exception_ptr& error);

Q_SIGNALS:
    /// `data()` or `problem()` changed: once at the end of each poll, and after a snooze or a read
    /// that fills the firewall names.
    void changed();
    /// `isLoading()` changed: at the start and at the end of each poll (before `changed()`).
    void loadingChanged();

private:
    // The monitor reads the price list through the first poller's client, and tests check which
    // clients a poller was built with; views never see one.
    friend class Monitor;
    friend struct ProjectPollerProbe;
    const std::shared_ptr<fernhold::HetznerClient>& client() const { return client_; }
    const std::shared_ptr<fernhold::HetznerClient>& controlClient() const { return controlClient_; }

    void finishRefresh(RefreshResult&& result);
    ProjectData& mutableData();

    const QUuid projectID_;
    const std::uint64_t serial_ = nextSerial();
    static std::uint64_t nextSerial();
    const fernhold::TokenAccess access_;
    const std::shared_ptr<fernhold::HetznerClient> client_;
    const std::shared_ptr<fernhold::HetznerClient> controlClient_;
    const std::shared_ptr<Clock> clock_;

    // Shared with the refresh in flight, which reads it on the I/O pool: written only through
    // mutableData(), which copies it while anyone else holds it.
    std::shared_ptr<ProjectData> data_;
    std::optional<QString> problem_;
    bool isLoading_ = false;
    /// Snoozes made while a refresh runs; laid over the refresh's alert state when it is stored.
    std::vector<std::pair<std::string, fernhold::Instant>> snoozesDuringRefresh_;
};

}  // namespace corvane
