#include "corvane/shell/panel/MenuPanel.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include "corvane/kit/Theme.h"

namespace corvane {

std::function<QColor(const QPalette&)> MenuPanel::background = [](const QPalette&) {
    return Theme::panel();
};

namespace {

/// Through XWayland the compositor manages an X11 window like any other: a tiling one centres or
/// tiles it. Bypassing it, as menus do, keeps the panel where it is placed, under the tray item.
bool bypassesCompositor() {
    return QGuiApplication::platformName() == QLatin1String("xcb") &&
           qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

}  // namespace

MenuPanel::MenuPanel() : bypassing_(bypassesCompositor()) {
    // The compositor hands the keyboard to a window that bypasses it only as an ordinary window,
    // never to a utility one.
    const Qt::WindowFlags frame = Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    setWindowFlags(bypassing_ ? Qt::Window | Qt::X11BypassWindowManagerHint | frame
                              : Qt::Tool | frame);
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

void MenuPanel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cancel();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MenuPanel::changeEvent(QEvent* event) {
    // Bypassing the compositor, the panel holds X11's input focus only for a moment (the
    // compositor takes it back at once, while still sending it the keys): losing activation says
    // nothing about where the user went. A keyboard grab instead would take the keys for sure, but
    // it brings sway 1.7 down when the panel opens and closes quickly.
    if (event->type() == QEvent::ActivationChange && !bypassing_ && isVisible() &&
        !isActiveWindow()) {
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
