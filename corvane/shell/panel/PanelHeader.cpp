/*
 * Builds the panel's header row and the banner that reports a problem and offers a retry, along
 * with the short status texts. The header copies what it shows out of the model: refresh() reads
 * the scope, settings, polling state and problem, and ends in tick(), which a timer also runs each
 * second while the header is shown. Clicks travel the other way, as calls on the model or as
 * signals to the owner. The refresh icon is told two facts, spinning and problem, and decides from
 * the first and its own visibility whether its animation runs.
 */
#include "corvane/shell/panel/PanelHeader.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <vector>

#include "corvane/core/AppSettings.h"
#include "corvane/kit/FollowAppearance.h"
#include "corvane/kit/Format.h"
#include "corvane/kit/Motion.h"
#include "corvane/kit/PendingRefresh.h"
#include "corvane/kit/Surface.h"
#include "corvane/kit/Symbols.h"
#include "corvane/kit/WrappedLabel.h"
#include "corvane/kit/access/DeclaredAccessibility.h"
#include "corvane/kit/access/KeyboardStop.h"
#include "corvane/shell/panel/PanelModel.h"

namespace corvane {

// The order of the checks is the rule: a problem hides the time of the last update even when there
// is one, and "Loading" appears only when there is neither a problem nor an update. The caller
// passes `now`, so the text depends on the arguments alone.
QString liveText(const std::optional<QString>& problem,
                 const std::optional<fernhold::Instant>& lastUpdated, fernhold::Instant now) {
    if (problem) {
        return QStringLiteral("Not updating");
    }
    if (!lastUpdated) {
        return QStringLiteral("Loading");
    }
    return QStringLiteral("Updated ") + Format::ago(*lastUpdated, now);
}

// The reading carries what is left, so the used count is the difference: a limit of 3600 with 3400
// remaining shows 200 used of 3600. Without a reading there is no text at all, rather than a count
// of zero.
std::optional<QString> apiText(const std::optional<fernhold::RateLimit>& reading) {
    if (!reading) {
        return std::nullopt;
    }
    return QStringLiteral("API %1 / %2 /h")
        .arg(Format::grouped(reading->limit - reading->remaining), Format::grouped(reading->limit));
}

// Zero projects in view get the single-project wording too, since only a count above one speaks of
// the busiest project.
QString apiHelp(std::size_t projectsInView) {
    if (projectsInView > 1) {
        return QStringLiteral(
            "Requests used in the last hour by the busiest project's token. Hetzner allows 3,600 "
            "per hour per project.");
    }
    return QStringLiteral(
        "Requests this project's token used in the last hour. Hetzner allows 3,600 per hour per "
        "project.");
}

// ---- RefreshIcon ----

RefreshIcon::RefreshIcon(QWidget* parent)
    : QWidget(parent),
      symbol_(new SymbolView(
          QStringLiteral("arrow.clockwise"), 13,
          [this] { return problem_ ? Theme::orange() : Theme::secondary(); }, this)),
      spin_(new QVariantAnimation(this)) {
    // The size is taken once from the symbol, so turning it or swapping in the problem symbol does
    // not move the text beside it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(symbol_->sizeHint());
    symbol_->setObjectName(QStringLiteral("refreshSymbol"));
    spin_->setObjectName(QStringLiteral("refreshSpin"));
    // One loop is a full turn in 800 ms at constant speed: 200 ms in, the angle is 90. As 360
    // degrees looks the same as 0, the next loop starts without a jump.
    spin_->setStartValue(0.0);
    spin_->setEndValue(360.0);
    spin_->setDuration(800);
    // A count of -1 loops without end; the spin finishes only when follow() stops it.
    spin_->setLoopCount(-1);
    spin_->setEasingCurve(QEasingCurve::Linear);
    connect(spin_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { symbol_->setAngle(value.toReal()); });
}

void RefreshIcon::setSpinning(bool spinning) {
    if (spinning != spinning_) {
        spinning_ = spinning;
        follow();
    }
}

// The flag is stored before the symbol is renamed, because both symbol() and the colour callback
// given to the SymbolView read it. The spin is left as it is: a problem and a running poll can
// show together.
void RefreshIcon::setProblem(bool problem) {
    if (problem != problem_) {
        problem_ = problem;
        symbol_->setName(symbol());
    }
}

QString RefreshIcon::symbol() const {
    return problem_ ? QStringLiteral("exclamationmark.arrow.circlepath")
                    : QStringLiteral("arrow.clockwise");
}

qreal RefreshIcon::angle() const {
    return symbol_->angle();
}

QSize RefreshIcon::sizeHint() const {
    return symbol_->sizeHint();
}

void RefreshIcon::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    follow();
}

