#include "corvane/shell/tray/StatusBarController.h"

#include "corvane/shell/tray/StatusIcon.h"
#include "corvane/kit/Theme.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

#include <chrono>
#include <cmath>

namespace corvane {

namespace {

constexpr qreal imageScale = 2;  // tray images are drawn at twice their size for sharp scaling

QWidget* placeholderContent() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* label = new QLabel(QStringLiteral("Corvane"), page);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return page;
}

/// A coordinate of the diagnostics text: every digit, and always with a decimal point.
QString frameNumber(double v) {
    QString text = QString::number(v, 'g', 17);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) {
        text += QStringLiteral(".0");
    }
    return text;
}

QString rectText(const QRectF& r) {
    return QStringLiteral("(%1, %2, %3, %4)")
        .arg(frameNumber(r.x()), frameNumber(r.y()), frameNumber(r.width()),
             frameNumber(r.height()));
}

}  // namespace

StatusBarController::StatusBarController(std::unique_ptr<TrayIcon> tray, AppActions& actions,
                                         Inputs inputs, std::shared_ptr<Clock> clock,
                                         QObject* parent)
    : QObject(parent),
      tray_(std::move(tray)),
      panel_(std::make_unique<MenuPanel>()),
      actions_(actions),
      inputs_(std::move(inputs)),
      clock_(std::move(clock)) {
    panel_->setContent(placeholderContent());
    panel_->onCancel = [this] { close(); };
    auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), panel_.get());
    quit->setContext(Qt::ApplicationShortcut);
    connect(quit, &QShortcut::activated, qApp, &QCoreApplication::quit);

    pendingFit_.setSingleShot(true);
    pendingFit_.setInterval(fitDebounceMs);
    connect(&pendingFit_, &QTimer::timeout, this, [this] { applyHeight(pendingHeight_); });

    // "Open Corvane" comes first: on trays whose click opens the menu, it is the way in.
    menu_.addAction(QStringLiteral("Open Corvane"), this, [this] { show(); });
    menu_.addSeparator();
    menu_.addAction(QStringLiteral("Quit Corvane"), QKeySequence(Qt::CTRL | Qt::Key_Q), qApp,
                    &QCoreApplication::quit);
    tray_->setContextMenu(&menu_);
    tray_->setToolTip(QStringLiteral("Corvane"));
    connect(tray_.get(), &TrayIcon::clicked, this, [this](QPoint cursor) {
        clickPoint_ = cursor;
        toggle();
    });

    QPointer<StatusBarController> self(this);
    actions_.setOpenPanel([self] {
        if (self) {
            self->show();
        }
    });
    actions_.setResize([self](double height) {
        if (self) {
            self->requestFit(height);
        }
    });
    trackIcon();
    tray_->show();
}

StatusBarController::~StatusBarController() {
    actions_.setOpenPanel({});
    actions_.setResize({});
}

std::optional<QRect> StatusBarController::placement(double height) {
    QRectF anchor;
    QScreen* screen = nullptr;
    const QRect trayRect = tray_->geometry();
    if (trayRect.isValid() && !trayRect.isEmpty()) {
        anchor = QRectF(trayRect);
        screen = QGuiApplication::screenAt(trayRect.center());
    } else if (clickPoint_) {
        anchor = QRectF(QPointF(*clickPoint_), QSizeF(0, 0));
        screen = QGuiApplication::screenAt(*clickPoint_);
    }
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
        if (screen == nullptr) {
            return std::nullopt;
        }
        if (anchor.isNull()) {
            anchor = PanelPlacement::topRightAnchor(QRectF(screen->availableGeometry()));
        }
    }
    const PanelPlacement placed =
        PanelPlacement::place(QRectF(screen->availableGeometry()), anchor, height,
                              PanelPlacement::screenHeightFromEnvironment());
    actions_.setScreenHeight(placed.screenHeight);
    return placed.frame;
}

void StatusBarController::show() {
    const std::optional<QRect> rect = placement(height_);
    if (!rect) {
        return;
    }
    panel_->setGeometry(*rect);
    actions_.setOpened(actions_.opened() + 1);
    panel_->show();
    panel_->raise();
    panel_->activateWindow();
    inputs_.refreshIfStale();
}

void StatusBarController::close() {
    if (panel_->isVisible()) {
        closedAt_ = clock_->now();
    }
    panel_->hide();
}

