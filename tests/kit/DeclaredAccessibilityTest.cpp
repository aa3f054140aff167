/*
 * Turns widgets into keyboard stops, declares roles, states, combined children or hiding on them,
 * and checks what Qt's accessibility interfaces then report. The declarations are made on the
 * widget and read back through queryAccessibleInterface, so a test can change the widget and ask
 * the same interface again. The heard helper condenses an interface to its name, role and state
 * words, and heardTree does so for a whole window. The last test builds each control twice and
 * compares the declared export with Qt's own, apart from the differences it names.
 */
#include <QAccessible>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "corvane/kit/access/DeclaredAccessibility.h"
#include "corvane/kit/access/KeyboardStop.h"
#include "support/Waiting.h"
#include "support/ui/Heard.h"
#include "support/ui/QtsOwnExport.h"

using corvane::makeKeyboardStop;
using corvane::testing::Heard;
using corvane::testing::heard;
namespace declaredaccess = corvane::declaredaccess;

namespace {

TEST(DeclaredAccessibilityTest, APaintedStopIsANamedButtonThatPressesAsReturnDoes) {
    QWidget window;
    auto* stop = new QWidget(&window);
    // Counts runs of the stop's action, so one number shows both that a press arrives and, later,
    // that a disabled stop ignores it.
    int pressed = 0;
    makeKeyboardStop(stop, 6, [&] { ++pressed; });
    stop->setAccessibleName("Refresh");
    stop->setAccessibleDescription("Polls every project now");
    window.show();
    stop->setFocus(Qt::TabFocusReason);
    // Focus can arrive only after events have been processed, and the focused state checked below
    // depends on it.
    ASSERT_TRUE(corvane::testing::spinUntil([&] { return stop->hasFocus(); }));

    // Fetched once and kept: the same interface has to report the disabled control further down,
    // so its answers must follow the widget as it changes.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(stop);
    // The state words are empty although the stop has focus, so focus is not among them and is
    // checked separately below.
    EXPECT_EQ(heard(face), (Heard{"Refresh", "button", ""}));
    EXPECT_EQ(face->text(QAccessible::Description), "Polls every project now");
    EXPECT_TRUE(face->state().focusable);
    EXPECT_TRUE(face->state().focused);
    ASSERT_NE(face->actionInterface(), nullptr);
    ASSERT_TRUE(
        face->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(pressed, 1);

    // A disabled stop says so and cannot be pressed through assistive technology either.
    stop->setEnabled(false);
    EXPECT_EQ(heard(face), (Heard{"Refresh", "button", "disabled"}));
    EXPECT_FALSE(
        face->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // Called even though the action is no longer listed, because a client can call it without
    // looking. The count staying at 1 shows that the action itself refuses, not just the list of
    // names.
    face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(pressed, 1);
}

TEST(DeclaredAccessibilityTest, RolesAndNamesOfWhatQtAlreadyKnowsOrWhatTheControlDeclares) {
    QWidget window;
    auto* button = new QPushButton("Quit", &window);
    makeKeyboardStop(button);
    // The name expected below is the anchor's text without its markup, and the role comes from the
    // label holding a link, as nothing is declared here.
    auto* link = new QLabel(R"(<a href="#">Add a project</a>)", &window);
    makeKeyboardStop(link, 4);
    auto* symbol = new QWidget(&window);
    symbol->setToolTip("Copy address");
    makeKeyboardStop(symbol);
    auto* row = new QWidget(&window);
    // Declared before the stop is made, since this order is the one under test: makeKeyboardStop
    // must not replace the role with that of a button.
    declaredaccess::setRole(row, QAccessible::ListItem);
    makeKeyboardStop(row);

    EXPECT_EQ(heard(button), (Heard{"Quit", "button", ""}));
    EXPECT_EQ(heard(link), (Heard{"Add a project", "link", ""}));
    // A symbol without a name is read by the help it carries.
    EXPECT_EQ(heard(symbol), (Heard{"Copy address", "button", ""}));
    // A role declared before the stop is made stays.
    EXPECT_EQ(heard(row).role, "list item");
    EXPECT_EQ(declaredaccess::role(row), QAccessible::ListItem);
    // Making the push button a stop recorded no role for it, so the "button" heard above does not
    // come from a declaration.
    EXPECT_EQ(declaredaccess::role(button), std::nullopt);
}

/// A description is heard after the name, role and state: one that only repeats the name (a
/// colour circle named "Red" whose tip says "Red", a symbol read by its tip) is not given, so the
/// name is heard once; one that says more is kept.
TEST(DeclaredAccessibilityTest, ADescriptionThatRepeatsTheNameIsNotHeardTwice) {
    struct Case {
        const char* name;
        const char* tip;
        const char* description;
        Heard heard;
        const char* described;
    };
    // In the second case the name is empty, so the tip becomes the name and must not come back as
    // the description. In the third the repeat comes from the accessible description instead of
    // the tip. Only the last tip adds something, so only there is a description expected.
    const std::vector<Case> cases{
        {"Red", "Red", "", Heard{"Red", "radio button", "unchecked"}, ""},
        {"", "Copy address", "", Heard{"Copy address", "radio button", "unchecked"}, ""},
        {"Red", "", "Red", Heard{"Red", "radio button", "unchecked"}, ""},
        {"Red", "Colour of the project", "", Heard{"Red", "radio button", "unchecked"},
         "Colour of the project"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.tip + " / " + c.description);
        QWidget window;
        auto* choice = new QPushButton(&window);
        declaredaccess::setRole(choice, QAccessible::RadioButton);
        // The push button is not checkable itself, so the "unchecked" heard comes from this
        // declaration. False differs from unset, which gives no word.
        declaredaccess::setState(choice, {.checked = false});
        makeKeyboardStop(choice);
        // Name, tip and description are set after the stop is made, so they must be picked up at
        // that point and not only by makeKeyboardStop.
        choice->setAccessibleName(c.name);
        choice->setToolTip(c.tip);
        choice->setAccessibleDescription(c.description);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(choice);
        EXPECT_EQ(heard(face), c.heard);
        EXPECT_EQ(face->text(QAccessible::Description), QString::fromUtf8(c.described));
    }
}

TEST(DeclaredAccessibilityTest, StatesAreExportedAsTheyChange) {
    struct Case {
        declaredaccess::DeclaredState state;
        QString words;
    };
    // Each field can be unset, false or true. False has a word of its own for checked and expanded
    // ("unchecked", "collapsed") but none for selected, where only the selectable flag tells it
    // from unset.
    const std::vector<Case> cases = {
        {{.checked = false}, "unchecked"},
        {{.checked = true}, "checked"},
        {{.selected = true}, "selected"},
        {{.selected = false}, ""},
        {{.expanded = true}, "expanded"},
        {{.expanded = false}, "collapsed"},
        {{.checked = true, .expanded = true}, "checked expanded"},
        {{}, ""},
    };
    // One control goes through all the cases, so each setState has to replace the whole of the
    // previous state: after "checked expanded", the empty state must leave no word and no flag
    // behind.
    QWidget control;
    makeKeyboardStop(&control);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&control);
    for (const Case& one : cases) {
        declaredaccess::setState(&control, one.state);
        EXPECT_EQ(heard(face).states.toStdString(), one.words.toStdString());
        // The three flags follow whether a field is set, not its value: {.checked = false} is
        // still checkable.
        EXPECT_EQ(face->state().checkable, one.state.checked.has_value());
        EXPECT_EQ(face->state().selectable, one.state.selected.has_value());
        EXPECT_EQ(face->state().expandable, one.state.expanded.has_value());
    }
    // A state set on a widget before it has a role is exported all the same.
    QWidget bare;
    // No stop is made and no role declared for this widget, so setState alone has to bring about
    // the export.
    declaredaccess::setState(&bare, {.checked = true});
    EXPECT_EQ(heard(&bare).states.toStdString(), "checked");
}

TEST(DeclaredAccessibilityTest, ACombinedRowSpeaksAloneAndHiddenPartsAreNotHeard) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // Built without a parent; adding it to the window's layout below makes it a child of the
    // window, which then owns it.
    auto* row = new QWidget;
    auto* rowLayout = new QVBoxLayout(row);
    rowLayout->addWidget(new QLabel("web-1"));
    rowLayout->addWidget(new QLabel("12%"));
    row->setAccessibleName("web-1, Running, CPU 12%");
    // The labels inside are no longer exposed once combined, so the row's own name has to carry
    // what they show, the 12% included.
    declaredaccess::combineChildren(row);
    makeKeyboardStop(row);
    auto* sparkline = new QWidget;
    declaredaccess::hide(sparkline);
    // Named after being hidden, to show that a name does not bring the widget back: the name heard
    // below is empty.
    sparkline->setAccessibleName("never heard");
    auto* plain = new QWidget;
    auto* plainLayout = new QVBoxLayout(plain);
    plainLayout->addWidget(new QLabel("Costs"));
    layout->addWidget(row);
    layout->addWidget(sparkline);
    layout->addWidget(plain);
    window.show();

    EXPECT_EQ(QAccessible::queryAccessibleInterface(row)->childCount(), 0);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(plain)->childCount(), 1);
    QAccessibleInterface* hidden = QAccessible::queryAccessibleInterface(sparkline);
    EXPECT_EQ(heard(hidden), (Heard{"", "none", ""}));
    EXPECT_TRUE(hidden->state().invisible);

    // Each level is indented by two spaces. The combined row has no lines beneath it and the
    // hidden widget has no line at all, while the undeclared widget keeps its label as a child.
    EXPECT_EQ(corvane::testing::heardTree(&window).join('\n').toStdString(),
              "filler\n"
              "  button \"web-1, Running, CPU 12%\"\n"
              "  filler\n"
              "    text \"Costs\"");
}

/// A button or label that declared a role or state is exported as Qt exports it but for what the
/// declaration adds, each difference named: compared with Qt's own export of the same control, so
/// that a change of Qt's shows here.
TEST(DeclaredAccessibilityTest, ADeclaredButtonOrLabelIsExportedAsQtExportsItButForItsDeclaration) {
    // The maker is called once for each of two windows, so it must build the same control every
    // time. The map holds the differences expected from Qt's export, each with its reason; an
    // empty map expects none.
    struct Case {
        const char* what;
        std::function<QWidget*(QWidget* window)> make;
        std::map<std::string, std::string> deliberate;
    };
    // A button made a stop keeps Qt's export unless it declares something: these declare.
    const auto stopButton = [](const char* text) {
        // The returned maker keeps the pointer and not a copy of the characters, so the text must
        // outlive the cases, as string literals do.
        return [text](QWidget* window) {
            auto* button = new QPushButton(QString::fromUtf8(text), window);
            makeKeyboardStop(button);
            declaredaccess::setRole(button, QAccessible::Button);
            return static_cast<QWidget*>(button);
        };
    };
    // In a button's text a single ampersand marks the next letter as its key and a doubled one
    // stands for the character itself, so "R&&D" shows as R&D. The declared export must resolve
    // these, and a trailing ampersand, just as Qt does.
    const std::vector<Case> cases{
        {"a button that declared its role", stopButton("Quit"), {}},
        {"a button's text with a key", stopButton("&Projects"), {}},
        {"a button's text with an ampersand", stopButton("R&&D"), {}},
        {"a button's text ending in an ampersand", stopButton("Save &"), {}},
        {"a checked button",
         [](QWidget* window) {
             auto* button = new QPushButton(QStringLiteral("Compact"), window);
             button->setCheckable(true);
             button->setChecked(true);
             makeKeyboardStop(button);
             // Agrees with the button's own checked state set above; declaring something else
             // would show up as a difference from Qt's export.
             declaredaccess::setState(button, {.checked = true});
             return button;
         },
         {}},
        {"a disabled button",
         [](QWidget* window) {
             auto* button = new QPushButton(QStringLiteral("Remove"), window);
             button->setEnabled(false);
             makeKeyboardStop(button);
             declaredaccess::setRole(button, QAccessible::Button);
             return button;
         },
         {}},
        {"a button a menu pops up from",
         [](QWidget* window) {
             auto* button = new QPushButton(QStringLiteral("Power"), window);
             // The menu is only a child of the button, as setMenu is not called; both differences
             // named for this case rest on that parentage.
             new QMenu(button);
             makeKeyboardStop(button);
             declaredaccess::setRole(button, QAccessible::Button);
             return button;
         },
         {{"children", "its menu is listed under it"}, {"state hasPopup", "it opens a menu"}}},
        {"a label that declared a role",
         [](QWidget* window) {
             auto* label = new QLabel(QStringLiteral("CPU, 12%"), window);
             declaredaccess::setRole(label, QAccessible::StaticText);
             return label;
         },
         {}},
        {"a link made a stop",
         [](QWidget* window) {
             auto* link = new QLabel(QStringLiteral(R"(<a href="#">Add a project</a>)"), window);
             // No role is declared here: making the label a stop is enough to cause the
             // differences listed for it.
             makeKeyboardStop(link, 4);
             return link;
         },
         {{"role", "a link, not static text"},
          {"actions", "pressed as by Return"},
          {"state readOnly", "a control the keyboard presses, not a line of text"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget ours;
        QWidget theirs;
        // Twin controls, one read through the declared export and one through Qt's own. Both
        // windows are shown and exposed before the comparison, so that visibility does not count
        // as a difference.
        QWidget* own = c.make(&ours);
        QWidget* qts = c.make(&theirs);
        ours.show();
        theirs.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&ours));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&theirs));
        corvane::testing::expectExportedAsQts(QAccessible::queryAccessibleInterface(own),
                                              corvane::testing::qtsOwnInterface(qts), c.deliberate);
    }
}

}  // namespace
