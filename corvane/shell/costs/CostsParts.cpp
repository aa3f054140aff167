/*
 * Builds and paints the pieces of the costs page: the bar back to all projects, the header with
 * its figures, bar and legend, the idle note and the loading placeholder. Figures enter through
 * `CostsHeader::setSummary`, which formats them with `CostsView`'s helpers and hands texts to
 * `CostFigures` and fractions to `CostBar`. Clicks leave as the signals `back` and
 * `setBudgetClicked`. Labels and pixmaps keep the colour they were given, so `restyle()` sets it
 * again, while the painted parts ask the theme on each paint.
 */
#include "corvane/shell/costs/CostsParts.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "corvane/kit/RowButtonStyle.h"
#include "corvane/kit/Symbols.h"
#include "corvane/kit/Theme.h"
#include "corvane/shell/costs/CostsView.h"

namespace corvane {

namespace {

// Multiplies the alpha already in the colour, so a theme colour that is itself translucent stays
// proportionally lighter: 0.5 at 0.35 becomes 0.175.
QColor withAlpha(QColor color, qreal alpha) {
    color.setAlphaF(static_cast<float>(color.alphaF() * alpha));
    return color;
}

QLabel* plainLabel(QWidget* parent, const QFont& font) {
    auto* label = new QLabel(parent);
    // Project names are shown through these labels; as plain text, a name containing tags appears
    // as typed.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}

// The share of the bar a figure takes, from 0 to 1. A scale of zero, as with no budget and no
// forecast, gives 0 instead of a division by zero.
double clampedFraction(const fernhold::Decimal& figure, const fernhold::Decimal& scale) {
    if (!(scale > fernhold::Decimal(0))) {
        return 0;
    }
    return std::clamp((figure / scale).toDouble(), 0.0, 1.0);
}

// The symbol button of the back bar: the chevron on a card square.
class BackButton final : public QToolButton {
public:
    explicit BackButton(QWidget* parent) : QToolButton(parent) {
        setFixedSize(28, 28);
        setCursor(Qt::PointingHandCursor);
        // The button takes no focus; from the keyboard the bar's shortcuts do the same.
        setFocusPolicy(Qt::NoFocus);
        setAutoRaise(true);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QColor card = Theme::card();
        // The button paints itself without the style's help, so the pressed look has to be drawn
        // here too.
        if (isDown()) {
            card = withAlpha(Theme::text(), 0.15);
        }
        painter.setBrush(card);
        painter.drawRoundedRect(QRectF(rect()), 7, 7);
        // The symbol is 12 wide with 8 on each side, which fills the fixed 28; a new button size
        // needs new offsets.
        Symbols::paint(painter, QRectF(8, 8, 12, 12), QStringLiteral("chevron.left"),
                       Theme::text());
    }
};

// A coloured dot and its label, 4 apart.
class Legend final : public QWidget {
public:
    Legend(const QString& label, qreal alpha, QWidget* parent)
        : QWidget(parent), label_(label), alpha_(alpha) {
        setFont(Theme::font(11));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        QFontMetricsF metrics(font());
        // Dot 7, gap 4 and text, rounded up to whole pixels because a fraction lost here would
        // clip the label.
        return QSize(static_cast<int>(std::ceil(7 + 4 + metrics.horizontalAdvance(label_))),
                     static_cast<int>(std::ceil(std::max<qreal>(7, metrics.height()))));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(Theme::accent(AccentUse::mark), alpha_));
        // Centred on the height, so at 14 the dot starts at 3.5.
        painter.drawEllipse(QRectF(0, (height() - 7) / 2.0, 7, 7));
        painter.setPen(Theme::secondary());
        painter.setFont(font());
        // Starts after the dot and the gap, 7 + 4, as counted in `sizeHint`.
        painter.drawText(QRectF(11, 0, width() - 11, height()), Qt::AlignLeft | Qt::AlignVCenter,
                         label_);
    }

private:
    QString label_;
    qreal alpha_;
};

}  // namespace

// --- BackBar ---

BackBar::BackBar(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 0);
    row->setSpacing(10);

