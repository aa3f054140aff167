#pragma once

#include <QFuture>
#include <QObject>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "corvane/core/Outcome.h"
#include "corvane/core/Project.h"
#include "fernhold/client/TokenAccess.h"
#include "fernhold/client/TokenCheck.h"
#include "fernhold/models/Server.h"

namespace corvane {

/// What the settings window reads of the watched projects and does with them, besides the user's
/// settings (which its pages edit through the settings store): the projects and the one the panel
/// shows, the servers of a project's last poll for its page, testing a token, and adding, changing
/// and removing a project (the pollers follow each such change by themselves). The application
/// hands the window an adapter over its project store and monitor; tests hand it a stand-in. Main
/// thread only. Pages read the core this way (the read pattern): docs/architecture.md.
class SettingsModel : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    /// Every watched project, in the user's order.
    virtual std::vector<Project> projects() const = 0;
    /// The project with that identity; none when it is not watched.
    virtual std::optional<Project> project(const QUuid& id) const = 0;
    /// The project the panel shows alone; none while it shows all or there is none.
    virtual std::optional<QUuid> selectedID() const = 0;
    /// The servers of the project's last poll; none without a poller.
    virtual std::vector<fernhold::Server> servers(const QUuid& project) const = 0;

    /// What the token may do, found out with the provider before it is stored; the future never
    /// fails and its texts never hold the token.
    virtual QFuture<fernhold::TokenCheck> checkToken(const std::string& token) = 0;
    /// Stores the token in the keyring and then the project; the new project's identity.
    virtual QFuture<Outcome<QUuid>> add(const std::string& name, const std::string& token,
                                        fernhold::TokenAccess access) = 0;
    /// Stores a new token of the project and its access.
    virtual QFuture<Outcome<Done>> replaceToken(const QUuid& id, const std::string& token,
                                                fernhold::TokenAccess access) = 0;
    /// Removes the project and its token; the project is gone even when the keyring refused.
    virtual QFuture<Outcome<Done>> remove(const QUuid& id) = 0;
    /// Changes the stored record of one project.
    virtual void update(const QUuid& id, const std::function<void(Project&)>& change) = 0;
    /// Asks the desktop to open the address in the user's browser; the answer is true once the
    /// desktop took it and false when it refused it, at once or a moment later.
    virtual QFuture<bool> openAddress(const QUrl& address) = 0;

Q_SIGNALS:
    /// The projects, the one the panel shows or the servers of some project may have changed.
    void changed();
};

}  // namespace corvane
