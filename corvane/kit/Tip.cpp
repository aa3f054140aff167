#include "corvane/kit/Tip.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "corvane/kit/Compositing.h"
#include "corvane/kit/Theme.h"

namespace corvane {

namespace {

constexpr int arrowHeight = 7;
constexpr int arrowHalfWidth = 9;
constexpr qreal cornerRadius = 8;
const char* const tipProperty = "corvane.tip";

// The popover: the text on a rounded card with an arrow on its top edge pointing at the view.
class TipPopover final : public QWidget {
public:
    explicit TipPopover(const QString& text)
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint) {
        setObjectName(Tip::popoverName);
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(Tip::inset, Tip::inset + arrowHeight, Tip::inset, Tip::inset);
        label_ = new QLabel(text, this);
        label_->setTextFormat(Qt::PlainText);
        label_->setWordWrap(true);
        label_->setFixedWidth(Tip::textWidth);
        label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label_->setFont(Theme::font(12));
        layout->addWidget(label_);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        connect(&Compositing::current(), &Compositing::changed, this,
                &TipPopover::followCompositing);
    }

    // Colours are taken when the popover shows, so a switch of appearance in between shows.
    void takeColors() {
        QPalette pal = label_->palette();
        pal.setColor(QPalette::WindowText, Theme::text());
        label_->setPalette(pal);
    }

    void setText(const QString& text) { label_->setText(text); }

    void setArrowX(int x) {
        arrowX_ = x;
        followCompositing();
    }

    /// Where windows are composited the card is drawn on a clear window; where they are not,
    /// clear pixels would show black, so the window takes the card's shape and is filled opaque.
    void followCompositing() {
        opaque_ = !Compositing::current().active();
        if (opaque_) {
            setMask(Compositing::shapeOf(outline(0)));
        } else if (!mask().isEmpty()) {
            clearMask();
        }
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        bool dark = Theme::appearance() == Appearance::dark;
        QColor fill = dark ? QColor(44, 44, 46) : QColor(250, 250, 250);
        // The outline runs through the middle of the edge pixels, so that its 1 px line is
        // sharp.
        const QPainterPath shape = outline(0.5);
        if (opaque_) {
            // The window's shape cuts the corners and the sides of the arrow.
            painter.fillRect(rect(), fill);
        } else {
            painter.fillPath(shape, fill);
        }
        painter.setPen(QPen(Theme::divider(), 1));
        painter.drawPath(shape);
    }

    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        followCompositing();
    }

private:
    /// The card with its arrow on the top edge, `inset` inside the window's edges.
    QPainterPath outline(qreal inset) const {
        QRectF body = QRectF(rect()).adjusted(inset, arrowHeight + inset, -inset, -inset);
        const qreal radius = cornerRadius + 0.5 - inset;
        QPainterPath card;
        card.addRoundedRect(body, radius, radius);
        qreal x = std::clamp<qreal>(arrowX_, body.left() + radius + arrowHalfWidth,
                                    body.right() - radius - arrowHalfWidth);
        QPainterPath arrow;
        arrow.moveTo(x - arrowHalfWidth, body.top() + 1);
        arrow.lineTo(x, inset);
        arrow.lineTo(x + arrowHalfWidth, body.top() + 1);
        arrow.closeSubpath();
        return card.united(arrow);
    }

    QLabel* label_;
    int arrowX_ = 0;
    bool opaque_ = false;
};

}  // namespace

// Watches the whole application while the popover shows: a press anywhere but on the view or
// the popover dismisses it.
class TipDismisser final : public QObject {
public:
    explicit TipDismisser(Tip* tip) : QObject(tip), tip_(tip) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType() &&
            !tip_->isInside(watched)) {
            tip_->setShown(false);
        }
        return false;
    }

private:
    Tip* tip_;
};

Tip* Tip::attach(QWidget* view, const std::optional<QString>& text) {
    if (view == nullptr || !text || text->isEmpty()) {
        return nullptr;
    }
    if (Tip* tip = of(view)) {
        tip->setText(*text);
        return tip;
    }
    return new Tip(view, *text);
}

void Tip::setText(const QString& text) {
    if (text == text_) {
        return;
    }
    text_ = text;
    view_->setAccessibleDescription(text_);
    if (popover_) {
        static_cast<TipPopover*>(popover_.data())->setText(text_);
        if (shown_) {
            place();
        }
    }
}

Tip* Tip::of(const QWidget* view) {
    if (view == nullptr) {
        return nullptr;
    }
    return qobject_cast<Tip*>(view->property(tipProperty).value<QObject*>());
}

void Tip::detach(QWidget* view) {
    Tip* tip = of(view);
    if (tip == nullptr) {
        return;
    }
    view->setProperty(tipProperty, QVariant());
    view->setAccessibleDescription(QString());
    delete tip;
}

Tip::Tip(QWidget* view, const QString& text)
    : QObject(view), view_(view), text_(text), dismisser_(new TipDismisser(this)) {
    view_->setProperty(tipProperty, QVariant::fromValue<QObject*>(this));
    view_->setAccessibleDescription(text_);
    view_->installEventFilter(this);
}

Tip::~Tip() {
    delete popover_;
}

void Tip::setHovering(bool hovering) {
    hovering_ = hovering;
    if (!hovering) {
        setShown(false);
        return;
    }
    // Not kept and never cancelled: whichever entry's wait ends while the pointer is on the
    // view opens the popover.
    QTimer::singleShot(delay, this, [this] {
        if (hovering_) {
            setShown(true);
        }
    });
}

void Tip::setShown(bool shown) {
    if (shown == shown_) {
        return;
    }
    shown_ = shown;
    if (shown_) {
        if (!popover_) {
            popover_ = new TipPopover(text_);
        }
        // Before the popover maps: a compositor may have come or gone unseen.
        Compositing::current().refresh();
        place();
        popover_->show();
        qApp->installEventFilter(dismisser_);
    } else {
        qApp->removeEventFilter(dismisser_);
        if (popover_) {
            popover_->hide();
        }
    }
}

void Tip::place() {
    auto* popover = static_cast<TipPopover*>(popover_.data());
    popover->adjustSize();
    QSize size = popover->sizeHint();
    QPoint anchor = view_->mapToGlobal(QPoint(view_->width() / 2, view_->height()));
    QRect frame(anchor.x() - size.width() / 2, anchor.y() + 2, size.width(), size.height());
    if (QScreen* screen = view_->screen()) {
        QRect area = screen->availableGeometry();
        frame.moveLeft(std::clamp(frame.left(), area.left(),
                                  std::max(area.left(), area.right() - frame.width())));
    }
    popover->takeColors();
    popover->setGeometry(frame);
    popover->setArrowX(anchor.x() - frame.left());
}

bool Tip::isInside(QObject* object) const {
    for (QObject* o = object; o != nullptr; o = o->parent()) {
        if (o == view_ || o == popover_) {
            return true;
        }
    }
    return false;
}

bool Tip::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_) {
        switch (event->type()) {
            case QEvent::Enter:
                setHovering(true);
                break;
            case QEvent::Leave:
                setHovering(false);
                break;
            case QEvent::MouseButtonRelease: {
                auto* mouse = static_cast<QMouseEvent*>(event);
                if (mouse->button() == Qt::LeftButton && view_->rect().contains(mouse->pos())) {
                    setShown(!shown_);
                }
                break;
            }
            case QEvent::Hide:
                hovering_ = false;
                setShown(false);
                break;
            default:
                break;
        }
    }
    return false;
}

}  // namespace corvane
