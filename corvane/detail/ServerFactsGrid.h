#pragma once

#include <QWidget>

#include <vector>

class QGridLayout;

namespace corvane {

class AddressTile;
class FactTile;
class ServerPageState;

/// The Details tab's grid of server facts, two equal columns: the facts row by row (Status,
/// Traffic out, IPv4, Alerts, Backups, Firewall, the last action, Protection), and while the
/// project has a cost report, on a row of their own below them, the server's price and its cost
/// this month (both open the project's settings page). Follows the page's server, actions and
/// firewall names, the settings and the project's costs in place. Each tile's object name is its
/// member's name with "Fact" ("statusFact", "lastActionFact", ...).
class ServerFactsGrid final : public QWidget {
    Q_OBJECT

public:
    explicit ServerFactsGrid(ServerPageState& state, QWidget* parent = nullptr);

private:
    /// Reads everything anew; the page's signals call it.
    void refresh();
    /// The tiles above the price and the cost, in reading order.
    std::vector<QWidget*> facts() const;
    void openProjectSettings();

    ServerPageState& state_;
    QGridLayout* grid_;
    FactTile* status_;
    FactTile* traffic_;
    AddressTile* address_;
    FactTile* alerts_;
    FactTile* backups_;
    FactTile* firewall_;
    FactTile* lastAction_;
    FactTile* protection_;
    FactTile* price_;
    FactTile* cost_;
};

}  // namespace corvane
