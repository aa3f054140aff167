#pragma once

#include "corvane/shell/tray/TrayModel.h"

namespace corvane {

class Monitor;
class ProjectStore;

/// The tray's view of the application's project store and monitor. Changes with the projects,
/// the settings, the pollers and each poll, and the price list.
class MonitorTrayModel final : public TrayModel {
    Q_OBJECT

public:
    MonitorTrayModel(ProjectStore& store, Monitor& monitor, QObject* parent = nullptr);

    bool hasProjects() const override;
    std::optional<QColor> menuDot() const override;
    QString readoutText() const override;
    MenuBarReadout readoutKind() const override;
    void refreshIfStale() override;

private:
    ProjectStore& store_;
    Monitor& monitor_;
};

}  // namespace corvane
