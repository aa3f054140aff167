#pragma once

// What the monitoring core would tell the tray, set by the test.

#include "corvane/shell/tray/TrayModel.h"

namespace corvane::testing {

class FakeTrayModel final : public TrayModel {
    Q_OBJECT

public:
    bool hasProjects() const override { return projects; }
    std::optional<QColor> menuDot() const override { return dot; }
    QString readoutText() const override { return readout; }
    MenuBarReadout readoutKind() const override { return kind; }
    void refreshIfStale() override { ++refreshes; }

    void touch() { Q_EMIT changed(); }

    bool projects = true;
    std::optional<QColor> dot;
    QString readout;
    MenuBarReadout kind = MenuBarReadout::none;
    int refreshes = 0;
};

}  // namespace corvane::testing
