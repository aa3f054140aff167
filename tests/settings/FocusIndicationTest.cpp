// The settings window's focus indications read off the pixels, in light and dark: a combo box,
// a switch off and on, the sidebar's chosen row, its add button (pressed too), the project page's
// colour circles (chosen or not, pressed) and icon tiles (chosen or not, pressed) each stand out at
// 3:1 from their look without the focus, from the surface beside, and from every colour of the
// control's own that the ring touches.

#include <QComboBox>
#include <QListWidget>
#include <QScrollArea>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corvane/settings/FormSwitch.h"
#include "corvane/settings/ProjectChoices.h"
#include "settings/SettingsViewFixture.h"
#include "support/ui/AppearanceGrabs.h"
#include "support/ui/FocusPixels.h"
#include "support/ui/Heard.h"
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
        /// Puts the control in the state to read, as the user does, before the reading.
        std::function<void(QWidget&)> prepare = {};
        /// The look to read it in, put back after each change of focus (pressed, say).
        std::function<void(QWidget&)> look = {};
        /// The ring lies inside the control's own fill (a chosen row), away from the surface.
        bool inside = false;
    };
    const auto circle = [](const QWidget&) {
        // Most of the circumference of a ring two points wide, 13 points from the circle's
        // centre (82 points round), its smoothed edges not counted.
        return 64;
    };
    const auto edge = [](const QWidget& control) { return ringPixels(control); };
    const auto colourChoice = [](bool chosen) {
        return [chosen](SettingsView& view) -> QWidget* {
            for (auto* choice : view.findChildren<ProjectColorChoice*>("colorChoice")) {
                // The current colour is the one a screen reader hears checked.
                const QStringList states = heard(choice).states.split(QLatin1Char(' '));
                if (choice->isVisible() && states.contains(chosen ? QStringLiteral("checked")
                                                                  : QStringLiteral("unchecked"))) {
                    return choice;
                }
            }
            return nullptr;
        };
    };
    // An icon tile by its place: the third is never chosen, the fourth is chosen by a click.
    const auto iconTile = [](int index) {
        return [index](SettingsView& view) -> QWidget* {
            const QList<QWidget*> tiles = view.findChildren<QWidget*>("iconChoice");
            return tiles.size() > index ? tiles.at(index) : nullptr;
        };
    };
    const auto click = [](QWidget& control) {
        QTest::mouseClick(&control, Qt::LeftButton, {}, control.rect().center());
    };
    const auto switchTo = [&click](bool on) {
        return [&click, on](QWidget& control) {
            auto& button = static_cast<QAbstractButton&>(control);
            if (button.isChecked() != on) {
                click(control);
            }
            EXPECT_TRUE(spinUntil([&] { return button.isChecked() == on; }));
        };
    };
    const auto down = [](QWidget& control) {
        static_cast<QAbstractButton&>(control).setDown(true);
    };
    const auto release = [](QWidget& control) {
        static_cast<QAbstractButton&>(control).setDown(false);
    };
    const auto switchSize = [](const QWidget&) { return 2 * (34 + 20); };
    const Stop stops[] = {
        {"interval combo box", SettingsPage::general(),
         [](SettingsView& view) { return view.findChild<QComboBox*>("intervalPicker"); }, edge},
        {"costs switch off", SettingsPage::general(),
         [](SettingsView& view) { return view.findChild<QWidget*>("costsSwitch"); }, switchSize,
         switchTo(false)},
        {"costs switch on", SettingsPage::general(),
         [](SettingsView& view) { return view.findChild<QWidget*>("costsSwitch"); }, switchSize,
         switchTo(true)},
        {"chosen colour circle", SettingsPage::project(shop), colourChoice(true), circle},
        {"other colour circle", SettingsPage::project(shop), colourChoice(false), circle},
        {"other colour circle pressed",
         SettingsPage::project(shop),
         colourChoice(false),
         circle,
         {},
         down},
        {"chosen sidebar row",
         SettingsPage::general(),
         [](SettingsView& view) { return view.findChild<QListWidget*>("sidebar"); },
         [](const QWidget& control) {
             // A ring two points wide, two points inside the chosen row's edge.
             const auto& list = static_cast<const QListWidget&>(control);
             const QRect row = list.visualItemRect(list.currentItem());
             return 2 * (row.width() + row.height()) - 40;
         },
         {},
         {},
         true},
        {"add button", SettingsPage::general(),
         [](SettingsView& view) { return view.findChild<QWidget*>("addButton"); }, edge},
        {"add button pressed",
         SettingsPage::general(),
         [](SettingsView& view) { return view.findChild<QWidget*>("addButton"); },
         edge,
         {},
         down},
        {"icon tile", SettingsPage::project(shop), iconTile(2), edge},
        {"icon tile pressed", SettingsPage::project(shop), iconTile(2), edge, {}, down},
        {"chosen icon tile", SettingsPage::project(shop), iconTile(3), edge, click},
        {"chosen icon tile pressed", SettingsPage::project(shop), iconTile(3), edge, click, down},
    };
    inLightAndDark([&](Appearance appearance) {
        for (const Stop& stop : stops) {
            SCOPED_TRACE(std::string(stop.name) + " " + appearanceName(appearance).toStdString());
            chooseSettingsPage(*view, stop.page);
            EXPECT_TRUE(waitUntilSettled(*view));
            QWidget* control = stop.find(*view);
            ASSERT_NE(control, nullptr);
            for (QWidget* up = control->parentWidget(); up != nullptr; up = up->parentWidget()) {
                if (auto* page = qobject_cast<QScrollArea*>(up)) {
                    page->ensureWidgetVisible(control, 20, 20);
                }
            }
            EXPECT_TRUE(waitUntilSettled(*view));
            if (stop.prepare) {
                stop.prepare(*control);
                EXPECT_TRUE(waitUntilSettled(*view));
            }
            const FocusReading reading = readFocus(*control, 4, [&] {
                if (stop.look) {
                    stop.look(*control);
                }
            });
            if (stop.look) {
                release(*control);
            }
            EXPECT_GE(reading.strong, stop.least(*control));
            // Against the surface beside (a ring inside the control's fill lies away from it) and
            // against the control's own colours: a switch's track when it is on, a chosen
            // circle's ring of its own colour (the focus never merges with it), a tile's fill.
            expectRingReads(reading, !stop.inside);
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
