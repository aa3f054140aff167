#include "corvane/shell/tray/StatusBarController.h"

#include "corvane/kit/FollowAppearance.h"
#include "corvane/kit/OpenTrace.h"
#include "corvane/kit/Theme.h"
#include "corvane/shell/tray/StatusIcon.h"
#include "corvane/shell/tray/SwayWorkArea.h"
#include "corvane/shell/tray/TrayPanelReader.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace corvane {

namespace {

QWidget* placeholderContent() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* label = new QLabel(QStringLiteral("Corvane"), page);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return page;
}

/// A coordinate of the diagnostics text: the fewest digits that read back as the same value,
/// never in exponent form, and always with a decimal point (390 is "390.0").
QString frameNumber(double v) {
    QString text = QString::number(v, 'f', QLocale::FloatingPointShortest);
    if (std::isfinite(v) && !text.contains(QLatin1Char('.'))) {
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

StatusBarController::StatusBarController(std::unique_ptr<StatusItem> item, AppActions& actions,
                                         TrayModel& model, std::shared_ptr<Clock> clock,
                                         QObject* parent)
    : QObject(parent),
      item_(std::move(item)),
      panel_(std::make_unique<MenuPanel>()),
      actions_(actions),
      model_(model),
      clock_(std::move(clock)),
      pendingFit_(this),
      pendingPrepare_(this),
      findBar_(&TrayPanelReader::dockAt),
      sway_(SwayWorkArea::fromEnvironment(this)) {
    if (sway_ != nullptr) {
        findWorkArea_ = [this](QRect screen) { return sway_->areaIn(screen); };
    }
    panel_->setContent(placeholderContent());
    panel_->onCancel = [this] { close(); };
    auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), panel_.get());
    quit->setContext(Qt::ApplicationShortcut);
    connect(quit, &QShortcut::activated, qApp, &QCoreApplication::quit);

    pendingFit_.setObjectName(fitTimerName);
    pendingFit_.setSingleShot(true);
    pendingFit_.setInterval(fitDebounceMs);
    connect(&pendingFit_, &QTimer::timeout, this, [this] { applyHeight(pendingHeight_); });

    // "Open Corvane" comes first: on trays whose click opens the menu, it is the way in. Trays that
    // pass both buttons on to us never show it: either press opens the panel.
    menu_.addAction(QStringLiteral("Open Corvane"), this, [this] { show(); });
    menu_.addSeparator();
    menu_.addAction(QStringLiteral("Quit Corvane"), QKeySequence(Qt::CTRL | Qt::Key_Q), qApp,
                    &QCoreApplication::quit);
    item_->setContextMenu(&menu_);
    item_->setToolTip(QStringLiteral("Corvane"));
    connect(item_.get(), &StatusItem::activated, this, [this](std::optional<QPoint> at) {
        // A press without a position it can be trusted with opens at the fallback place, not at
        // an older press's.
        clickPoint_ = at;
        toggle();
    });
    connect(&model_, &TrayModel::changed, this, &StatusBarController::scheduleTrack);
    pendingPrepare_.setObjectName(prepareTimerName);
    pendingPrepare_.setSingleShot(true);
    pendingPrepare_.setInterval(prepareSettleMs);
    connect(&pendingPrepare_, &QTimer::timeout, this, [this] {
        // A poll that changed no more than the values in rows (the hidden rows wait for the
        // opening to read them) leaves nothing to prepare.
        if (shape() != preparedShape_) {
            preparedHeight_ = 0;
            prepare();
        }
    });
    connect(&model_, &TrayModel::changed, this, [this] {
        if (!opened_) {
            pendingPrepare_.start();
        }
    });
    // The glyph's colours follow the appearance: a light/dark switch redraws it.
    followAppearance(this, &StatusBarController::scheduleTrack);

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
    item_->show();
    // At the first turn of the event loop, once the start's own work is done; the panel's content
    // reports its height as polls fill it and is prepared again for it.
    schedulePrepare();
}

StatusBarController::~StatusBarController() {
    actions_.setOpenPanel({});
    actions_.setResize({});
}

std::optional<QRect> StatusBarController::placement(double height) {
    QRectF anchor;
    QScreen* screen = nullptr;
    const QRect trayRect = item_->geometry();
    if (trayRect.isValid() && !trayRect.isEmpty()) {
        anchor = QRectF(trayRect);
        screen = QGuiApplication::screenAt(trayRect.center());
    } else if (clickPoint_) {
        // A point on no screen is no place to open at.
        screen = QGuiApplication::screenAt(*clickPoint_);
        if (screen != nullptr) {
            anchor = QRectF(QPointF(*clickPoint_), QSizeF(0, 0));
        }
    }
    std::optional<QRectF> bar;
    if (screen == nullptr) {
        // Where the item's own place is not known, the panel that holds the tray is (a hand-over
        // from a second start, the hot key, a press without a position).
        if (const std::optional<QRect> trayBar = item_->trayBar()) {
            screen = QGuiApplication::screenAt(trayBar->center());
            if (screen != nullptr) {
                bar = QRectF(*trayBar);
                anchor = PanelPlacement::trayBarAnchor(*bar);
            }
        }
    }
    const bool anchored = screen != nullptr;
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
        if (screen == nullptr) {
            return std::nullopt;
        }
    }
    // Where the desktop tells only the whole screen (sway through XWayland), the compositor may
    // know what its bars keep for themselves.
    QRect area = screen->availableGeometry();
    if (area == screen->geometry() && findWorkArea_) {
        area = findWorkArea_(area).value_or(area);
    }
    if (!anchored) {
        anchor = PanelPlacement::edgeAnchor(QRectF(area), QRectF(screen->geometry()));
    }
    if (!bar && findBar_) {
        if (const std::optional<QRect> found = findBar_(anchor.center().toPoint())) {
            bar = QRectF(*found);
        }
    }
    const PanelPlacement placed = PanelPlacement::place(
        QRectF(area), anchor, height, PanelPlacement::screenHeightFromEnvironment(), bar);
    actions_.setScreenHeight(placed.screenHeight);
    return placed.frame;
}

