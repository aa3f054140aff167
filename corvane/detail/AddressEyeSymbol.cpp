/*
 * Draws a named SVG symbol in the theme's secondary colour. setName() loads the drawing and
 * thickens its strokes, and paintEvent() uses it as a mask for the colour. The colour is read at
 * each paint, so a change of appearance needs only a repaint.
 */
#include "corvane/detail/AddressEyeSymbol.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QtMath>

#include "corvane/kit/FollowAppearance.h"
#include "corvane/kit/Symbols.h"
#include "corvane/kit/Theme.h"

namespace corvane {

AddressEyeSymbol::AddressEyeSymbol(qreal side, QWidget* parent)
    : QWidget(parent), renderer_(std::make_unique<QSvgRenderer>()) {
    setFixedSize(qCeil(side), qCeil(side));
    // Clicks fall through to the button this symbol lies on.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    followAppearance(this, [this] { update(); });
}

AddressEyeSymbol::~AddressEyeSymbol() = default;

void AddressEyeSymbol::setName(const QString& name) {
    if (name == name_) {
        return;
    }
    name_ = name;
    QFile file(Symbols::resourcePath(name));
    // A file that cannot be opened gives empty data, and nothing is drawn.
    QByteArray drawing = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    drawing.replace(R"(stroke-width="2")", R"(stroke-width="3")");
    renderer_->load(drawing);
    update();
}

void AddressEyeSymbol::paintEvent(QPaintEvent*) {
    const qreal ratio = devicePixelRatioF();
    // Sized in device pixels for sharpness: 11 units at ratio 2 make 22 pixels, while painting
    // stays in logical units.
    QImage image((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        // Scoped so that painting on the image has ended before the image is drawn.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer_->render(&painter, QRectF(rect()));
        // Black on transparent: keep the coverage, take the colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(rect(), Theme::secondary());
    }
    QPainter(this).drawImage(QPointF(0, 0), image);
}

}  // namespace corvane
