// Writing views of the running application as pictures into a run's folder.

#include "corvane/snapshots/Snapshots.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Keeps the permission bits and drops the file type, so a regular file with st_mode 0100600 gives
// 0600. A path that cannot be read gives 0, which equals none of the modes expected below, so a
// missing file fails the check.
unsigned captureMode(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// Fixed colours, so the expected corner pixel does not depend on the desktop's theme.
QPalette capturePalette(bool dark) {
    QPalette palette;
    palette.setColor(QPalette::Window, dark ? QColor(0x1e, 0x1e, 0x1e) : QColor(0xec, 0xec, 0xec));
    palette.setColor(QPalette::WindowText, dark ? Qt::white : Qt::black);
    return palette;
}

/// A view that leaves its background and a rounded corner to whatever lies below it.
class CaptureCard : public QWidget {
public:
    explicit CaptureCard(bool dark) {
        setPalette(capturePalette(dark));
        // Keeps Qt from filling the widget with its window colour before paintEvent(). With that
        // fill the corner would be opaque already, and the test could not tell whether capture()
        // supplies the background.
        setAttribute(Qt::WA_TranslucentBackground);
        auto* layout = new QVBoxLayout(this);
        auto* label = new QLabel(QStringLiteral("web-1 · 10.0.0.5"), this);
        label->setTextFormat(Qt::PlainText);
        layout->addWidget(label);
        resize(390, 420);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // An alpha of 60 out of 255 lets the colour below show through, so the card's surface is a
        // blend as well.
        painter.setBrush(QColor(0x30, 0x80, 0xd0, 60));
        painter.setPen(Qt::NoPen);
        // The inset of 8 on each side leaves the pixel at (0, 0) unpainted, whatever the corner
        // radius.
        painter.drawRoundedRect(rect().adjusted(8, 8, -8, -8), 16, 16);
    }
};

class SnapshotsTest : public ::testing::Test {
protected:
    // Members are initialised in the order of their declaration, so dir must stay before folder,
    // and folder before snapshots. Only the temporary directory exists after this: "run" inside it
    // is a path until prepareFolder() is called.
    SnapshotsTest() : folder(dir.filePath(QStringLiteral("run"))), snapshots(folder) {}
    QString path(const char* name) const { return QDir(folder).filePath(name); }

    QTemporaryDir dir;
    /// The run's output folder, as the run was given it.
    const QString folder;
    Snapshots snapshots;
};

TEST_F(SnapshotsTest, WritesAViewAtTwiceItsSizeOverTheWindowColourOfItsAppearance) {
    ASSERT_TRUE(snapshots.prepareFolder());
    EXPECT_EQ(captureMode(folder), 0700u);
    QColor corners[2];
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        CaptureCard card(dark);
        const QString name = dark ? QStringLiteral("card-dark") : QStringLiteral("card-light");
        snapshots.capture(&card, name);
        const QString file = path(dark ? "card-dark.png" : "card-light.png");
        QImageReader reader(file);
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
        EXPECT_EQ(image.size(), QSize(780, 840));
        // PNG stores its resolution per metre: 144 / 0.0254 = 5669.3, kept as the whole number
        // 5669.
        EXPECT_EQ(image.dotsPerMeterX(), 5669);  // 144 dots per inch
        EXPECT_EQ(image.dotsPerMeterY(), 5669);
        // The corner outside the rounded card is opaque, in the window colour.
        corners[dark] = image.pixelColor(0, 0);
        // The comparison includes alpha, so a corner left transparent fails here too.
        EXPECT_EQ(corners[dark], capturePalette(dark).color(QPalette::Window));
        // The picture has twice the view's size, so this pixel is the view's point (195, 210), the
        // middle of the card.
        EXPECT_NE(image.pixelColor(390, 420), corners[dark]);  // the card's own paint
        EXPECT_EQ(captureMode(file), 0600u);
        // To look at them: copied to CORVANE_GRAB_DIR when it is set.
        if (const QString grabs = qEnvironmentVariable("CORVANE_GRAB_DIR");
            !grabs.isEmpty() && QDir().mkpath(grabs)) {
            // QFile::copy() does not overwrite, so a picture from an earlier run would otherwise
            // stay in place.
            QFile::remove(QDir(grabs).filePath(name + QStringLiteral(".png")));
            QFile::copy(file, QDir(grabs).filePath(name + QStringLiteral(".png")));
        }
    }
    // Shows that the two checks against the palette were not met by one colour common to both
    // appearances.
    EXPECT_NE(corners[0], corners[1]);
}

