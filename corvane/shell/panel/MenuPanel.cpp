#include "corvane/shell/panel/MenuPanel.h"

#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QWindow>

#include <vector>

#include "corvane/kit/Compositing.h"
#include "corvane/kit/Surface.h"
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
    // Holds the keyboard when nothing inside does, but is no stop of the Tab chain.
    setFocusPolicy(Qt::ClickFocus);
    surface::declare(this, [this] { return std::vector<QColor>{background(palette())}; });
    setWindowTitle(QStringLiteral("Corvane"));
    // The window keeps its alpha channel either way, so that a compositor that starts later finds
    // a see-through window; without one every pixel inside the shape is drawn opaque.
    connect(&Compositing::current(), &Compositing::changed, this, &MenuPanel::followCompositing);
    followCompositing();
}

void MenuPanel::followCompositing() {
    opaque_ = !Compositing::current().active();
    if (opaque_) {
        QPainterPath outline;
        outline.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
        setMask(Compositing::shapeOf(outline));
    } else if (!mask().isEmpty()) {
        clearMask();
    }
    update();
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
    if (opaque_) {
        // The shape cuts the corners; whatever is drawn outside it never shows.
        painter.fillRect(rect(), opaqueBackground(palette()));
        return;
    }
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
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(area.intersected(outline), opaqueBackground(band.palette()));
    painter.restore();
}

QColor MenuPanel::opaqueBackground(const QPalette& palette) {
    QColor under = palette.color(QPalette::Window);
    under.setAlphaF(1.0f);
    const QColor panel = background(palette);
    QColor fill;
    fill.setRgbF(panel.redF() * panel.alphaF() + under.redF() * (1 - panel.alphaF()),
                 panel.greenF() * panel.alphaF() + under.greenF() * (1 - panel.alphaF()),
                 panel.blueF() * panel.alphaF() + under.blueF() * (1 - panel.alphaF()));
    return fill;
}

void MenuPanel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cancel();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MenuPanel::showEvent(QShowEvent* event) {
    // Before the window maps: a compositor may have come or gone unseen.
    Compositing::current().refresh();
    QWidget::showEvent(event);
    // Bypassing the compositor, the panel never holds X11's input focus for long (the compositor
    // takes it back at once): it takes the keyboard as menus do, so that Escape and typing reach
    // it.
    if (bypassing_) {
        grabTries_ = 0;
        takeKeyboard();
    }
}

void MenuPanel::prepare() {
    if (isVisible() || size().isEmpty()) {
        return;
    }
    // The window itself too: the display server's part of a first showing.
    (void)winId();
    // In the format the window's own pictures have (it is translucent), so that the glyphs drawn
    // are the ones its paints will use.
    const qreal ratio = devicePixelRatioF();
    QImage scratch(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    scratch.setDevicePixelRatio(ratio);
    scratch.fill(Qt::transparent);
    render(&scratch);
}

void MenuPanel::takeKeyboard() {
    // X11 refuses the grab until the window is on screen, which it is a moment after this show.
    QWindow* window = windowHandle();
    if (!isVisible() || window == nullptr || window->setKeyboardGrabEnabled(true)) {
        return;
    }
    if (++grabTries_ < 40) {
        QTimer::singleShot(25, this, &MenuPanel::takeKeyboard);
    }
}

void MenuPanel::hideEvent(QHideEvent* event) {
    if (bypassing_ && windowHandle() != nullptr) {
        windowHandle()->setKeyboardGrabEnabled(false);
    }
    QWidget::hideEvent(event);
}

void MenuPanel::changeEvent(QEvent* event) {
    // Bypassing the compositor, losing activation says nothing about where the user went.
    if (event->type() == QEvent::ActivationChange && !bypassing_ && isVisible() &&
        !isActiveWindow()) {
        cancel();
    }
    QWidget::changeEvent(event);
}

void MenuPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (opaque_) {
        followCompositing();
    }
    layoutContent();
}

void MenuPanel::cancel() {
    if (onCancel) {
        onCancel();
    }
}

}  // namespace corvane
