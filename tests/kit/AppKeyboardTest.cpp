// The keys of every window: Return and Enter press the focused button as Space does, and the
// keyboard moves to the nearest control that stays when the one it is on goes away.

#include "corvane/kit/access/AppKeyboard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "corvane/kit/FocusRing.h"
#include "corvane/kit/ProminentButton.h"
#include "corvane/kit/access/KeyboardStop.h"
#include "support/Waiting.h"
#include "support/ui/FocusChain.h"

namespace corvane::testing {
namespace {

/// A button that paints itself, made a Tab stop by the kit.
class PaintedStop final : public QAbstractButton {
public:
    explicit PaintedStop(QWidget* parent) : QAbstractButton(parent) { makeKeyboardStop(this); }

protected:
    void paintEvent(QPaintEvent*) override {}
};

/// A window shown and active, its controls placed by hand.
std::unique_ptr<QWidget> keyboardWindow() {
    auto window = std::make_unique<QWidget>();
    window->resize(300, 300);
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get(), testing::patienceMs));
    return window;
}

template <class Control>
Control* placed(QWidget* parent, const char* name, const QRect& rect) {
    auto* control = new Control(parent);
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(rect);
    control->show();
    return control;
}

/// The keyboard's widget, by name.
QString keyboardAt() {
    return focusChainName(QApplication::focusWidget());
}

TEST(AppKeyboardTest, ReturnEnterAndSpacePressTheFocusedButton) {
    using Make = std::function<QAbstractButton*(QWidget*)>;
    struct Kind {
        const char* name;
        Make make;
    };
    const std::vector<Kind> kinds{
        {"push button",
         [](QWidget* w) { return placed<QPushButton>(w, "button", QRect(10, 10, 80, 24)); }},
        {"tool button",
         [](QWidget* w) { return placed<QToolButton>(w, "button", QRect(10, 10, 80, 24)); }},
        {"prominent button",
         [](QWidget* w) {
             auto* button = new ProminentButton(QStringLiteral("Reboot"), w);
             button->setGeometry(10, 10, 80, 28);
             button->show();
             return button;
         }},
        {"flat link button",
         [](QWidget* w) {
             auto* link = placed<QPushButton>(w, "button", QRect(10, 10, 80, 24));
             link->setFlat(true);
             link->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; }"));
             return link;
         }},
        {"painted button",
         [](QWidget* w) { return placed<PaintedStop>(w, "button", QRect(10, 10, 80, 24)); }},
    };
    struct Key {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int presses;
    };
    const std::vector<Key> keys{
        {"Return", Qt::Key_Return, Qt::NoModifier, 1},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, 1},
        {"Space", Qt::Key_Space, Qt::NoModifier, 1},
        {"Ctrl+Return", Qt::Key_Return, Qt::ControlModifier, 0},
        {"Shift+Enter", Qt::Key_Enter, Qt::ShiftModifier, 0},
    };
    for (const Kind& kind : kinds) {
        for (const Key& key : keys) {
            SCOPED_TRACE(std::string(kind.name) + ", " + key.name);
            auto window = keyboardWindow();
            QAbstractButton* button = kind.make(window.get());
            // A shortcut of the window on the same key does not take it from the button.
            auto* shortcut = new QShortcut(QKeySequence(key.key | key.modifiers), window.get());
            QSignalSpy shortcutTaken(shortcut, &QShortcut::activated);
            QSignalSpy clicked(button, &QAbstractButton::clicked);
            button->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(button->hasFocus());
            QTest::keyClick(button, key.key, key.modifiers);
            EXPECT_EQ(clicked.count(), key.presses);
            if (key.presses > 0) {
                EXPECT_EQ(shortcutTaken.count(), 0);
            }
            // A button that is off is not pressed.
            button->setEnabled(false);
            button->setFocus(Qt::TabFocusReason);
            QTest::keyClick(button, key.key, key.modifiers);
            EXPECT_EQ(clicked.count(), key.presses);
        }
    }
}

TEST(AppKeyboardTest, ACheckBoxIsNotPressedByReturnNorAnAutoRepeat) {
    auto window = keyboardWindow();
    auto* box = placed<QCheckBox>(window.get(), "box", QRect(10, 10, 80, 24));
    box->setFocus(Qt::TabFocusReason);
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_FALSE(box->isChecked());
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_TRUE(box->isChecked());

    auto* button = placed<QPushButton>(window.get(), "button", QRect(10, 50, 80, 24));
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    button->setFocus(Qt::TabFocusReason);
    // A held key presses once.
    QTest::keyPress(button, Qt::Key_Return);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(button, &repeat);
    QTest::keyRelease(button, Qt::Key_Return);
    EXPECT_EQ(clicked.count(), 1);
}

