// The settings window's buttons by keys alone: Return, keypad Enter and Space press the focused
// button, and the add sheet opened from "+" starts with the keyboard in its name field.

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "corvane/settings/OnboardingView.h"
#include "corvane/settings/ReplaceTokenView.h"
#include "corvane/shell/app/SettingsWindow.h"
#include "settings/SettingsViewFixture.h"
#include "support/ui/AppearanceGrabs.h"
#include "support/ui/FocusChain.h"
#include "support/ui/FocusPixels.h"
#include "support/ui/Heard.h"
#include "support/ui/Settle.h"
#include "support/ui/ShownSettingsPage.h"

namespace corvane::testing {
namespace {

struct ButtonKey {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

const std::vector<ButtonKey> buttonKeys{{"Return", Qt::Key_Return, Qt::NoModifier},
                                        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier},
                                        {"Space", Qt::Key_Space, Qt::NoModifier}};

class SettingsButtonKeysTest : public SettingsViewFixture {
protected:
    /// A key pressed where the keyboard is.
    static void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target != nullptr ? target : QApplication::activeWindow(), key, modifiers);
    }

    /// Presses Tab until the keyboard is on the widget of that name in `window`; false when it
    /// never got there.
    static bool tabToNamed(const QString& name) {
        for (int press = 0; press < 120; ++press) {
            pressKey(Qt::Key_Tab);
            const QWidget* at = QApplication::focusWidget();
            if (at != nullptr && at->objectName() == name && at->isVisible()) {
                return true;
            }
        }
        return false;
    }

    /// Shows `window`, active, on the page of `project`, and waits until the page has settled;
    /// a failure says which step failed.
    static ::testing::AssertionResult showProjectPage(SettingsWindow& window,
                                                      const QUuid& project) {
        window.show();
        if (!focusActivate(*window.window())) {
            return ::testing::AssertionFailure() << "the settings window never became active";
        }
        auto* view = window.window()->findChild<SettingsView*>();
        if (view == nullptr) {
            return ::testing::AssertionFailure() << "the settings window holds no settings view";
        }
        chooseSettingsPage(*view, SettingsPage::project(project));
        if (!waitUntilSettled(*view)) {
            return ::testing::AssertionFailure() << "the project's page never settled";
        }
        return ::testing::AssertionSuccess();
    }

    /// The add sheet once it is shown over `window`; nullptr when it never was.
    static OnboardingView* addSheetShown(QWidget& window) {
        OnboardingView* sheet = nullptr;
        spinUntil([&] {
            sheet = shownNamed<OnboardingView>(window, QStringLiteral("addSheet"));
            return sheet != nullptr;
        });
        return sheet;
    }
};

TEST_F(SettingsButtonKeysTest, EachKeyPressesTheProjectPagesButtons) {
    const QUuid shop = addProject("Shop");
    ASSERT_TRUE(monitorWaits());
    struct Button {
        const char* name;
        std::function<QWidget*(QWidget& window)> opened;
    };
    const std::vector<Button> buttons{
        {"replaceButton",
         [](QWidget& window) {
             return shownNamed<ReplaceTokenView>(window, QStringLiteral("tokenSheet"));
         }},
        {"removeButton",
         [](QWidget& window) {
             return shownNamed<QMessageBox>(window, QStringLiteral("removeDialog"));
         }},
    };
    for (const Button& button : buttons) {
        for (const ButtonKey& key : buttonKeys) {
            SCOPED_TRACE(std::string(button.name) + ", " + key.name);
            SettingsWindow window([this] { return new SettingsView(inputs()); });
            ASSERT_TRUE(showProjectPage(window, shop));
            ASSERT_TRUE(tabToNamed(QString::fromLatin1(button.name)));
            EXPECT_EQ(button.opened(*window.window()), nullptr);
            pressKey(key.key, key.modifiers);
            EXPECT_TRUE(spinUntil([&] { return button.opened(*window.window()) != nullptr; }));
            // The removal only asks: the project is still there.
            EXPECT_TRUE(projects.project(shop).has_value());
        }
    }
}

