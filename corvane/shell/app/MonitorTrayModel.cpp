/*
 * Supplies the tray icon with its dot, its readout and whether there are projects at all. The
 * monitor works out the dot and the text; this class only translates the dot into a theme color
 * and relays the signals that can alter an answer as changed().
 */
#include "corvane/shell/app/MonitorTrayModel.h"

#include "corvane/core/Monitor.h"
#include "corvane/core/Projects.h"
#include "corvane/core/SettingsStore.h"
#include "corvane/kit/Theme.h"

namespace corvane {

MonitorTrayModel::MonitorTrayModel(ProjectStore& store, Monitor& monitor, QObject* parent)
    : TrayModel(parent), store_(store), monitor_(monitor) {
    connect(&store_, &ProjectStore::projectsChanged, this, &TrayModel::changed);
    // The dot and the readout: the settings, the pollers' data and problems, the price list.
    connect(&monitor_.settings(), &SettingsStore::changed, this, &TrayModel::changed);
    connect(&monitor_, &Monitor::pollersChanged, this, &TrayModel::changed);
    connect(&monitor_, &Monitor::pollerChanged, this, &TrayModel::changed);
    connect(&monitor_, &Monitor::pricingChanged, this, &TrayModel::changed);
}

bool MonitorTrayModel::hasProjects() const {
    // Counts the stored projects, not those in scope, so narrowing the view cannot make the tray
    // look empty.
    return !store_.projects().empty();
}

std::optional<QColor> MonitorTrayModel::menuDot() const {
    const std::optional<StatusDot> dot = monitor_.menuDot();
    // No dot is a valid state and is passed on as an empty color.
    if (!dot) {
        return std::nullopt;
    }
    // The switch has no default, so compilers can warn when a StatusDot value is added without a
    // color here.
    switch (*dot) {
        case StatusDot::red:
            return Theme::system(SystemColor::red);
        case StatusDot::orange:
            return Theme::system(SystemColor::orange);
        case StatusDot::green:
            return Theme::system(SystemColor::green);
    }
    return std::nullopt;
}

QString MonitorTrayModel::readoutText() const {
    return monitor_.readoutText();
}

MenuBarReadout MonitorTrayModel::readoutKind() const {
    return monitor_.settings().value().readout;
}

void MonitorTrayModel::refreshIfStale() {
    monitor_.refreshIfStale();
}

}  // namespace corvane
