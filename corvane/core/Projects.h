#pragma once

#include <QFuture>
#include <QObject>
#include <QUuid>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/Clock.h"
#include "corvane/core/Keychain.h"
#include "corvane/core/Outcome.h"
#include "corvane/core/Project.h"
#include "fernhold/support/JsonFwd.h"

namespace corvane {

class DefaultsStore;
class LoginItem;

/// The watched projects, which one is selected, whether the panel shows all of them and which
/// server-list sections are collapsed. Writes each to the user defaults as it changes; keeps the
/// tokens in the keyring. Lives on the main thread; every signal fires only on a real change.
class ProjectStore : public QObject {
    Q_OBJECT

public:
    /// Loads the stored projects, selection, scope and collapsed sections. `loginItem` may be
    /// null (nothing is registered then).
    ProjectStore(std::shared_ptr<DefaultsStore> defaults, Keychain keychain,
                 std::shared_ptr<LoginItem> loginItem,
                 std::shared_ptr<Clock> clock = SystemClock::shared(), QObject* parent = nullptr);
    ~ProjectStore() override;

    const std::vector<Project>& projects() const { return projects_; }
    /// Replaces the list without saving it; notifies only when it differs.
    void setProjects(std::vector<Project> projects);

    const std::optional<QUuid>& selectedID() const { return selectedID_; }
    /// Writes "selectedProject" (or removes it for none) on every call.
    void setSelectedID(std::optional<QUuid> id);

    bool showsAll() const { return showsAll_; }
    /// Writes "showsAllProjects" on every call.
    void setShowsAll(bool showsAll);

    const std::set<QUuid>& collapsed() const { return collapsed_; }
    /// Writes "collapsedProjects" on every call.
    void setCollapsed(std::set<QUuid> collapsed);

    /// The projects in view: all when showsAll, else the selected one alone, or none.
    std::vector<Project> scope() const;
    std::optional<Project> selected() const;
    /// The first project with the identity; an absent identity matches nothing.
    std::optional<Project> project(const std::optional<QUuid>& id) const;

    // The three operations below wait for the keyring on the core's keyring thread, one at a
    // time in the order asked for, and apply their change to the store on this thread only after
    // the keyring answered. A store destroyed first cancels the returned future.

    /// Adds a project with a new identity once its token is saved: the future carries the new
    /// identity, or the Keychain::Failure of a save that did not happen, and then nothing has
    /// changed. Selects the new project; the first project registers the login item unless
    /// CORVANE_DEV is set. Cancelling the future before it finished adds nothing and deletes
    /// the token again if the keyring had stored it.
    QFuture<Outcome<QUuid>> add(const std::string& name, const std::string& token,
                                fernhold::TokenAccess access);
    /// Stores a new token and then records its access on the project, if there is one with the
    /// identity; tokenReplaced() tells of the stored token before projectsChanged() tells of
    /// another access. A Keychain::Failure in the outcome means nothing changed, the old token
    /// included.
    QFuture<Outcome<Done>> replaceToken(const QUuid& id, const std::string& token,
                                        fernhold::TokenAccess access);
    /// Deletes the project's token and then removes the project; a removed selection moves to the
    /// first project left. The project goes also when the keyring could not be asked; the outcome
    /// then carries the Keychain::Failure with the keyring's reason, as the token may still be
    /// stored.
    QFuture<Outcome<Done>> remove(const QUuid& id);
    /// Changes the first project with the identity in place and saves the list; nothing happens
    /// when there is none.
    void update(const QUuid& id, const std::function<void(Project&)>& change);

Q_SIGNALS:
    void projectsChanged();
    void selectedIDChanged();
    void showsAllChanged();
    void collapsedChanged();
    /// After any of the four above.
    void changed();
    /// A project was removed; owners of per-project data may clean up.
    void projectRemoved(QUuid id);
    /// A new token of the project is in the keyring, and the project (if there is one with the
    /// identity) holds its access; readers of the token read it again.
    void tokenReplaced(QUuid id);

private:
    void load();
    void persist();
    /// After a stored token: records its access on the project, then tells of both.
    void recordAccess(const QUuid& id, fernhold::TokenAccess access);
    void assertMainThread() const;

    std::shared_ptr<DefaultsStore> defaults_;
    Keychain keychain_;
    std::shared_ptr<LoginItem> loginItem_;
    std::shared_ptr<Clock> clock_;

    std::vector<Project> projects_;
    std::optional<QUuid> selectedID_;
    bool showsAll_ = true;
    std::set<QUuid> collapsed_;
    /// The stored "projects" document when part of it could not be read; kept aside before the
    /// first save replaces it.
    std::unique_ptr<nlohmann::ordered_json> unreadableProjects_;
};

}  // namespace corvane
