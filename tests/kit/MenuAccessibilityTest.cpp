// A menu that a button opens, as a screen reader meets it: under its button, so that closing it
// says the button alone, with its items named, current and pressed as Qt exports them.

#include "corvane/kit/access/MenuAccessibility.h"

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
#include <map>
#include <string>
#include <vector>

#include "support/Waiting.h"
#include "support/ui/Heard.h"
#include "support/ui/QtsOwnExport.h"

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

/// Walks the tree under `face` as a screen reader walks it down from a window, noting each child
/// that does not name the element it was reached from as its parent (a tree that holds one way
/// only). Whether `target` was reached.
bool walkReaches(QAccessibleInterface* face, const QObject* target, QStringList& oneWay,
                 int depth = 0) {
    bool reached = face->object() == target;
    for (int index = 0; index < face->childCount() && depth < 30; ++index) {
        QAccessibleInterface* child = face->child(index);
        if (child == nullptr) {
            oneWay << QStringLiteral("no child %1 of %2")
                          .arg(index)
                          .arg(face->text(QAccessible::Name));
            continue;
        }
        if (child->parent() != face || face->indexOfChild(child) != index) {
            oneWay << child->text(QAccessible::Name);
        }
        reached = walkReaches(child, target, oneWay, depth + 1) || reached;
    }
    return reached;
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
        bool reachedFromTop = false;
        QStringList oneWay;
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
                // Down from the window, through the button, to the item the keyboard is on.
                reachedFromTop = walkReaches(QAccessible::queryAccessibleInterface(&at.window),
                                             item->object(), oneWay);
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
        EXPECT_TRUE(reachedFromTop) << "the menu's items are not reached from the window";
        EXPECT_EQ(oneWay, QStringList{}) << "elements the tree holds one way only";
        // Closed, the button still lists its menu, which does not show.
        oneWay.clear();
        EXPECT_TRUE(
            walkReaches(QAccessible::queryAccessibleInterface(&at.window), at.menu, oneWay));
        EXPECT_EQ(oneWay, QStringList{});
        EXPECT_TRUE(menu->state().invisible);

        // An item pressed through assistive technology does what a click does.
        QSignalSpy triggered(reboot, &QAction::triggered);
        QAccessibleInterface* rebootItem = menu->child(2);
        ASSERT_NE(rebootItem->actionInterface(), nullptr);
        rebootItem->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(triggered.count(), 1);
    }
}

/// The button a menu opens from is exported as Qt exports the button, but for its menu, listed
/// among its children: its name, role, states and actions are Qt's.
TEST(MenuAccessibilityTest, AButtonWithAMenuIsExportedAsQtExportsIt) {
    struct Kind {
        const char* name;
        std::function<QAbstractButton*(QWidget* page)> make;
    };
    const std::vector<Kind> kinds{
        {"a tool button with its menu",
         [](QWidget* page) {
             auto* button = new QToolButton(page);
             button->setPopupMode(QToolButton::InstantPopup);
             button->setAccessibleName(QStringLiteral("Power"));
             button->setToolTip(QStringLiteral("Power"));
             button->setMenu(new QMenu(button));
             return button;
         }},
        {"a push button a menu pops up from",
         [](QWidget* page) {
             auto* button = new QPushButton(QStringLiteral("&Projects"), page);
             new QMenu(button);
             return button;
         }},
    };
    const auto answers = [](QAccessibleInterface* face) {
        QStringList out;
        out << QStringLiteral("role %1").arg(face->role());
        for (const auto kind : {QAccessible::Name, QAccessible::Description, QAccessible::Value,
                                QAccessible::Help, QAccessible::Accelerator}) {
            out << QStringLiteral("text %1: %2").arg(kind).arg(face->text(kind));
        }
        const QAccessible::State state = face->state();
        out << QStringLiteral("pressed %1 checkable %2 focusable %3 hasPopup %4 invisible %5")
                   .arg(state.pressed)
                   .arg(state.checkable)
                   .arg(state.focusable)
                   .arg(state.hasPopup)
                   .arg(state.invisible);
        out << QStringLiteral("actions ") +
                   (face->actionInterface() != nullptr
                        ? face->actionInterface()->actionNames().join(QLatin1Char(','))
                        : QString());
        return out;
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        QWidget ours;
        QWidget theirs;
        QAbstractButton* own = kind.make(&ours);
        QAbstractButton* qts = kind.make(&theirs);
        ours.show();
        theirs.show();
        // The menu shown once: the button lists it from then on.
        auto* menu = own->findChild<QMenu*>();
        menu->popup(own->mapToGlobal(QPoint(0, own->height())));
        ASSERT_TRUE(spinUntil([&] { return menu->isVisible(); }));
        menu->hide();
        QAccessibleInterface* ownFace = QAccessible::queryAccessibleInterface(own);
        QAccessibleInterface* qtsFace = qtsOwnInterface(qts);
        ASSERT_NE(ownFace, nullptr);
        ASSERT_NE(qtsFace, nullptr);
        EXPECT_EQ(answers(ownFace).join(QLatin1Char('\n')).toStdString(),
                  answers(qtsFace).join(QLatin1Char('\n')).toStdString());
        EXPECT_EQ(ownFace->childCount(), qtsFace->childCount() + 1);
    }
}

