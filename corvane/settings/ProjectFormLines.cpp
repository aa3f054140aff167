#include "corvane/settings/ProjectForm.h"

#include <QTimer>

#include <algorithm>
#include <map>
#include <span>
#include <utility>
#include <vector>

#include "corvane/core/SettingsStore.h"
#include "corvane/settings/ServerAlertsSection.h"
#include "corvane/settings/ServerEnvironmentsSection.h"
#include "corvane/settings/ServerPriceRow.h"

// The servers' lines of a project's page, built with it or a slice at a time after it, and
// following each poll.

namespace corvane {

void ProjectForm::setServers(std::vector<fernhold::Server> servers) {
    if (servers == servers_) {
        return;  // nothing changed
    }
    // While the lines are still being built, the new list's are built as far as the old's were.
    const bool built = linesBuilt();
    servers_ = std::move(servers);
    showLines(built ? servers_.size()
                    : std::min(servers_.size(), std::max(linesShown_, linesAtOnce)));
}

void ProjectForm::showLines(std::size_t count) {
    if (count == servers_.size()) {
        followPrices(servers_);
        environments_->setServers(servers_);
        alerts_->setServers(servers_);
    } else {
        const std::vector<fernhold::Server> first(servers_.begin(),
                                                  servers_.begin() + static_cast<long>(count));
        followPrices(first);
        environments_->setServers(first);
        alerts_->setServers(first);
    }
    linesShown_ = count;
    askForSlice();
}

void ProjectForm::appendLines(std::size_t count) {
    // The servers' lines so far stay as they are: those of the next servers go after them.
    const std::span<const fernhold::Server> more(servers_.begin() + static_cast<long>(linesShown_),
                                                 servers_.begin() + static_cast<long>(count));
    appendPrices(more);
    environments_->appendServers(more);
    alerts_->appendServers(more);
    linesShown_ = count;
    askForSlice();
}

void ProjectForm::askForSlice() {
    if (!linesBuilt() && !std::exchange(sliceDue_, true)) {
        QTimer::singleShot(0, this, &ProjectForm::buildSlice);
    }
}

void ProjectForm::buildSlice() {
    sliceDue_ = false;
    if (linesBuilt()) {
        return;
    }
    slice_.start();
    appendLines(std::min(servers_.size(), linesShown_ + slice_.count()));
    slice_.finish();
}

void ProjectForm::followPrices(const std::vector<fernhold::Server>& servers) {
    std::map<std::int64_t, ServerPriceRow*> kept;
    std::vector<std::int64_t> order;
    std::vector<QWidget*> rows;
    order.reserve(servers.size());
    rows.reserve(servers.size());
    for (const auto& server : servers) {
        if (kept.count(server.id) != 0) {
            continue;  // a number listed twice keeps one line
        }
        ServerPriceRow* row = nullptr;
        if (auto found = prices_.find(server.id); found != prices_.end()) {
            row = found->second;
            prices_.erase(found);
            row->setServer(server);
        } else if (settings_) {
            row = new ServerPriceRow(project_, server, *settings_);
            row->setObjectName(QStringLiteral("priceRow%1").arg(server.id));
            if (!settings_->value().showsCosts) {
                row->hide();  // shown, it would be a window of its own until placed
            }
        } else {
            continue;
        }
        kept.emplace(server.id, row);
        order.push_back(server.id);
        rows.push_back(row);
    }
    for (auto& [id, row] : prices_) {
        costs_->removeRow(row);
    }
    prices_ = std::move(kept);
    priceOrder_ = std::move(order);
    // After the budget and the costs-off text.
    placeServerRows(*costs_, 2, rows);
}

void ProjectForm::appendPrices(std::span<const fernhold::Server> servers) {
    if (!settings_) {
        return;
    }
    QList<QWidget*> rows;
    for (const auto& server : servers) {
        if (prices_.count(server.id) != 0) {
            continue;  // a number listed twice keeps one line
        }
        auto* row = new ServerPriceRow(project_, server, *settings_);
        row->setObjectName(QStringLiteral("priceRow%1").arg(server.id));
        if (!settings_->value().showsCosts) {
            row->hide();
        }
        prices_.emplace(server.id, row);
        priceOrder_.push_back(server.id);
        rows << row;
    }
    costs_->appendRows(rows);
}

}  // namespace corvane