    button_ = new BackButton(this);
    button_->setAccessibleName(QStringLiteral("Back to all projects"));
    button_->setToolTip(QStringLiteral("Back to all projects"));
    // The click and both shortcuts below emit the same signal, so the owner has one way back to
    // handle.
    connect(button_, &QToolButton::clicked, this, &BackBar::back);
    row->addWidget(button_, 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout;
    column->setSpacing(1);
    column->setContentsMargins(0, 0, 0, 0);
    name_ = plainLabel(this, Theme::font(14, QFont::DemiBold));
    note_ = plainLabel(this, Theme::font(11));
    note_->setText(QStringLiteral("Costs of this project. All projects stay selected."));
    column->addWidget(name_);
    column->addWidget(note_);
    // The text column takes the stretch, which leaves the button at its fixed size on the left.
    row->addLayout(column, 1);

    // Only active while the bar is shown, so they never compete with the panel's own keys.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::Key_BracketLeft), QKeySequence(Qt::Key_Escape)}) {
        auto* shortcut = new QShortcut(keys, this);
        // Within the window context the keys work wherever the focus is in the window, which
        // matters because the back button itself can't take it.
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &BackBar::back);
    }
    // Needs both labels, so it runs at the end.
    restyle();
}

void BackBar::setProjectName(const QString& name) {
    name_->setText(name);
}

QString BackBar::projectName() const {
    return name_->text();
}

void BackBar::restyle() {
    rowpaint::setLabelColor(name_, Theme::text());
    rowpaint::setLabelColor(note_, Theme::secondary());
}

// --- CostBar ---

CostBarLayout CostBarLayout::of(const CostSummary& summary) {
    CostBarLayout layout;
    std::optional<fernhold::Decimal> budget = summary.activeBudget();
    fernhold::Decimal larger = budget.value_or(fernhold::Decimal(0));
    if (summary.forecast > larger) {
        larger = summary.forecast;
    }
    // The larger figure ends at 1 / 1.08, about 0.926 of the width, and leaves the rest of the
    // track free. With budget 200, forecast 300 and spend 81 the scale is 324: the forecast
    // reaches 0.926, the spend 0.25 and the budget mark 0.617.
    layout.scale = larger * *fernhold::Decimal::parse("1.08");
    layout.forecast = clampedFraction(summary.forecast, layout.scale);
    layout.spent = clampedFraction(summary.monthToDate, layout.scale);
    // Without an active budget the field stays absent, which tells `budgetRect` to give no mark; a
    // 0 would draw one at the left edge.
    if (budget) {
        layout.budget = clampedFraction(*budget, layout.scale);
    }
    return layout;
}

CostBar::CostBar(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(stripHeight);
}

void CostBar::setBarLayout(const CostBarLayout& layout) {
    layout_ = layout;
    // A repaint is enough, since the widget's size doesn't depend on the layout.
    update();
}

QSize CostBar::sizeHint() const {
    // The width is only a suggestion: the horizontal policy is expanding, and painting uses the
    // real width.
    return QSize(200, stripHeight);
}

QRectF CostBar::trackRect() const {
    // The track is centred in the higher strip, so the budget mark, which has the strip's full
    // height, stands out above and below it.
    return QRectF(0, (stripHeight - barHeight) / 2.0, width(), barHeight);
}

QRectF CostBar::forecastRect() const {
    // Starts from the track and changes only the width, so the forecast and the spend share its
    // left edge and height.
    QRectF track = trackRect();
    track.setWidth(track.width() * layout_.forecast);
    return track;
}

QRectF CostBar::spentRect() const {
    QRectF track = trackRect();
    track.setWidth(track.width() * layout_.spent);
    return track;
}

std::optional<QRectF> CostBar::budgetRect() const {
    if (!layout_.budget) {
        return std::nullopt;
    }
    // Moved left by half the mark's width of 2, which puts its middle on the fraction: 0.5 of 200
    // gives 99 to 101.
    return QRectF(width() * *layout_.budget - 1.0, 0, 2, stripHeight);
}

void CostBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor accent = Theme::accent(AccentUse::mark);
    // Painted from back to front: track, forecast, spend, then the mark. The spend covers the
    // start of the forecast, so what remains visible of the paler fill is the part still expected.
    rowpaint::drawCapsule(painter, trackRect(), Theme::divider());
    rowpaint::drawCapsule(painter, forecastRect(), withAlpha(accent, 0.35));
    rowpaint::drawCapsule(painter, spentRect(), accent);
    if (std::optional<QRectF> mark = budgetRect()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::text());
        painter.drawRect(*mark);
    }
}

// --- CostFigures ---

namespace {
// The two fonts come from functions because measuring and painting both need them; different fonts
// in the two places would misplace the forecast.
QFont amountFont() {
    return Theme::font(30, QFont::Bold);
}
QFont forecastFont() {
    return Theme::font(13);
}
}  // namespace