// Qt has already cleared the visible state of a widget being hidden when it sends this event, so
// follow() sees isVisible() as false and stops the spin. In showEvent the state is already set,
// and a spin asked for while hidden starts then.
void RefreshIcon::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    follow();
}

// Brings the animation in line with the wish to spin, the motion setting and the visibility. It
// can be called at any time and in any state, so callers just change their own fact and call it.
void RefreshIcon::follow() {
    // The spin runs only where someone can see it: a closed panel keeps no animation ticking.
    if (spinning_ && Motion::enabled() && isVisible()) {
        if (spin_->state() != QAbstractAnimation::Running) {
            spin_->start();
        }
        return;
    }
    spin_->stop();
    // Stopping leaves the symbol at the last angle reached, for instance 130 degrees; it is turned
    // upright again here.
    symbol_->setAngle(0);
}

// ---- ProblemBanner ----

namespace {

/// The banner's tint: orange, faint.
QColor bannerFill() {
    QColor fill = Theme::orange();
    fill.setAlphaF(0.12f);
    return fill;
}

}  // namespace

ProblemBanner::ProblemBanner(QWidget* parent)
    : QWidget(parent),
      text_(new WrappedLabel(QString(), ThemeColor::text, Theme::font(12), this)),
      retry_(new PlainButton(this)) {
    setObjectName(QStringLiteral("problemBanner"));
    retry_->setObjectName(QStringLiteral("retryButton"));
    // The tint, over whatever the panel shows: the texts on it take their shades against it.
    surface::declare(this, [] { return std::vector<QColor>{bannerFill()}; });
    auto* row = new QHBoxLayout(this);
    // 10 points above and below the content; "Retry" takes 2 of them as room for its focus ring,
    // so the symbol and the text keep them inside the row.
    constexpr int aroundRing = 2;
    row->setContentsMargins(12, 10 - aroundRing, 12, 10 - aroundRing);
    row->setSpacing(10);
    auto* symbol = new SymbolView(
        QStringLiteral("exclamationmark.triangle"), 14, [] { return Theme::orange(); }, this);
    auto* symbolColumn = new QVBoxLayout;
    symbolColumn->setContentsMargins(0, aroundRing, 0, 0);
    symbolColumn->addWidget(symbol);
    row->addLayout(symbolColumn);
    row->setAlignment(symbolColumn, Qt::AlignTop);
    // The problem names its project: a long name breaks over lines instead of widening the panel.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Lets the layout ask the text for its height at the width it gets, so that a problem broken
    // over two lines makes the banner taller.
    policy.setHeightForWidth(true);
    text_->setSizePolicy(policy);
    text_->setContentsMargins(0, aroundRing, 0, aroundRing);
    row->addWidget(text_, 1, Qt::AlignTop);
    auto* title = new QLabel(QStringLiteral("Retry"), retry_);
    title->setFont(Theme::font(12, QFont::Medium));
    // In the window-text role, kept in the accent's shade that reads on the tint (inside a button
    // the label would take the button-text role).
    title->setForegroundRole(QPalette::WindowText);
    surface::colourAccentText(title);
    // Room around the title for the focus ring, which would otherwise cross its letters.
    static_cast<PlainButton*>(retry_)->row().setContentsMargins(4, aroundRing, 4, aroundRing);
    static_cast<PlainButton*>(retry_)->addContent(title);
    // The word is a child label's: the button itself is heard by it.
    retry_->setAccessibleName(title->text());
    row->addWidget(retry_, 0, Qt::AlignTop);
    makeKeyboardStop(retry_);
    connect(retry_, &QAbstractButton::clicked, this, &ProblemBanner::retry);
    followAppearance(this, [this] { update(); });
}

void ProblemBanner::setText(const QString& text) {
    if (text != text_->text()) {
        text_->setText(text);
    }
}

