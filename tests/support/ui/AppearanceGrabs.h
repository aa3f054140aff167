#pragma once

// Pictures of views in the application's light and dark palettes: a scope that sets one of the
// pair, a loop over both, and a place to keep the pictures for a look (CORVANE_GRAB_DIR).

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPalette>
#include <QString>

#include <gtest/gtest.h>

#include <functional>

#include "corvane/kit/AppearancePalette.h"
#include "corvane/kit/Theme.h"

#include "support/Waiting.h"

namespace corvane::testing {

/// "light" or "dark", for the names of pictures.
inline QString appearanceName(Appearance appearance) {
    return appearance == Appearance::dark ? QStringLiteral("dark") : QStringLiteral("light");
}

/// Sets the application's light or dark palette for as long as it lives; puts back the palette
/// the application had before.
class ScopedAppearance {
public:
    explicit ScopedAppearance(Appearance appearance) : saved_(QApplication::palette()) {
        QApplication::setPalette(appearancePalette(appearance));
    }
    ~ScopedAppearance() { QApplication::setPalette(saved_); }
    ScopedAppearance(const ScopedAppearance&) = delete;
    ScopedAppearance& operator=(const ScopedAppearance&) = delete;

private:
    QPalette saved_;
};

/// Runs `body` in the light and then in the dark palette, each once everything the switch posted
/// has been delivered, so that the widgets have taken up the new palette. Stops after a fatal
/// failure in `body`. The application's palette is put back afterwards.
inline void inLightAndDark(const std::function<void(Appearance)>& body) {
    for (Appearance appearance : {Appearance::light, Appearance::dark}) {
        ScopedAppearance scope(appearance);
        deliverPosted();

        body(appearance);
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
    }
}

/// Keeps a picture to look at: saves it as <name>-<light|dark>.png into CORVANE_GRAB_DIR when that
/// names a folder; else does nothing.
inline void keepGrab(const QImage& image, const QString& name, Appearance appearance) {
    const QString folder = qEnvironmentVariable("CORVANE_GRAB_DIR");
    if (folder.isEmpty()) {
        return;
    }
    QDir().mkpath(folder);
    const QString file = QStringLiteral("%1-%2.png").arg(name, appearanceName(appearance));
    EXPECT_TRUE(image.save(QDir(folder).filePath(file))) << file.toStdString();
}

}  // namespace corvane::testing
