#include "corvane/kit/SegmentedControl.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVariantAnimation>

#include <algorithm>
#include <chrono>

#include "corvane/kit/FocusRing.h"
#include "corvane/kit/Motion.h"
#include "corvane/kit/Theme.h"
#include "corvane/kit/access/DeclaredAccessibility.h"
#include "corvane/kit/access/FocusOnPart.h"
#include "corvane/kit/access/RadioGroup.h"

namespace corvane {

namespace {

constexpr int inset = 2;
constexpr int spacing = 2;
constexpr int segmentHeight = 24;
constexpr qreal backingRadius = 8;
constexpr qreal pillRadius = 6;
constexpr qreal titleSize = 12.5;

// One segment: its title only; the control draws the backing and the pill behind it.
class Segment final : public QAbstractButton {
public:
    Segment(const QString& title, QWidget* parent) : QAbstractButton(parent) {
        setText(title);
        setCheckable(true);
        setAutoExclusive(false);
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAccessibleName(title);
        declaredaccess::setRole(this, QAccessible::PageTab);
    }

    QSize sizeHint() const override {
        QFontMetrics metrics(Theme::font(titleSize, QFont::DemiBold));
        return {metrics.horizontalAdvance(text()) + 16, segmentHeight};
    }
    QSize minimumSizeHint() const override { return {segmentHeight, segmentHeight}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setFont(Theme::font(titleSize, isChecked() ? QFont::DemiBold : QFont::Medium));
        painter.setPen(isChecked() ? Theme::text() : Theme::secondary());
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    }
    // The toggle is the control's business: a click only reports itself.
    void nextCheckState() override {}
};

}  // namespace

SegmentedControl::SegmentedControl(QWidget* parent)
    : QWidget(parent),
      row_(new QHBoxLayout(this)),
      slide_(Motion::spring(this, std::chrono::duration<double>(0.22), [this](qreal progress) {
          slideProgress_ = progress;
          update();
      })) {
    row_->setContentsMargins(inset, inset, inset, inset);
    row_->setSpacing(spacing);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The keyboard reaches the control as one stop; the arrows move its choice. It reads as a
    // list of tabs named after the chosen one.
    setFocusPolicy(Qt::TabFocus);
    declaredaccess::setRole(this, QAccessible::PageTabList);
}

SegmentedControl::SegmentedControl(QList<Option> options, QVariant selection, QWidget* parent)
    : SegmentedControl(parent) {
    selection_ = std::move(selection);
    setOptions(std::move(options));
}

QWidget* SegmentedControl::segment(int index) const {
    return index >= 0 && index < segments_.size() ? segments_[index] : nullptr;
}

void SegmentedControl::setOptions(QList<Option> options) {
    options_ = std::move(options);
    qDeleteAll(segments_);
    segments_.clear();
    for (qsizetype i = 0; i < options_.size(); ++i) {
        auto* segment = new Segment(options_[i].second, this);
        segment->setObjectName(QStringLiteral("segment%1").arg(i));
        QVariant value = options_[i].first;
        connect(segment, &QAbstractButton::clicked, this, [this, value] { pick(value); });
        row_->addWidget(segment, 1);
        segments_ << segment;
    }
    syncSegments();
    updateGeometry();
    update();
}

void SegmentedControl::setSelection(const QVariant& value) {
    if (value == selection_) {
        return;
    }
    selection_ = value;
    // Follows the bound value without an animation of its own.
    movePill(value, false);
}

QVariant SegmentedControl::shownValue() const {
    return pill_ ? *pill_ : selection_;
}

int SegmentedControl::selectedIndex() const {
    QVariant shown = shownValue();
    for (qsizetype i = 0; i < options_.size(); ++i) {
        if (options_[i].first == shown) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void SegmentedControl::keyPressEvent(QKeyEvent* event) {
    const int step = radiogroup::arrowStep(event->key(), layoutDirection());
    if (step == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (options_.isEmpty()) {
        return;
    }
    const int from = selectedIndex();
    const int last = static_cast<int>(options_.size()) - 1;
    // With nothing chosen, the first arrow chooses the nearest end.
    const int to = from < 0 ? (step > 0 ? 0 : last) : std::clamp(from + step, 0, last);
    if (to != from) {
        // Whoever follows the choice may put another control in this one's place.
        const QPointer<SegmentedControl> self(this);
        pick(options_[to].first);
        if (self != nullptr) {
            tellChosen();
        }
    }
}

void SegmentedControl::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
    // After Qt's own news of the control taking the keyboard, which names the control alone.
    QMetaObject::invokeMethod(this, &SegmentedControl::tellChosen, Qt::QueuedConnection);
}

void SegmentedControl::tellChosen() {
    const int selected = selectedIndex();
    if (selected < 0 || selected >= segments_.size()) {
        return;
    }
    access::tellFocusOn(this, [segment = segments_[selected]](QAccessibleInterface*) {
        return QAccessible::queryAccessibleInterface(segment);
    });
}

void SegmentedControl::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void SegmentedControl::pick(const QVariant& value) {
    // The pill slides first; the selection then changes at once, without animation.
    movePill(value, true);
    if (value != selection_) {
        selection_ = value;
        Q_EMIT selectionChanged(value);
    }
}

void SegmentedControl::movePill(const QVariant& value, bool animated) {
    QRectF from = pillRect();
    pill_ = value;
    syncSegments();
    if (animated && Motion::enabled() && isVisible() && !from.isEmpty()) {
        slideFrom_ = from;
        slide_->stop();
        slideProgress_ = 0.0;
        slide_->start();
    } else {
        slide_->stop();
        slideProgress_ = 1.0;
    }
    update();
}

void SegmentedControl::syncSegments() {
    int selected = selectedIndex();
    for (qsizetype i = 0; i < segments_.size(); ++i) {
        segments_[i]->setChecked(i == selected);
        declaredaccess::setState(segments_[i], {.selected = i == selected});
    }
    setAccessibleName(selected < 0 ? QString() : options_[selected].second);
}

QRectF SegmentedControl::segmentRect(int index) const {
    if (index < 0 || index >= segments_.size()) {
        return {};
    }
    return QRectF(segments_[index]->geometry());
}

QRectF SegmentedControl::pillRect() const {
    QRectF target = segmentRect(selectedIndex());
    if (target.isEmpty() || slideProgress_ >= 1.0 || slideFrom_.isEmpty()) {
        return target;
    }
    qreal t = slideProgress_;
    auto mix = [t](qreal a, qreal b) { return a + (b - a) * t; };
    return QRectF(mix(slideFrom_.left(), target.left()), mix(slideFrom_.top(), target.top()),
                  mix(slideFrom_.width(), target.width()),
                  mix(slideFrom_.height(), target.height()));
}

QSize SegmentedControl::sizeHint() const {
    int width = 2 * inset;
    for (QAbstractButton* segment : segments_) {
        width += segment->sizeHint().width();
    }
    width += spacing * static_cast<int>(std::max<qsizetype>(0, segments_.size() - 1));
    return {width, segmentHeight + 2 * inset};
}

QSize SegmentedControl::minimumSizeHint() const {
    return {2 * inset, segmentHeight + 2 * inset};
}

namespace {

/// The pill's colour as drawn on the backing.
QColor pillFace() {
    const QColor fill = Theme::selectedTab();
    return Theme::appearance() == Appearance::dark ? Theme::over(fill, QColor(58, 58, 60)) : fill;
}

}  // namespace

void SegmentedControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    QPainterPath backing;
    backing.addRoundedRect(QRectF(rect()), backingRadius, backingRadius);
    painter.fillPath(backing, Theme::card());

    // The ring of the keyboard's focus along the backing's edge, over the pill's shadow. It
    // touches the backing and the pill, so it stands out against both.
    const auto ring = [this, &painter] {
        if (focusring::shown(this)) {
            focusring::paint(painter, QRectF(rect()).adjusted(1, 1, -1, -1), backingRadius - 1,
                             focusring::colour(this, {Theme::card(), pillFace()}));
        }
    };

    QRectF pill = pillRect();
    if (pill.isEmpty()) {
        ring();
        return;
    }
    // A soft shadow one point below the pill: black at 14 percent, spread over a few rings to
    // stand in for the blur.
    for (int ring = 0; ring < 3; ++ring) {
        qreal grow = 0.5 * ring;
        QPainterPath shadow;
        shadow.addRoundedRect(pill.translated(0, 1).adjusted(-grow, -grow, grow, grow),
                              pillRadius + grow, pillRadius + grow);
        QColor shade(0, 0, 0);
        shade.setAlphaF(static_cast<float>(0.14 / (ring + 1.5)));
        painter.fillPath(shadow, shade);
    }
    QPainterPath shape;
    shape.addRoundedRect(pill, pillRadius, pillRadius);
    // The dark control colour is translucent: it is laid over a grey of its own, so the shadow
    // does not show through it.
    painter.fillPath(shape, pillFace());
    ring();
}

}  // namespace corvane
