/*
 * Boils a server's state down to a plain look, then lays that look out on three lines and paints
 * it. A changed look drops the held geometry, refreshes the two figure labels, the measured widths
 * and the spoken text, and places the parts again. The CPU figure and the rate are child labels;
 * the dot, name, bar, detail and traffic share are painted here. Placing and painting read the
 * same geometry, so the two stay aligned.
 */
#include "corvane/shell/servers/CompactServerRow.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <utility>

#include "corvane/kit/EnvironmentBadge.h"
#include "corvane/kit/Format.h"
#include "corvane/kit/OpenTrace.h"
#include "corvane/kit/RollingLabel.h"
#include "corvane/kit/Surface.h"
#include "corvane/kit/UsageColors.h"
#include "corvane/kit/access/HeardValue.h"

namespace corvane {

using fernhold::ServerStatus;
using namespace rowpaint;

// Both limits are exclusive: with a threshold of 80, a CPU value of 80 is orange and 60 is still
// green.
ThemeColor CompactServerRow::barColor(std::optional<double> cpu, std::optional<double> threshold) {
    if (!cpu) {
        return ThemeColor::green;
    }
    const double limit = threshold.value_or(usage::busyCPU);
    if (*cpu > limit) {
        return ThemeColor::red;
    }
    if (*cpu > 0.75 * limit) {
        return ThemeColor::orange;
    }
    return ThemeColor::green;
}

std::optional<std::pair<QString, ThemeColor>> CompactServerRow::traffic(
    const fernhold::Server& server) {
    const std::optional<double> used = server.trafficFraction();
    if (!used || *used < 0.5) {
        return std::nullopt;
    }
    // Cut, not rounded, so the share never reads higher than it is: 0.999 gives 99%. The colour
    // goes by the uncut share, so 0.805 reads 80% and is already orange.
    const auto whole = static_cast<long long>(std::trunc(*used * 100));
    return std::make_pair(QStringLiteral("%1%").arg(whole),
                          *used > 0.8 ? ThemeColor::orange : ThemeColor::secondary);
}

CompactServerRow::Look CompactServerRow::look(const ServerRowInput& input) {
    // The input's server must be set, as it is read without a check; the alert may be null.
    const fernhold::Server& server = *input.server;
    const bool running = server.status == ServerStatus::running;
    const std::optional<double> cpu = rowfacts::lastCPU(input);

    Look out;
    out.name = QString::fromStdString(server.name);
    out.statusColor = rowfacts::statusColor(server.status, input.alert);
    out.statusLabel = ServerRow::statusLabel(server.status, input.alert != nullptr);
    out.environment = input.environment;
    out.barColor = barColor(cpu, input.threshold);
    // The status takes the figure's place and leaves the title empty, which is how spoken() knows
    // to pass over it.
    if (!running) {
        out.figure = rowfacts::capitalizedStatus(server.status);
        out.figureColor = ThemeColor::off;
    } else {
        out.figure = cpu ? rowfacts::percent(*cpu) : QStringLiteral("-");
        out.figureTitle = QStringLiteral("CPU");
        out.figureColor = out.barColor;
    }
    // The bar stops at full while the figure keeps the real value: a CPU value of 250 fills the
    // bar once. A running server without a value has no fill and shows "-".
    if (running && cpu) {
        out.bar = std::clamp(*cpu / 100, 0.0, 1.0);
    }
    out.detail = rowfacts::typeAndPlace(server);
    if (running) {
        out.rate = Format::rate(
            rowfacts::lastValue(input.metrics, fernhold::MetricSeries::networkBandwidthOut));
    }
    // Asked whatever the status, so a server that is off still shows the share it has used.
    if (auto used = traffic(server)) {
        out.traffic = used->first;
        out.trafficColor = used->second;
    }
    out.showsDivider = input.showsDivider;
    return out;
}

QString CompactServerRow::drawnRate(const QString& rate) {
    return QStringLiteral("↑ ") + rate;
}

// Measuring in setLook and painting both take their words from here, so the room kept fits the
// text drawn.
QString CompactServerRow::drawnTraffic(const QString& share) {
    return QStringLiteral("· ") + share + QStringLiteral(" traffic");
}

QString CompactServerRow::spoken(const Look& look) {
    // The arrow and the dot before the traffic are drawn marks: a title says what each figure is,
    // the same title the detailed row shows above it.
    QStringList shown;
    // A server that is not running shows its status in the CPU figure's place: the dot's label
    // has said it.
    if (!look.figureTitle.isEmpty()) {
        shown << look.figureTitle << access::heardValue(look.figure);
    }
    shown << look.detail;
    if (look.rate) {
        shown << QStringLiteral("Net out") << access::heardValue(*look.rate);
    }
    if (look.traffic) {
        shown << QStringLiteral("Traffic this period") << *look.traffic;
    }
    return spokenRow(look.statusLabel, look.name, look.environment, shown);
}

// ---- The widget ----

namespace {

constexpr qreal compactSideInset = 16;
constexpr qreal compactVerticalInset = 9;
constexpr qreal compactLineSpacing = 5;
constexpr qreal barHeight = 4;

const QFont& compactNameFont() {
    return rowFont(13, QFont::DemiBold);
}
const QFont& detailFont() {
    return rowFont(11, QFont::Normal);
}

}  // namespace

// Fixed parts are placed first and the texts that can give way, name and detail, get what is left,
// down to nothing in a narrow row.
CompactServerRowGeometry CompactServerRow::computeGeometry() const {
    const QSizeF badgeSize = this->badgeSize();
    const qreal figureWidth = figure_->sizeHint().width();
    CompactServerRowGeometry g;
    const qreal contentWidth = std::max<qreal>(width() - 2 * compactSideInset, 0);
    const qreal x0 = compactSideInset;
    const qreal right = x0 + contentWidth;
    qreal y = compactVerticalInset;

    const qreal line1 = std::max({lineHeight(compactNameFont()), badgeSize.height(), qreal(7)});
    const qreal mid = y + line1 / 2;
    g.dot = QRectF(x0, mid - 3.5, 7, 7);
    g.figure = QRectF(right - figureWidth, y, figureWidth, line1);
    const qreal nameStart = g.dot.right() + 7;
    const qreal badgeRoom = badgeSize.width() > 0 ? badgeSize.width() + 7 : 0;
    // The gaps are 8 before the figure and 7 more beside the name. At width 320 with a figure 30
    // wide, the figure starts at 274 and the name at 30, leaving it 229, or 182 with a badge 40
    // wide.
    const qreal nameRoom = std::max<qreal>(g.figure.left() - 8 - 7 - badgeRoom - nameStart, 0);
    // A short name takes only its measured width, so the badge follows the text directly.
    g.name = QRectF(nameStart, y, std::min(nameWidth_, nameRoom), line1);
    if (badgeSize.width() > 0) {
        g.badge = QRectF(g.name.right() + 7, mid - badgeSize.height() / 2, badgeSize.width(),
                         badgeSize.height());
    }
    y += line1 + compactLineSpacing;

    g.track = QRectF(x0, y, contentWidth, barHeight);
    y += barHeight + compactLineSpacing;

    const qreal line3 = lineHeight(detailFont());
    // This line fills from the right, x being the edge still free. At width 320, traffic 80 wide
    // starts at 224, a rate 60 wide at 160, and the detail keeps 132. Without traffic the rate
    // moves to the right edge.
    qreal x = right;
    if (look_.traffic) {
        g.traffic = QRectF(x - trafficWidth_, y, trafficWidth_, line3);
        x = g.traffic.left() - 4;
    }
    if (look_.rate) {
        const qreal rateWidth = rate_->sizeHint().width();
        g.rate = QRectF(x - rateWidth, y, rateWidth, line3);
        x = g.rate.left() - 4;
    }
    g.detail = QRectF(x0, y, std::max<qreal>(x - 8 - x0, 0), line3);
    y += line3;
    // The height comes from the fonts, the badge and fixed insets, never from the row's width.
    g.height = y + compactVerticalInset;
    return g;
}

CompactServerRow::CompactServerRow(QWidget* parent)
    : LaidOutServerRow(parent), figure_(new RollingLabel(this)), rate_(new RollingLabel(this)) {
    figure_->setObjectName(QStringLiteral("cpuFigure"));
    rate_->setObjectName(QStringLiteral("rateFigure"));
    figure_->setFont(compactNameFont());
    rate_->setFont(detailFont());
    for (RollingLabel* label : {figure_, rate_}) {
        quietFigure(label);
        // The labels lie over the row, which is the button: clicks on them must reach it.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    rate_->hide();
    height_ = measureHeight();
    applyColors();
}

bool CompactServerRow::setLook(const Look& look) {
    if (look == look_) {
        return false;
    }
    // The old look is kept to tell which texts need measuring again.
    const Look old = std::exchange(look_, look);
    forgetGeometry();
    showEnvironment(look_.environment);
    figure_->setValue(look_.figure);
    rate_->setValue(look_.rate ? drawnRate(*look_.rate) : QString());
    rate_->setVisible(look_.rate.has_value());
    if (look_.name != old.name) {
        showName(look_.name, compactNameFont());
    }
    if (look_.traffic != old.traffic) {
        trafficWidth_ =
            look_.traffic
                ? QFontMetricsF(detailFont()).horizontalAdvance(drawnTraffic(*look_.traffic)) + 1
                : 0;
    }
    speak(spoken(look_));
    applyColors();
    // Comes after the labels' values and the measured widths are set, since the geometry is worked
    // out from both.
    relayout();
    return true;
}

QRectF CompactServerRow::barTrackRect() const {
    return geometry().track;
}

QRectF CompactServerRow::barFillRect() const {
    // No value means no fill, whereas a value of 0 still gets the smallest one.
    if (!look_.bar) {
        return {};
    }
    const QRectF track = barTrackRect();
    // The fill is at least as wide as the bar is high, so a low value stays visible: 1% of a track
    // 288 wide would be 2.88, and 4 is drawn.
    return QRectF(track.topLeft(),
                  QSizeF(std::max(*look_.bar * track.width(), qreal(4)), track.height()));
}

void CompactServerRow::place() {
    if (width() <= 0) {
        return;
    }
    const CompactServerRowGeometry& g = geometry();
    // Widgets need whole pixels; the aligned rectangle rounds outward, so a label gets no less
    // room than was worked out.
    figure_->setGeometry(g.figure.toAlignedRect());
    if (look_.rate) {
        rate_->setGeometry(g.rate.toAlignedRect());
    }
    if (badge() != nullptr && !g.badge.isEmpty()) {
        badge()->setGeometry(g.badge.toAlignedRect());
    }
}

void CompactServerRow::applyColors() {
    // Figures in a status colour take its shade for text on the row, hovered or not.
    setLabelColor(figure_, surface::statusText(look_.figureColor, figure_));
    setLabelColor(rate_, Theme::secondary());
}

void CompactServerRow::paintEvent(QPaintEvent* event) {
    OpenTrace::rowPainted();
    // The base paints first, so that the row's own parts lie on top of it.
    RowButton::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const CompactServerRowGeometry& g = geometry();

    paintDot(painter, g.dot, look_.statusColor);
    drawPlain(painter, g.name, look_.name, compactNameFont(), Theme::text(), Qt::AlignLeft);

    // The track is drawn at full width and the fill over it, so the order matters.
    drawCapsule(painter, g.track, Theme::divider());
    if (look_.bar) {
        drawCapsule(painter, barFillRect(), Theme::color(look_.barColor));
    }

    drawPlain(painter, g.detail, look_.detail, detailFont(), Theme::secondary(), Qt::AlignLeft);
    if (look_.traffic) {
        drawPlain(painter, g.traffic, drawnTraffic(*look_.traffic), detailFont(),
                  surface::statusText(look_.trafficColor, this), Qt::AlignRight);
    }
    if (look_.showsDivider) {
        drawDivider(painter, rect());
    }
}

}  // namespace corvane
