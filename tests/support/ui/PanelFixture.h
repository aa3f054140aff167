#pragma once

// A panel over stand-ins: projects in a store without a keyring, pollers over fake provider
// clients, and a panel model whose lock, problem, last update and rate limit the test sets.

#include <QApplication>
#include <QUuid>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "corvane/core/Keychain.h"
#include "corvane/core/ProjectPoller.h"
#include "corvane/core/Projects.h"
#include "corvane/core/SettingsStore.h"
#include "corvane/kit/AppActions.h"
#include "corvane/shell/panel/PanelModel.h"
#include "support/core/FakeHetznerClient.h"
#include "support/core/Fakes.h"
#include "support/ui/ProjectFixture.h"

namespace corvane::testing {

/// A panel model over a real project store and settings store (the test changes them as the user
/// would), pollers the test hands it, and a lock, problem, last update and rate limit the test
/// sets. Like the monitor's adapter it announces a change of the projects, the selection and the
/// scope but not of the collapsed sections, and a poll's start or end only when it changes
/// whether a project in view is being polled.
class FakePanelModel final : public PanelModel {
public:
    FakePanelModel(ProjectStore& store, SettingsStore& settings)
        : store_(store), settings_(settings) {
        connect(&store_, &ProjectStore::projectsChanged, this, &FakePanelModel::announce);
        connect(&store_, &ProjectStore::selectedIDChanged, this, &FakePanelModel::announce);
        connect(&store_, &ProjectStore::showsAllChanged, this, &FakePanelModel::announce);
        connect(&settings_, &SettingsStore::changed, this, &FakePanelModel::announce);
    }

    bool locked() const override { return locked_; }
    std::vector<Project> projects() const override { return store_.projects(); }
    std::vector<Project> scope() const override { return store_.scope(); }
    std::optional<QUuid> selectedID() const override { return store_.selectedID(); }
    bool showsAll() const override { return store_.showsAll(); }
    std::optional<QString> problem() const override { return problem_; }
    std::optional<fernhold::Instant> lastUpdated() const override { return lastUpdated_; }
    std::optional<fernhold::RateLimit> rateLimit() const override {
        ++rateLimitReads;
        return rateLimit_;
    }
    bool polling() const override {
        for (const Project& p : store_.scope()) {
            if (const ProjectPoller* poller = this->poller(p.id); poller && poller->isLoading()) {
                return true;
            }
        }
        return false;
    }
    std::vector<fernhold::Server> servers(const QUuid& project) const override {
        const ProjectPoller* poller = this->poller(project);
        return poller == nullptr ? std::vector<fernhold::Server>{} : poller->data().servers;
    }
    AppSettings settings() const override { return settings_.value(); }
    void refreshNow() override { ++refreshNowCalls; }
    void refreshIfStale() override { ++refreshIfStaleCalls; }
    void chooseProject(const std::optional<QUuid>& project) override {
        if (project) {
            store_.setSelectedID(*project);
            store_.setShowsAll(false);
        } else {
            store_.setShowsAll(true);
        }
    }
    void setCompactList(bool compact) override {
        settings_.modify([compact](AppSettings& s) { s.compactList = compact; });
    }

    /// The project's poller the test handed over; null when there is none.
    ProjectPoller* poller(const QUuid& project) const {
        auto it = pollers_.find(project);
        return it == pollers_.end() ? nullptr : it->second.get();
    }

    void setLocked(bool on) {
        locked_ = on;
        announce();
    }
    void setProblem(std::optional<QString> text) {
        problem_ = std::move(text);
        announce();
    }
    void setLastUpdated(std::optional<fernhold::Instant> at) {
        lastUpdated_ = at;
        announce();
    }
    void setRateLimit(std::optional<fernhold::RateLimit> reading) {
        rateLimit_ = reading;
        announce();
    }
    void setPoller(const QUuid& project, std::shared_ptr<ProjectPoller> poller) {
        if (poller) {
            connect(poller.get(), &ProjectPoller::changed, this, &FakePanelModel::announce);
            connect(poller.get(), &ProjectPoller::loadingChanged, this, [this] {
                if (polling() != polling_) {
                    announce();
                }
            });
            pollers_[project] = std::move(poller);
        } else {
            pollers_.erase(project);
        }
        announce();
    }

    int refreshNowCalls = 0;
    int refreshIfStaleCalls = 0;
    /// How often the rate limit was read: the panel reads it once in every refresh.
    mutable int rateLimitReads = 0;

private:
    void announce() {
        polling_ = polling();
        Q_EMIT changed();
    }

    ProjectStore& store_;
    SettingsStore& settings_;
    bool locked_ = false;
    bool polling_ = false;
    std::optional<QString> problem_;
    std::optional<fernhold::Instant> lastUpdated_;
    std::optional<fernhold::RateLimit> rateLimit_;
    std::map<QUuid, std::shared_ptr<ProjectPoller>> pollers_;
};

/// Stores, hub and model of one panel.
struct PanelWorld {
    std::shared_ptr<MemoryDefaults> defaults = std::make_shared<MemoryDefaults>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    ProjectStore store{defaults, Keychain(std::make_shared<MemorySecretStore>()), nullptr, clock};
    SettingsStore settings{defaults};
    AppActions actions;
    FakePanelModel model{store, settings};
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
