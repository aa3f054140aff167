/*
 * Keeps the scope, settings, collapsed set and per-project data in memory and hands them back
 * through the model's const getters. Each setter stores its value before it emits changed(), so a
 * directly connected listener that reads back during the signal already sees the new state.
 * Problems, awaited tokens, alerts and agents are fixed at none.
 */
#pragma once

// The server list's read model with chosen values; every setter tells the list.

#include <QUuid>

#include <map>
#include <set>
#include <vector>

#include "corvane/shell/servers/ServerListModel.h"

namespace corvane::testing {

class FakeServerListModel final : public ServerListModel {
public:
    std::vector<Project> scope() const override {
        // Counting happens in a const getter, hence the mutable field; a test that calls scope()
        // itself adds to the count too.
        ++scopeReads;
        return scope_;
    }
    std::set<QUuid> collapsed() const override { return collapsed_; }
    void setCollapsed(std::set<QUuid> collapsed) override {
        collapsed_ = std::move(collapsed);
        Q_EMIT changed();
    }
    AppSettings settings() const override { return settings_; }
    const ProjectData* data(const QUuid& project) const override {
        // Looks up without inserting, so an unknown project gives null. The pointer leads into the
        // map, so a later setData() for that project changes what it points at.
        auto found = data_.find(project);
        return found == data_.end() ? nullptr : &found->second;
    }
    bool hasProblem(const QUuid&) const override { return false; }
    bool awaitingToken(const QUuid&) const override { return false; }
    std::vector<fernhold::FiringAlert> visibleAlerts(const QUuid&) const override { return {}; }
    const fernhold::AgentSnapshot* agent(const QUuid&, std::int64_t) const override {
        return nullptr;
    }

    void setScope(std::vector<Project> scope) {
        scope_ = std::move(scope);
        Q_EMIT changed();
    }
    void setSettings(AppSettings settings) {
        settings_ = std::move(settings);
        Q_EMIT changed();
    }
    void setData(const QUuid& project, ProjectData data) {
        data_[project] = std::move(data);
        Q_EMIT changed();
    }

    /// How often the list asked for the projects in view: once per refresh.
    mutable int scopeReads = 0;

private:
    std::vector<Project> scope_;
    std::set<QUuid> collapsed_;
    AppSettings settings_;
    std::map<QUuid, ProjectData> data_;
};

}  // namespace corvane::testing
