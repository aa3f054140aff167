#pragma once

#include <QFuture>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

#include "corvane/core/UpdateChecker.h"

class QDialog;

namespace corvane {

class DefaultsStore;

/// The application's update wrapper: the checker when updates are on, with the last check's
/// time and the automatic-check switch as of the last `refresh()`, and the dialog that shows a
/// check's result. Main thread only.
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

    /// Shows a result in a small dialog (`resultDialog`) whose "Download" button opens the page
    /// through the desktop.
    static void presentInDialog(const UpdateCheckResult& result);
    /// The dialog for a result, not yet shown; it deletes itself once closed. For an available
    /// update its "Download" button opens the page through `open` and closes the dialog once the
    /// desktop took it; when the desktop refuses the page, now or a moment later, the dialog stays
    /// and says so with the page's address to copy.
    static QDialog* resultDialog(const UpdateCheckResult& result,
                                 std::function<QFuture<bool>(const QUrl&)> open);

    /// The checker for a feed address, presenting in the dialog, or none when the address is
    /// empty or `dev` is set.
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