CostFigures::CostFigures(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CostFigures::setTexts(const QString& amount, const QString& forecast, bool overBudget) {
    // Returning early on equal values spares a layout pass and a repaint when a refresh brings
    // nothing new.
    if (amount == amount_ && forecast == forecast_ && overBudget == overBudget_) {
        return;
    }
    amount_ = amount;
    forecast_ = forecast;
    overBudget_ = overBudget;
    setAccessibleName(amount_ + QStringLiteral(", ") + forecast_);
    // New texts change `sizeHint`, and the layout only learns of it through this call.
    updateGeometry();
    update();
}

QSize CostFigures::sizeHint() const {
    QFontMetricsF big(amountFont());
    QFontMetricsF small(forecastFont());
    qreal width = big.horizontalAdvance(amount_) + 10 + small.horizontalAdvance(forecast_);
    // Both texts stand on one baseline set by the large font's ascent, so only the part below it
    // has to be compared.
    qreal height = big.ascent() + std::max(big.descent(), small.descent());
    return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
}

QSize CostFigures::minimumSizeHint() const {
    // A width of 0 lets the page get narrower than the texts, while the height stays that of a
    // full line.
    return QSize(0, sizeHint().height());
}

void CostFigures::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFontMetricsF big(amountFont());
    qreal baseline = big.ascent();
    painter.setFont(amountFont());
    painter.setPen(Theme::text());
    painter.drawText(QPointF(0, baseline), amount_);
    painter.setFont(forecastFont());
    painter.setPen(overBudget_ ? Theme::red() : Theme::secondary());
    // The gap of 10 is also part of `sizeHint`; the two must stay equal for the forecast to fit at
    // the hinted width.
    qreal x = big.horizontalAdvance(amount_) + 10;
    QFontMetricsF small(forecastFont());
    // Elided to the width left over, never below 0: with 300 in all and the forecast starting at
    // 160, it has 140.
    painter.drawText(QPointF(x, baseline),
                     small.elidedText(forecast_, Qt::ElideRight, std::max<qreal>(0, width() - x)));
}

// --- CostsHeader ---

CostsHeader::CostsHeader(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    // No bottom margin, so the distance to whatever follows is up to that part.
    column->setContentsMargins(16, 14, 16, 0);
    column->setSpacing(4);

    caption_ = plainLabel(this, Theme::font(12));
    caption_->setText(QStringLiteral("Month to date \u00B7 estimate"));
    column->addWidget(caption_);

    figures_ = new CostFigures(this);
    column->addWidget(figures_);

    // The bar sits 6 below the amounts: 4 of spacing and 2 more.
    column->addSpacing(2);
    bar_ = new CostBar(this);
    column->addWidget(bar_);

    legend_ = new QWidget(this);
    auto* legendRow = new QHBoxLayout(legend_);
    legendRow->setContentsMargins(0, 0, 0, 0);
    legendRow->setSpacing(8);
    // The dots use the accent and the opacities that `CostBar` paints with, 1.0 for the spend and
    // 0.35 for the forecast, so legend and bar must change together.
    legendRow->addWidget(new Legend(QStringLiteral("Spent"), 1.0, legend_));
    legendRow->addWidget(new Legend(QStringLiteral("Forecast"), 0.35, legend_));
    // Pushes the budget label or the button to the right edge.
    legendRow->addStretch(1);
    budget_ = plainLabel(legend_, Theme::font(11));
    legendRow->addWidget(budget_);
    setBudget_ = new QPushButton(QStringLiteral("Set a budget"), legend_);
    setBudget_->setFlat(true);
    setBudget_->setFont(Theme::font(11));
    setBudget_->setCursor(Qt::PointingHandCursor);
    setBudget_->setFocusPolicy(Qt::NoFocus);
    setBudget_->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; }"));
    connect(setBudget_, &QPushButton::clicked, this, &CostsHeader::setBudgetClicked);
    legendRow->addWidget(setBudget_);
    column->addWidget(legend_);
    restyle();
}

void CostsHeader::setSummary(const CostSummary& summary, bool canSetBudget) {
    QString amount = CostsView::money(summary.monthToDate, summary.currency);
    QString forecast = CostsView::money(summary.forecast, summary.currency);
    // The arrow is part of the text passed on, so `CostFigures` measures and draws the string as
    // it is.
    figures_->setTexts(
        amount,
        QStringLiteral("\u2192 ") + forecast + QStringLiteral(" by ") + CostsView::lastDay(summary),
        summary.isOverBudget());
    bar_->setBarLayout(CostBarLayout::of(summary));
    // The painted bar has no text of its own, so its amounts are given here in words.
    bar_->setAccessibleName(QStringLiteral("Spent ") + amount + QStringLiteral(", forecast ") +
                            forecast);
    std::optional<fernhold::Decimal> budget = summary.activeBudget();
    if (budget) {
        budget_->setText(QStringLiteral("Budget ") + CostsView::money(*budget, summary.currency));
    }
    // With an active budget the label shows; without one the button does, but only if the page
    // allows setting it. Both can be hidden, never both shown.
    budget_->setVisible(budget.has_value());
    setBudget_->setVisible(!budget && canSetBudget);
}

