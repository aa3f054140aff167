// The settings window's focus indications read off the pixels, in light and dark: a combo box,
// a switch, the project page's colour circles (chosen or not, the primary one too) and icon
// tiles each stand out at 3:1 from their look without the focus and from the surface beside.

#include <QComboBox>
#include <QScrollArea>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corvane/settings/FormSwitch.h"
#include "corvane/settings/ProjectChoices.h"
#include "settings/SettingsViewFixture.h"
#include "support/ui/AppearanceGrabs.h"
#include "support/ui/FocusPixels.h"
#include "support/ui/Settle.h"

namespace corvane::testing {
namespace {

class FocusIndicationTest : public SettingsViewFixture {};

TEST_F(FocusIndicationTest, EveryKindOfControlShowsARingThatReads) {
    const QUuid shop = addProject("Shop");
    ASSERT_TRUE(monitorWaits());
    auto view = makeView();
    view->resize(720, 640);
    view->show();
    ASSERT_TRUE(focusActivate(*view));

    struct Stop {
        const char* name;
        SettingsPage page;
        std::function<QWidget*(SettingsView&)> find;
        /// Pixels of the ring that reach 3:1 against the control without the focus, at least.
        std::function<int(const QWidget&)> least;
    };
    const auto circle = [](const QWidget&) {
        // Most of the circumference of a ring two points wide, 12 points from the circle's
        // centre (75 points round), its smoothed edges not counted.
        return 60;
    };
    const auto edge = [](const QWidget& control) { return ringPixels(control); };
    const auto colourChoice = [](bool chosen) {
        return [chosen](SettingsView& view) -> QWidget* {
            for (auto* choice : view.findChildren<ProjectColorChoice*>("colorChoice")) {
                if (choice->isVisible() && choice->isSelected() == chosen) {
                    return choice;
                }
            }
            return nullptr;
        };
    };
    const Stop stops[] = {
        {"interval combo box", SettingsPage::general(),
         [](SettingsView& view) { return view.findChild<QComboBox*>("intervalPicker"); }, edge},
        {"login switch", SettingsPage::general(),
         [](SettingsView& view) { return view.findChild<QWidget*>("loginSwitch"); },
         [](const QWidget&) { return 2 * (34 + 20); }},
        {"chosen colour circle", SettingsPage::project(shop), colourChoice(true), circle},
        {"other colour circle", SettingsPage::project(shop), colourChoice(false), circle},
        {"icon tile", SettingsPage::project(shop),
         [](SettingsView& view) { return view.findChild<QWidget*>("iconChoice"); }, edge},
    };
    inLightAndDark([&](Appearance appearance) {
        for (const Stop& stop : stops) {
            SCOPED_TRACE(std::string(stop.name) + " " + appearanceName(appearance).toStdString());
            chooseSettingsPage(*view, stop.page);
            waitUntilSettled(*view);
            QWidget* control = stop.find(*view);
            ASSERT_NE(control, nullptr);
            for (QWidget* up = control->parentWidget(); up != nullptr; up = up->parentWidget()) {
                if (auto* page = qobject_cast<QScrollArea*>(up)) {
                    page->ensureWidgetVisible(control, 20, 20);
                }
            }
            waitUntilSettled(*view);
            const FocusReading reading = readFocus(*control);
            EXPECT_GE(reading.strong, stop.least(*control));
            EXPECT_GE(reading.againstBeside, 3.0) << reading.ring.name().toStdString() << " beside "
                                                  << reading.beside.name().toStdString();
            keepGrab(reading.focused,
                     QStringLiteral("focus-ring-%1")
                         .arg(QString::fromLatin1(stop.name))
                         .replace(' ', '-'),
                     appearance);
        }
    });
}

}  // namespace
}  // namespace corvane::testing
