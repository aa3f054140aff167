#include "corvane/kit/ListPlaceholders.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <array>

#include "corvane/CorvaneConfig.h"
#include "corvane/kit/DesktopOpen.h"
#include "corvane/kit/Format.h"
#include "corvane/kit/LinkOpener.h"
#include "corvane/kit/Motion.h"
#include "corvane/kit/RowButtonStyle.h"
#include "corvane/kit/Surface.h"
#include "corvane/kit/Theme.h"
#include "corvane/kit/access/InViewAccessibility.h"
#include "corvane/kit/access/KeyboardStop.h"

namespace corvane {

QUrl consoleProjectsAddress() {
    return QUrl(QString::fromUtf8(config::consoleBase) + QStringLiteral("/projects"));
}

// ---- EmptyLine ----

EmptyLine::EmptyLine(const QString& text, std::optional<Link> link, QWidget* parent)
    : QWidget(parent),
      text_(new QLabel(this)),
      linkLabel_(new QLabel(this)),
      opener_(new LinkOpener([](const QUrl& address) { return openOnDesktop(address); }, this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    column->addLayout(row);
    // A refused link says so under the line, with its address to copy.
    column->addWidget(opener_);
    text_->setObjectName(QStringLiteral("emptyText"));
    linkLabel_->setObjectName(QStringLiteral("emptyLink"));
    text_->setTextFormat(Qt::PlainText);
    // Under a long list the line lies far below the part in view: not read as if on screen.
    inviewaccess::exportInViewOnly(text_);
    linkLabel_->setTextFormat(Qt::RichText);
    // The keyboard takes the link as a whole, with the kit's ring, and opens it as a click does.
    linkLabel_->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(linkLabel_, &QLabel::linkActivated, this, [this] { openLink(); });
    makeKeyboardStop(linkLabel_, 4, [this] { openLink(); });
    const QFont& font = rowpaint::rowFont(12);
    text_->setFont(font);
    linkLabel_->setFont(font);
    row->addWidget(text_);
    row->addWidget(linkLabel_);
    row->addStretch(1);
    setContent(text, std::move(link));
    applyColors();
}

QString EmptyLine::text() const {
    return text_->text();
}

void EmptyLine::openLink() {
    if (link_) {
        opener_->openLink(link_->second);
    }
}

void EmptyLine::setContent(const QString& text, std::optional<Link> link) {
    if (link != link_) {
        // A refusal belongs to the link it was about.
        opener_->clear();
    }
    text_->setText(text);
    link_ = std::move(link);
    if (link_) {
        showLink();
        linkLabel_->setToolTip(Format::plainToolTip(link_->second.toString()));
    } else {
        linkLabel_->clear();
    }
    linkLabel_->setVisible(link_.has_value());
}

void EmptyLine::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        applyColors();
    }
    QWidget::changeEvent(event);
}

void EmptyLine::applyColors() {
    rowpaint::setLabelColor(text_, Theme::secondary());
    if (link_) {
        showLink();
    }
}

void EmptyLine::showLink() {
    // The label keeps the link's colour from when its text was set: it is written into the text,
    // in the accent's shade that reads where the line is drawn, and written again with the look.
    linkLabel_->setText(QStringLiteral("<a href=\"%1\" style=\"color: %3\">%2</a>")
                            .arg(link_->second.toString(QUrl::FullyEncoded).toHtmlEscaped(),
                                 link_->first.toHtmlEscaped(),
                                 surface::accentText(linkLabel_).name()));
}

// ---- PulsingPlaceholder ----

PulsingPlaceholder::PulsingPlaceholder(qreal stillOpacity, QWidget* parent)
    : QWidget(parent), stillOpacity_(stillOpacity), pulse_(new QVariantAnimation(this)) {
    pulse_->setStartValue(1.0);
    pulse_->setEndValue(0.5);
    pulse_->setDuration(900);
    pulse_->setEasingCurve(QEasingCurve::InOutQuad);
    connect(pulse_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        opacity_ = value.toReal();
        update();
    });
    // Forever, swinging back and forth.
    connect(pulse_, &QVariantAnimation::finished, this, [this] {
        pulse_->setDirection(pulse_->direction() == QAbstractAnimation::Forward
                                 ? QAbstractAnimation::Backward
                                 : QAbstractAnimation::Forward);
        pulse_->start();
    });
}

PulsingPlaceholder::~PulsingPlaceholder() {
    pulse_->disconnect(this);
    pulse_->stop();
}

bool PulsingPlaceholder::isPulsing() const {
    return pulse_->state() == QAbstractAnimation::Running;
}

void PulsingPlaceholder::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!Motion::enabled()) {
        opacity_ = stillOpacity_;
        update();
        return;
    }
    if (!isPulsing()) {
        opacity_ = 1.0;
        pulse_->setDirection(QAbstractAnimation::Forward);
        pulse_->start();
    }
}

void PulsingPlaceholder::hideEvent(QHideEvent* event) {
    pulse_->stop();
    opacity_ = 1.0;
    QWidget::hideEvent(event);
}

// ---- ServerRowPlaceholder ----

namespace {

constexpr qreal placeholderSideInset = 16;
constexpr qreal placeholderInset = 12;

}  // namespace

ServerRowPlaceholder::ServerRowPlaceholder(QWidget* parent) : PulsingPlaceholder(0.5, parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Loading servers"));
}

QSize ServerRowPlaceholder::sizeHint() const {
    // Three lines: 12, then 8 + 5 + 14, then 5, with 10 between them.
    const qreal height = placeholderInset + 12 + 10 + (8 + 5 + 14) + 10 + 5 + placeholderInset;
    return QSize(320, static_cast<int>(height));
}

void ServerRowPlaceholder::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setOpacity(opacity());
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::card());
    auto bar = [&](qreal x, qreal y, qreal w, qreal h) {
        painter.drawRoundedRect(QRectF(x, y, w, h), h / 2, h / 2);
    };
    const qreal x0 = placeholderSideInset;
    const qreal contentWidth = std::max<qreal>(width() - 2 * placeholderSideInset, 0);
    qreal y = placeholderInset;

    // A dot, a name and a meta text.
    painter.drawEllipse(QRectF(x0, y + 2, 8, 8));
    bar(x0 + 16, y, 120, 12);
    bar(x0 + 16 + 120 + 8, y + 1, 80, 10);
    y += 12 + 10;

    // Three figure columns of equal width.
    const qreal columnWidth = std::max<qreal>((contentWidth - 2 * 12) / 3, 0);
    for (int i = 0; i < 3; ++i) {
        const qreal cx = x0 + i * (columnWidth + 12);
        bar(cx, y, std::min<qreal>(44, columnWidth), 8);
        bar(cx, y + 8 + 5, std::min<qreal>(70, columnWidth), 14);
    }
    y += 8 + 5 + 14 + 10;

    bar(x0, y, contentWidth, 5);
}

}  // namespace corvane
