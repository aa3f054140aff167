/*
 * Fetches the release feed, compares its version with the running one and reports the outcome. The
 * timer and the user's request share check(), whose continuation stores the settings, arms the
 * next timer and emits checked() before its result goes on to the presenter. The timer's path
 * presents only an available version, while the user's path presents every outcome. The switch and
 * the last check's time decide when the timer fires next.
 */
#include "corvane/core/UpdateChecker.h"

#include <algorithm>
#include <exception>

#include "corvane/core/Blocking.h"
#include "corvane/platform/DefaultsStore.h"

namespace corvane {

namespace {

constexpr const char* updateAutomaticKey = "updateChecksAutomatically";
constexpr const char* updateLastCheckKey = "updateLastCheck";

}  // namespace

UpdateChecker::UpdateChecker(QUrl feed, QString currentVersion,
                             std::shared_ptr<DefaultsStore> defaults, std::shared_ptr<Clock> clock,
                             QObject* parent)
    : QObject(parent),
      feed_(std::move(feed)),
      currentVersion_(std::move(currentVersion)),
      defaults_(std::move(defaults)),
      clock_(std::move(clock)) {
    // Single shot, because schedule() works out each wait afresh from the last check's time.
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] {
        thenOn(this, check(), [this](const UpdateCheckResult& result) {
            if (result.kind == UpdateCheckResult::Kind::available && presenter_) {
                presenter_(result);
            }
        });
    });
    if (defaults_) {
        // A stored value of another type is ignored, leaving checks off; the time below likewise
        // stays unset unless it is an integer.
        if (auto on = defaults_->value(updateAutomaticKey); on && on->is_boolean()) {
            automatic_ = on->get<bool>();
        }
        if (auto last = defaults_->value(updateLastCheckKey); last && last->is_number_integer()) {
            lastCheck_ = fernhold::Instant(std::chrono::seconds(last->get<long long>()));
        }
    }
    // Comes last, since the wait depends on both values just loaded.
    schedule();
}

QFuture<UpdateCheckResult> UpdateChecker::check() {
    using Kind = UpdateCheckResult::Kind;
    if (!ReleaseFeed::acceptable(feed_.address())) {
        UpdateCheckResult failed{
            Kind::failed, {}, {}, QStringLiteral("The release feed's address is not https.")};
        return QtFuture::makeReadyFuture(failed);
    }
    return thenOn(this, feed_.fetch(), [this](const Outcome<UpdateFeed>& outcome) {
        UpdateCheckResult result;
        if (outcome.ok()) {
            const UpdateFeed& feed = outcome.value();
            // No order between the two versions counts as up to date, so only a version proven
            // newer is offered.
            const std::optional<int> order = compareVersions(feed.version, currentVersion_);
            result.version = feed.version;
            result.kind = order && *order > 0 ? Kind::available : Kind::upToDate;
            if (result.kind == Kind::available) {
                result.page = feed.page;
            }
            lastCheck_ = clock_->now();
        } else {
            result.kind = Kind::failed;
            try {
                // The error arrives as an exception pointer, and rethrowing it is how its message
                // is reached; anything not derived from std::exception gets a fixed text.
                std::rethrow_exception(outcome.error());
            } catch (const std::exception& e) {
                result.error = QString::fromUtf8(e.what());
            } catch (...) {
                result.error = QStringLiteral("The release feed could not be read.");
            }
        }
        store();
        schedule();
        Q_EMIT checked(result);
        return result;
    });
}

void UpdateChecker::checkForUpdates() {
    thenOn(this, check(), [this](const UpdateCheckResult& result) {
        if (presenter_) {
            presenter_(result);
        }
    });
}

void UpdateChecker::setAutomaticallyChecks(bool on) {
    // Setting the same value again leaves a running timer and the stored settings alone.
    if (on == automatic_) {
        return;
    }
    automatic_ = on;
    store();
    schedule();
}

void UpdateChecker::schedule() {
    // Stopping first means that switching off also cancels a wait already under way.
    timer_.stop();
    if (!automatic_) {
        return;
    }
    std::chrono::milliseconds wait{0};
    if (lastCheck_) {
        const auto since =
            std::chrono::duration_cast<std::chrono::milliseconds>(clock_->now() - *lastCheck_);
        // A check 20 hours ago leaves 4 hours to wait; one 30 hours ago gives minus 6, raised to
        // 0, so the timer fires as soon as the event loop runs. With no earlier check the wait is
        // 0 too.
        wait = std::max(
            std::chrono::milliseconds(0),
            std::chrono::duration_cast<std::chrono::milliseconds>(automaticInterval) - since);
    }
    timer_.start(wait);
}

void UpdateChecker::store() {
    if (!defaults_) {
        return;
    }
    defaults_->setValue(updateAutomaticKey, automatic_);
    if (lastCheck_) {
        // Whole seconds since the epoch, the same unit the constructor reads back.
        defaults_->setValue(updateLastCheckKey, std::chrono::duration_cast<std::chrono::seconds>(
                                                    lastCheck_->time_since_epoch())
                                                    .count());
    }
}

}  // namespace corvane
