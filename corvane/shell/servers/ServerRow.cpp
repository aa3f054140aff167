/*
 * Turns one server's data into a row of the list in two stages: static functions work out texts,
 * colours and fractions as a look, and the widget then shows that look. A new look passes through
 * `setLook`, which feeds the labels, measures the texts, renews the accessible name and lays the
 * row out again. One geometry serves both the placing of the child widgets and the painting, so
 * the two agree on where things are. The figures and the badge are child widgets, while the name,
 * meta line, captions, sparkline and traffic bar are painted.
 */
#include "corvane/shell/servers/ServerRow.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QStringList>

#include <algorithm>
#include <map>
#include <utility>

#include "corvane/kit/EnvironmentBadge.h"
#include "corvane/kit/Format.h"
#include "corvane/kit/OpenTrace.h"
#include "corvane/kit/RollingLabel.h"
#include "corvane/kit/Surface.h"
#include "corvane/kit/Symbols.h"
#include "corvane/kit/UsageColors.h"
#include "corvane/kit/access/DeclaredAccessibility.h"
#include "corvane/kit/access/HeardValue.h"
#include "corvane/kit/access/KeyboardStop.h"
#include "corvane/shell/servers/Sparkline.h"

namespace corvane {

using fernhold::ServerStatus;

namespace rowfacts {

namespace {

/// The CPU series of the metrics over the server's cores; empty without metrics.
std::vector<double> cpuValues(const ServerRowInput& input) {
    std::vector<double> out;
    if (input.metrics == nullptr || input.server == nullptr) {
        return out;
    }
    const auto points = input.metrics->cpuPercent(input.server->serverType.cores);
    out.reserve(points.size());
    for (const auto& point : points) {
        out.push_back(point.value);
    }
    return out;
}

}  // namespace

// Reads the last point without copying the series as `cpuValues` does. Missing metrics, a missing
// server and an empty series give no value rather than zero, so "unknown" stays apart from "idle".
std::optional<double> lastCPU(const ServerRowInput& input) {
    if (input.metrics == nullptr || input.server == nullptr) {
        return std::nullopt;
    }
    const auto points = input.metrics->cpuPercent(input.server->serverType.cores);
    if (points.empty()) {
        return std::nullopt;
    }
    return points.back().value;
}

}  // namespace rowfacts

// ---- ServerRow: the look ----

QString ServerRow::statusLabel(ServerStatus status, bool alerting) {
    // Only a running server's label tells of an alert; for the other statuses `alerting` changes
    // nothing.
    if (status == ServerStatus::running) {
        return alerting ? QStringLiteral("Running, alert") : QStringLiteral("Running");
    }
    if (status == ServerStatus::off) {
        return QStringLiteral("Off");
    }
    return rowfacts::capitalizedStatus(status);
}

// The whole line at full length. `setLook` measures it to learn how much room the meta would like,
// while the text painted comes from `fitMeta`.
QString ServerRow::meta(const fernhold::Server& server, bool alerting) {
    QString out = rowfacts::typeAndPlace(server);
    if (server.status != ServerStatus::running) {
        out = Format::joined({out, statusLabel(server.status, alerting)});
    }
    return out;
}

// The same facts as `meta`, kept apart so that `fitMeta` can shorten one and drop another. Cutting
// out `where` relies on `Format::place` starting with the very text that `Format::country` returns
// here: with a country of two UTF-16 units, the cut starts at index 3, after the blank.
ServerRow::MetaParts ServerRow::metaParts(const fernhold::Server& server, bool alerting) {
    MetaParts parts;
    parts.type = QString::fromStdString(server.serverType.name).toUpper();
    parts.country =
        Format::country(QString::fromStdString(server.location.country), Format::flagsDrawable());
    // The place is the country, a blank and the city (or the location's name).
    parts.where = Format::place(server.location).mid(parts.country.size() + 1);
    if (server.status != ServerStatus::running) {
        parts.status = statusLabel(server.status, alerting);
    }
    return parts;
}

// Tries ever shorter lines and returns the first that fits. The status stays whole in every step
// but the last, so a server that is not running says so for as long as there is room for it.
QString ServerRow::fitMeta(const MetaParts& parts, const QFontMetricsF& metrics, qreal width) {
    const QString ellipsis = QStringLiteral("…");
    auto fits = [&](const QString& text) { return metrics.horizontalAdvance(text) <= width; };
    auto line = [&](const QString& type, const QString& place) {
        QStringList kept;
        // Empty parts are left out so that no separator stands beside nothing: a running server
        // has no status, and the later steps pass no place.
        for (const QString& part : {type, place, parts.status}) {
            if (!part.isEmpty()) {
                kept.append(part);
            }
        }
        return Format::joined(kept);
    };
    auto place = [&](const QString& where) {
        return parts.country.isEmpty() ? where : parts.country + u' ' + where;
    };
    const QString whole = line(parts.type, place(parts.where));
    if (fits(whole)) {
        return whole;
    }
    // The city first: shortened while a letter of it is left, then the place goes whole.
    for (qsizetype kept = parts.where.size() - 1; kept >= 1; --kept) {
        // A `where` of eight letters is tried with seven letters and an ellipsis, then six, down
        // to one. With one letter or none the loop does not run, and the place is dropped at once.
        const QString shorter = line(parts.type, place(parts.where.left(kept) + ellipsis));
        if (fits(shorter)) {
            return shorter;
        }
    }
    const QString typed = line(parts.type, QString());
    if (fits(typed)) {
        return typed;
    }
    // Then the type.
    for (qsizetype kept = parts.type.size() - 1; kept >= 1; --kept) {
        const QString shorter = line(parts.type.left(kept) + ellipsis, QString());
        if (fits(shorter)) {
            return shorter;
        }
    }
    // The status alone, shortened only when nothing else is left.
    const QString last = parts.status.isEmpty() ? typed : parts.status;
    // A running server has no status, so here its type is elided instead.
    return metrics.elidedText(last, Qt::ElideRight, width);
}

ThemeColor ServerRow::cpuColor(ServerStatus status, std::optional<double> cpu) {
    if (status != ServerStatus::running) {
        return ThemeColor::off;
    }
    // The limit itself is not busy yet: only a value above it turns orange. A missing reading
    // keeps the ordinary text colour.
    return cpu && *cpu > usage::busyCPU ? ThemeColor::orange : ThemeColor::text;
}

// Follows the same cases as `cpuColor`, but the ordinary case gives no value: `paintEvent` then
// asks for the accent colour, so the look does not have to hold it.
std::optional<ThemeColor> ServerRow::sparkColor(ServerStatus status, std::optional<double> cpu) {
    if (status != ServerStatus::running) {
        return ThemeColor::off;
    }
    if (cpu && *cpu > usage::busyCPU) {
        return ThemeColor::orange;
    }
    return std::nullopt;
}

// Picks the second and third figures by source: the agent's memory and disk for a running server
// with a snapshot, else disk and network rates from the metrics. A server that is not running gets
// dashes even if a snapshot is there. `input.server` must not be null.
std::pair<ServerRow::Figure, ServerRow::Figure> ServerRow::figures(const ServerRowInput& input) {
    const bool running = input.server->status == ServerStatus::running;
    if (input.agent != nullptr && running) {
        const double memory = input.agent->memory.usedFraction();
        // The warning compares the fraction, not the text, so rounding in the text has no say in
        // it; exactly 0.9 already warns.
        Figure second{QStringLiteral("Memory"), rowfacts::percent(memory * 100), memory >= 0.9};
        Figure third{QStringLiteral("Disk"), QStringLiteral("-"), false};
        const fernhold::AgentSnapshot::Disk* fullest = nullptr;
        for (const auto& disk : input.agent->disks) {
            // Strictly greater, so the first of equally full disks stays: of 0.4, 0.7 and 0.7 the
            // second is shown. Without disks the dash set above remains.
            if (fullest == nullptr || disk.usedFraction() > fullest->usedFraction()) {
                fullest = &disk;
            }
        }
        if (fullest != nullptr) {
            const double used = fullest->usedFraction();
            third = Figure{QStringLiteral("Disk ") + QString::fromStdString(fullest->mount),
                           rowfacts::percent(used * 100), used >= 0.9};
        }
        return {second, third};
    }
    if (!running) {
        return {Figure{QStringLiteral("Disk I/O"), QStringLiteral("-"), false},
                Figure{QStringLiteral("Net out"), QStringLiteral("-"), false}};
    }
    std::optional<double> iops;
    if (input.metrics != nullptr) {
        const auto total = input.metrics->totalIOPS();
        if (!total.empty()) {
            iops = total.back().value;
        }
    }
    const auto out =
        rowfacts::lastValue(input.metrics, fernhold::MetricSeries::networkBandwidthOut);
    return {Figure{QStringLiteral("Disk I/O"), Format::iops(iops), false},
            Figure{QStringLiteral("Net out"), Format::rate(out), false}};
}

std::optional<ServerRow::Traffic> ServerRow::traffic(const fernhold::Server& server) {
    // Without an allowance of at least 1 there is no traffic block, and `computeGeometry` makes
    // the row shorter.
    if (!server.includedTraffic || *server.includedTraffic < 1) {
        return std::nullopt;
    }
    const std::int64_t outgoing = server.outgoingTraffic.value_or(0);
    const std::int64_t allowance = *server.includedTraffic;
    // Without a reading of the outgoing traffic nothing is used yet.
    const double fraction = std::min(server.trafficFraction().value_or(0), 1.0);
    // The text gives the real amounts while the bar stops at full: a fraction of 1.5 is kept as
    // 1.0. Orange starts above 0.8, so 0.8 itself is still green.
    return Traffic{Format::size(outgoing) + QStringLiteral(" / ") + Format::size(allowance),
                   fraction, fraction > 0.8 ? ThemeColor::orange : ThemeColor::green};
}

// Gathers all that the row shows into one value that `setLook` can compare with the last. The
// server is read unchecked and must not be null; the alert, metrics and agent may be.
ServerRow::Look ServerRow::look(const ServerRowInput& input) {
    const fernhold::Server& server = *input.server;
    const bool alerting = input.alert != nullptr;
    const bool running = server.status == ServerStatus::running;
    const std::vector<double> cpuSeries = rowfacts::cpuValues(input);
    std::optional<double> cpu;
    // The figure, its colour and the sparkline come from this one series, so the number shown is
    // the last point of the values behind the line.
    if (!cpuSeries.empty()) {
        cpu = cpuSeries.back();
    }

    Look out;
    out.name = QString::fromStdString(server.name);
    out.statusColor = rowfacts::statusColor(server.status, input.alert);
    out.statusLabel = statusLabel(server.status, alerting);
    out.environment = input.environment;
    out.meta = meta(server, alerting);
    out.metaParts = metaParts(server, alerting);
    if (!running) {
        // Any status but running shows "Off" here; the exact status is in the label and the meta
        // line.
        out.cpu = QStringLiteral("Off");
    } else {
        out.cpu = cpu ? rowfacts::percent(*cpu) : QStringLiteral("-");
    }
    out.cpuColor = cpuColor(server.status, cpu);
    out.spark = Sparkline::smooth(cpuSeries);
    out.sparkColor = sparkColor(server.status, cpu);
    std::tie(out.second, out.third) = figures(input);
    out.traffic = traffic(server);
    out.showsDivider = input.showsDivider;
    return out;
}

QString ServerRow::spoken(const Look& look) {
    // What it shows in the order it shows it, the sparkline left out.
    const MetaParts& meta = look.metaParts;
    QStringList shown{Format::joined(
        {meta.type, meta.country.isEmpty() ? meta.where : meta.country + u' ' + meta.where})};
    // A server that is off has "Off" as both its status and its CPU figure, and it is said once,
    // as the status. Where the two texts differ, the figure is read out with its caption.
    if (look.cpu != look.statusLabel) {
        shown << QStringLiteral("CPU · 1 h") << access::heardValue(look.cpu);
    }
    shown << look.second.title << access::heardValue(look.second.value) << look.third.title
          << access::heardValue(look.third.value);
    if (look.traffic) {
        shown << QStringLiteral("Traffic this period") << look.traffic->text;
    }
    return spokenRow(look.statusLabel, look.name, look.environment, shown);
}

// ---- ServerRowBase ----

ServerRowBase::ServerRowBase(QWidget* parent) : RowButton(parent) {
    makeKeyboardStop(this);
    // The row speaks as one: its name says all it shows.
    declaredaccess::combineChildren(this);
}

QString ServerRowBase::spokenRow(const QString& statusLabel, const QString& name,
                                 ServerEnvironment environment, const QStringList& shown) {
    QStringList parts{statusLabel, name};
    // An environment with an empty tag adds no part, which would otherwise leave two commas in a
    // row.
    if (const QString badge = QString::fromUtf8(tag(environment)); !badge.isEmpty()) {
        parts << badge;
    }
    parts << shown;
    return parts.join(QStringLiteral(", "));
}

void ServerRowBase::speak(const QString& spoken) {
    declaredaccess::setName(this, spoken);
}

void ServerRowBase::quietFigure(QLabel* figure) {
    // Qt tells a label's every new text while it has no accessible name of its own. A figure is
    // a part of the row's one element, never exported alone: named once, it tells nothing.
    figure->setAccessibleName(figure->objectName());
}

// The height is the one last measured, so a change to it has to go through `relayout`, which tells
// the surrounding layout to ask again.
QSize ServerRowBase::sizeHint() const {
    return QSize(320, height_);
}

void ServerRowBase::showEnvironment(ServerEnvironment environment) {
    // The badge is made for the first environment other than none, so rows that never have one
    // carry no extra widget. Once made it is kept and given each new value, none included. Mouse
    // events pass through it, so a click on it reaches the row.
    if (environment != ServerEnvironment::none && badge_ == nullptr) {
        badge_ = new EnvironmentBadge(ServerEnvironment::none, this);
        badge_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    if (badge_ != nullptr) {
        badge_->setEnvironment(environment);
    }
}

// Keeps only the width. The font has to be the one the name is painted with, or the room set aside
// for it is wrong; the extra pixel leaves slack for rounding.
void ServerRowBase::showName(const QString& name, const QFont& font) {
    nameWidth_ = QFontMetricsF(font).horizontalAdvance(name) + 1;
}

// Without a badge this is a default `QSizeF`, whose sides are -1, so callers test for a width
// above zero.
QSizeF ServerRowBase::badgeSize() const {
    return badge_ != nullptr ? QSizeF(badge_->sizeHint()) : QSizeF();
}

void ServerRowBase::relayout() {
    // The surrounding layout is told only when the height really changed, so new texts in a row of
    // the same height do not lay out the whole list. The children are placed in either case, since
    // a new figure can move them sideways.
    if (const int height = measureHeight(); height != height_) {
        height_ = height;
        updateGeometry();
    }
    place();
    update();
}

void ServerRowBase::paintDot(QPainter& painter, const QRectF& dot, ThemeColor color) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::color(color));
    painter.drawEllipse(dot);
}

