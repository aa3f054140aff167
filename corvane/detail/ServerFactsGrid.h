#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

#include "corvane/kit/Theme.h"

class QAbstractButton;
class QGridLayout;
class QSvgRenderer;

namespace corvane {

class FactLine;
class ServerPageState;
class SymbolView;

/// One fact tile on a rounded card: the title with its symbol (in the accent, semibold, when it
/// has one; else secondary and regular) over the value (13 semibold, one line). Its help shows
/// as the hover tip. A clickable tile reports a click anywhere on it.
class FactTile final : public QWidget {
    Q_OBJECT

public:
    explicit FactTile(QWidget* parent = nullptr);

    /// Changes only what differs, so an open tip stays open across polls.
    void set(const QString& title, const QString& value, const QString& symbol,
             std::optional<ThemeColor> accent, const std::optional<QString>& help);
    void setClickable(bool clickable);

    QString title() const;
    QString value() const;
    QString symbol() const;
    std::optional<ThemeColor> accent() const { return accent_; }
    /// The tip's text; empty without help.
    QString help() const;

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    SymbolView* symbol_;
    FactLine* title_;
    FactLine* value_;
    std::optional<ThemeColor> accent_;
    bool clickable_ = false;
    bool pressed_ = false;
};

/// The eye button's symbol: the drawing at a semibold stroke (3 instead of 2 on its grid of
/// 24), so that at this small size the strokes are dense enough for their ink to stand out from
/// the tile as much as the secondary colour does. The only control on the tile drawn by its
/// symbol alone.
class AddressEyeSymbol final : public QWidget {
    Q_OBJECT

public:
    AddressEyeSymbol(qreal side, QWidget* parent);
    ~AddressEyeSymbol() override;

    /// The symbol's name.
    QString name() const { return name_; }
    void setName(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
    std::unique_ptr<QSvgRenderer> renderer_;
};

/// The IPv4 tile: the address, selectable, masked until the eye button shows it, with the
/// button beside it; "None" and no button without a public IPv4.
class AddressTile final : public QWidget {
    Q_OBJECT

public:
    explicit AddressTile(QWidget* parent = nullptr);

    /// The eye button ("addressEye", its symbol "addressEyeSymbol") shows or hides the address
    /// ("addressValue"); the button's tooltip and accessible name say which.
    void set(const QString& value, bool hasAddress, bool shown);

Q_SIGNALS:
    void toggled();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* value_;
    QAbstractButton* eye_;
    AddressEyeSymbol* eyeSymbol_;
};

/// The Details tab's grid of server facts, two equal columns: Status, Traffic out, IPv4, Alerts,
/// Backups, Firewall, the last action, Protection, and while the project has a cost report the
/// server's price and its cost this month (both open the project's settings page). Follows the
/// page's server, actions and firewall names, the settings and the project's costs in place.
/// The tiles by object name: "statusFact", "trafficFact", "addressFact", "alertsFact",
/// "backupsFact", "firewallFact", "lastActionFact", "protectionFact", "priceFact", "costFact".
class ServerFactsGrid final : public QWidget {
    Q_OBJECT

public:
    explicit ServerFactsGrid(ServerPageState& state, QWidget* parent = nullptr);

    /// The ten tiles in order, the two cost tiles included while hidden.
    std::vector<QWidget*> tiles() const;

    /// Reads everything anew; the page's signals call it.
    void refresh();

private:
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
