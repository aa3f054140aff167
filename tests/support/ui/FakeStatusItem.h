#pragma once

// A tray item that keeps what it was given, for tests of the status bar controller.

#include <QMenu>

#include <vector>

#include "corvane/shell/tray/StatusItem.h"

namespace corvane::testing {

class FakeStatusItem final : public StatusItem {
    Q_OBJECT

public:
    void setContent(const StatusItemContent& value) override {
        content = value;
        contents.push_back(value);
    }
    void setToolTip(const QString& text) override { toolTip = text; }
    void setContextMenu(QMenu* value) override { menu = value; }
    QRect geometry() const override { return place; }
    std::optional<QRect> trayBar() const override { return bar; }
    void show() override { shown = true; }
    bool hosted() const override { return host; }

    /// A press on the item; `at` as the host reports it.
    void click(std::optional<QPoint> at = std::nullopt) { Q_EMIT activated(at); }

    StatusItemContent content;
    std::vector<StatusItemContent> contents;
    QString toolTip;
    QMenu* menu = nullptr;
    QRect place;
    std::optional<QRect> bar;
    bool shown = false;
    bool host = true;
};

}  // namespace corvane::testing
