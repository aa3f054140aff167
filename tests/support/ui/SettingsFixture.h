#pragma once

// The settings pages' stand-ins: a settings store and a project store over in-memory defaults and
// keyring, a notifier over a fake notification service on a manual clock, and the Alerts page's
// read interface over them, and the settings window's over the project store. Also a helper that
// grabs a page in the light and the dark palette.

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QStyle>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "corvane/core/Keychain.h"
#include "corvane/core/Notifier.h"
#include "corvane/core/Projects.h"
#include "corvane/core/SettingsStore.h"
#include "corvane/shell/app/MonitorAlertsModel.h"
#include "support/core/FakeDesktopNotifications.h"
#include "support/core/Fakes.h"
#include "support/ui/AppearanceGrabs.h"
#include "support/ui/Settle.h"
#include "support/ui/StoreSettingsModel.h"

namespace corvane::testing {

class SettingsFixture : public ::testing::Test {
protected:
    /// The stored settings document, as the defaults file would hold it.
    const nlohmann::ordered_json& storedSettings() { return defaults->values.at("settings"); }

    std::shared_ptr<MemoryDefaults> defaults = std::make_shared<MemoryDefaults>();
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<FakeDesktopNotifications> notifications =
        std::make_shared<FakeDesktopNotifications>();
    SettingsStore settings{defaults};
    ProjectStore projects{defaults, Keychain(secrets), nullptr, clock};
    Notifier notifier{notifications, clock};
    MonitorAlertsModel model{projects, notifier};
    /// The settings window's read interface over the project store.
    StoreSettingsModel projectsModel{projects};
};

/// Grabs the widget at a size in the light and then the dark palette and keeps the pictures to
/// look at as <name>-light.png and <name>-dark.png (`keepGrab`). Returns the two pictures.
inline std::vector<QImage> grabLightAndDark(QWidget& widget, const QSize& size,
                                            const QString& name) {
    std::vector<QImage> out;
    inLightAndDark([&](Appearance appearance) {
        widget.resize(size);
        widget.show();
        waitUntilSettled(widget);

        out.push_back(widget.grab().toImage());
        keepGrab(out.back(), name, appearance);
    });
    return out;
}

}  // namespace corvane::testing
