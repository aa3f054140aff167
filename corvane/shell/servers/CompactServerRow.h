#pragma once

#include <QRectF>
#include <QString>

#include <optional>

#include "corvane/core/ServerEnvironment.h"
#include "corvane/kit/RowButtonStyle.h"
#include "corvane/kit/Theme.h"
#include "corvane/shell/servers/ServerRow.h"

namespace corvane {

class RollingLabel;

/// Where the parts of a compact row lie.
struct CompactServerRowGeometry {
    QRectF dot;
    QRectF name;
    QRectF badge;
    QRectF figure;
    QRectF track;
    QRectF detail;
    QRectF rate;
    QRectF traffic;
    qreal height = 0;
};

/// The dense row of one server, the list's default form: the name line with a CPU figure, a thin
/// CPU bar coloured against the user's CPU alert threshold, and a line with type, place, the
/// outgoing rate and, once half the traffic allowance is used, the share used.
///
/// Like the detailed row it shows a plain `Look`; an equal look changes nothing. Object names of
/// the figures: "cpuFigure" (on the name line) and "rateFigure".
class CompactServerRow : public LaidOutServerRow<CompactServerRowGeometry> {
    Q_OBJECT

public:
    struct Look {
        QString name;
        ThemeColor statusColor = ThemeColor::off;
        /// The dot's accessible text, as the detailed row has it.
        QString statusLabel;
        ServerEnvironment environment = ServerEnvironment::none;
        /// The CPU figure, or the status for a server that is not running.
        QString figure;
        /// What the figure is, heard before it: "CPU" for the CPU figure, none for the status
        /// (heard once, as the dot's label).
        QString figureTitle;
        ThemeColor figureColor = ThemeColor::green;
        /// The filled share of the CPU bar (0 to 1); absent: the track alone.
        std::optional<double> bar;
        ThemeColor barColor = ThemeColor::green;
        /// The server type's name upper-cased and the place.
        QString detail;
        /// The outgoing rate of a running server, "2 KB/s", drawn after an upward arrow; absent
        /// otherwise.
        std::optional<QString> rate;
        /// The share of the traffic allowance used, "73%", from half the allowance on, drawn as
        /// "· 73% traffic"; absent below.
        std::optional<QString> traffic;
        ThemeColor trafficColor = ThemeColor::secondary;
        bool showsDivider = false;
        friend bool operator==(const Look&, const Look&) = default;
    };

    static Look look(const ServerRowInput& input);

    explicit CompactServerRow(QWidget* parent = nullptr);

    /// Shows the look; an equal look changes nothing. True when something changed.
    bool setLook(const Look& look);

    /// Where the CPU bar's track and its fill are drawn (the fill is empty without one).
    QRectF barTrackRect() const;
    QRectF barFillRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    /// The rate as drawn: "↑ 2 KB/s".
    static QString drawnRate(const QString& rate);
    /// The traffic share as drawn: "· 73% traffic".
    static QString drawnTraffic(const QString& share);
    /// What a screen reader hears of a row with this look: each fact once, each figure after its
    /// title, in the order the row shows them ("Off, db, PROD, CX22 · DE Falkenstein, Traffic this
    /// period, 73%").
    static QString spoken(const Look& look);
    /// The traffic share and its colour, or none below half the allowance.
    static std::optional<std::pair<QString, ThemeColor>> traffic(const fernhold::Server& server);
    /// Red above the threshold, orange above three quarters of it, else green; 85 stands in for
    /// an absent threshold, and an absent CPU value is green.
    static ThemeColor barColor(std::optional<double> cpu, std::optional<double> threshold);
    CompactServerRowGeometry computeGeometry() const override;
    void place() override;
    void applyColors() override;

    Look look_;
    qreal trafficWidth_ = 0;
    RollingLabel* figure_;
    RollingLabel* rate_;
};

}  // namespace corvane
