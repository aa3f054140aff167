#pragma once

#include <QColor>
#include <QFontMetricsF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "corvane/core/ServerEnvironment.h"
#include "corvane/kit/RowButtonStyle.h"
#include "corvane/kit/RowFacts.h"
#include "corvane/kit/Theme.h"
#include "corvane/kit/WidthCached.h"
#include "fernhold/agent/AgentSnapshot.h"
#include "fernhold/engine/FiringAlert.h"
#include "fernhold/engine/Severity.h"
#include "fernhold/models/Metrics.h"
#include "fernhold/models/Server.h"

class QLabel;
class QPainter;

namespace corvane {

class EnvironmentBadge;
class RollingLabel;

/// What the server list hands one row. The pointers refer to the list's source data and are only
/// read while a look is computed from them; the server must be set, the others may be null.
struct ServerRowInput {
    const fernhold::Server* server = nullptr;
    /// The environment the badge shows.
    ServerEnvironment environment = ServerEnvironment::none;
    /// The server's metrics of the last poll; null when none were fetched.
    const fernhold::ServerMetrics* metrics = nullptr;
    /// The alert the list assigns to the server; null when none.
    const fernhold::FiringAlert* alert = nullptr;
    /// A divider line lies over the row's bottom edge.
    bool showsDivider = false;
    /// The latest agent snapshot (detailed rows only); null when there is none.
    const fernhold::AgentSnapshot* agent = nullptr;
    /// The CPU threshold in percent of the sustained-CPU rule in force for the server (compact
    /// rows only); absent when that rule is off.
    std::optional<double> threshold;
};

/// Derivations of the server rows' input, shared by both row forms.
namespace rowfacts {
/// The newest CPU value; absent without metrics or points.
std::optional<double> lastCPU(const ServerRowInput& input);
}  // namespace rowfacts

/// What both row forms share: the status dot and name line, an environment badge made on first
/// need, a height measured from the look, and re-placing and re-colouring the child widgets on
/// resize and palette change.
class ServerRowBase : public RowButton {
    Q_OBJECT

public:
    QSize sizeHint() const override;

protected:
    EnvironmentBadge* badge() const { return badge_; }
    explicit ServerRowBase(QWidget* parent);

    /// Shows the environment; the badge is made the first time one is shown.
    void showEnvironment(ServerEnvironment environment);
    /// Measures the name in its font.
    void showName(const QString& name, const QFont& font);
    /// The badge's size; empty without a badge or while it shows no environment.
    QSizeF badgeSize() const;
    /// After a new look: re-measures the height (asking for a new layout when it changed),
    /// re-places the child widgets and repaints.
    void relayout();
    /// Paints the status dot.
    static void paintDot(QPainter& painter, const QRectF& dot, ThemeColor color);
    /// What a screen reader hears of a row, which is one element, in either form: the status
    /// dot's label first ("Running, alert"), the name as it is (user text, never rich text nor a
    /// mnemonic), the environment's badge, then `shown`, what the row shows after them in its
    /// order, each figure after its title and no fact the parts before have said.
    static QString spokenRow(const QString& statusLabel, const QString& name,
                             ServerEnvironment environment, const QStringList& shown);
    /// Gives the row the words a screen reader hears of it (`spokenRow`), read as it asks: new
    /// words are told only while the row has the keyboard, or as it takes it
    /// (`declaredaccess::setName`), so that a poll or a search that changes sixty rows floods no
    /// screen reader with them.
    void speak(const QString& spoken);
    /// Keeps a figure label of the row from telling each new value on its own.
    static void quietFigure(QLabel* figure);

    /// Sets the child widgets' geometry for the current width.
    virtual void place() = 0;
    /// Gives the child widgets their colours from the look and the palette.
    virtual void applyColors() = 0;
    /// The height the current look needs.
    virtual int measureHeight() const = 0;

    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

    int height_ = 0;
    qreal nameWidth_ = 0;

private:
    EnvironmentBadge* badge_ = nullptr;
};

/// A row form whose parts lie where its `Geometry` says, a struct that holds the row's `height`
/// among them. The geometry is computed for the current width and look and kept until either
/// changes.
template <class Geometry>
class LaidOutServerRow : public ServerRowBase {
protected:
    using ServerRowBase::ServerRowBase;

    /// The geometry, computed again only after a new look or at a new width.
    const Geometry& geometry() const {
        return geometry_.get(width(), [this] { return computeGeometry(); });
    }
    /// A new look: the geometry is computed again at its next use.
    void forgetGeometry() { geometry_.clear(); }
    /// Where everything lies for the current width and look.
    virtual Geometry computeGeometry() const = 0;