void CostsHeader::restyle() {
    rowpaint::setLabelColor(caption_, Theme::secondary());
    rowpaint::setLabelColor(budget_, Theme::secondary());
    rowpaint::setLabelColor(setBudget_, Theme::accent());
    update();
}

// --- IdleNote ---

IdleNote::IdleNote(QWidget* parent) : QWidget(parent) {
    // 16 left and right and 12 on top outside the card; 10 inside it.
    auto* row = new QHBoxLayout(this);
    // The bottom has only the inner 10, because the card in `paintEvent` reaches down to the
    // widget's lower edge.
    row->setContentsMargins(16 + 10, 12 + 10, 16 + 10, 10);
    row->setSpacing(8);
    symbol_ = new QLabel(this);
    symbol_->setFixedSize(16, 16);
    row->addWidget(symbol_, 0, Qt::AlignTop);
    label_ = new QLabel(this);
    label_->setTextFormat(Qt::RichText);
    label_->setWordWrap(true);
    label_->setFont(Theme::font(12));
    // Keeps the note purely for reading: no selection and no clickable links.
    label_->setTextInteractionFlags(Qt::NoTextInteraction);
    label_->setOpenExternalLinks(false);
    row->addWidget(label_, 1, Qt::AlignTop);
    restyle();
}

void IdleNote::setText(const QString& richText) {
    label_->setText(richText);
}

void IdleNote::restyle() {
    // The symbol is a finished image in the info colour, so it has to be rendered again for a new
    // theme.
    symbol_->setPixmap(
        Symbols::pixmap(QStringLiteral("moon.zzz"), 16, Theme::info(), devicePixelRatioF()));
    rowpaint::setLabelColor(label_, Theme::text());
    update();
}

void IdleNote::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The first inset matches the outer margins of the layout. The second moves the path by half a
    // pixel, so that the outline, 1 wide, falls on whole pixels instead of blurring across two.
    QRectF card = QRectF(rect()).adjusted(16, 12, -16, 0).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor info = Theme::info();
    painter.setBrush(withAlpha(info, 0.1));
    painter.setPen(QPen(withAlpha(info, 0.3), 1));
    painter.drawRoundedRect(card, 10, 10);
}

// --- CostsPlaceholder ---

CostsPlaceholder::CostsPlaceholder(QWidget* parent) : PulsingPlaceholder(1.0, parent) {
    setAccessibleName(QStringLiteral("Loading costs"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The drawing has one fixed height, so the widget stretches only sideways.
    setFixedHeight(sizeHint().height());
}

// The height follows the steps of `paintEvent`: 158 of content and 16 above and below make 190. A
// shape added there has to be counted here, or it is cut off.
QSize CostsPlaceholder::sizeHint() const {
    // Inset 16; 10 + 30 + 8 and three rows of 12 with 8 more above each, 10 apart.
    int content = 10 + 10 + 30 + 10 + 8 + 3 * (10 + 8 + 12);
    return QSize(320, 16 + content + 16);
}

void CostsPlaceholder::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Applies to everything painted after it, so the shapes fade together with the pulse.
    painter.setOpacity(opacity());
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::card());
    qreal left = 16;
    qreal right = width() - 16;
    qreal y = 16;
    painter.drawRoundedRect(QRectF(left, y, 140, 10), 5, 5);
    y += 10 + 10;
    painter.drawRoundedRect(QRectF(left, y, 180, 30), 8, 8);
    y += 30 + 10;
    painter.drawRoundedRect(QRectF(left, y, right - left, 8), 4, 4);
    y += 8;
    // The block above ends at 84, which puts the rows at 102, 132 and 162; the last ends at 174,
    // 16 above the bottom.
    for (int i = 0; i < 3; ++i) {
        y += 10 + 8;
        painter.drawRoundedRect(QRectF(left, y, 130, 12), 5, 5);
        // Measured from the right edge, so the short bar stays there at any width, like an amount
        // at the end of a row.
        painter.drawRoundedRect(QRectF(right - 60, y, 60, 12), 5, 5);
        y += 12;
    }
}

}  // namespace corvane
