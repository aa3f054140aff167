#pragma once

// A panel over stand-ins: projects in a store without a keyring, pollers over fake provider
// clients, and a monitor face whose lock, problem, last update and rate limit the test sets.

#include <QApplication>
#include <QUuid>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "corvane/core/AppSettings.h"
#include "corvane/core/Keychain.h"
#include "corvane/core/ProjectPoller.h"
#include "corvane/core/Projects.h"
#include "corvane/kit/AppActions.h"
#include "corvane/shell/panel/PanelModel.h"
#include "support/core/FakeHetznerClient.h"
#include "support/core/Fakes.h"

namespace corvane::testing {

class FakePanelModel final : public PanelModel {
public:
    explicit FakePanelModel(SettingsStore& settings) : settings_(settings) {}

    bool locked() const override { return locked_; }
    std::optional<QString> problem() const override { return problem_; }
    std::optional<fernhold::Instant> lastUpdated() const override { return lastUpdated_; }
    std::optional<fernhold::RateLimit> rateLimit() const override { return rateLimit_; }
    ProjectPoller* poller(const QUuid& project) const override {
        auto it = pollers_.find(project);
        return it == pollers_.end() ? nullptr : it->second.get();
    }
    SettingsStore& settings() const override { return settings_; }
    void refreshNow() override { ++refreshNowCalls; }
    void refreshIfStale() override { ++refreshIfStaleCalls; }
    void projectChanged() override { ++projectChangedCalls; }

    void setLocked(bool on) {
        locked_ = on;
        Q_EMIT changed();
    }
    void setProblem(std::optional<QString> text) {
        problem_ = std::move(text);
        Q_EMIT changed();
    }
    void setLastUpdated(std::optional<fernhold::Instant> at) {
        lastUpdated_ = at;
        Q_EMIT changed();
    }
    void setRateLimit(std::optional<fernhold::RateLimit> reading) {
        rateLimit_ = reading;
        Q_EMIT changed();
    }
    void setPoller(const QUuid& project, std::shared_ptr<ProjectPoller> poller) {
        if (poller) {
            connect(poller.get(), &ProjectPoller::changed, this, &PanelModel::changed);
            connect(poller.get(), &ProjectPoller::loadingChanged, this, &PanelModel::changed);
            pollers_[project] = std::move(poller);
        } else {
            pollers_.erase(project);
        }
        Q_EMIT changed();
    }

    int refreshNowCalls = 0;
    int refreshIfStaleCalls = 0;
    int projectChangedCalls = 0;

private:
    SettingsStore& settings_;
    bool locked_ = false;
    std::optional<QString> problem_;
    std::optional<fernhold::Instant> lastUpdated_;
    std::optional<fernhold::RateLimit> rateLimit_;
    std::map<QUuid, std::shared_ptr<ProjectPoller>> pollers_;
};

inline Project project(const std::string& name, ProjectColor color = ProjectColor::primary,
                       std::string icon = "server.rack") {
    Project p;
    p.id = QUuid::createUuid();
    p.name = name;
    p.color = color;
    p.icon = std::move(icon);
    return p;
}

/// Stores, hub and model of one panel.
struct PanelWorld {
    std::shared_ptr<MemoryDefaults> defaults = std::make_shared<MemoryDefaults>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    ProjectStore store{defaults, Keychain(std::make_shared<MemorySecretStore>()), nullptr, clock};
    SettingsStore settings{defaults};
    AppActions actions;
    FakePanelModel model{settings};
    std::map<QUuid, std::shared_ptr<FakeHetznerClient>> clients;

    /// Adds projects to the store (all in view).
    void setProjects(std::vector<Project> projects) {
        store.setProjects(std::move(projects));
        store.setShowsAll(true);
    }

    /// Gives the project a poller that has polled once and holds these servers.
    std::shared_ptr<ProjectPoller> poll(const Project& p, std::vector<fernhold::Server> servers) {
        auto client = std::make_shared<FakeHetznerClient>();
        client->setServers(std::move(servers));
        clients[p.id] = client;
        auto poller = std::make_shared<ProjectPoller>(p.id, fernhold::TokenAccess::readOnly, client,
                                                      nullptr, clock);
        PollContext context;
        context.now = clock->now();
        auto done = poller->refresh(context);
        EXPECT_TRUE(await(done));
        model.setPoller(p.id, poller);
        return poller;
    }
};

}  // namespace corvane::testing