void StatusBarController::show() {
    if (!panel_->isVisible()) {
        OpenTrace::begin();
    }
    std::optional<QRect> rect;
    {
        OpenTrace::Span span("place");
        rect = placement(height_);
    }
    if (!rect) {
        // No screen to open on: not opened, so the first opening's preparation and the opening
        // offered where no tray shows still wait for one.
        return;
    }
    opened_ = true;
    pendingPrepare_.stop();
    panel_->setGeometry(*rect);
    actions_.setOpened(actions_.opened() + 1);
    if (sway_ != nullptr) {
        // For the next opening: a bar may have come or gone.
        sway_->refresh();
    }
    if (!panel_->isVisible()) {
        // Only a press opens the panel as the first of a double click (toggle says when): an
        // opening of the application's own (at start without a tray, from the item's menu, a
        // second start's request) is followed by no second press, and a toggle right after it is
        // the user's and closes the panel.
        openedAt_.reset();
    }
    {
        OpenTrace::Span span("show");
        panel_->show();
    }
    OpenTrace::follow(panel_.get());
    panel_->raise();
    panel_->activateWindow();
    model_.refreshIfStale();
}

void StatusBarController::close() {
    if (panel_->isVisible()) {
        closedAt_ = clock_->now();
        OpenTrace::end();
    }
    panel_->hide();
}

void StatusBarController::toggle() {
    using Seconds = std::chrono::duration<double>;
    const auto within = [this](const std::optional<fernhold::Instant>& at) {
        return at && Seconds(clock_->now() - *at).count() <= reopenGuardSeconds;
    };
    if (panel_->isVisible()) {
        // The second press of a double click (hosts pass on both) leaves the panel open.
        if (!within(openedAt_)) {
            close();
        }
        return;
    }
    if (within(closedAt_)) {
        return;
    }
    show();
    if (!panel_->isVisible()) {
        return;
    }
    openedAt_ = clock_->now();
    // The panel's first paint may take a while on a busy machine, and the second press of a
    // double click waits behind it: it counts from when the panel stands.
    QTimer::singleShot(0, this, [this] {
        if (panel_->isVisible() && openedAt_) {
            openedAt_ = clock_->now();
        }
    });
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
        schedulePrepare();
        return;
    }
    const std::optional<QRect> rect = placement(height);
    if (!rect) {
        return;
    }
    panel_->setGeometry(*rect);
}

void StatusBarController::schedulePrepare() {
    if (opened_ || prepareScheduled_ || height_ == preparedHeight_) {
        return;
    }
    prepareScheduled_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            prepareScheduled_ = false;
            prepare();
        },
        Qt::QueuedConnection);
}

void StatusBarController::prepare() {
    if (opened_ || panel_->isVisible() || height_ == preparedHeight_) {
        return;
    }
    // Where and how large it will open, as `show` finds it.
    const std::optional<QRect> rect = placement(height_);
    if (!rect) {
        return;
    }
    preparedHeight_ = height_;
    panel_->setGeometry(*rect);
    panel_->prepare();
    preparedShape_ = shape();
}

StatusBarController::Shape StatusBarController::shape() const {
    const QList<QWidget*> widgets = panel_->findChildren<QWidget*>();
    Shape shape;
    shape.widgets = widgets.size();
    shape.shown = std::count_if(widgets.begin(), widgets.end(),
                                [](const QWidget* widget) { return !widget->isHidden(); });
    return shape;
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
    const bool hasProjects = model_.hasProjects();
    StatusItemContent content;
    content.dot = hasProjects ? model_.menuDot() : std::nullopt;
    content.readout = hasProjects ? model_.readoutText() : QString();
    content.kind = model_.readoutKind();
    content.appearance = Theme::appearance();
    title_ = content.readout.isEmpty() ? QString() : QStringLiteral(" ") + content.readout;
    if (drawn_ && *drawn_ == content) {
        return;
    }
    drawn_ = content;
    item_->setContent(content);
}

QImage StatusBarController::picture(qreal scale) const {
    constexpr qreal margin = 6;
    constexpr qreal spacing = 4;
    constexpr qreal buttonHeight = 22;
    const QFont font = Theme::font(13);
    const QFontMetricsF metrics(font);
    const QString text = title_.trimmed();
    const qreal textWidth = text.isEmpty() ? 0 : std::ceil(metrics.horizontalAdvance(text));
    const qreal width =
        margin + StatusIcon::size.width() + (text.isEmpty() ? 0 : spacing + textWidth) + margin;
    QImage image(QSize(static_cast<int>(std::ceil(width * scale)),
                       static_cast<int>(std::ceil(buttonHeight * scale))),
                 QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        return image;
    }
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const std::optional<QColor> dot = drawn_ ? drawn_->dot : std::nullopt;
    const StatusIconImage icon = StatusIcon::image(dot, scale, Theme::text());
    const qreal iconTop = (buttonHeight - StatusIcon::size.height()) / 2;
    painter.drawImage(QRectF(QPointF(margin, iconTop), StatusIcon::size), icon.image);
    if (!text.isEmpty()) {
        painter.setFont(font);
        painter.setPen(Theme::text());
        const QRectF box(margin + StatusIcon::size.width() + spacing, 0, textWidth, buttonHeight);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    return image;
}

}  // namespace corvane
