// The values that combine the state of several projects for the views. None is stored: each is
// computed from the projects, the settings and the pollers on every read.

#include <QLocale>

#include <algorithm>
#include <array>
#include <utility>

#include "corvane/core/AgentStore.h"
#include "corvane/core/AppSettings.h"
#include "corvane/core/CurrencySymbol.h"
#include "corvane/core/Monitor.h"
#include "corvane/core/Notifier.h"
#include "corvane/core/ProjectPoller.h"
#include "corvane/core/Projects.h"
#include "corvane/core/UptimeStore.h"
#include "corvane/platform/SleepWatcher.h"
#include "fernhold/engine/CostEstimator.h"
#include "fernhold/engine/CostReport.h"
#include "fernhold/engine/Inventory.h"
#include "fernhold/support/Calendar.h"

namespace corvane {

// With last updates at 10:00 and 10:05 in view the answer is 10:00, so the time shown never makes
// an older project look fresher. Projects without a poller, or whose poller has no update yet, are
// passed over and do not turn the result into none.
std::optional<fernhold::Instant> Monitor::lastUpdated() const {
    std::optional<fernhold::Instant> earliest;
    for (const auto& project : store_.scope()) {
        if (auto* poller = this->poller(project.id)) {
            const auto& last = poller->data().lastUpdated;
            if (last && (!earliest || *last < *earliest)) {
                earliest = last;
            }
        }
    }
    return earliest;
}

std::optional<fernhold::RateLimit> Monitor::rateLimit() const {
    std::optional<fernhold::RateLimit> tightest;
    for (const auto& project : store_.scope()) {
        auto* poller = this->poller(project.id);
        if (!poller || !poller->data().rateLimit) {
            continue;
        }
        const auto& reading = *poller->data().rateLimit;
        if (!tightest || reading.usedFraction() > tightest->usedFraction()) {
            tightest = reading;
        }
    }
    return tightest;
}

std::optional<QString> Monitor::problem() const {
    // The size of the scope decides further down whether the text carries the project's name.
    const auto scope = store_.scope();
    for (const auto& project : scope) {
        std::optional<QString> text;
        if (auto* poller = this->poller(project.id)) {
            text = poller->problem();
        } else if (awaitingToken(project.id)) {
            continue;  // loading: the keyring has not answered yet
        } else if (auto unreadable = unreadableTokens_.find(project.id);
                   unreadable != unreadableTokens_.end()) {
            text = QStringLiteral(
                       "The token for this project could not be read from the "
                       "keyring: %1")
                       .arg(unreadable->second);
        } else {
            // Reached once the keyring has answered and no reason is recorded: the token is
            // absent, the whole read failed, or no poller could be made from the token.
            text = missingTokenProblem;
        }
        if (!text) {
            continue;
        }
        // The prefix depends on the number of projects in view, not of those in trouble: with two
        // in view and one failing, its name is still shown.
        if (scope.size() > 1) {
            return QString::fromStdString(project.name) + QStringLiteral(": ") + *text;
        }
        return text;
    }
    return std::nullopt;
}

std::vector<ProjectAlert> Monitor::allAlerts() const {
    std::vector<ProjectAlert> alerts;
    for (const auto& project : store_.projects()) {
        if (auto* poller = this->poller(project.id)) {
            for (auto& alert : poller->visibleAlerts()) {
                // The project travels with its alert because snooze() finds the poller through the
                // project's identity.
                alerts.push_back({project, std::move(alert)});
            }
        }
    }
    // Alerts equal in severity and start keep the order of the stored projects, so the list does
    // not shuffle between two reads.
    std::stable_sort(alerts.begin(), alerts.end(),
                     [](const ProjectAlert& a, const ProjectAlert& b) {
                         if (a.alert.severity != b.alert.severity) {
                             return a.alert.severity > b.alert.severity;
                         }
                         return a.alert.since > b.alert.since;
                     });
    return alerts;
}

void Monitor::snooze(const ProjectAlert& alert) {
    // The poller may have gone since the list with this alert was computed; then nothing happens.
    if (auto* poller = this->poller(alert.project.id)) {
        poller->snooze(alert.alert.id);
    }
}

// This covers all stored projects, not just those in view, so the CPU readout does not change with
// the scope.
std::optional<FleetCPU> Monitor::fleetCPU() const {
    std::vector<double> newest;
    for (const auto& project : store_.projects()) {
        auto* poller = this->poller(project.id);
        if (!poller) {
            continue;
        }
        const ProjectData& data = poller->data();
        for (const auto& server : data.servers) {
            auto metrics = data.metrics.find(server.id);
            if (metrics == data.metrics.end()) {
                continue;
            }
            auto cpu = metrics->second.cpuPercent(server.serverType.cores);
            // A server without metrics or with an empty series is left out rather than counted as
            // 0. Newest samples of 80 and 40 plus a server without any give a mean of 60, not 40.
            if (!cpu.empty()) {
                newest.push_back(cpu.back().value);
            }
        }
    }
    // Without this return the maximum of an empty list would be dereferenced and the mean divided
    // by zero.
    if (newest.empty()) {
        return std::nullopt;
    }
    double sum = 0;
    for (double value : newest) {
        sum += value;
    }
    // Each server weighs the same whatever its cores or project: 90, 30 and 30 give a busiest of
    // 90 and an average of 50.
    return FleetCPU{*std::max_element(newest.begin(), newest.end()),
                    sum / static_cast<double>(newest.size())};
}

QString Monitor::readoutText() const {
    switch (settings_.value().readout) {
        case MenuBarReadout::none:
            return {};
        case MenuBarReadout::cpu:
            if (auto cpu = fleetCPU()) {
                // Rounded to whole percent, so 41.6 shows as 42%. An idle fleet shows 0%, while
                // one without samples shows nothing.
                return QString::asprintf("%.0f%%", cpu->busiest);
            }
            return {};
        case MenuBarReadout::cost:
            if (auto cost = allProjectsCost()) {
                // A total exists only when costReport() had a price list, so the amount is in that
                // list's currency.
                const QString code =
                    pricing_ ? QString::fromStdString(pricing_->currency) : QStringLiteral("EUR");
                // The conversion to double serves the display only; the sums are made in Decimal.
                // The last argument drops the decimals.
                return QLocale().toCurrencyString(cost->monthToDate.toDouble(),
                                                  currencySymbol(code), 0);
            }
            return {};
        case MenuBarReadout::alerts:
            if (auto count = allAlerts().size(); count > 0) {
                return QString::number(count);
            }
            return {};
    }
    return {};
}

std::optional<ProjectsCost> Monitor::allProjectsCost() const {
    const auto& projects = store_.projects();
    // Without this check an empty store would report a cost of zero instead of none.
    if (projects.empty()) {
        return std::nullopt;
    }
    ProjectsCost total;
    for (const auto& project : projects) {
        auto report = costReport(project.id);
        // A partial sum would pass for the whole: 12 for one project and no report for another
        // gives none, not 12.
        if (!report) {
            return std::nullopt;
        }
        total.monthToDate += report->monthToDate();
        total.forecast += report->forecast();
    }
    return total;
}

std::optional<StatusDot> Monitor::menuDot() const {
    bool reported = false;
    bool troubled = false;
    std::optional<fernhold::Severity> highest;
    // Only pollers count here: a project without one, for example with a missing token, does not
    // colour the dot.
    for (const auto& [id, poller] : pollers_) {
        // Such a poller is still waiting for its first result. One whose first poll failed has a
        // problem and does count.
        if (!poller->data().lastUpdated && !poller->problem()) {
            continue;
        }
        reported = true;
        troubled = troubled || poller->problem().has_value();
        for (const auto& alert : poller->visibleAlerts()) {
            // This relies on the severities being declared in rising order.
            if (!highest || alert.severity > *highest) {
                highest = alert.severity;
            }
        }
    }
    if (!reported) {
        return std::nullopt;
    }
    // The order of the checks sets the priority: a critical alert shows red even when another
    // poller has a problem. An empty highest equals no severity, so without trouble it falls
    // through to green.
    if (highest == fernhold::Severity::critical) {
        return StatusDot::red;
    }
    if (troubled || highest == fernhold::Severity::warning) {
        return StatusDot::orange;
    }
    return StatusDot::green;
}

std::optional<fernhold::CostReport> Monitor::costReport(const QUuid& project) const {
    if (!settings_.value().showsCosts || !pricing_) {
        return std::nullopt;
    }
    auto* poller = this->poller(project);
    // Before the first read of the resources the inventory would be empty and would look like a
    // project that costs nothing.
    if (!poller || !poller->data().resourcesFetched) {
        return std::nullopt;
    }
    const ProjectData& data = poller->data();
    fernhold::Inventory inventory;
    inventory.servers = data.servers;
    inventory.volumes = data.volumes;
    inventory.primaryIPs = data.primaryIPs;
    inventory.floatingIPs = data.floatingIPs;
    inventory.loadBalancers = data.loadBalancers;
    // The time comes from the monitor's clock service, so a replaced clock also moves the point in
    // the month that is estimated.
    return costEstimator(project).estimate(inventory, services_.clock->now());
}

fernhold::CostEstimator Monitor::costEstimator(const QUuid& project) const {
    const AppSettings& settings = settings_.value();
    // The price list is passed on even when there is none; costReport() checks for it beforehand,
    // other callers have to do so themselves.
    return fernhold::CostEstimator(pricing_, settings.priceKind,
                                   AppSettings::servers(settings.serverPrices, project),
                                   fernhold::Calendar::utc());
}

}  // namespace corvane
