#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

class QWidget;

namespace corvane {

/// The output folder of a screenshot run and the writes into it. Every file and the folder itself
/// are the user's alone (0600 and 0700) from the first byte: the pictures show the user's project
/// names and addresses, and the agent's install command holds a pairing key.
class Snapshots {
public:
    /// Pictures are written at twice the widget's size, marked as 144 dots per inch.
    static constexpr int scale = 2;
    static constexpr double dotsPerInch = 144;

    explicit Snapshots(QString folder);

    /// Creates the folder when missing, owner-only (a folder that exists, such as Downloads
    /// itself, keeps its mode: the files in it are owner-only anyway). False when there is no
    /// folder.
    bool prepareFolder() const;

    /// Writes `widget` as "<name>.png": rendered at twice its size over its palette's window
    /// colour, so that what it leaves transparent comes out in that colour. No widget, an empty
    /// size or any failure writes nothing and says nothing; an earlier file stays then.
    void capture(QWidget* widget, const QString& name) const;
    /// Writes an image that is already drawn at twice its size (the tray's picture) the same way,
    /// over `background`.
    void capture(const QImage& image, const QColor& background, const QString& name) const;

    /// Replaces `fileName` in the folder with `bytes` in one step, owner-only. False on failure.
    bool write(const QString& fileName, const QByteArray& bytes) const;

private:
    void writePicture(QImage image, const QString& name) const;

    QString folder_;
};

}  // namespace corvane