void ServerRowBase::resizeEvent(QResizeEvent* event) {
    RowButton::resizeEvent(event);
    // Only places the children and measures no height, so the height must not depend on the row's
    // width.
    place();
}

void ServerRowBase::changeEvent(QEvent* event) {
    // The labels were given fixed colours by `applyColors`, which a new palette makes stale. What
    // is painted asks the theme at each paint and needs nothing here.
    if (event->type() == QEvent::PaletteChange) {
        applyColors();
    }
    RowButton::changeEvent(event);
}

// ---- ServerRow: the widget ----

namespace {

constexpr qreal sideInset = 16;
constexpr qreal verticalInset = 12;
constexpr qreal lineSpacing = 10;
constexpr qreal columnSpacing = 12;
constexpr qreal sparkWidth = 64;
constexpr qreal sparkHeight = 18;

const QFont& nameFont() {
    return rowpaint::rowFont(14, QFont::DemiBold);
}
const QFont& metaFont() {
    return rowpaint::rowFont(12, QFont::Normal);
}
const QFont& captionFont() {
    return rowpaint::rowFont(11, QFont::Normal);
}
const QFont& valueFont() {
    return rowpaint::rowFont(15, QFont::DemiBold);
}

}  // namespace

// Works down the row with a running `y` and ends with the height. The result depends on the row's
// width, the look, the badge, the CPU label's size hint and the measured widths of name and meta,
// so a change to any of them makes an earlier result stale. The width moves things sideways only;
// the height is the same at any width.
ServerRowGeometry ServerRow::computeGeometry() const {
    const QSizeF badgeSize = this->badgeSize();
    const qreal cpuWidth = cpu_->sizeHint().width();
    ServerRowGeometry g;
    const qreal contentWidth = std::max<qreal>(width() - 2 * sideInset, 0);
    const qreal x0 = sideInset;
    qreal y = verticalInset;

    // Name line.
    const qreal line1 = std::max({rowpaint::lineHeight(nameFont()),
                                  rowpaint::lineHeight(metaFont()), badgeSize.height(), qreal(8)});
    const qreal mid = y + line1 / 2;
    const qreal chevronSide = 10;
    g.dot = QRectF(x0, mid - 4, 8, 8);
    g.chevron =
        QRectF(x0 + contentWidth - chevronSide, mid - chevronSide / 2, chevronSide, chevronSide);
    qreal x = g.dot.right() + 8;
    const qreal textEnd = g.chevron.left() - 8;
    const qreal badgeRoom = badgeSize.width() > 0 ? badgeSize.width() + 8 : 0;
    const qreal room = std::max<qreal>(textEnd - x - badgeRoom, 0);
    // The name keeps its width first, up to two thirds of the room when the meta needs space.
    qreal nameWidth = std::min(nameWidth_, room);
    if (nameWidth + 8 + metaWidth_ > room) {
        // With a room of 200 and a name of 180, a meta of 100 leaves the name the larger of 133
        // and 92, so 133. A meta of 30 leaves it the larger of 133 and 162, so 162, and the meta
        // still gets its full 30 after the gap of 8.
        nameWidth = std::min(nameWidth_, std::max(room * 2 / 3, room - 8 - metaWidth_));
    }
    g.name = QRectF(x, y, nameWidth, line1);
    x = g.name.right() + 8;
    if (badgeSize.width() > 0) {
        g.badge = QRectF(x, mid - badgeSize.height() / 2, badgeSize.width(), badgeSize.height());
        x = g.badge.right() + 8;
    }
    g.meta = QRectF(x, y, std::max<qreal>(textEnd - x, 0), line1);
    y += line1 + lineSpacing;

    // Metrics line: three equal columns.
    const qreal columnWidth = std::max<qreal>((contentWidth - 2 * columnSpacing) / 3, 0);
    const qreal caption = rowpaint::lineHeight(captionFont());
    const qreal value = rowpaint::lineHeight(valueFont());
    // Values and sparkline stand on one bottom edge, in a band as tall as the taller of them; each
    // starts its own height above that edge.
    const qreal lower = std::max(value, sparkHeight);
    for (int i = 0; i < 3; ++i) {
        // At a width of 320 the content is 288 wide and each column 88, so the columns start at
        // 16, 116 and 216.
        const qreal cx = x0 + i * (columnWidth + columnSpacing);
        g.captions[i] = QRectF(cx, y, columnWidth, caption);
        g.values[i] = QRectF(cx, y + caption + 3 + lower - value, columnWidth, value);
    }
    // The CPU value takes only the width it needs, at most its column, so that the sparkline
    // follows 6 after it. A longer or shorter figure therefore moves the sparkline.
    g.values[0].setWidth(std::min(cpuWidth, columnWidth));
    g.spark = QRectF(g.values[0].right() + 6, y + caption + 3 + lower - sparkHeight, sparkWidth,
                     sparkHeight);
    y += caption + 3 + lower;

    // Traffic block.
    if (look_.traffic) {
        // The block adds 20 and the height of its caption. Without it the two traffic rectangles
        // stay empty.
        y += lineSpacing;
        g.trafficCaption = QRectF(x0, y, contentWidth, caption);
        y += caption + 5;
        g.trafficBar = QRectF(x0, y, contentWidth, 5);
        y += 5;
    }
    g.height = y + verticalInset;
    return g;
}

