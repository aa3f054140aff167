#pragma once

#include <QFuture>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "corvane/core/Clock.h"
#include "corvane/core/ReleaseFeed.h"

namespace corvane {

class DefaultsStore;

/// The outcome of one check.
struct UpdateCheckResult {
    enum class Kind { upToDate, available, failed };
    Kind kind = Kind::failed;
    QString version;  ///< the feed's version (available, up to date)
    QUrl page;        ///< where to download it (available)
    QString error;    ///< why the check failed
};

/// Checks the release feed for a newer version, by request or once a day, and keeps the
/// automatic-check switch and the last check's time in the defaults. A newer version's download
/// page goes to the presenter; nothing is ever downloaded or run. Main thread only; the fetch
/// runs on the I/O pool.
class UpdateChecker final : public QObject {
    Q_OBJECT

public:
    /// How a result is shown to the user; the view sets it. Without one, results are only
    /// signalled.
    using Presenter = std::function<void(const UpdateCheckResult&)>;

    static constexpr std::chrono::hours automaticInterval{24};

    /// `feed` must be an https address (plain http only to this computer's loopback address).
    /// `defaults`, when given, keeps the automatic-check switch and the last check's time.
    UpdateChecker(QUrl feed, QString currentVersion,
                  std::shared_ptr<DefaultsStore> defaults = nullptr,
                  std::shared_ptr<Clock> clock = SystemClock::shared(), QObject* parent = nullptr);

    /// Fetches the feed and compares; the result comes back on the main thread.
    QFuture<UpdateCheckResult> check();
    /// The user asked: checks, then presents whatever the result is.
    void checkForUpdates();

    std::optional<fernhold::Instant> lastCheckDate() const { return lastCheck_; }
    bool automaticallyChecks() const { return automatic_; }
    /// Turns the daily check on or off; on checks at once when the last check is a day old.
    void setAutomaticallyChecks(bool on);

    void setPresenter(Presenter presenter) { presenter_ = std::move(presenter); }

Q_SIGNALS:
    void checked(const UpdateCheckResult& result);

private:
    void schedule();
    void store();

    ReleaseFeed feed_;
    QString currentVersion_;
    std::shared_ptr<DefaultsStore> defaults_;
    std::shared_ptr<Clock> clock_;
    Presenter presenter_;
    std::optional<fernhold::Instant> lastCheck_;
    bool automatic_ = false;
    QTimer timer_;
};

}  // namespace corvane
