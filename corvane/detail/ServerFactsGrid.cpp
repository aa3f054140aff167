/*
 * Builds the tiles of a server page's facts and fills them from the page's state. The constructor
 * creates and places the tiles, connects the signals and calls refresh() once; after that each
 * connected signal of ServerPageState leads back to refresh(), which writes the tiles anew from
 * the state and its model. The grid keeps no copy of the data: a click on the address changes the
 * state, and the state's signal brings the new value back here. Texts that depend on the data come
 * from the serverfacts functions.
 */
#include "corvane/detail/ServerFactsGrid.h"

#include <QGridLayout>

#include "corvane/core/SettingsPage.h"
#include "corvane/detail/AddressTile.h"
#include "corvane/detail/FactTile.h"
#include "corvane/detail/ServerFacts.h"
#include "corvane/detail/ServerPageModel.h"
#include "corvane/detail/ServerPageState.h"

namespace corvane {

ServerFactsGrid::ServerFactsGrid(ServerPageState& state, QWidget* parent)
    : QWidget(parent), state_(state) {
    setObjectName(QStringLiteral("factsGrid"));
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(8);
    grid_->setVerticalSpacing(8);
    // Equal stretch factors share the spare width evenly between the columns, and the minimum
    // keeps either of them from closing up entirely.
    for (int column : {0, 1}) {
        grid_->setColumnStretch(column, 1);
        grid_->setColumnMinimumWidth(column, 10);
    }

    // The grid is the tile's parent, so Qt deletes the tile together with it.
    const auto fact = [this](const char* name) {
        auto* tile = new FactTile(this);
        tile->setObjectName(QString::fromLatin1(name));
        return tile;
    };
    status_ = fact("statusFact");
    traffic_ = fact("trafficFact");
    address_ = new AddressTile(this);
    address_->setObjectName(QStringLiteral("addressFact"));
    alerts_ = fact("alertsFact");
    backups_ = fact("backupsFact");
    firewall_ = fact("firewallFact");
    lastAction_ = fact("lastActionFact");
    protection_ = fact("protectionFact");
    price_ = fact("priceFact");
    cost_ = fact("costFact");
    // The facts fill the two columns row by row; the price and the cost share the row below the
    // last fact, so a fact added to the list moves neither of them off their row.
    const std::vector<QWidget*> shown = facts();
    // With eight facts, i = 4 goes to row 2, column 0, and the last one, i = 7, to row 3, column
    // 1.
    for (std::size_t i = 0; i < shown.size(); ++i) {
        grid_->addWidget(shown[i], static_cast<int>(i / 2), static_cast<int>(i % 2));
    }
    // Rounding up gives the first row without a fact: eight facts fill rows 0 to 3 and (8 + 1) / 2
    // is 4; a ninth would stand alone in row 4 and move this to 5.
    const int priceRow = static_cast<int>((shown.size() + 1) / 2);
    grid_->addWidget(price_, priceRow, 0);
    grid_->addWidget(cost_, priceRow, 1);
    for (FactTile* clickable : {price_, cost_}) {
        clickable->setClickable(true);
        connect(clickable, &FactTile::clicked, this, &ServerFactsGrid::openProjectSettings);
    }
    // The tile is not touched here: setShowsIP() emits showsIPChanged(), and refresh() then hands
    // the new value to the tile.
    connect(address_, &AddressTile::toggled, this,
            [this] { state_.setShowsIP(!state_.showsIP()); });

    // The signals carry no values, so one slot serves them all. projectDataChanged() matters
    // beside serverChanged() because a completed poll with an equal server record must still move
    // on the texts that depend on the current time.
    for (auto signal : {&ServerPageState::serverChanged, &ServerPageState::actionsChanged,
                        &ServerPageState::firewallsChanged, &ServerPageState::showsIPChanged,
                        &ServerPageState::projectDataChanged}) {
        connect(&state_, signal, this, &ServerFactsGrid::refresh);
    }
    connect(&state_, &ServerPageState::settingsChanged, this, &ServerFactsGrid::refresh);
    connect(&state_, &ServerPageState::costsChanged, this, &ServerFactsGrid::refresh);
    // Nothing has been emitted to this grid yet, so without this call the tiles would stay
    // unfilled until the first change.
    refresh();
}

std::vector<QWidget*> ServerFactsGrid::facts() const {
    return {status_, traffic_, address_, alerts_, backups_, firewall_, lastAction_, protection_};
}

void ServerFactsGrid::refresh() {
    using fernhold::ServerStatus;
    ServerPageModel& model = state_.model();
    const fernhold::Server& server = state_.server();
    // Read once, so that the status, its help and the last action's title are all reckoned from
    // the same moment.
    const fernhold::Instant now = model.now();
    const QUuid& project = state_.project().id;

    // The loaded flag goes along with the list because an empty list alone does not tell "not
    // loaded yet" from "no actions".
    const std::optional<serverfacts::Since> since =
        serverfacts::stateSince(server, state_.actions(), state_.actionsLoaded());
    status_->set(
        QStringLiteral("Status"), serverfacts::statusText(server.status, since, now),
        QStringLiteral("power"),
        server.status == ServerStatus::running ? std::optional(ThemeColor::green) : std::nullopt,
        serverfacts::statusHelp(server.status, since, now));
    traffic_->set(QStringLiteral("Traffic out"), serverfacts::trafficText(server),
                  QStringLiteral("arrow.up.arrow.down"), std::nullopt, std::nullopt);
    address_->set(serverfacts::addressText(server, state_.showsIP()),
                  server.publicNet.ipv4.has_value(), state_.showsIP());
    const auto mode = state_.alertOverride().mode;
    alerts_->set(QStringLiteral("Alerts"), serverfacts::alertText(mode),
                 serverfacts::alertSymbol(mode), std::nullopt, std::nullopt);
    backups_->set(QStringLiteral("Backups"), serverfacts::backupsText(server),
                  QStringLiteral("clock.arrow.circlepath"), std::nullopt, std::nullopt);
    firewall_->set(QStringLiteral("Firewall"),
                   serverfacts::firewallText(server, state_.firewalls()),
                   QStringLiteral("shield.lefthalf.filled"), std::nullopt, std::nullopt);
    lastAction_->set(serverfacts::lastActionTitle(state_.actions(), now),
                     serverfacts::lastActionText(state_.actions()), QStringLiteral("bolt"),
                     std::nullopt, std::nullopt);
    const serverfacts::Protection locks = serverfacts::protection(server.protection);
    protection_->set(QStringLiteral("Protection"), locks.text, QStringLiteral("lock"),
                     locks.accent ? std::optional(ThemeColor::green) : std::nullopt, std::nullopt);

    // The price and the cost both need the report. Without one the two tiles keep their former
    // contents and are hidden below; when a report returns they are filled before they are shown.
    const std::optional<fernhold::CostReport> report = model.costReport(project);
    if (report) {
        const serverfacts::Price price =
            serverfacts::price(server, model.costEstimator(project), *report);
        price_->set(price.title, price.value, QStringLiteral("banknote"), std::nullopt, price.help);
        cost_->set(QStringLiteral("Cost this month"), serverfacts::costText(*report, server.id),
                   QStringLiteral("banknote"), std::nullopt, serverfacts::costHelp);
    }
    price_->setVisible(report.has_value());
    cost_->setVisible(report.has_value());
}

void ServerFactsGrid::openProjectSettings() {
    state_.model().openSettings(SettingsPage::project(state_.project().id));
}

}  // namespace corvane