ServerRow::ServerRow(QWidget* parent)
    : LaidOutServerRow(parent),
      cpu_(new RollingLabel(this)),
      second_(new RollingLabel(this)),
      third_(new RollingLabel(this)) {
    cpu_->setObjectName(QStringLiteral("cpuFigure"));
    second_->setObjectName(QStringLiteral("secondFigure"));
    third_->setObjectName(QStringLiteral("thirdFigure"));
    for (RollingLabel* label : {cpu_, second_, third_}) {
        quietFigure(label);
        label->setFont(valueFont());
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    look_.cpu = QStringLiteral("-");
    // Measured before the first look arrives, so that `sizeHint` has a real height from the start.
    height_ = measureHeight();
    applyColors();
}

bool ServerRow::setLook(const Look& look) {
    // An equal look ends here, so a poll without news costs this row one comparison and no layout,
    // paint or new accessible name.
    if (look == look_) {
        return false;
    }
    const Look old = std::exchange(look_, look);
    // The order counts from here on: the old geometry is dropped first, and `relayout` comes last,
    // once the badge, the CPU label and the measured widths hold what the new geometry is computed
    // from.
    forgetGeometry();
    showEnvironment(look_.environment);
    cpu_->setValue(look_.cpu);
    second_->setValue(look_.second.value);
    third_->setValue(look_.third.value);
    if (look_.name != old.name) {
        showName(look_.name, nameFont());
    }
    if (look_.meta != old.meta) {
        metaWidth_ = QFontMetricsF(metaFont()).horizontalAdvance(look_.meta) + 1;
    }
    speak(spoken(look_));
    applyColors();
    relayout();
    return true;
}

QRectF ServerRow::sparkRect() const {
    return geometry().spark;
}

QRectF ServerRow::trafficBarRect() const {
    return geometry().trafficBar;
}

void ServerRow::place() {
    // A row without a width has no room to share out yet; `resizeEvent` places the children once
    // it has one.
    if (width() <= 0) {
        return;
    }
    const ServerRowGeometry& g = geometry();
    // `toAlignedRect` grows a rectangle outwards to whole pixels, so no label loses a fraction of
    // its width.
    cpu_->setGeometry(g.values[0].toAlignedRect());
    second_->setGeometry(g.values[1].toAlignedRect());
    third_->setGeometry(g.values[2].toAlignedRect());
    // The badge may exist and still have no rectangle, and is then left where it is.
    if (badge() != nullptr && !g.badge.isEmpty()) {
        badge()->setGeometry(g.badge.toAlignedRect());
    }
}

void ServerRow::applyColors() {
    // Figures in a status colour take its shade for text on the row, hovered or not.
    rowpaint::setLabelColor(cpu_, surface::statusText(look_.cpuColor, cpu_));
    rowpaint::setLabelColor(
        second_,
        surface::statusText(look_.second.warn ? ThemeColor::orange : ThemeColor::text, second_));
    rowpaint::setLabelColor(
        third_,
        surface::statusText(look_.third.warn ? ThemeColor::orange : ThemeColor::text, third_));
}

void ServerRow::paintEvent(QPaintEvent* event) {
    OpenTrace::rowPainted();
    RowButton::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const ServerRowGeometry& g = geometry();

    paintDot(painter, g.dot, look_.statusColor);
    rowpaint::drawPlain(painter, g.name, look_.name, nameFont(), Theme::text(), Qt::AlignLeft);
    // The meta is fitted at paint time to the width the geometry left it, so a resized row
    // shortens or restores it without a new look.
    rowpaint::drawPlain(painter, g.meta,
                        fitMeta(look_.metaParts, QFontMetricsF(metaFont()), g.meta.width()),
                        metaFont(), Theme::secondary(), Qt::AlignLeft);
    QColor tertiary = Theme::secondary();
    tertiary.setAlphaF(tertiary.alphaF() * 0.6f);
    Symbols::paint(painter, g.chevron, QStringLiteral("chevron.right"), tertiary);

    const QColor secondary = Theme::secondary();
    rowpaint::drawPlain(painter, g.captions[0], QStringLiteral("CPU · 1 h"), captionFont(),
                        secondary, Qt::AlignLeft);
    rowpaint::drawPlain(painter, g.captions[1], look_.second.title, captionFont(), secondary,
                        Qt::AlignLeft);
    rowpaint::drawPlain(painter, g.captions[2], look_.third.title, captionFont(), secondary,
                        Qt::AlignLeft);
    const QColor spark =
        look_.sparkColor ? Theme::color(*look_.sparkColor) : Theme::accent(AccentUse::mark);
    Sparkline::paintSmoothed(painter, g.spark, look_.spark, spark);

    if (look_.traffic) {
        rowpaint::drawPlain(painter, g.trafficCaption, QStringLiteral("Traffic this period"),
                            captionFont(), secondary, Qt::AlignLeft);
        rowpaint::drawPlain(painter, g.trafficCaption, look_.traffic->text, captionFont(),
                            secondary, Qt::AlignRight);
        // The track goes first, as the fill lies on top of it. `traffic` caps the fraction at 1,
        // which keeps the fill within the track.
        rowpaint::drawCapsule(painter, g.trafficBar, Theme::divider());
        const double fraction = look_.traffic->fraction;
        // Any use at all stays visible: on a bar 288 wide, a fraction of 0.001 would give 0.288
        // and is drawn 4 wide, while zero keeps a width of zero.
        const qreal minimum = fraction > 0 ? 4 : 0;
        const qreal fill = std::max(fraction * g.trafficBar.width(), minimum);
        rowpaint::drawCapsule(painter,
                              QRectF(g.trafficBar.topLeft(), QSizeF(fill, g.trafficBar.height())),
                              Theme::color(look_.traffic->fill));
    }
    // The divider is drawn from the row's whole rectangle and has no place in the geometry, so
    // showing or hiding it does not change the height.
    if (look_.showsDivider) {
        rowpaint::drawDivider(painter, rect());
    }
}

}  // namespace corvane