/// Qt asks for a menu's interface while assistive technology may be walking the tree through its
/// button's: the asking deletes no interface. Once control is back in the event loop, the button's
/// interface, made before it had a menu, gives way to one that lists the menu.
TEST(MenuAccessibilityTest, AskingForAMenuDeletesNoInterfaceWhileQtAsks) {
    QWidget window;
    auto* button = new QPushButton(QStringLiteral("Power"), &window);
    QAccessibleInterface* walked = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(walked, nullptr);
    const QAccessible::Id walkedId = QAccessible::uniqueId(walked);
    auto* menu = new QMenu(button);
    menu->addAction(QStringLiteral("Reboot"));

    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(menu);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(QAccessible::accessibleInterface(walkedId), walked)
        << "the button's interface was deleted while Qt asked for its menu's";
    EXPECT_EQ(face->parent(), walked);

    EXPECT_TRUE(deliverPosted());
    EXPECT_EQ(QAccessible::accessibleInterface(walkedId), nullptr);
    QAccessibleInterface* listing = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(listing, nullptr);
    EXPECT_EQ(face->parent(), listing);
    EXPECT_EQ(listing->child(listing->indexOfChild(face)), face);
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

/// A menu a button opens and each of its items are exported as Qt exports them but where they lie
/// in the tree (tested above): compared with Qt's own export of the same menu, shown and not, so
/// that a change of Qt's shows here.
TEST(MenuAccessibilityTest, AButtonsMenuAndItsItemsAreExportedAsQtExportsThem) {
    const auto build = [](QWidget* window) {
        auto* button = new QPushButton(QStringLiteral("Power"), window);
        auto* menu = new QMenu(button);
        menu->addAction(QStringLiteral("&Shut Down"));
        menu->addSeparator();
        QAction* checked = menu->addAction(QStringLiteral("R&&D"));
        checked->setCheckable(true);
        checked->setChecked(true);
        menu->addAction(QStringLiteral("Rebuild"))->setEnabled(false);
        menu->addAction(QStringLiteral("Reboot"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
        menu->addMenu(QStringLiteral("Move to"))->addAction(QStringLiteral("Staging"));
        return menu;
    };
    QWidget ours;
    QWidget theirs;
    QMenu* own = build(&ours);
    QMenu* qts = build(&theirs);
    ours.show();
    theirs.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ours));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&theirs));
    for (const bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "shown" : "not shown");
        if (shown) {
            own->popup(QPoint(0, 0));
            qts->popup(QPoint(0, 0));
            ASSERT_TRUE(spinUntil([&] { return own->isVisible() && qts->isVisible(); }));
        }
        QAccessibleInterface* ownMenu = QAccessible::queryAccessibleInterface(own);
        QAccessibleInterface* qtsMenu = qtsOwnInterface(qts);
        expectExportedAsQts(ownMenu, qtsMenu, {});
        ASSERT_EQ(ownMenu->childCount(), qtsMenu->childCount());
        for (int index = 0; index < qtsMenu->childCount(); ++index) {
            SCOPED_TRACE(qts->actions().at(index)->text().toStdString());
            expectExportedAsQts(ownMenu->child(index), qtsMenu->child(index), {});
        }
        own->hide();
        qts->hide();
    }
}

}  // namespace
}  // namespace corvane::testing