void StatusBarController::toggle() {
    if (panel_->isVisible()) {
        close();
        return;
    }
    using Seconds = std::chrono::duration<double>;
    if (!closedAt_ || Seconds(clock_->now() - *closedAt_).count() > reopenGuardSeconds) {
        show();
    }
}

void StatusBarController::requestFit(double reported) {
    pendingFit_.stop();
    const fernhold::Instant now = clock_->now();
    const bool quiet = !lastResize_ || std::chrono::duration<double>(now - *lastResize_).count() >
                                           fitDebounceMs / 1000.0;
    lastResize_ = now;
    if (quiet) {
        applyHeight(reported);
        QTimer::singleShot(0, this, [this, reported] { applyHeight(reported); });
    } else {
        pendingHeight_ = reported;
        pendingFit_.start();
    }
}

void StatusBarController::applyHeight(double height) {
    if (!(height > 0)) {
        return;
    }
    height_ = height;
    if (!panel_->isVisible()) {
        return;
    }
    const std::optional<QRect> rect = placement(height);
    if (!rect) {
        return;
    }
    panel_->setGeometry(*rect);
}

QString StatusBarController::frames() const {
    QString text = QStringLiteral("panel ") + rectText(QRectF(panel_->geometry()));
    text += QStringLiteral(" reported ") + frameNumber(height_);
    text += QStringLiteral(" container ") + rectText(QRectF(QPointF(0, 0), panel_->size()));
    text += QLatin1Char(' ');
    if (QWidget* content = panel_->content()) {
        text += QString::fromLatin1(content->metaObject()->className())
                    .section(QStringLiteral("::"), -1) +
                QLatin1Char(' ') + rectText(QRectF(content->geometry()));
    }
    return text;
}

void StatusBarController::setIconPainter(IconPainter painter) {
    iconPainter_ = painter ? std::move(painter) : IconPainter(&statusGlyph);
    drawn_.reset();
    trackIcon();
}

void StatusBarController::scheduleTrack() {
    if (trackScheduled_) {
        return;
    }
    trackScheduled_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            trackScheduled_ = false;
            trackIcon();
        },
        Qt::QueuedConnection);
}

void StatusBarController::trackIcon() {
    const bool hasProjects = inputs_.hasProjects();
    const std::optional<QColor> dot = hasProjects ? inputs_.menuDot() : std::nullopt;
    const QString text = hasProjects ? inputs_.readoutText() : QString();
    title_ = text.isEmpty() ? QString() : QStringLiteral(" ") + text;

    std::pair<std::optional<QRgb>, QString> key{
        dot ? std::optional<QRgb>(dot->rgba()) : std::nullopt, title_};
    if (drawn_ && *drawn_ == key) {
        return;
    }
    drawn_ = key;
    const QColor textColour =
        QGuiApplication::palette().color(QPalette::WindowText);  // as the glyph
    tray_->setImage(composeImage(iconPainter_(dot), title_, textColour));
    tray_->setToolTip(QStringLiteral("Corvane") + title_);
}

QImage StatusBarController::composeImage(const QImage& glyph, const QString& title,
                                         const QColor& textColour) {
    if (title.isEmpty()) {
        return glyph;
    }
    QFont font = QGuiApplication::font();
    font.setPixelSize(13);
    font.setWeight(QFont::Medium);
    const QFontMetricsF metrics(font);
    const qreal glyphWidth = glyph.width() / glyph.devicePixelRatio();
    const qreal glyphHeight = glyph.height() / glyph.devicePixelRatio();
    const qreal width = glyphWidth + std::ceil(metrics.horizontalAdvance(title));
    QImage image(
        QSize(int(std::ceil(width * imageScale)), int(std::ceil(glyphHeight * imageScale))),
        QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(imageScale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.drawImage(QRectF(0, 0, glyphWidth, glyphHeight), glyph);
    painter.setFont(font);
    painter.setPen(textColour);
    // The baseline sits 0.5 px above where the text would be centred.
    const qreal baseline = (glyphHeight + metrics.ascent() - metrics.descent()) / 2 - 0.5;
    painter.drawText(QPointF(glyphWidth, baseline), title);
    return image;
}

QImage StatusBarController::statusGlyph(std::optional<QColor> dot) {
    QImage image = StatusIcon::image(dot, imageScale).image;
    image.setDevicePixelRatio(imageScale);
    return image;
}

}  // namespace corvane
