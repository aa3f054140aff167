#include "corvane/settings/AlertsPage.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include "corvane/settings/FormSwitch.h"
#include "corvane/settings/RuleEditor.h"
#include "corvane/settings/Stepper.h"
#include "support/ui/SettingsFixture.h"

namespace corvane {
namespace {

using fernhold::RuleKind;

class AlertsPageTest : public testing::SettingsFixture {};

TEST_F(AlertsPageTest, LooksRightInLightAndDark) {
    AlertsPage page(model, settings);
    settings.modify([](AppSettings& value) {
        value.alerts.quietHours = fernhold::QuietHours{1380, 420};
    });
    const auto grabs = testing::grabLightAndDark(page, QSize(680, 2600), QStringLiteral("alerts"));
    ASSERT_EQ(grabs.size(), 2u);
    EXPECT_GT(grabs[0].pixelColor(4, 4).lightness(), 128);
    EXPECT_LT(grabs[1].pixelColor(4, 4).lightness(), 128);
}

}  // namespace
}  // namespace corvane
