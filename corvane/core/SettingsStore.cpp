/*
 * Keeps two copies of the settings, the saved one and the one in effect, with an overlay of
 * temporary values between them. Reads use the copy in effect. Edits go through modify or setValue
 * into commit, which separates user changes from overlaid values, writes the defaults if the saved
 * copy differs, and then signals. The per-server setters each change one map entry under serverKey
 * through modify. Setting or dropping an overlay recomputes the copy in effect without writing
 * anything.
 */
#include "corvane/core/SettingsStore.h"

#include <algorithm>
#include <utility>

#include <QThread>

#include "corvane/platform/DefaultsStore.h"

namespace corvane {

namespace {

const char* const settingsKey = "settings";

}

SettingsStore::SettingsStore(std::shared_ptr<DefaultsStore> defaults, QObject* parent)
    : QObject(parent), defaults_(std::move(defaults)) {
    if (auto stored = defaults_->value(settingsKey)) {
        if (auto read = AppSettings::read(*stored)) {
            saved_ = std::move(*read);
        }
    }
    value_ = saved_;
}

void SettingsStore::checkThread() const {
    Q_ASSERT_X(QThread::currentThread() == thread(), "SettingsStore", "used off the main thread");
}

// Expects next to be an edited copy of value_, so an overlaid field in it may hold the temporary
// value. Say compactList is saved as false and overlaid with true: changing another setting leaves
// true in next, and false stays saved. Setting compactList to false differs from value_, so its
// overlay ends; saved_ already holds false, so nothing is written, but value() now gives false.
void SettingsStore::commit(AppSettings next) {
    // An overlaid field keeps its saved value unless this change set it anew.
    AppSettings saved = next;
    if (overlay_.readout) {
        if (next.readout == value_.readout) {
            saved.readout = saved_.readout;
        } else {
            overlay_.readout.reset();
        }
    }
    if (overlay_.compactList) {
        if (next.compactList == value_.compactList) {
            saved.compactList = saved_.compactList;
        } else {
            overlay_.compactList.reset();
        }
    }
    bool differs = saved != saved_;
    // Both copies are updated before the signal, so a slot that calls value() sees the new state.
    saved_ = std::move(saved);
    value_ = overlay_.applied(saved_);
    if (differs) {
        defaults_->setValue(settingsKey, saved_.toJson());
    }
    Q_EMIT changed();
}

void SettingsStore::setOverlay(const SettingsOverlay& overlay) {
    checkThread();
    overlay_ = overlay;
    AppSettings next = overlay_.applied(saved_);
    // An overlay that leaves the settings in effect as they were is still kept, but sends no
    // signal.
    if (next == value_) {
        return;
    }
    value_ = std::move(next);
    Q_EMIT changed();
}

void SettingsStore::restore() {
    setOverlay(SettingsOverlay{});
}

void SettingsStore::setValue(const AppSettings& value) {
    checkThread();
    if (value == value_) {
        return;
    }
    commit(value);
}

void SettingsStore::modify(const std::function<void(AppSettings&)>& change) {
    checkThread();
    // The callback edits a copy, so if it throws, the settings stay as they were.
    AppSettings next = value_;
    change(next);
    commit(std::move(next));
}

void SettingsStore::setRequestedPage(const std::optional<SettingsPage>& page) {
    checkThread();
    if (page == requestedPage_) {
        return;
    }
    requestedPage_ = page;
    Q_EMIT requestedPageChanged();
}

fernhold::RuleConfig SettingsStore::rule(fernhold::RuleKind kind) const {
    for (const auto& entry : value_.alerts.rules) {
        if (entry.kind == kind) {
            return entry;
        }
    }
    // Reached when the stored rules lack the kind. If the defaults lack it too, the result is a
    // default-constructed rule with just its kind set.
    for (const auto& entry : fernhold::RuleConfig::defaults()) {
        if (entry.kind == kind) {
            return entry;
        }
    }
    fernhold::RuleConfig fallback;
    fallback.kind = kind;
    return fallback;
}

void SettingsStore::update(fernhold::RuleKind kind,
                           const std::function<void(fernhold::RuleConfig&)>& change) {
    checkThread();
    const auto& rules = value_.alerts.rules;
    auto found = std::find_if(rules.begin(), rules.end(), [&](const fernhold::RuleConfig& entry) {
        return entry.kind == kind;
    });
    if (found == rules.end()) {
        return;
    }
    // An index, because modify hands the callback a copy of the settings: an iterator into value_
    // would not point into that copy, while the position is the same in both.
    auto index = static_cast<std::size_t>(found - rules.begin());
    modify([&](AppSettings& settings) { change(settings.alerts.rules[index]); });
}

fernhold::ServerAlertOverride SettingsStore::override(const QUuid& project,
                                                      std::int64_t server) const {
    auto found = value_.serverAlerts.find(serverKey(project, server));
    if (found == value_.serverAlerts.end()) {
        return {};
    }
    return found->second;
}

void SettingsStore::setOverride(const fernhold::ServerAlertOverride& value, const QUuid& project,
                                std::int64_t server) {
    std::string key = serverKey(project, server);
    modify([&](AppSettings& settings) {
        // Without an entry, override() answers with a default-constructed record, so global mode
        // needs no storage.
        if (value.mode == fernhold::ServerAlertOverride::Mode::global) {
            settings.serverAlerts.erase(key);
        } else {
            settings.serverAlerts.insert_or_assign(key, value);
        }
    });
}

std::optional<fernhold::Decimal> SettingsStore::price(const QUuid& project,
                                                      std::int64_t server) const {
    auto found = value_.serverPrices.find(serverKey(project, server));
    if (found == value_.serverPrices.end()) {
        return std::nullopt;
    }
    return found->second;
}

void SettingsStore::setPrice(const std::optional<fernhold::Decimal>& price, const QUuid& project,
                             std::int64_t server) {
    std::string key = serverKey(project, server);
    modify([&](AppSettings& settings) {
        if (price && *price > fernhold::Decimal(0)) {
            settings.serverPrices.insert_or_assign(key, *price);
        } else {
            settings.serverPrices.erase(key);
        }
    });
}

std::optional<ServerEnvironment> SettingsStore::environmentChoice(const QUuid& project,
                                                                  std::int64_t server) const {
    auto found = value_.serverEnvironments.find(serverKey(project, server));
    if (found == value_.serverEnvironments.end()) {
        return std::nullopt;
    }
    return found->second;
}

void SettingsStore::setEnvironment(const std::optional<ServerEnvironment>& environment,
                                   const QUuid& project, std::int64_t server) {
    std::string key = serverKey(project, server);
    modify([&](AppSettings& settings) {
        // A stored none overrules the labels when passed to shownEnvironment, while an erased
        // entry lets them decide again.
        if (environment) {
            settings.serverEnvironments.insert_or_assign(key, *environment);
        } else {
            settings.serverEnvironments.erase(key);
        }
    });
}

void SettingsStore::adoptLegacyEnvironment(ServerEnvironment environment, const QUuid& project,
                                           const std::vector<fernhold::Server>& servers) {
    // The additions are collected in a copy first, so many servers cause one signal and at most
    // one save.
    auto choices = value_.serverEnvironments;
    for (const auto& server : servers) {
        if (environmentFromLabels(server.labels)) {
            continue;
        }
        // try_emplace leaves an existing choice alone, so a repeated call with the same servers
        // adds nothing. A server labelled env=qa also gets here, since that value names no known
        // environment.
        choices.try_emplace(serverKey(project, server.id), environment);
    }
    modify([&](AppSettings& settings) { settings.serverEnvironments = std::move(choices); });
}

}  // namespace corvane
