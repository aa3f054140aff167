/*
 * Drives the periodic polling of the stored projects on a single-shot timer. A pass goes from
 * cycle to pollAll, which fetches pricing when due, then to pollProjects, which polls the projects
 * side by side; each poll reads the agents, refreshes the poller and ends in finishPoll with
 * notifications and uptime. The timer is armed again once the last poll has ended. restart raises
 * loopGeneration_, so an older loop ends at its next check, and readingAgents_ keeps two asks from
 * reading one project's agents at once. Waking, a changed interval and power actions restart this
 * loop.
 */
#include "corvane/core/Monitor.h"
#include "corvane/core/AgentStore.h"
#include "corvane/core/Notifier.h"
#include "corvane/core/ProjectPoller.h"
#include "corvane/core/Projects.h"
#include "corvane/core/SettingsStore.h"
#include "corvane/core/UptimeStore.h"
#include "corvane/platform/SleepWatcher.h"
#include "fernhold/engine/CostEstimator.h"
#include "fernhold/engine/CostReport.h"

#include <QFutureWatcher>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <utility>

#include "corvane/core/AgentConnector.h"
#include "fernhold/client/HetznerClient.h"
#include "fernhold/client/HetznerError.h"

namespace corvane {

namespace {

/// Runs `fn(future)` on the main thread once `future` has finished, also when it was cancelled,
/// and only while `context` lives. A watcher rather than a continuation, so that a pass always
/// learns that each of its polls ended.
template <class T>
void whenFinished(QObject* context, const QFuture<T>& future,
                  std::function<void(const QFuture<T>&)> fn) {
    // The context is also the parent, so a watcher whose future never finishes goes away with it.
    auto* watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context,
                     [watcher, fn = std::move(fn)] {
                         // Deletion waits for the event loop, so the watcher can still hand out
                         // its future on the next line.
                         watcher->deleteLater();
                         fn(watcher->future());
                     });
    // Set only after the connection is made, so that the signal of a future that has already
    // finished is not missed.
    watcher->setFuture(future);
}

template <class T>
std::optional<T> resultOf(const QFuture<T>& future) {
    // result() needs a stored result, and a cancelled future may have none, so both cases become
    // an empty optional here.
    if (future.isCanceled() || future.resultCount() == 0) {
        return std::nullopt;
    }
    return future.result();
}

/// The loop's wait for a stored interval: at least the shortest interval offered (also for a
/// value that is no finite number), at most a day.
std::chrono::milliseconds loopDelay(double seconds) {
    // Infinity and NaN take the shortest interval, not the longest; they must be caught before the
    // rounding below, which has no meaningful answer for them. A stored 200,000 seconds is cut to
    // 86,400, which gives 86,400,000 ms.
    if (!std::isfinite(seconds) || seconds < AppSettings::minimumPollInterval) {
        seconds = AppSettings::minimumPollInterval;
    }
    seconds = std::min(seconds, 86'400.0);
    return std::chrono::milliseconds(std::llround(seconds * 1000));
}

/// Two stored intervals are the same: equal numbers, or both no number.
bool sameInterval(double a, double b) {
    // NaN never equals itself, so without the second test a stored NaN would look changed on every
    // settings signal and restart the loop each time.
    return a == b || (std::isnan(a) && std::isnan(b));
}

}  // namespace

Monitor::PollerFactory Monitor::defaultPollerFactory() {
    return [](const QUuid& project, const std::string& token, fernhold::TokenAccess access) {
        return std::make_shared<ProjectPoller>(project, token, access);
    };
}

Monitor::Monitor(ProjectStore& store, SettingsStore& settings, Services services, QObject* parent)
    : QObject(parent),
      store_(store),
      settings_(settings),
      services_(std::move(services)),
      keychain_(services_.secrets),
      notifier_(std::make_unique<Notifier>(services_.notifications, services_.clock)),
      uptime_(std::make_unique<UptimeStore>(services_.folder)),
      agents_(std::make_unique<AgentStore>(services_.defaults, services_.folder, services_.secrets,
                                           services_.agentConnector, services_.clock)),
      lock_(std::make_unique<PanelLock>(services_.ownerAuth)),
      loopTimer_(new QTimer(this)) {
    loopTimer_->setObjectName(loopTimerName);
    // Single shot, because the next wait is armed only when a pass is over: a slow pass delays the
    // following one instead of overlapping it.
    loopTimer_->setSingleShot(true);
    loopTimer_->setTimerType(Qt::PreciseTimer);
    // Connected once for all loops, so the generation is read from the member when the timer
    // fires; wait() in cycle sets it just before each start.
    connect(loopTimer_, &QTimer::timeout, this, [this] { cycle(armedGeneration_); });

    if (auto* watcher = services_.sleepWatcher.get()) {
        connect(watcher, &SleepWatcher::willSleep, this, &Monitor::sleeping);
        connect(watcher, &SleepWatcher::didWake, this, &Monitor::woke);
    }
    // The guard makes a snooze that arrives after this object is gone do nothing. The poller is
    // looked up at that moment, so a snooze for a project without one is dropped as well.
    notifier_->onSnooze = [guard = QPointer<Monitor>(this)](const QUuid& project,
                                                            const std::string& alert) {
        if (!guard) {
            return;
        }
        if (auto* poller = guard->poller(project)) {
            poller->snooze(alert);
        }
    };
    notifier_->setUp();

    connect(&store_, &ProjectStore::projectRemoved, this,
            [this](QUuid project) { agents_->removeProject(project); });
    // The pollers and the loop follow the stores by themselves: whoever writes asks for nothing
    // more.
    connect(&store_, &ProjectStore::projectsChanged, this, &Monitor::followProjects);
    connect(&store_, &ProjectStore::tokenReplaced, this, &Monitor::reload);
    connect(&settings_, &SettingsStore::changed, this, &Monitor::followSettings);
    // Seeded with the present value, so that the first change of some other setting does not pass
    // for a new interval.
    followedInterval_ = settings_.value().pollInterval;

    projectChanged();
}

Monitor::~Monitor() = default;

// The pointer is borrowed from the map and null when the project has no poller; callers that
// outlast the current call need the shared pointer from pollers_ instead.
ProjectPoller* Monitor::poller(const QUuid& project) const {
    auto found = pollers_.find(project);
    return found == pollers_.end() ? nullptr : found->second.get();
}

bool Monitor::awaitingToken(const QUuid& project) const {
    return !pollers_.contains(project) && !tokenAnswered_.contains(project) &&
           store_.project(project).has_value();
}

// ---- Sleep and wake ----

void Monitor::sleeping() {
    asleep_ = true;
    // Only the lock depends on the setting. The timer keeps running during sleep, and cycle then
    // arms it again without polling.
    if (settings_.value().lockWithTouchID) {
        lock_->lock();
    }
}

void Monitor::woke() {
    // Cleared before the restart, which runs a cycle at once; with the flag still set that cycle
    // would only wait another interval.
    asleep_ = false;
    restart();
}

// ---- Settings ----

void Monitor::followSettings() {
    const double interval = settings_.value().pollInterval;
    // The settings signal comes for other settings too, and a restart polls at once, so only a new
    // interval may lead to one.
    if (sameInterval(interval, followedInterval_)) {
        return;
    }
    followedInterval_ = interval;
    restart();
}

// ---- The poll loop ----

void Monitor::restart() {
    // Raised even when the loop then stops, so that a pass still under way finds its number
    // outdated and does not arm the timer again.
    ++loopGeneration_;
    loopTimer_->stop();
    // Without pollers the loop runs only to ask a keyring that could not be asked again.
    if (pollers_.empty() && unreadableTokens_.empty()) {
        looping_ = false;
        return;
    }
    looping_ = true;
    cycle(loopGeneration_);
}

void Monitor::cycle(std::uint64_t generation) {
    if (generation != loopGeneration_) {
        return;
    }
    // Runs when the pass is over, so the interval counts from its end. It is read from the
    // settings afresh each time.
    auto wait = [this, generation] {
        if (generation != loopGeneration_) {
            return;  // restarted or stopped meanwhile: this loop ends here
        }
        armedGeneration_ = generation;
        loopTimer_->start(loopDelay(settings_.value().pollInterval));
    };
    if (asleep_) {
        wait();
    } else {
        pollAll(wait);
    }
}

void Monitor::pollAll(std::function<void()> done) {
    // Taken once per pass: all its polls share this instant, however long the pricing request
    // takes.
    const fernhold::Instant now = services_.clock->now();
    retryUnreadableTokens();
    const bool pricingDue =
        !pricingFetched_ ||
        now - *pricingFetched_ >
            std::chrono::duration_cast<std::chrono::microseconds>(pricingLifetime);
    if (!pricingDue || pollers_.empty()) {
        pollProjects(now, std::move(done));
        return;
    }
    // One project's client asks on behalf of all, as the price list is kept once and handed to
    // every poll.
    auto client = pollers_.begin()->second->client();
    auto fetch = runBlocking([client] { return client->pricing(); });
    whenFinished<Outcome<fernhold::Pricing>>(
        this, fetch,
        [this, now, done = std::move(done)](const QFuture<Outcome<fernhold::Pricing>>& future) {
            // A failed request leaves the old pricing and its time in place, so the next pass asks
            // again, and the projects are polled either way. On success the time kept is the start
            // of the pass, not the arrival of the answer.
            if (auto outcome = resultOf(future); outcome && outcome->ok()) {
                pricingFetched_ = now;
                if (pricing_ != outcome->value()) {
                    pricing_ = outcome->value();
                    Q_EMIT pricingChanged();
                }
            }
            pollProjects(now, done);
        });
}

void Monitor::pollProjects(fernhold::Instant now, std::function<void()> done) {
    // Gathered first, with shared ownership, so that changes to the store or to pollers_ during
    // the pass affect neither the list nor its count.
    std::vector<std::pair<Project, std::shared_ptr<ProjectPoller>>> polls;
    for (const auto& project : store_.projects()) {
        auto found = pollers_.find(project.id);
        if (found != pollers_.end()) {
            polls.emplace_back(project, found->second);
        }
    }
    if (polls.empty()) {
        done();
        return;
    }
    // Set to the full count before the first poll starts, as a poll may end at once. With three
    // projects of which the first is already loading, it goes from 3 to 2 right away, and done
    // still runs once, after the third.
    auto left = std::make_shared<std::size_t>(polls.size());
    for (auto& [project, poller] : polls) {
        poll(project, poller, now, [left, done] {
            if (--*left == 0) {
                done();
            }
        });
    }
}

void Monitor::poll(const Project& project, std::shared_ptr<ProjectPoller> poller,
                   fernhold::Instant now, std::function<void()> done) {
    // A poll under way answers this ask as well, as the poller ignores a refresh while it
    // refreshes: the ask ends at once instead of reading the agents a second time.
    if (poller->isLoading() || !readingAgents_.insert(poller.get()).second) {
        done();
        return;
    }
    // The agents of the servers the previous poll found: none on a project's first poll, whose
    // servers are not known yet. Their agents are read from the next poll on.
    auto reports = agents_->poll(project.id, poller->data().servers);
    whenFinished<AgentStore::Reports>(
        this, reports,
        [this, project, poller, now, done](const QFuture<AgentStore::Reports>& future) {
            // From here on the poller's own loading state covers the poll.
            readingAgents_.erase(poller.get());
            // Read after the agents have answered, so a setting changed meanwhile already counts;
            // the project is the copy from the start of the poll.
            const AppSettings& settings = settings_.value();
            PollContext context;
            context.now = now;
            if (settings.showsCosts) {
                context.pricing = pricing_;
            }
            context.priceKind = settings.priceKind;
            context.serverPrices = AppSettings::servers(settings.serverPrices, project.id);
            context.alertSettings = settings.alertSettings(project.id, project.budget);
            // A cancelled or missing reading counts as no reports, and the poll goes on without
            // them.
            context.agents = resultOf(future).value_or(AgentStore::Reports{});

            using Events = std::vector<fernhold::AlertEvent>;
            whenFinished<Events>(this, poller->refresh(std::move(context)),
                                 [this, project, poller, done](const QFuture<Events>& refreshed) {
                                     // Comes before done, so the last project's results are
                                     // recorded before the timer is armed.
                                     finishPoll(project, poller,
                                                resultOf(refreshed).value_or(Events{}));
                                     done();
                                 });
        });
}

void Monitor::finishPoll(const Project& project, const std::shared_ptr<ProjectPoller>& poller,
                         const std::vector<fernhold::AlertEvent>& events) {
    // Posted before the problem check below, so alerts that came with a troubled poll are still
    // announced.
    for (const auto& event : events) {
        if (const auto* fired = event.asFired(); fired && fired->notify) {
            notifier_->post(fired->alert, project.id, QString::fromStdString(project.name),
                            environment(fired->alert, project, *poller));
        }
    }
    // A poll with a problem adds nothing to the uptime record and leaves the project's environment
    // where it is.
    if (poller->problem()) {
        return;
    }
    const ProjectData& data = poller->data();
    uptime_->record(data.servers, data.alerts, services_.clock->now());
    // Moves an environment set on the whole project over to its servers, which takes a loaded
    // server list. The settings adopt it before the project's own value is cleared, so it is not
    // lost in between, and the cleared value keeps later passes from repeating this.
    if (project.environment != ServerEnvironment::none && data.lastUpdated) {
        settings_.adoptLegacyEnvironment(project.environment, project.id, data.servers);
        store_.update(project.id,
                      [](Project& stored) { stored.environment = ServerEnvironment::none; });
    }
}

void Monitor::refreshNow() {
    // Covers the projects in scope only and leaves the loop's timer alone, so nothing waits for
    // these polls.
    for (const auto& project : store_.scope()) {
        if (auto found = pollers_.find(project.id); found != pollers_.end()) {
            poll(project, found->second, services_.clock->now(), [] {});
        }
    }
}

void Monitor::refreshIfStale() {
    for (const auto& project : store_.scope()) {
        auto found = pollers_.find(project.id);
        if (found == pollers_.end()) {
            continue;
        }
        const auto now = services_.clock->now();
        const auto& last = found->second->data().lastUpdated;
        // Data exactly staleAfter old is polled, and so is a project that has never been updated.
        if (last &&
            now - *last < std::chrono::duration_cast<std::chrono::microseconds>(staleAfter)) {
            continue;
        }
        poll(project, found->second, now, [] {});
    }
}

// ---- Power ----

QFuture<Outcome<Done>> Monitor::power(fernhold::PowerAction action, std::int64_t server,
                                      const QUuid& project) {
    auto found = pollers_.find(project);
    if (found == pollers_.end()) {
        // The error travels inside the Outcome of a finished future, the same way as a failed
        // call, so callers handle one kind of answer.
        return QtFuture::makeReadyFuture(
            Outcome<Done>(std::make_exception_ptr(fernhold::HetznerError::invalidResponse())));
    }
    auto poller = found->second;
    // The poller is held until the answer came, even when the project's entry changes meanwhile.
    return thenOn(this, poller->power(action, server), [this, poller](Outcome<Done> outcome) {
        Q_UNUSED(poller);
        if (outcome.ok()) {
            startFollowUps();
        }
        return outcome;
    });
}

void Monitor::startFollowUps() {
    auto* timer = new QTimer(this);
    timer->setObjectName(followUpTimerName);
    timer->setSingleShot(true);
    // Shared with the timer's handler, which raises it after each restart. Each delay counts from
    // the previous firing: delays of 2, 5 and 10 seconds would restart the loop 2, 7 and 17
    // seconds after the action.
    auto step = std::make_shared<std::size_t>(0);
    connect(timer, &QTimer::timeout, this, [this, timer, step] {
        restart();
        if (++*step < followUpDelays.size()) {
            timer->start(followUpDelays[*step]);
        } else {
            // The sequence is over. Every successful action has its own timer, so a second action
            // does not cut the first one's sequence short.
            timer->deleteLater();
        }
    });
    timer->start(followUpDelays[0]);
}

// ---- Lock ----

QFuture<UnlockAnswer> Monitor::unlock(const QString& password) {
    return lock_->unlock(password);
}

// ---- Notifications ----

ServerEnvironment Monitor::environment(const fernhold::FiringAlert& alert, const Project& project,
                                       const ProjectPoller& poller) const {
    auto server = alertServerID(alert);
    if (!server) {
        return ServerEnvironment::none;
    }
    const auto& servers = poller.data().servers;
    // Searches the poller's present servers; an alert whose server is no longer among them is
    // posted without an environment.
    auto match = std::find_if(servers.begin(), servers.end(),
                              [&](const fernhold::Server& s) { return s.id == *server; });
    if (match == servers.end()) {
        return ServerEnvironment::none;
    }
    return shownEnvironment(match->labels, settings_.environmentChoice(project.id, *server));
}

}  // namespace corvane
