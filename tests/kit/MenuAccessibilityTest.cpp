// A menu that a button opens, as a screen reader meets it: under its button, so that closing it
// says the button alone, with its items named, current and pressed as Qt exports them.

#include "corvane/kit/MenuAccessibility.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "support/Waiting.h"
#include "support/ui/Heard.h"

namespace corvane::testing {
namespace {

/// A page around the button, as a panel's page is around its Power button.
struct MenuPage {
    QWidget window;
    QWidget* page = nullptr;
    QAbstractButton* button = nullptr;
    QMenu* menu = nullptr;
};

/// The item the keyboard is on in an open menu, as assistive technology reaches it.
QAccessibleInterface* currentItem(QMenu* menu) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(menu);
    const qsizetype at = menu->actions().indexOf(menu->activeAction());
    return face != nullptr && at >= 0 ? face->child(static_cast<int>(at)) : nullptr;
}

TEST(MenuAccessibilityTest, AMenuAButtonOpensIsHeardUnderItsButton) {
    struct Kind {
        const char* name;
        std::function<QAbstractButton*(QWidget* page)> make;
    };
    const std::vector<Kind> kinds{
        {"a tool button's menu",
         [](QWidget* page) {
             auto* button = new QToolButton(page);
             button->setPopupMode(QToolButton::InstantPopup);
             button->setMenu(new QMenu(button));
             return button;
         }},
        {"a menu popped up from a push button",
         [](QWidget* page) {
             auto* button = new QPushButton(QStringLiteral("Power"), page);
             auto* menu = new QMenu(button);
             QObject::connect(button, &QPushButton::clicked, menu, [button, menu] {
                 menu->popup(button->mapToGlobal(QPoint(0, button->height())));
             });
             return button;
         }},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        MenuPage at;
        auto* column = new QVBoxLayout(&at.window);
        at.page = new QWidget(&at.window);
        at.page->setAccessibleName(QStringLiteral("node-1"));
        column->addWidget(at.page);
        auto* inside = new QVBoxLayout(at.page);
        at.button = kind.make(at.page);
        at.button->setAccessibleName(QStringLiteral("Power"));
        at.button->setFocusPolicy(Qt::StrongFocus);
        inside->addWidget(at.button);
        at.menu = at.button->findChild<QMenu*>();
        ASSERT_NE(at.menu, nullptr);
        at.menu->addAction(QStringLiteral("&Shut Down"));
        at.menu->addSeparator();
        QAction* reboot = at.menu->addAction(QStringLiteral("Reboot"));
        at.window.show();
        at.window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&at.window, patienceMs));
        at.button->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(spinUntil([&] { return at.button->hasFocus(); }));

        QAccessibleInterface* button = nullptr;
        QAccessibleInterface* menu = nullptr;

        // A tool button's menu runs in a loop of its own: what it exports is read while it is
        // open, and Escape closes it from there.
        QAccessibleInterface* item = nullptr;
        Heard itemHeard;
        bool focused = false;
        QStringList opening;
        QTimer::singleShot(0, [&] {
            if (!spinUntil([&] { return at.menu->isVisible(); })) {
                return;
            }
            // The keyboard on the first item, as a menu opened by a key opens.
            at.menu->setActiveAction(at.menu->actions().constFirst());
            button = QAccessible::queryAccessibleInterface(at.button);
            menu = QAccessible::queryAccessibleInterface(at.menu);
            item = currentItem(at.menu);
            if (item != nullptr) {
                itemHeard = heard(item);
                focused = item->state().focused;
                opening = heardNewAncestors(button, item);
            }
            QTest::keyClick(at.menu, Qt::Key_Escape);
        });
        QTest::keyClick(at.button, Qt::Key_Return);
        ASSERT_TRUE(spinUntil([&] { return !at.menu->isVisible(); }));
        ASSERT_NE(item, nullptr) << "the menu opened on no item";
        EXPECT_EQ(menu->role(), QAccessible::PopupMenu);
        EXPECT_EQ(menu->parent(), button);
        EXPECT_EQ(itemHeard, (Heard{"Shut Down", "menu item", ""}));
        EXPECT_TRUE(focused);
        EXPECT_EQ(item->parent(), menu);
        EXPECT_EQ(menu->indexOfChild(item), 0);
        EXPECT_EQ(menu->child(1)->role(), QAccessible::Separator);
        // Opening says the menu, nothing of the page around the button; Escape, back on the
        // button, which the item shares with everything around it, says nothing around it.
        EXPECT_EQ(opening, QStringList{"menu"});
        EXPECT_EQ(heardNewAncestors(item, button), QStringList{});

        // An item pressed through assistive technology does what a click does.
        QSignalSpy triggered(reboot, &QAction::triggered);
        QAccessibleInterface* rebootItem = menu->child(2);
        ASSERT_NE(rebootItem->actionInterface(), nullptr);
        rebootItem->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(triggered.count(), 1);
    }
}

/// A menu that no button holds (a text field's context menu, a menu of a window) keeps Qt's own
/// export.
TEST(MenuAccessibilityTest, AMenuOfNoButtonIsLeftToQt) {
    QWidget window;
    auto* menu = new QMenu(&window);
    menu->addAction(QStringLiteral("Select All"));
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(menu);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::PopupMenu);
    ASSERT_NE(face->parent(), nullptr);
    EXPECT_EQ(face->parent()->role(), QAccessible::Application);
}

}  // namespace
}  // namespace corvane::testing