QString ProblemBanner::text() const {
    return text_->text();
}

void ProblemBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill = bannerFill();
    QColor outline = Theme::orange();
    outline.setAlphaF(0.35);
    QPainterPath shape;
    // A pen of width 1 paints half a point to each side of its path. Moved in by 0.5, the outline
    // stays within the widget: at a width of 300 the path runs from 0.5 to 299.5 and the stroke
    // covers 0 to 300, where an unmoved one would be cut at the edges.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(shape, fill);
    painter.setPen(QPen(outline, 1));
    painter.drawPath(shape);
}

// ---- PanelHeader ----

PanelHeader::PanelHeader(PanelModel& model, std::shared_ptr<Clock> clock, QWidget* parent)
    : QWidget(parent),
      model_(model),
      clock_(std::move(clock)),
      switcher_(new PlainButton(this)),
      switcherIcon_(new SymbolView(
          QStringLiteral("square.stack.3d.up"), 16, [] { return Theme::text(); }, switcher_)),
      switcherTitle_(new ThemedLabel(QString(), ThemeColor::text, Theme::font(14, QFont::DemiBold),
                                     switcher_)),
      compact_(new PlainButton(this)),
      compactIcon_(new SymbolView(
          QStringLiteral("rectangle.expand.vertical"), 14, [] { return Theme::secondary(); },
          compact_)),
      refresh_(new PlainButton(this)),
      icon_(new RefreshIcon(refresh_)),
      live_(new ThemedLabel(QString(), ThemeColor::secondary, Theme::font(12), refresh_)),
      timer_(new QTimer(this)) {
    setObjectName(QStringLiteral("panelHeader"));
    switcher_->setObjectName(QStringLiteral("switcher"));
    switcherIcon_->setObjectName(QStringLiteral("switcherIcon"));
    switcherTitle_->setObjectName(QStringLiteral("switcherTitle"));
    compact_->setObjectName(QStringLiteral("compactToggle"));
    refresh_->setObjectName(QStringLiteral("refreshButton"));
    icon_->setObjectName(QStringLiteral("refreshIcon"));
    live_->setObjectName(QStringLiteral("liveText"));
    timer_->setObjectName(QStringLiteral("liveTimer"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    switcher_->row().setSpacing(6);
    switcher_->setMinimumHeight(28);
    switcher_->addContent(switcherIcon_);
    switcher_->addContent(switcherTitle_);
    switcher_->addContent(new SymbolView(
        QStringLiteral("chevron.down"), 10, [] { return Theme::secondary(); }, switcher_));
    switcher_->setToolTip(QStringLiteral("Switch project"));
    // A long project name ends in "…" and leaves the other buttons their room: the switcher
    // gives way down to its symbols.
    switcherTitle_->setElideMode(Qt::ElideRight);
    switcher_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Measured after the icon, title and chevron are all in the row, and before refresh() first
    // puts a name in the title. Taken earlier, it would miss the parts not yet added.
    switcher_->setMinimumWidth(switcher_->row().minimumSize().width());
    // The switcher's geometry is changed by the layout, not by the header's own code; watching its
    // events is how eventFilter() learns of it.
    switcher_->installEventFilter(this);
    row->addWidget(switcher_, 0, Qt::AlignVCenter);
    row->addStretch(1);

    compact_->setFixedSize(24, 24);
    compact_->row().setAlignment(Qt::AlignCenter);
    compact_->addContent(compactIcon_);
    row->addWidget(compact_, 0, Qt::AlignVCenter);

    refresh_->row().setSpacing(5);
    refresh_->addContent(icon_);
    refresh_->addContent(live_);
    refresh_->setToolTip(QStringLiteral("Refresh now (Ctrl+R)"));
    row->addWidget(refresh_, 0, Qt::AlignVCenter);

    makeKeyboardStop(switcher_);
    makeKeyboardStop(compact_);
    makeKeyboardStop(refresh_);
    // The switcher reads as the project it shows and opens a menu; the symbol buttons read as the
    // help they carry. The refresh button's own words stay out of its name, which would otherwise
    // change every second under a screen reader: they remain readable as its text.
    declaredaccess::setRole(switcher_, QAccessible::ButtonMenu);
    declaredaccess::combineChildren(switcher_);
    declaredaccess::combineChildren(compact_);
    refresh_->setAccessibleName(QStringLiteral("Refresh now"));

    connect(switcher_, &QAbstractButton::clicked, this, &PanelHeader::switcherClicked);
    // Only the setting is flipped here. The button's symbol, help and name are set from the model
    // in refresh().
    connect(compact_, &QAbstractButton::clicked, this, [this] {
        // The rows change form at once: the list is rebuilt for the new setting, unanimated.
        model_.setCompactList(!model_.settings().compactList);
    });
    connect(refresh_, &QAbstractButton::clicked, this, [this] { model_.refreshNow(); });

    refreshWhileShown(this, &model_, &PanelModel::changed, [this] { refresh(); });

    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &PanelHeader::tick);
    // Fills the header once at construction, after all the widgets it writes to exist and are in
    // their rows.
    refresh();
}

// The tab is remembered as well as applied, because refresh() sets the toggle's visibility again
// from it.
void PanelHeader::setTab(PanelTab tab) {
    tab_ = tab;
    compact_->setVisible(tab_ == PanelTab::servers);
}

// Copies the model's state into the widgets. Exactly one project in scope shows that project's
// icon, colour and name; none or several show "All Projects".
void PanelHeader::refresh() {
    std::vector<Project> scope = model_.scope();
    if (scope.size() == 1) {
        const Project& single = scope.front();
        switcherIcon_->setName(QString::fromStdString(single.icon));
        // Copied out because the tint callback outlives this call: `single` refers into the local
        // `scope`, which is gone when the function returns.
        ProjectColor colour = single.color;
        switcherIcon_->setTint([colour] { return projectColor(colour); });
        switcherTitle_->setText(QString::fromStdString(single.name));
    } else {
        switcherIcon_->setName(QStringLiteral("square.stack.3d.up"));
        // The tint has to be put back along with the symbol, or the stack would keep the colour of
        // the project shown before.
        switcherIcon_->setTint([] { return Theme::text(); });
        switcherTitle_->setText(QStringLiteral("All Projects"));
    }
    // A name set anew is announced anew: only a change is.
    if (switcher_->accessibleName() != switcherTitle_->text()) {
        switcher_->setAccessibleName(switcherTitle_->text());
    }
    switcher_->updateGeometry();

    bool compact = model_.settings().compactList;
    compactIcon_->setName(compactSymbol());
    const QString compactHelp =
        compact ? QStringLiteral("Show detailed rows") : QStringLiteral("Show compact rows");
    compact_->setToolTip(compactHelp);
    if (compact_->accessibleName() != compactHelp) {
        compact_->setAccessibleName(compactHelp);
    }
    compact_->setVisible(tab_ == PanelTab::servers);

    icon_->setSpinning(model_.polling());
    icon_->setProblem(model_.problem().has_value());
    // A problem that has just come or gone reaches the live text at once, without waiting up to a
    // second for the timer.
    tick();
}

// Runs every second but touches the label and the layout only when the words differ. The button is
// then measured again, as its width follows the text.
void PanelHeader::tick() {
    QString text = liveText(model_.problem(), model_.lastUpdated(), clock_->now());
    if (text != live_->text()) {
        live_->setText(text);
        refresh_->updateGeometry();
    }
}

// Names the form a click leads to, not the present one: compact rows show the expand symbol,
// matching the help "Show detailed rows".
QString PanelHeader::compactSymbol() const {
    return model_.settings().compactList ? QStringLiteral("rectangle.expand.vertical")
                                         : QStringLiteral("rectangle.compress.vertical");
}

void PanelHeader::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The timer first fires a full second after it starts, and it stands still while hidden.
    // Without this call the text from before hiding would show for that second.
    tick();
    timer_->start();
}

void PanelHeader::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    timer_->stop();
}

// Reports the switcher's new place, in the header's coordinates, whenever it moves or changes
// size, so that whatever is placed by it can follow. The event is passed on to the base class and
// not consumed, so the switcher still handles it.
bool PanelHeader::eventFilter(QObject* watched, QEvent* event) {
    if (watched == switcher_ &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        Q_EMIT switcherMoved(switcher_->geometry());
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace corvane