    int measureHeight() const final {
        // The height does not depend on the width.
        return static_cast<int>(std::ceil(geometry().height));
    }

private:
    mutable WidthCached<Geometry> geometry_;
};

/// Where the parts of a detailed row lie.
struct ServerRowGeometry {
    QRectF dot;
    QRectF name;
    QRectF badge;
    QRectF meta;
    QRectF chevron;
    std::array<QRectF, 3> captions;
    std::array<QRectF, 3> values;
    QRectF spark;
    QRectF trafficCaption;
    QRectF trafficBar;
    qreal height = 0;
};

/// The detailed row of one server in the panel's list: status dot, name, environment badge, type,
/// place and state; the CPU figure with a sparkline of the last hour; two further figures (memory
/// and fullest disk while the agent reports, else disk operations and outgoing rate); and, for a
/// server with a traffic allowance, a bar of the traffic used this billing period.
///
/// The row shows a `Look`, a plain value computed from its input; giving it an equal look again
/// changes nothing, so the list can hand every row its look on every poll. Object names of the
/// figures: "cpuFigure", "secondFigure", "thirdFigure".
class ServerRow : public LaidOutServerRow<ServerRowGeometry> {
    Q_OBJECT

public:
    /// A captioned figure of the metrics line.
    struct Figure {
        QString title;
        QString value;
        bool warn = false;
        friend bool operator==(const Figure&, const Figure&) = default;
    };

    /// The outgoing-traffic bar.
    struct Traffic {
        /// Outgoing bytes over the allowance: "1.2 TB / 20 TB".
        QString text;
        /// The used share, at most 1.
        double fraction = 0;
        ThemeColor fill = ThemeColor::green;
        friend bool operator==(const Traffic&, const Traffic&) = default;
    };

    /// The meta line in its parts, so that a narrow row can shorten the least important first.
    struct MetaParts {
        QString type;     ///< "CAX21"
        QString country;  ///< the flag, or the country code where flags cannot be drawn
        QString where;    ///< "Falkenstein"
        QString status;   ///< "Off"; empty while running
        friend bool operator==(const MetaParts&, const MetaParts&) = default;
    };

    struct Look {
        QString name;
        ThemeColor statusColor = ThemeColor::off;
        /// "Running", "Running, alert", "Off", "Starting"...: the dot's accessible text.
        QString statusLabel;
        ServerEnvironment environment = ServerEnvironment::none;
        QString meta;
        MetaParts metaParts;
        QString cpu;
        ThemeColor cpuColor = ThemeColor::text;
        /// The sparkline's values, already smoothed.
        std::vector<double> spark;
        /// Absent: the accent colour.
        std::optional<ThemeColor> sparkColor;
        Figure second;
        Figure third;
        std::optional<Traffic> traffic;
        bool showsDivider = false;
        friend bool operator==(const Look&, const Look&) = default;
    };

    static Look look(const ServerRowInput& input);
    static QString statusLabel(fernhold::ServerStatus status, bool alerting);
    /// The meta line that fits `width`: the whole line; else the city shortened, then dropped
    /// with its country; then the type shortened; the status stays to the last.
    static QString fitMeta(const MetaParts& parts, const QFontMetricsF& metrics, qreal width);
    static std::optional<Traffic> traffic(const fernhold::Server& server);

    explicit ServerRow(QWidget* parent = nullptr);

    /// Shows the look; an equal look changes nothing. True when something changed.
    bool setLook(const Look& look);

    /// Where the sparkline is drawn.
    QRectF sparkRect() const;
    /// Where the traffic bar's track is drawn; empty without a traffic block.
    QRectF trafficBarRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    /// What a screen reader hears of a row with this look: each fact once, each figure after its
    /// title, in the order the row shows them. The status the meta line ends with, and a CPU figure
    /// that only repeats it, are the dot's label, heard first.
    static QString spoken(const Look& look);
    static QString meta(const fernhold::Server& server, bool alerting);
    static std::pair<Figure, Figure> figures(const ServerRowInput& input);
    static std::optional<ThemeColor> sparkColor(fernhold::ServerStatus status,
                                                std::optional<double> cpu);
    static ThemeColor cpuColor(fernhold::ServerStatus status, std::optional<double> cpu);
    static MetaParts metaParts(const fernhold::Server& server, bool alerting);

    ServerRowGeometry computeGeometry() const override;
    void place() override;
    void applyColors() override;

    Look look_;
    qreal metaWidth_ = 0;
    RollingLabel* cpu_;
    RollingLabel* second_;
    RollingLabel* third_;
};

}  // namespace corvane
