#include "corvane/shell/panel/MenuPanel.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include "corvane/kit/Theme.h"

namespace corvane {

std::function<QColor(const QPalette&)> MenuPanel::background = [](const QPalette&) {
    return Theme::panel();
};

MenuPanel::MenuPanel()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::StrongFocus);
    setWindowTitle(QStringLiteral("Corvane"));
}

void MenuPanel::setContent(QWidget* content) {
    if (content_ == content) {
        return;
    }
    delete content_;
    content_ = content;
    if (content_) {
        content_->setParent(this);
        content_->setAutoFillBackground(false);
        content_->show();
        layoutContent();
    }
}

void MenuPanel::layoutContent() {
    if (content_ && content_->geometry() != rect()) {
        content_->setGeometry(rect());
    }
}

void MenuPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(shape, background(palette()));
}

void MenuPanel::paintBackground(QWidget& band, QPainter& painter) {
    QWidget* window = band.window();
    const QPoint origin = band.mapTo(window, QPoint(0, 0));
    QPainterPath outline;
    outline.addRoundedRect(QRectF(window->rect()).translated(-origin), cornerRadius, cornerRadius);
    QPainterPath area;
    area.addRect(QRectF(band.rect()));
    // Opaque: the panel's colour as it shows over the window colour.
    QColor under = band.palette().color(QPalette::Window);
    under.setAlphaF(1.0f);
    const QColor panel = background(band.palette());
    QColor fill;
    fill.setRgbF(panel.redF() * panel.alphaF() + under.redF() * (1 - panel.alphaF()),
                 panel.greenF() * panel.alphaF() + under.greenF() * (1 - panel.alphaF()),
                 panel.blueF() * panel.alphaF() + under.blueF() * (1 - panel.alphaF()));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(area.intersected(outline), fill);
    painter.restore();
}

void MenuPanel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cancel();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MenuPanel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow()) {
        cancel();
    }
    QWidget::changeEvent(event);
}

void MenuPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutContent();
}

void MenuPanel::cancel() {
    if (onCancel) {
        onCancel();
    }
}

}  // namespace corvane
