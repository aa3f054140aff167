/*
 * Keeps one project's current state and swaps in a new one after each successful poll. refresh()
 * shares that state with the pool, and finishRefresh() merges in what changed meanwhile, replaces
 * the state and announces it. Until then snooze() and firewallNames() may still write, through
 * mutableData(), so that the state the poll reads stays untouched. The calls for power, history
 * and recent actions start requests of their own and leave the state alone. isLoading_ admits one
 * poll at a time; finishRefresh() has to clear it, or later refreshes would return at once with
 * nothing.
 */
#include "corvane/core/ProjectPoller.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "corvane/core/ProjectPoll.h"
#include "corvane/platform/FreedPages.h"
#include "fernhold/client/CurlTransport.h"
#include "fernhold/client/HetznerAPI.h"
#include "fernhold/client/HetznerClient.h"
#include "fernhold/client/HetznerError.h"
#include "fernhold/support/Calendar.h"

// The poller on the main thread: its clients, the state it keeps, and the reads a page asks for.
// The poll itself runs on the I/O pool (ProjectPoll.cpp).

namespace corvane {

using fernhold::AlertEvent;
using fernhold::Instant;
using fernhold::ServerAction;
using fernhold::ServerMetrics;
using std::chrono::seconds;

using FirewallNames = std::map<std::int64_t, std::string>;

namespace {

// One day.
constexpr seconds snoozeLength{86'400};
// 31 days of 86,400 seconds.
constexpr seconds powerHistoryWindow{2'678'400};
constexpr int powerHistoryPages = 10;
constexpr int recentActionsLimit = 10;

const std::vector<fernhold::MetricType> historyTypes(fernhold::allMetricTypes.begin(),
                                                     fernhold::allMetricTypes.end());

/// The one transport of every provider client of the process: all projects' requests share its
/// few connections to the API host (one over HTTP/2). It lives while a client uses it.
std::shared_ptr<fernhold::CurlTransport> providerTransport() {
    // The lock covers both the look-up and the creation; without it two callers could each find
    // the pointer expired and build a transport of their own. The static pointer is weak, so it
    // doesn't keep the transport alive once the last client is gone.
    static std::mutex mutex;
    static std::weak_ptr<fernhold::CurlTransport> shared;
    std::lock_guard lock(mutex);
    auto transport = shared.lock();
    if (!transport) {
        transport = std::make_shared<fernhold::CurlTransport>();
        shared = transport;
    }
    return transport;
}

std::shared_ptr<fernhold::HetznerClient> makeClient(const std::string& token,
                                                    fernhold::TokenAccess access) {
    return std::make_shared<fernhold::HetznerClient>(fernhold::HetznerAPI::cloud, token, access,
                                                     providerTransport());
}

}  // namespace

// Reads go through a read-only client even when the token may write. The second client exists only
// for read-write access, and its absence is what makes power() refuse.
ProjectPoller::ProjectPoller(QUuid projectID, const std::string& token,
                             fernhold::TokenAccess access, QObject* parent)
    : ProjectPoller(projectID, access, makeClient(token, fernhold::TokenAccess::readOnly),
                    access == fernhold::TokenAccess::readWrite
                        ? makeClient(token, fernhold::TokenAccess::readWrite)
                        : nullptr,
                    SystemClock::shared(), parent) {}

ProjectPoller::ProjectPoller(QUuid projectID, fernhold::TokenAccess access,
                             std::shared_ptr<fernhold::HetznerClient> client,
                             std::shared_ptr<fernhold::HetznerClient> controlClient,
                             std::shared_ptr<Clock> clock, QObject* parent)
    : QObject(parent),
      projectID_(projectID),
      access_(access),
      client_(std::move(client)),
      controlClient_(std::move(controlClient)),
      clock_(std::move(clock)),
      data_(std::make_shared<ProjectData>()) {}

// The first serial is 1, and the atomic increment keeps serials distinct across threads.
std::uint64_t ProjectPoller::nextSerial() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

ProjectPoller::~ProjectPoller() = default;

// Copy on write: while a poll or another holder shares the state, the write goes to a fresh copy
// that becomes data_. A reference from an earlier call may therefore point at the old state, so
// call this anew for each write.
ProjectData& ProjectPoller::mutableData() {
    if (data_.use_count() != 1) {
        data_ = std::make_shared<ProjectData>(*data_);
    }
    return *data_;
}

// A call during a running poll starts nothing and gets an empty event list at once, not the events
// of the poll under way.
QFuture<std::vector<AlertEvent>> ProjectPoller::refresh(PollContext context) {
    if (isLoading_) {
        return QtFuture::makeReadyFuture(std::vector<AlertEvent>{});
    }
    isLoading_ = true;
    snoozesDuringRefresh_.clear();
    Q_EMIT loadingChanged();
    auto cycle = QtConcurrent::run(
        &ioPool(),
        [client = client_, previous = std::shared_ptr<const ProjectData>(data_),
         context = std::move(context), calendar = fernhold::Calendar::current()]() mutable {
            // Moving previous, which needs the mutable lambda, lets the poll drop its hold on the
            // old state early. A copy left in the capture would keep the state shared, and writes
            // made meanwhile would have to copy it.
            return refreshOnPool(client, std::move(previous), std::move(context), calendar);
        });
    return thenOn(this, cycle, [this](RefreshResult result) {
        // Taken out first, because finishRefresh() consumes the result; the caller gets the events
        // after the new state is in place.
        auto events = std::move(result.events);
        finishRefresh(std::move(result));
        return events;
    });
}

void ProjectPoller::finishRefresh(RefreshResult&& result) {
    if (result.data) {
        ProjectData& fresh = *result.data;
        // What the user did while the poll ran wins over the state the poll started from.
        for (const auto& [id, until] : snoozesDuringRefresh_) {
            // The poll carried over the alert state from its start, so a snooze made since then is
            // missing from it and would be lost in the swap.
            fresh.alerts.snooze(id, until);
        }
        if (!result.firewallsRead) {
            // firewallNames() may have stored names while the poll ran, and the poll's
            // carried-over value would overwrite them. If the poll read the list itself, its names
            // are the ones to keep.
            fresh.firewallNames = data_->firewallNames;
        }
        auto previous = std::exchange(data_, std::move(result.data));
        // With another holder left, the old state is freed when that holder lets go.
        if (previous.use_count() == 1) {
            // Freeing a large project's old state is the bulk of the work left here: do it on
            // the pool.
            ioPool().start([previous = std::move(previous)]() mutable {
                // The reset has to precede afterRelease(); otherwise the captured pointer would
                // hold the state until the task itself is destroyed.
                previous.reset();
                freedPages().afterRelease();
            });
        }
        problem_.reset();
    } else {
        // After a failed poll the old state stays, lastUpdated included, and only the rate limit
        // is renewed. Comparing first avoids copying a shared state for an equal value.
        if (data_->rateLimit != result.rateLimit) {
            mutableData().rateLimit = result.rateLimit;
        }
        problem_ = describe(result.error);
    }
    snoozesDuringRefresh_.clear();
    isLoading_ = false;
    Q_EMIT loadingChanged();
    Q_EMIT changed();
}

void ProjectPoller::snooze(const std::string& alertID) {
    const Instant until = clock_->now() + snoozeLength;
    mutableData().alerts.snooze(alertID, until);
    // Noted as well for finishRefresh(), since the write above reaches only the state that the
    // poll is about to replace.
    if (isLoading_) {
        snoozesDuringRefresh_.emplace_back(alertID, until);
    }
    Q_EMIT changed();
}

std::vector<fernhold::FiringAlert> ProjectPoller::visibleAlerts() const {
    const Instant now = clock_->now();
    std::vector<fernhold::FiringAlert> visible;
    for (auto& alert : data_->alerts.firing()) {
        if (!data_->alerts.isSnoozed(alert.id, now)) {
            visible.push_back(std::move(alert));
        }
    }
    return visible;
}

// Without a control client the refusal comes back as a ready, failed outcome, and no request is
// sent.
QFuture<Outcome<Done>> ProjectPoller::power(fernhold::PowerAction action, std::int64_t server) {
    if (!controlClient_) {
        return QtFuture::makeReadyFuture(Outcome<Done>(std::make_exception_ptr(
            fernhold::HetznerError::writeNotAllowed(fernhold::path(action, server)))));
    }
    return runBlocking(
        [control = controlClient_, action, server] { control->power(action, server); });
}

// Aims at about 120 points per window, but never steps finer than 60 seconds: an hour gives 3600 /
// 120 = 30, raised to 60, and a week gives 604800 / 120 = 5040.
int ProjectPoller::historyStep(seconds window) {
    return static_cast<int>(std::max<std::int64_t>(60, window.count() / 120));
}

QFuture<Outcome<ServerMetrics>> ProjectPoller::history(std::int64_t server, seconds window) {
    // Read before the task is queued, so waiting for a pool thread does not shift the window.
    const Instant now = clock_->now();
    const int step = historyStep(window);
    return runBlocking([client = client_, server, now, window, step] {
        return client->metrics(server, historyTypes, now - window, now, step);
    });
}

// A failed read gives an absent value, which callers can tell from a search that found nothing.
QFuture<std::optional<fernhold::ActionSearch>> ProjectPoller::powerHistory(std::int64_t server) {
    const Instant since = clock_->now() - powerHistoryWindow;
    return runBlocking([client = client_, server, since] {
               return client->actions(server, since, powerHistoryPages);
           })
        .then([](Outcome<fernhold::ActionSearch> read) { return valueOrNothing(std::move(read)); });
}

QFuture<std::vector<ServerAction>> ProjectPoller::recentActions(std::int64_t server) {
    auto read = runBlocking(
        [client = client_, server] { return client->actions(server, recentActionsLimit); });
    return thenOn(this, read, [this, server](Outcome<std::vector<ServerAction>> outcome) {
        if (outcome.ok()) {
            return std::move(outcome).take();
        }
        std::vector<ServerAction> polled;
        // When the read fails, the answer comes from the last polled page. That page covers all
        // servers, so it may hold few or no actions of this one.
        for (const auto& action : data_->actions) {
            if (action.targets(server)) {
                polled.push_back(action);
            }
        }
        return polled;
    });
}

QFuture<FirewallNames> ProjectPoller::firewallNames() {
    // Tests for presence, not content: an empty map means the project has no firewalls and is
    // answered without a request.
    if (data_->firewallNames) {
        return QtFuture::makeReadyFuture(*data_->firewallNames);
    }
    auto read = runBlocking([client = client_] { return client->firewalls(); });
    return thenOn(this, read, [this](Outcome<std::vector<fernhold::Firewall>> outcome) {
        if (!outcome.ok()) {
            // Nothing is stored on failure, so the next call tries again.
            return FirewallNames{};
        }
        FirewallNames names = firewallNamesOf(outcome.value());
        // Compared again because a poll may have stored names while this read ran; equal names
        // cause neither a write nor a signal.
        if (data_->firewallNames != names) {
            mutableData().firewallNames = names;
            Q_EMIT changed();
        }
        return names;
    });
}

QString ProjectPoller::describe(const std::exception_ptr& error) {
    const QString unreachable =
        QStringLiteral("Could not reach Hetzner. Retrying at the next poll.");
    const QString tokenRejected = QStringLiteral(
        "Hetzner rejected the token. It may have been deleted in the Hetzner Console.");
    if (!error) {
        return unreachable;
    }
    try {
        // Rethrowing is how the stored exception's type is recovered, so that the handlers below
        // can choose the text.
        std::rethrow_exception(error);
    } catch (const fernhold::HetznerError& e) {
        using Kind = fernhold::HetznerError::Kind;
        if (e.kind() == Kind::api) {
            const int status = e.status().value_or(0);
            if (status == 401) {
                return tokenRejected;
            }
            // Both values in one arg() call, so that a "%1" inside the code stays as it is.
            return QStringLiteral("Hetzner answered with an error (HTTP %1, %2).")
                .arg(QString::number(status), QString::fromStdString(e.code().value_or("")));
        }
        if (e.kind() == Kind::rateLimited) {
            QString when = QStringLiteral("a minute");
            if (auto reset = e.resetAt()) {
                when = localShortTime(*reset);
            }
            return QStringLiteral("Hetzner rate limit reached. Retrying after %1.").arg(when);
        }
        return unreachable;
    } catch (const fernhold::InvalidTokenError&) {
        // A stored token that could never be sent: the token is at fault, not the network.
        return tokenRejected;
    } catch (...) {
        return unreachable;
    }
}

}  // namespace corvane
