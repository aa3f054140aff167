#pragma once

#include <QFuture>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <string>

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

/// Checks the release feed for a newer version and offers its download page in the browser.
/// It never downloads or runs anything itself. Main thread only; the fetch runs on the I/O pool.
class UpdateChecker final : public QObject {
    Q_OBJECT

public:
    /// How a result is shown: the default opens a small dialog whose "Download" button opens the
    /// page in the browser.
    using Presenter = std::function<void(const UpdateCheckResult&)>;

    static constexpr std::chrono::hours automaticInterval{24};

    /// `feed` must be an https address (plain http only to this computer's loopback address).
    /// `defaults`, when given, keeps the automatic-check switch and the last check's time.
    UpdateChecker(QUrl feed, QString currentVersion,
                  std::shared_ptr<DefaultsStore> defaults = nullptr,
                  std::shared_ptr<Clock> clock = SystemClock::shared(), QObject* parent = nullptr);

    /// Fetches the feed and compares; the result comes back on the main thread.
    QFuture<UpdateCheckResult> check();
    /// The user asked: checks, then presents whatever the result is. The future finishes once
    /// it was presented.
    QFuture<UpdateCheckResult> checkForUpdates();

    std::optional<fernhold::Instant> lastCheckDate() const { return lastCheck_; }
    bool automaticallyChecks() const { return automatic_; }
    /// Turns the daily check on or off; on checks at once when the last check is a day old.
    void setAutomaticallyChecks(bool on);

    void setPresenter(Presenter presenter) { presenter_ = std::move(presenter); }
    static void presentInDialog(const UpdateCheckResult& result);

Q_SIGNALS:
    void checked(const UpdateCheckResult& result);

private:
    void schedule();
    void store();

    ReleaseFeed feed_;
    QString currentVersion_;
    std::shared_ptr<DefaultsStore> defaults_;
    std::shared_ptr<Clock> clock_;
    Presenter presenter_ = &UpdateChecker::presentInDialog;
    std::optional<fernhold::Instant> lastCheck_;
    bool automatic_ = false;
    QTimer timer_;
};

/// The application's update wrapper: the checker when updates are on, with the last check's
/// time and the automatic-check switch as of the last `refresh()`. Main thread only.
class Updates final : public QObject {
    Q_OBJECT

public:
    /// Updates are on when a feed address was configured at build time and CORVANE_DEV is unset.
    explicit Updates(std::shared_ptr<DefaultsStore> defaults = nullptr, QObject* parent = nullptr);
    /// Updates through the given checker; none: updates are off.
    explicit Updates(std::unique_ptr<UpdateChecker> controller, QObject* parent = nullptr);
    ~Updates() override;

    /// The checker; null when updates are off.
    UpdateChecker* controller() const { return controller_.get(); }

    const std::optional<fernhold::Instant>& lastCheck() const { return lastCheck_; }
    bool checksAutomatically() const { return checksAutomatically_; }
    /// Copies the checker's state into `lastCheck` and `checksAutomatically`.
    void refresh();
    /// "Check for Updates…": the checker checks as the user asked, then the state is copied
    /// again, at once and once the check has answered. Nothing when updates are off.
    void checkForUpdates();

    /// The application's version.
    static QString version();
    /// True when CORVANE_DEV is set, whatever its value.
    static bool isDev();

    /// The checker for a feed address, or none when the address is empty or `dev` is set.
    static std::unique_ptr<UpdateChecker> makeController(const QString& feed, bool dev,
                                                         std::shared_ptr<DefaultsStore> defaults);

Q_SIGNALS:
    void lastCheckChanged();
    void checksAutomaticallyChanged();

private:
    std::unique_ptr<UpdateChecker> controller_;
    std::optional<fernhold::Instant> lastCheck_;
    bool checksAutomatically_ = false;
};

}  // namespace corvane