/// A page of controls: "above" a little above the field, "remove" (destructive) just under it,
/// "far" further down, all on "page", which takes the focus itself by a click.
struct KeyboardPage {
    std::unique_ptr<QWidget> window = keyboardWindow();
    QWidget* page = placed<QWidget>(window.get(), "page", QRect(0, 0, 300, 300));
    QPushButton* above = placed<QPushButton>(page, "above", QRect(10, 10, 100, 24));
    QLineEdit* field = placed<QLineEdit>(page, "field", QRect(10, 50, 200, 24));
    QPushButton* remove = placed<QPushButton>(page, "remove", QRect(10, 78, 100, 24));
    QPushButton* far = placed<QPushButton>(page, "far", QRect(10, 200, 100, 24));

    KeyboardPage() {
        page->setFocusPolicy(Qt::ClickFocus);
        AppKeyboard::markDestructive(remove);
        field->setFocus(Qt::TabFocusReason);
    }
};

TEST(AppKeyboardTest, TheKeyboardMovesToTheNearestControlThatStaysAndDestroysNothing) {
    struct Case {
        const char* what;
        std::function<void(KeyboardPage&)> goAway;
        QString lands;
    };
    const std::vector<Case> cases{
        {"the field is hidden", [](KeyboardPage& p) { p.field->hide(); },
         QStringLiteral("QPushButton.above")},
        {"a box around the field is hidden",
         [](KeyboardPage& p) {
             auto* box = placed<QWidget>(p.page, "box", QRect(0, 40, 300, 40));
             p.field->setParent(box);
             p.field->move(10, 10);
             p.field->show();
             p.field->setFocus(Qt::TabFocusReason);
             box->hide();
         },
         QStringLiteral("QPushButton.above")},
        {"the field is turned off", [](KeyboardPage& p) { p.field->setEnabled(false); },
         QStringLiteral("QPushButton.above")},
        {"the field is deleted", [](KeyboardPage& p) { delete p.field; },
         QStringLiteral("QPushButton.above")},
        {"only the destructive control stays",
         [](KeyboardPage& p) {
             p.above->hide();
             p.far->hide();
             p.field->hide();
         },
         QStringLiteral("QWidget.page")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeyboardPage p;
        ASSERT_EQ(keyboardAt(), QStringLiteral("QLineEdit.field"));
        c.goAway(p);
        EXPECT_TRUE(spinUntil([&] { return keyboardAt() == c.lands; }))
            << "at " << keyboardAt().toStdString();
        EXPECT_NE(keyboardAt(), QStringLiteral("QPushButton.remove"));
        // The next key works where the keyboard is.
        if (c.lands == QStringLiteral("QPushButton.above")) {
            QSignalSpy clicked(p.above, &QAbstractButton::clicked);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            EXPECT_EQ(clicked.count(), 1);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_NE(keyboardAt(), QStringLiteral("QPushButton.above"));
        }
    }
}

TEST(AppKeyboardTest, TheUserMayStillTabOntoADestructiveControlAndAViewsOwnChoiceStands) {
    KeyboardPage p;
    p.remove->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(keyboardAt(), QStringLiteral("QPushButton.remove"));

    p.field->setFocus(Qt::TabFocusReason);
    p.field->hide();
    p.far->setFocus(Qt::OtherFocusReason);
    EXPECT_TRUE(deliverPosted());
    EXPECT_EQ(keyboardAt(), QStringLiteral("QPushButton.far"));
}

TEST(AppKeyboardTest, AQuestionTakesTheKeyboardAndGivesItBackWhenItCloses) {
    KeyboardPage p;
    p.above->setFocus(Qt::TabFocusReason);
    auto* question = placed<QWidget>(p.page, "question", QRect(0, 120, 300, 60));
    question->hide();
    auto* cancel = placed<QPushButton>(question, "cancel", QRect(10, 10, 80, 24));
    auto* confirm = placed<QPushButton>(question, "confirm", QRect(150, 10, 80, 24));
    AppKeyboard::markDestructive(confirm);
    QObject::connect(cancel, &QPushButton::clicked, question, &QWidget::hide);

    question->show();
    AppKeyboard::enterQuestion(cancel);
    EXPECT_EQ(keyboardAt(), QStringLiteral("QPushButton.cancel"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(question->isVisible());
    EXPECT_EQ(keyboardAt(), QStringLiteral("QPushButton.above"));

    // A question that comes while the keyboard is in another window leaves it there.
    auto other = keyboardWindow();
    question->show();
    AppKeyboard::enterQuestion(cancel);
    EXPECT_FALSE(cancel->hasFocus());
    EXPECT_NE(p.window->focusWidget(), cancel);
}

/// A window hidden and shown again (the settings window closed and reopened by its shortcut)
/// shows where the keyboard is as it did before it was hidden: the ring for a user of the
/// keyboard, none for a user of the mouse.
TEST(AppKeyboardTest, AWindowShownAgainKeepsTheKeyboardsRingAsItWas) {
    struct Case {
        const char* name;
        bool byKeyboard;
    };
    for (const Case& c : {Case{"reached by Tab", true}, Case{"clicked", false}}) {
        SCOPED_TRACE(c.name);
        auto window = keyboardWindow();
        auto* first = placed<QPushButton>(window.get(), "first", QRect(10, 10, 80, 24));
        auto* second = placed<QPushButton>(window.get(), "second", QRect(10, 50, 80, 24));
        if (c.byKeyboard) {
            first->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(first, Qt::Key_Tab);
        } else {
            QTest::mouseClick(second, Qt::LeftButton);
        }
        ASSERT_TRUE(second->hasFocus());
        ASSERT_EQ(focusring::shown(second), c.byKeyboard);

        window->hide();
        // Another window is active meanwhile, as the panel is while the settings window is closed.
        auto meanwhile = keyboardWindow();
        window->show();
        window->activateWindow();
        ASSERT_TRUE(spinUntil([&] { return window->isActiveWindow(); }));
        second->setFocus(Qt::OtherFocusReason);
        EXPECT_EQ(focusring::shown(second), c.byKeyboard);
    }
}

/// A widget whose key press opens a menu with `popup`, as the panel's project switcher does.
class PopupOpener final : public QWidget {
public:
    PopupOpener(QMenu* menu, QWidget* parent) : QWidget(parent), menu_(menu) {
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void keyPressEvent(QKeyEvent*) override { menu_->popup(mapToGlobal(QPoint(0, height()))); }
    void mousePressEvent(QMouseEvent*) override { menu_->popup(mapToGlobal(QPoint(0, height()))); }

private:
    QMenu* menu_;
};

/// A menu opened by a key opens on its first item that can be chosen (which Qt tells assistive
/// technology as the menu's focus); opened by the mouse it highlights nothing, as before.
TEST(AppKeyboardTest, AMenuOpenedByAKeyOpensOnItsFirstItem) {
    struct Case {
        const char* name;
        bool popup;  // opened with popup() by the widget's own key press, else a tool button's
        bool byKey;
        bool firstDisabled;
        const char* current;  // empty: none
    };
    const Case cases[] = {
        {"tool button, Return", false, true, false, "Setup"},
        {"tool button, Return, the first item disabled", false, true, true, "Pair again"},
        {"tool button, mouse", false, false, false, ""},
        {"popup, a key", true, true, false, "Setup"},
        {"popup, mouse", true, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = keyboardWindow();
        auto* menu = new QMenu(window.get());
        menu->addSection(QStringLiteral("Agent"));
        menu->addAction(QStringLiteral("Setup"))->setEnabled(!c.firstDisabled);
        menu->addSeparator();
        menu->addAction(QStringLiteral("Pair again"));
        QWidget* opener = nullptr;
        if (c.popup) {
            opener = new PopupOpener(menu, window.get());
        } else {
            auto* button = new QToolButton(window.get());
            button->setPopupMode(QToolButton::InstantPopup);
            button->setMenu(menu);
            makeKeyboardStop(button);
            opener = button;
        }
        opener->setGeometry(10, 10, 80, 24);
        opener->show();
        opener->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(spinUntil([opener] { return opener->hasFocus(); }));

        QString current = QStringLiteral("(never opened)");
        const auto look = [&] {
            if (!spinUntil([menu] { return menu->isVisible(); })) {
                return;
            }
            // The opening's own work is queued as the menu shows: once work queued after it ran,
            // an item is current or none will be.
            bool past = false;
            QMetaObject::invokeMethod(
                menu, [&past] { past = true; }, Qt::QueuedConnection);
            spinUntil([&past] { return past; });
            current = menu->activeAction() != nullptr ? menu->activeAction()->text() : QString();
            menu->close();
        };
        QTimer::singleShot(0, look);
        if (c.byKey) {
            QTest::keyClick(opener, Qt::Key_Return);
        } else {
            QTest::mouseClick(opener, Qt::LeftButton);
        }
        ASSERT_TRUE(spinUntil([&] { return !menu->isVisible() && current != "(never opened)"; }));
        EXPECT_EQ(current, QString::fromUtf8(c.current));
    }
}

}  // namespace
}  // namespace corvane::testing
