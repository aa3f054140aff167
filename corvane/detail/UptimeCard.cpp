/*
 * Turns a stored timeline and a clock reading into the card's bars, percentage and text line.
 * refresh() does the central work: it reads the clock, fills entries_ with one optional per
 * period, then feeds the strip and the percentage from them. updateLines() chooses between the
 * hover and idle lines by the strip's hovered index, and also runs whenever that index changes.
 * setTimeline() and setSpan() store their input first, because refresh() takes everything from
 * members. An index means the same period in the strip and in entries_, so both must come from the
 * same pass.
 */
#include "corvane/detail/UptimeCard.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "corvane/detail/UptimeTexts.h"
#include "corvane/kit/Card.h"
#include "corvane/kit/FollowAppearance.h"
#include "corvane/kit/Format.h"
#include "corvane/kit/RollingLabel.h"
#include "corvane/kit/RowButtonStyle.h"
#include "corvane/kit/SymbolView.h"
#include "corvane/kit/Theme.h"
#include "corvane/kit/ThemedLabel.h"
#include "corvane/kit/Tip.h"
#include "corvane/kit/access/DeclaredAccessibility.h"
#include "corvane/kit/access/FigureAccessibility.h"
#include "corvane/kit/access/KeyboardStop.h"
#include "corvane/kit/access/RadioGroup.h"

namespace corvane {

using fernhold::UptimeEntry;
using fernhold::UptimeSource;
using fernhold::UptimeState;

namespace {

/// One button of the span switch: its title in 11 points, semibold in the text colour on a
/// rounded selected-tab backing while it is the current span, regular and secondary otherwise.
class UptimeSpanButton final : public QAbstractButton {
public:
    UptimeSpanButton(const QString& title, QWidget* parent) : QAbstractButton(parent) {
        setText(title);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        makeKeyboardStop(this, 5);
        setAccessibleName(title);
        // One of two spans: a radio button that is checked while it is the span shown; the card
        // joins the two into one stop of the keyboard, the arrows moving the choice.
        declaredaccess::setRole(this, QAccessible::RadioButton);
    }

    // Measured in the semibold face whether checked or not, so the button keeps its width when the
    // choice moves. The padding is 7 at each side and 2 above and below, and fractions round up so
    // the title is not cut: an advance of 21.3 gives 22 + 14 = 36.
    QSize sizeHint() const override {
        const QFontMetricsF metrics(Theme::font(11, QFont::DemiBold));
        return QSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(text()))) + 2 * 7,
                     static_cast<int>(std::ceil(metrics.height())) + 2 * 2);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isChecked()) {
            QPainterPath backing;
            backing.addRoundedRect(QRectF(rect()), 5, 5);
            painter.fillPath(backing, Theme::selectedTab());
        }
        painter.setFont(Theme::font(11, isChecked() ? QFont::DemiBold : QFont::Normal));
        painter.setPen(isChecked() ? Theme::text() : Theme::secondary());
        painter.drawText(QRectF(rect()), Qt::AlignCenter, text());
    }
};

// Distance from the top of a line of text to its baseline; the constructor compares two of these
// to line up text of different sizes.
qreal uptimeCardAscent(const QFont& font) {
    return QFontMetricsF(font).ascent();
}

}  // namespace

