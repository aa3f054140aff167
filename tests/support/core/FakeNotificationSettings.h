#pragma once

#include "corvane/platform/NotificationSettings.h"

namespace corvane::testing {

/// Notification settings that only count how often they were opened; `available` false stands
/// for a desktop without a settings program.
class FakeNotificationSettings final : public NotificationSettings {
public:
    bool open() override {
        ++opened;
        return available;
    }

    bool available = true;
    int opened = 0;
};

}  // namespace corvane::testing
