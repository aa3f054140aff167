#pragma once

#include <QFuture>
#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

#include "fernhold/support/Instant.h"

namespace corvane {

/// What the About page reads of the application's updates: the version, whether updates are on,
/// the automatic-check switch and the last check as of the last `refresh()`, the two update
/// operations, and the opening of a link's address. The application hands the page an adapter
/// over its update wrapper and the desktop. Main thread only.
/// Pages read the core this way (the read pattern): docs/architecture.md.
class AboutModel : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    /// The application's version, "0.0.0" when it has none.
    virtual QString version() const = 0;
    /// Whether there is an update checker; without one nothing below reaches anything.
    virtual bool updatesOn() const = 0;
    virtual bool checksAutomatically() const = 0;
    virtual std::optional<fernhold::Instant> lastCheck() const = 0;

    /// Turns the daily check on or off in the checker.
    virtual void setChecksAutomatically(bool on) = 0;
    /// Starts the check the user asked for; its result is presented by the application.
    virtual void checkForUpdates() = 0;
    /// Reads the checker's switch and last check again.
    virtual void refresh() = 0;
    /// Asks the desktop to open the address in the user's browser; the answer is true once the
    /// desktop took it and false when it refused it (no browser or handler for it), at once or a
    /// moment later.
    virtual QFuture<bool> openAddress(const QUrl& address) = 0;

Q_SIGNALS:
    /// One of the values changed.
    void changed();
};

}  // namespace corvane