TEST_F(SettingsButtonKeysTest, TheAddSheetStartsInItsNameFieldAndItsCancelTakesEachKey) {
    for (const ButtonKey& key : buttonKeys) {
        SCOPED_TRACE(key.name);
        SettingsWindow window([this] { return new SettingsView(inputs()); });
        window.show();
        ASSERT_TRUE(focusActivate(*window.window()));
        // "+" by keys.
        ASSERT_TRUE(tabToNamed(QStringLiteral("addButton")));
        pressKey(key.key, key.modifiers);
        OnboardingView* sheet = addSheetShown(*window.window());
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(focusActivate(*sheet));
        // The keyboard is in the name field: a name typed at once goes there.
        EXPECT_EQ(focusChainName(QApplication::focusWidget()),
                  QStringLiteral("QLineEdit.nameField"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Staging"));
        EXPECT_EQ(findPart<QLineEdit>(*sheet, "nameField")->text(), "Staging");
        if (key.key == Qt::Key_Return) {
            ASSERT_TRUE(waitUntilSettled(*sheet));
            keepGrab(sheet->grab().toImage(), QStringLiteral("settings-add-sheet-by-keys"),
                     Appearance::light);
        }
        // The sheet's Cancel takes the key: the sheet closes and nothing is added, where Return
        // once went on to the sheet and submitted it.
        QPointer<OnboardingView> open(sheet);
        ASSERT_TRUE(tabToNamed(QStringLiteral("tokenField")));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("secret"));
        ASSERT_TRUE(tabToNamed(QStringLiteral("cancelButton")));
        const std::size_t before = projects.projects().size();
        pressKey(key.key, key.modifiers);
        EXPECT_TRUE(spinUntil([&] { return open == nullptr || !open->isVisible(); }));
        EXPECT_TRUE(deliverPosted());
        EXPECT_EQ(projects.projects().size(), before);
    }
}

TEST_F(SettingsButtonKeysTest, TheAddSheetsSubmitButtonTakesEachKey) {
    for (const ButtonKey& key : buttonKeys) {
        SCOPED_TRACE(key.name);
        SettingsWindow window([this] { return new SettingsView(inputs()); });
        window.show();
        ASSERT_TRUE(focusActivate(*window.window()));
        findPart<QAbstractButton>(*window.window(), "addButton")->click();
        OnboardingView* sheet = addSheetShown(*window.window());
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(focusActivate(*sheet));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Staging"));
        ASSERT_TRUE(tabToNamed(QStringLiteral("tokenField")));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("secret"));
        ASSERT_TRUE(tabToNamed(QStringLiteral("submitButton")));
        QPointer<OnboardingView> open(sheet);
        const QString messageBefore = findPart<QLabel>(*sheet, "messageLabel")->text();
        pressKey(key.key, key.modifiers);
        // The sheet checks the token, and answers with a message or is done.
        EXPECT_TRUE(spinUntil([&] {
            return open == nullptr || !open->isVisible() ||
                   (!findPart<QWidget>(*open, "spinner")->isVisible() &&
                    findPart<QLabel>(*open, "messageLabel")->text() != messageBefore);
        }));
    }
}

/// A removal asked and confirmed by keys alone leaves the keyboard on a named control of the
/// settings window, made active again: the offscreen platform, as a desktop without a window
/// manager, activates nothing by itself. Asked from the sidebar's "−", which is off while the
/// removal runs and on the page that follows, the keyboard goes to the list, on "General"; asked
/// from the project's page, whose form goes, to the General page or the list on "General".
TEST_F(SettingsButtonKeysTest, AfterARemovalByKeysTheKeyboardLandsOnANamedControl) {
    // On the list of pages, on General's row; or on the General page itself.
    const auto onGeneral = [](QWidget* at) {
        if (auto* list = qobject_cast<QListWidget*>(at)) {
            return heard(list).name == QStringLiteral("Settings") &&
                   list->currentItem() != nullptr &&
                   list->currentItem()->text() == QStringLiteral("General");
        }
        return at != nullptr && heard(at).name == QStringLiteral("General");
    };
    for (const char* opener : {"removeProjectButton", "removeButton"}) {
        SCOPED_TRACE(opener);
        const QUuid shop = addProject("Shop");
        ASSERT_TRUE(monitorWaits());
        SettingsWindow window([this] { return new SettingsView(inputs()); });
        ASSERT_TRUE(showProjectPage(window, shop));
        const auto* view = window.window()->findChild<SettingsView*>();
        ASSERT_TRUE(tabToNamed(QString::fromLatin1(opener)));
        pressKey(Qt::Key_Return);
        QMessageBox* dialog = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            dialog = shownNamed<QMessageBox>(*window.window(), QStringLiteral("removeDialog"));
            return dialog != nullptr;
        }));
        ASSERT_TRUE(focusActivate(*dialog));
        QPushButton* remove = dialogButton(*dialog, QStringLiteral("Remove"));
        ASSERT_NE(remove, nullptr);
        remove->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(spinUntil([&] { return QApplication::focusWidget() == remove; }));
        pressKey(Qt::Key_Return);
        ASSERT_TRUE(spinUntil([&] {
            return !projects.project(shop).has_value() && showsPage(*view, SettingsPage::general());
        }));
        EXPECT_TRUE(spinUntil([&] {
            QWidget* at = QApplication::focusWidget();
            return QApplication::activeWindow() == window.window() && at != nullptr &&
                   at->window() == window.window() && onGeneral(at);
        })) << "active: "
            << (QApplication::activeWindow() == window.window()) << ", keyboard on "
            << focusChainName(QApplication::focusWidget()).toStdString();
    }
}
}  // namespace
}  // namespace corvane::testing
