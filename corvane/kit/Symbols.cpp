/*
 * Finds symbol drawings in the resources and turns them into tinted pictures. A name is checked
 * and mapped to a path, or to the fallback; the drawing is rendered at the needed pixel size,
 * recoloured and kept in the pixmap cache. Painting and icons both go through `pixmap`, so they
 * share its cached pictures.
 */
#include "corvane/kit/Symbols.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <memory>

// Stays outside the namespace because Qt's resource macro cannot be used inside one.
static void initSymbolResources() {
    Q_INIT_RESOURCE(symbols);
}

namespace corvane {

namespace {

const QString fallbackPath = QStringLiteral(":/symbol-fallback.svg");

void ensureResources() {
    // The static initialiser runs once, on the first call; later calls cost only the check.
    static const bool loaded = [] {
        initSymbolResources();
        return true;
    }();
    (void)loaded;
}

// A name is looked up only when it is made of the characters symbol names use, so that a stored
// project icon can never name some other resource.
bool wellFormed(const QString& name) {
    if (name.isEmpty() || name.startsWith(u'.') || name.endsWith(u'.') ||
        name.contains(QLatin1String(".."))) {
        return false;
    }
    for (QChar c : name) {
        bool ok = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'.';
        if (!ok) {
            return false;
        }
    }
    return true;
}

QString pathOf(const QString& name) {
    return QStringLiteral(":/symbols/") + name + QStringLiteral(".svg");
}

QSvgRenderer& rendererFor(const QString& path) {
    static QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
    // Each path is parsed once and its renderer kept for later sizes and tints.
    auto found = renderers.find(path);
    if (found == renderers.end()) {
        found = renderers.insert(path, std::make_shared<QSvgRenderer>(path));
    }
    return **found;
}

}  // namespace

bool Symbols::has(const QString& name) {
    ensureResources();
    return wellFormed(name) && QFile::exists(pathOf(name));
}

QStringList Symbols::names() {
    ensureResources();
    QStringList out;
    const QStringList files = QDir(QStringLiteral(":/symbols")).entryList(QDir::Files, QDir::Name);
    for (const QString& file : files) {
        if (file.endsWith(QLatin1String(".svg"))) {
            out << file.chopped(4);
        }
    }
    return out;
}

QString Symbols::resourcePath(const QString& name) {
    return has(name) ? pathOf(name) : fallbackPath;
}

QPixmap Symbols::pixmap(const QString& name, qreal side, const QColor& tint,
                        qreal devicePixelRatio) {
    // At least one pixel, since an image of size zero could not be painted on. A side of 16 at
    // ratio 1.25 gives 20.
    int pixels = std::max(1, static_cast<int>(std::ceil(side * devicePixelRatio)));
    // The key holds pixels, not the ratio: side 16 at ratio 2 and side 32 at ratio 1 share one
    // 32-pixel entry. That is why the ratio is set again on each picture returned. The tint's
    // alpha is part of the key too.
    QString key = QStringLiteral("corvane-symbol:%1:%2:%3")
                      .arg(name)
                      .arg(pixels)
                      .arg(tint.name(QColor::HexArgb));
    QPixmap cached;
    if (QPixmapCache::find(key, &cached)) {
        cached.setDevicePixelRatio(devicePixelRatio);
        return cached;
    }

    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before drawing.
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        rendererFor(resourcePath(name)).render(&painter, QRectF(0, 0, pixels, pixels));
        // The drawings are black on transparent: keep their coverage, take the tint's colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), tint);
    }
    QPixmap result = QPixmap::fromImage(image);
    QPixmapCache::insert(key, result);
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

void Symbols::paint(QPainter& painter, const QRectF& rect, const QString& name,
                    const QColor& tint) {
    qreal side = std::min(rect.width(), rect.height());
    if (side <= 0) {
        return;
    }
    qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    // Includes the painter's own scale, so an enlarged symbol is rendered with enough pixels
    // instead of being stretched. After a quarter turn m11 is 0 and the scale sits in m12, hence
    // the larger of the two.
    ratio *= std::max(std::abs(painter.transform().m11()), std::abs(painter.transform().m12()));
    // The largest centred square: a 30 by 20 rectangle gives side 20, starting 5 from its left
    // edge.
    QRectF target(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    QPixmap picture = pixmap(name, side, tint, ratio);
    // The source rectangle is in the picture's pixels, the target in the painter's units.
    painter.drawPixmap(target, picture, QRectF(picture.rect()));
}

QIcon Symbols::icon(const QString& name, const QColor& tint) {
    QIcon icon;
    for (qreal side : {16.0, 24.0, 32.0}) {
        for (qreal ratio : {1.0, 2.0}) {
            icon.addPixmap(pixmap(name, side, tint, ratio));
        }
    }
    return icon;
}

}  // namespace corvane
