#pragma once

// A tray icon that keeps what it was given, for tests of the status bar controller.

#include <QMenu>

#include "corvane/shell/tray/TrayIcon.h"

namespace corvane::testing {

class FakeTrayIcon final : public TrayIcon {
    Q_OBJECT

public:
    void setImage(const QImage& value) override {
        image = value;
        ++imagesSet;
    }
    void setToolTip(const QString& text) override { toolTip = text; }
    void setContextMenu(QMenu* value) override { menu = value; }
    QRect geometry() const override { return place; }
    void show() override { shown = true; }

    void click(QPoint cursor = {}) { Q_EMIT clicked(cursor); }

    QImage image;
    int imagesSet = 0;
    QString toolTip;
    QMenu* menu = nullptr;
    QRect place;
    bool shown = false;
};

}  // namespace corvane::testing
