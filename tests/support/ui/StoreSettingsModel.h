#pragma once

// The settings window's read interface over a real project store, without a monitor: the servers
// of each project are set by the test.

#include <QFuture>

#include <map>
#include <utility>

#include "corvane/core/CheckToken.h"
#include "corvane/core/Projects.h"
#include "corvane/settings/OnboardingView.h"
#include "corvane/settings/SettingsModel.h"
#include "support/ui/StandInDesktop.h"

namespace corvane::testing {

class StoreSettingsModel final : public SettingsModel {
    Q_OBJECT

public:
    explicit StoreSettingsModel(ProjectStore& store) : store_(store) {
        connect(&store_, &ProjectStore::projectsChanged, this, &SettingsModel::changed);
        connect(&store_, &ProjectStore::selectedIDChanged, this, &SettingsModel::changed);
    }

    std::vector<Project> projects() const override { return store_.projects(); }
    std::optional<Project> project(const QUuid& id) const override { return store_.project(id); }
    std::optional<QUuid> selectedID() const override { return store_.selectedID(); }
    std::vector<fernhold::Server> servers(const QUuid& project) const override {
        const auto it = servers_.find(project);
        return it == servers_.end() ? std::vector<fernhold::Server>() : it->second;
    }

    QFuture<fernhold::TokenCheck> checkToken(const std::string& token) override {
        return tokenCheck ? tokenCheck(token) : QFuture<fernhold::TokenCheck>();
    }
    QFuture<Outcome<QUuid>> add(const std::string& name, const std::string& token,
                                fernhold::TokenAccess access) override {
        return store_.add(name, token, access);
    }
    QFuture<Outcome<Done>> replaceToken(const QUuid& id, const std::string& token,
                                        fernhold::TokenAccess access) override {
        return store_.replaceToken(id, token, access);
    }
    QFuture<Outcome<Done>> remove(const QUuid& id) override { return store_.remove(id); }
    void update(const QUuid& id, const std::function<void(Project&)>& change) override {
        store_.update(id, change);
    }

    QFuture<bool> openAddress(const QUrl& address) override { return desktop.open(address); }
    /// Where the page's addresses open.
    StandInDesktop desktop;

    /// The servers a poll of the project found.
    void setServers(const QUuid& project, std::vector<fernhold::Server> servers) {
        servers_[project] = std::move(servers);
        Q_EMIT changed();
    }

    /// How tokens are tested; none answers no verdict.
    CheckToken tokenCheck;

private:
    ProjectStore& store_;
    std::map<QUuid, std::vector<fernhold::Server>> servers_;
};

/// The onboarding sheet's adding, straight into the store.
inline OnboardingView::Add addingTo(ProjectStore& store) {
    return [&store](const std::string& name, const std::string& token,
                    fernhold::TokenAccess access) { return store.add(name, token, access); };
}

}  // namespace corvane::testing
