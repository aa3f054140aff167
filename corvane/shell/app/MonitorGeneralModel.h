#pragma once

#include <functional>

#include "corvane/settings/GeneralModel.h"

namespace corvane {

class Monitor;

/// The General page's view of the application: the monitor's pollers and loop, and the login item
/// and notification settings through the operations the application hands in. Changes when the
/// largest project's number of servers does.
class MonitorGeneralModel final : public GeneralModel {
    Q_OBJECT

public:
    struct Desktop {
        std::function<bool()> launchesAtLogin;
        /// False when (un)registering failed.
        std::function<bool(bool on)> setLaunchesAtLogin;
        /// False when the desktop's notification settings could not be opened.
        std::function<bool()> openNotificationSettings;
    };

    MonitorGeneralModel(Monitor& monitor, Desktop desktop, QObject* parent = nullptr);

    int largestServerCount() const override { return servers_; }
    bool launchesAtLogin() const override;
    void setLaunchesAtLogin(bool on) override;
    bool openNotificationSettings() override;

private:
    /// The largest number of servers in the last poll data of the monitor's pollers.
    static int largestServerCount(const Monitor& monitor);

    Monitor& monitor_;
    Desktop desktop_;
    int servers_ = 0;
};

}  // namespace corvane