// The member pointers have no value until they are assigned here, so refresh() and restyle() may
// run only at the end. refresh() calls the clock during construction, so `now` must hold a
// callable.
UptimeCard::UptimeCard(Clock now, fernhold::Calendar calendar, QWidget* parent)
    : QWidget(parent), now_(std::move(now)), calendar_(std::move(calendar)) {
    setObjectName(QStringLiteral("uptimeCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(7);

    // Header: "Uptime", a flexible space of at least 8, the span switch; first baselines aligned.
    const QFont titleFont = Theme::font(12);
    const QFont switchFont = Theme::font(11, QFont::DemiBold);
    const qreal titleBaseline = uptimeCardAscent(titleFont);
    // The 2 is the padding above the title in UptimeSpanButton::sizeHint(); the two must change
    // together or the baselines drift apart.
    const qreal switchBaseline = 2 + uptimeCardAscent(switchFont);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(0);
    title_ = new ThemedLabel(QStringLiteral("Uptime"), ThemeColor::secondary, titleFont, this);
    title_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Whichever side has the higher baseline is pushed down by the difference. With baselines of
    // 12 for the title and 13 for the switch, the title gets a top margin of 1 and the switch 0.
    title_->setContentsMargins(
        0, static_cast<int>(std::lround(std::max(0.0, switchBaseline - titleBaseline))), 0, 0);
    header->addWidget(title_, 0, Qt::AlignTop);
    header->addSpacing(8);
    header->addStretch(1);
    auto* toggle = new QWidget(this);
    toggle->setObjectName(QStringLiteral("uptimeSpans"));
    auto* buttons = new QHBoxLayout(toggle);
    buttons->setContentsMargins(
        0, static_cast<int>(std::lround(std::max(0.0, titleBaseline - switchBaseline))), 0, 0);
    buttons->setSpacing(2);
    // Buttons are appended in the order of allSpans; setSpan() relies on this to match a button to
    // its span by index.
    for (Span span : allSpans) {
        auto* button = new UptimeSpanButton(uptimetexts::rawValue(span), toggle);
        button->setChecked(span == span_);
        connect(button, &QAbstractButton::clicked, this, [this, span] { setSpan(span); });
        buttons->addWidget(button, 0, Qt::AlignVCenter);
        spanButtons_.append(button);
    }
    // One stop of the keyboard, as a radio group of the desktop is: Tab reaches the span shown,
    // the arrows choose the other and never leave the switch.
    radiogroup::join(spanButtons_);
    header->addWidget(toggle, 0, Qt::AlignTop);
    column->addLayout(header);

    // Figure line: the percentage, a flexible space of at least 8, the hover or idle line.
    const QFont figureFont = Theme::font(17, QFont::DemiBold);
    const QFont lineFont = Theme::font(11);
    auto* figures = new QHBoxLayout;
    figures->setContentsMargins(0, 0, 0, 0);
    figures->setSpacing(0);
    percent_ = new RollingLabel(QStringLiteral("-"), this);
    percent_->setObjectName(QStringLiteral("uptimePercent"));
    percent_->setFont(figureFont);
    percent_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    figures->addWidget(percent_, 0, Qt::AlignTop);
    figures->addSpacing(8);
    figures->addStretch(1);

    // Both lines share this container, so one top margin lowers either of them to the baseline of
    // the larger figure: ascents of 16 and 10 would give a margin of 6.
    auto* lines = new QWidget(this);
    auto* linesBox = new QHBoxLayout(lines);
    linesBox->setContentsMargins(
        0,
        static_cast<int>(
            std::lround(std::max(0.0, uptimeCardAscent(figureFont) - uptimeCardAscent(lineFont)))),
        0, 0);
    linesBox->setSpacing(0);
    hoverLine_ =
        new ThemedLabel(QString(), ThemeColor::text, Theme::font(11, QFont::Medium), lines);
    hoverLine_->setObjectName(QStringLiteral("uptimeHoverLine"));
    hoverLine_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    hoverLine_->hide();
    linesBox->addWidget(hoverLine_, 0, Qt::AlignTop);

    idleLine_ = new QWidget(lines);
    idleLine_->setObjectName(QStringLiteral("uptimeIdleLine"));
    auto* idle = new QHBoxLayout(idleLine_);
    idle->setContentsMargins(0, 0, 0, 0);
    idle->setSpacing(4);
    idleText_ = new ThemedLabel(QString(), ThemeColor::secondary, lineFont, idleLine_);
    idleText_->setObjectName(QStringLiteral("uptimeIdleText"));
    idleText_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    idle->addWidget(idleText_, 0, Qt::AlignVCenter);
    idleSymbol_ = new SymbolView(
        QStringLiteral("info.circle"), 11, [] { return Theme::secondary(); }, idleLine_);
    idle->addWidget(idleSymbol_, 0, Qt::AlignVCenter);
    linesBox->addWidget(idleLine_, 0, Qt::AlignTop);
    figures->addWidget(lines, 0, Qt::AlignTop);
    column->addLayout(figures);

    strip_ = new UptimeStrip(this);
    strip_->setObjectName(QStringLiteral("uptimeStrip"));
    strip_->setBarHeight(10);
    strip_->setSpacing(barGap(span_));
    // Connected once both lines exist, since updateLines() uses them without a null check.
    connect(strip_, &UptimeStrip::hoveredChanged, this, &UptimeCard::updateLines);
    column->addWidget(strip_);
    // The percentage is heard with its title above it and the line beside it.
    figureaccess::exportFigure(percent_, {title_, percent_, hoverLine_, idleText_});

    followAppearance(this, [this] { restyle(); });
    restyle();
    refresh();
}

// Works everything out again even for an equal timeline, as time may have moved on. A hovered bar
// stays hovered while its index is in range, and its line is then rewritten from the new entries.
void UptimeCard::setTimeline(fernhold::UptimeTimeline timeline, bool hasAgent) {
    timeline_ = std::move(timeline);
    hasAgent_ = hasAgent;
    refresh();
}

void UptimeCard::refresh() {
    // Read once and kept, so that the buckets and the later hover labels count from the same
    // moment.
    evaluatedAt_ = now_();
    entries_ = buckets(timeline_, span_, evaluatedAt_, calendar_);
    const UptimeStrip::States shown = states(entries_);
    strip_->setSpacing(barGap(span_));
    // entries_ must already be new here: setStates() can drop the hovered bar, and its signal then
    // runs updateLines() at once.
    strip_->setStates(shown);
    percent_->setValue(uptimetexts::percent(shown).value_or(QStringLiteral("-")));
    // Called directly because the strip signals only a change of the hovered index, while the
    // texts also depend on the timeline, the agent and the time.
    updateLines();
}

// Also reached by a click on the span already shown. A click can toggle a checkable button before
// `clicked` is emitted, so the checks are set from the span before the early return.
void UptimeCard::setSpan(Span span) {
    for (int i = 0; i < spanButtons_.size(); ++i) {
        const bool shown = allSpans[static_cast<std::size_t>(i)] == span;
        spanButtons_[i]->setChecked(shown);
        if (shown) {
            radiogroup::setCurrent(spanButtons_[i]);
        }
    }
    // Cleared while span_ and entries_ still belong together, because the signal runs
    // updateLines() before the new buckets exist. An index must not carry over: bar 5 of the hours
    // is a different period from bar 5 of the days.
    strip_->clearHover();
    if (span == span_) {
        return;
    }
    span_ = span;
    refresh();
}

// The outgoing line is hidden before the other is shown, so the two are never visible together.
void UptimeCard::updateLines() {
    const std::optional<int> index = strip_->hovered();
    // An index beyond the entries falls through to the idle line instead of reading past the end.
    if (index && *index < static_cast<int>(entries_.size())) {
        // The label counts from evaluatedAt_, not from the current time. If the card was refreshed
        // at 14:59 and is hovered at 15:01, the bars still stand for the periods ending with the
        // 14:59 one, and so must their labels.
        hoverLine_->setText(uptimetexts::label(span_, *index, evaluatedAt_) +
                            QStringLiteral(" · ") +
                            uptimetexts::describe(entries_[static_cast<std::size_t>(*index)]));
        idleLine_->hide();
        hoverLine_->show();
    } else {
        idleText_->setText(uptimetexts::trackedSince(timeline_));
        const QString tip = uptimetexts::note(states(entries_), span_, hasAgent_);
        const Tip* existing = Tip::of(idleLine_);
        // An equal tip is left attached, so moving on and off the bars does not attach it anew
        // each time.
        if (!existing || existing->text() != tip) {
            Tip::attach(idleLine_, tip);
        }
        hoverLine_->hide();
        idleLine_->show();
    }
    // Comes last, since the exported figure is made up of the percentage and these lines;
    // refresh() sets the percentage before calling here, so this covers it too.
    figureaccess::update(percent_);
}

// The percentage is not a ThemedLabel and is given its colour by hand; update() repaints the
// card's surface.
void UptimeCard::restyle() {
    rowpaint::setLabelColor(percent_, Theme::text());
    update();
}

void UptimeCard::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        restyle();
    }
}

void UptimeCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Card::paintSurface(painter, QRectF(rect()));
}

// ---- Texts ----

qreal UptimeCard::barGap(Span span) {
    return span == Span::day ? 2.0 : 2.5;
}

UptimeCard::Entries UptimeCard::buckets(const fernhold::UptimeTimeline& timeline, Span span,
                                        fernhold::Instant now, const fernhold::Calendar& calendar) {
    // Only the daily buckets need the calendar, to decide where a day begins.
    return span == Span::day ? timeline.hourly(now, uptimetexts::bucketCount(span))
                             : timeline.daily(now, uptimetexts::bucketCount(span), calendar);
}

// Keeps length and order, with an empty entry becoming an empty state. Leaving empties out would
// shift later bars, and updateLines() would describe the wrong period for a hovered index.
UptimeStrip::States UptimeCard::states(const Entries& entries) {
    UptimeStrip::States out;
    out.reserve(entries.size());
    for (const auto& entry : entries) {
        out.push_back(entry ? std::optional<UptimeState>(entry->state) : std::nullopt);
    }
    return out;
}

}  // namespace corvane