TEST_F(SnapshotsTest, NothingToCaptureWritesNothing) {
    ASSERT_TRUE(snapshots.prepareFolder());
    QWidget empty;
    // Each size has at least one side of zero, so there is no pixel to write even where the other
    // side is 10.
    for (QSize size : {QSize(0, 0), QSize(0, 10), QSize(10, 0)}) {
        empty.resize(size);
        snapshots.capture(&empty, QStringLiteral("empty"));
    }
    snapshots.capture(nullptr, QStringLiteral("none"));
    snapshots.capture(QImage(), Qt::white, QStringLiteral("null"));
    // Hidden files are listed too, so a leftover temporary file with a leading dot would be found.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(SnapshotsTest, ASecondCaptureUnderOneNameReplacesTheFirst) {
    ASSERT_TRUE(snapshots.prepareFolder());
    // A file left readable by others is replaced by one that is not.
    {
        QFile stale(path("view.png"));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("old");
    }
    // Truncating an existing file keeps its mode, so writing into this one in place would leave it
    // at 0644 and fail the check for 0600.
    ASSERT_TRUE(QFile::setPermissions(path("view.png"), QFile::ReadOwner | QFile::WriteOwner |
                                                            QFile::ReadGroup | QFile::ReadOther));
    QWidget view;
    view.setPalette(capturePalette(false));
    view.resize(10, 20);
    snapshots.capture(&view, QStringLiteral("view"));
    // Wider but lower than before: 60 by 10 can only come from this capture, as the first one
    // gives 20 by 40.
    view.resize(30, 5);
    snapshots.capture(&view, QStringLiteral("view"));
    EXPECT_EQ(QImage(path("view.png")).size(), QSize(60, 10));
    EXPECT_EQ(captureMode(path("view.png")), 0600u);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("view.png")});
}

TEST_F(SnapshotsTest, AnImageOfTheTrayIsWrittenPixelForPixelOverTheBackground) {
    ASSERT_TRUE(snapshots.prepareFolder());
    QImage tray(44, 44, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before the single red one is set.
    tray.fill(Qt::transparent);
    tray.setPixelColor(20, 20, Qt::red);
    // At this ratio the image counts as 22 by 22 logical units. The written file must still have
    // 44 by 44 pixels, neither doubled nor halved.
    tray.setDevicePixelRatio(2);
    snapshots.capture(tray, QColor(0x22, 0x22, 0x22), QStringLiteral("menubar-cpu"));
    const QImage written(path("menubar-cpu.png"));
    ASSERT_EQ(written.size(), QSize(44, 44));
    EXPECT_EQ(written.pixelColor(0, 0), QColor(0x22, 0x22, 0x22));
    // One exact pixel shows that nothing was shifted or smoothed on the way to the file.
    EXPECT_EQ(written.pixelColor(20, 20), QColor(Qt::red));
    EXPECT_EQ(captureMode(path("menubar-cpu.png")), 0600u);
}

TEST_F(SnapshotsTest, AMissingFolderFailsSilently) {
    // No prepareFolder: the write has nowhere to go and nothing else is created.
    QWidget view;
    view.resize(10, 10);
    snapshots.capture(&view, QStringLiteral("view"));
    EXPECT_FALSE(QFileInfo::exists(folder));
    // Unlike capture(), write() reports the failure through its result.
    EXPECT_FALSE(snapshots.write(QStringLiteral("frames.txt"), "x"));
}

}  // namespace
}  // namespace corvane
