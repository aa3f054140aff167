/*
 * Turns widgets and ready-drawn images into PNG files in one folder. Both capture overloads paint
 * their source over a background colour and hand the result to writePicture, which encodes it in
 * memory and passes the bytes to write. That method fills a temporary file which takes the
 * target's place on commit. prepareFolder has to succeed first, since write creates no folder.
 */
#include "corvane/snapshots/Snapshots.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QWidget>

#include <cmath>

namespace corvane {

namespace {

constexpr QFile::Permissions snapshotFileMode = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions snapshotFolderMode =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

}  // namespace

Snapshots::Snapshots(QString folder) : folder_(std::move(folder)) {}

bool Snapshots::prepareFolder() const {
    const QFileInfo info(folder_);
    if (!info.exists()) {
        const QString parent = info.absolutePath();
        if (!QDir().mkpath(parent)) {
            return false;
        }
        // mkdir also fails when the folder came into being after the exists check; a folder that
        // is there by now is accepted.
        if (!QDir().mkdir(folder_, snapshotFolderMode) && !QFileInfo(folder_).isDir()) {
            return false;
        }
    }
    return QFileInfo(folder_).isDir();
}

bool Snapshots::write(const QString& fileName, const QByteArray& bytes) const {
    QSaveFile file(QDir(folder_).filePath(fileName));
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    // Before the first byte: the new file is the user's alone, also when it replaces one that
    // was readable by others.
    if (!file.setPermissions(snapshotFileMode)) {
        return false;
    }
    // A short write skips commit, and QSaveFile then drops its temporary file, so an earlier file
    // of that name stays whole.
    return file.write(bytes) == bytes.size() && file.commit();
}

void Snapshots::capture(QWidget* widget, const QString& name) const {
    if (widget == nullptr) {
        return;
    }
    const QSize size = widget->size();
    if (size.isEmpty()) {
        return;
    }
    QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        return;
    }
    // With the ratio set, render works in the widget's own coordinates: a 400 by 300 widget fills
    // all 800 by 600 pixels, not just the top left quarter.
    image.setDevicePixelRatio(scale);
    image.fill(widget->palette().color(QPalette::Window));
    widget->render(&image);
    writePicture(std::move(image), name);
}

void Snapshots::capture(const QImage& image, const QColor& background, const QString& name) const {
    if (image.isNull()) {
        return;
    }
    QImage picture(image.size(), QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull()) {
        return;
    }
    picture.fill(background);
    {
        // The inner block ends the painter before the picture is changed further and moved away.
        QPainter painter(&picture);
        // Pixel for pixel, whatever ratio the image was drawn for.
        QImage source = image;
        source.setDevicePixelRatio(1);
        painter.drawImage(QPoint(0, 0), source);
    }
    picture.setDevicePixelRatio(scale);
    writePicture(std::move(picture), name);
}

void Snapshots::writePicture(QImage image, const QString& name) const {
    if (name.isEmpty() || name.contains(QLatin1Char('/'))) {
        return;
    }
    // PNG stores whole dots per metre: 144 / 0.0254 is about 5669.29, rounded to 5669.
    const int dotsPerMeter = static_cast<int>(std::lround(dotsPerInch / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) {
        return;
    }
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image) || bytes.isEmpty()) {
        return;
    }
    (void)write(name + QStringLiteral(".png"), bytes);
}

}  // namespace corvane
