// Text fields taking the keyboard, from a screen reader's side: on a real X display with the
// accessibility bridge on, the order in which the events of a field reach a listener on the
// accessibility bus, as they reach Orca.

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "support/Waiting.h"
#include "support/ui/ScreenReaderBus.h"
#include "support/ui/ScreenReaderBusFixture.h"

namespace corvane::testing {
namespace {

/// The folder where the listening process leaves a file for each move the window must make next.
constexpr const char* caretMovesVariable = "CORVANE_CARET_MOVES";
constexpr const char* caretShownLine = "fields shown";

/// Waits for the listening process to ask for `move`.
bool asked(const QString& folder, const char* move) {
    return spinUntil([&] { return QFile::exists(folder + QLatin1Char('/') + QLatin1String(move)); },
                     4 * patience);
}

/// Runs on a real X display with the accessibility bridge on, inside the process the case below
/// starts; disabled elsewhere. A button has the keyboard; on each ask the keyboard is tabbed into
/// the name field, then "Select All" is chosen from the field's menu, then the keyboard is tabbed
/// into the time field.
TEST(FocusBeforeCaretInside, DISABLED_MovesIntoTextFieldsAsAsked) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const QString folder = qEnvironmentVariable(caretMovesVariable);
    ASSERT_FALSE(folder.isEmpty());
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QPushButton(QStringLiteral("Before"));
    auto* field = new QLineEdit(QStringLiteral("Staging"));
    field->setAccessibleName(QStringLiteral("Server name"));
    auto* time = new QTimeEdit(QTime(7, 30));
    time->setAccessibleName(QStringLiteral("From"));
    for (QWidget* widget : {static_cast<QWidget*>(before), static_cast<QWidget*>(field),
                            static_cast<QWidget*>(time)}) {
        layout->addWidget(widget);
    }
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, patienceMs));
    before->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(spinUntil([&] { return before->hasFocus(); }));
    std::cout << caretShownLine << std::endl;

    // The accessibility bridge comes up after the window may have shown, and sends an event only
    // once it knows a listener wants it: until the listener has heard one, each of its asks moves
    // the keyboard onto the button again.
    const QString probe = folder + QLatin1String("/probe");
    ASSERT_TRUE(spinUntil(
        [&] {
            if (QFile::exists(probe)) {
                before->clearFocus();
                before->setFocus(Qt::OtherFocusReason);
                QFile::remove(probe);
            }
            return QFile::exists(folder + QLatin1String("/field"));
        },
        4 * patience));
    field->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(spinUntil([&] { return field->selectedText() == QStringLiteral("Staging"); }));

    ASSERT_TRUE(asked(folder, "menu"));
    field->deselect();
    field->setCursorPosition(2);
    std::unique_ptr<QMenu> menu(field->createStandardContextMenu());
    QAction* selectAll = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->text().remove(QLatin1Char('&')).startsWith(QLatin1String("Select All"))) {
            selectAll = action;
        }
    }
    ASSERT_NE(selectAll, nullptr);
    menu->popup(field->mapToGlobal(QPoint(4, 4)));
    ASSERT_TRUE(spinUntil([&] { return menu->isVisible(); }));
    menu->setActiveAction(selectAll);
    QTest::keyClick(menu.get(), Qt::Key_Return);
    EXPECT_TRUE(spinUntil(
        [&] { return !menu->isVisible() && field->selectedText() == QStringLiteral("Staging"); }));

    ASSERT_TRUE(asked(folder, "time"));
    time->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(spinUntil([&] { return time->hasFocus(); }));

    // The button's menu, on its first item, closed by Escape: the keyboard is back on the button.
    ASSERT_TRUE(asked(folder, "button"));
    before->setFocus(Qt::TabFocusReason);
    QMenu power;
    QAction* first = power.addAction(QStringLiteral("Shut Down"));
    power.popup(before->mapToGlobal(QPoint(4, 4)));
    ASSERT_TRUE(spinUntil([&] { return power.isVisible(); }));
    power.setActiveAction(first);
    QTest::keyClick(&power, Qt::Key_Escape);
    EXPECT_TRUE(spinUntil([&] { return !power.isVisible() && before->hasFocus(); }));
    EXPECT_TRUE(asked(folder, "done"));
}

/// A field the keyboard is tabbed into, and a time field, are announced before their caret; a
/// selection made from the field's menu, after the menu closed, is told.
// Run under scripts/test-session (CORVANE_TEST_SESSION_BUS), which gives a private session bus.
class FocusBeforeCaretTest : public ScreenReaderBusFixture {};

TEST_F(FocusBeforeCaretTest, AFieldIsAnnouncedBeforeItsCaretAndAMenuSelectionIsTold) {
    BusEventListener listener(busAddress());
    ASSERT_TRUE(listener.listening());
    ScreenReader reader(busAddress());
    ASSERT_TRUE(reader.connected());
    const auto ask = [&](const char* move) {
        QFile(folder.filePath(QLatin1String(move))).open(QIODevice::WriteOnly);
    };

    ASSERT_TRUE(
        startInside(QStringLiteral("FocusBeforeCaretInside.DISABLED_MovesIntoTextFieldsAsAsked"),
                    QString::fromLatin1(caretMovesVariable), folder.path(), caretShownLine))
        << output.toStdString() << inside.readAllStandardError().toStdString();

    // The name of each element an event came from, read once.
    std::map<QString, QString> names;
    const auto nameOf = [&](const BusEvent& event) {
        auto found = names.find(event.path);
        if (found == names.end()) {
            found = names.emplace(event.path, reader.name(event.service, event.path)).first;
        }
        return found->second;
    };
    using Kind = BusEvent::Kind;
    // The window shows before its accessibility bridge is up: the keyboard is moved onto the
    // button until that move is heard, and only then are the fields entered.
    const std::vector<BusEvent>& heard = listener.events();
    // An ask at most every quarter of a second, so as not to flood the bus while it comes up.
    const QString probe = folder.filePath(QStringLiteral("probe"));
    QElapsedTimer sinceAsked;
    const bool bridgeUp = spinUntil([&] {
        const bool onButton = std::ranges::any_of(heard, [&](const BusEvent& event) {
            return event.kind == Kind::focus && nameOf(event) == QLatin1String("Before");
        });
        if (!onButton && !QFile::exists(probe) &&
            (!sinceAsked.isValid() || sinceAsked.elapsed() >= 250)) {
            ask("probe");
            sinceAsked.start();
        }
        return onButton;
    });
    ASSERT_TRUE(bridgeUp) << "the button's focus was never heard: the bridge did not come up";
    // Every event heard, by kind and element, for a failure's message.
    const auto heardEvents = [&] {
        std::string out;
        for (const BusEvent& event : listener.events()) {
            const char* kind = event.kind == Kind::focus   ? "focus"
                               : event.kind == Kind::caret ? "caret"
                                                           : "selection";
            out += std::string("\n  ") + kind + " " + nameOf(event).toStdString() + " " +
                   event.path.toStdString();
        }
        readOutput();
        return out + "\n" + output.toStdString();
    };
    const auto textEvent = [](const BusEvent& event) { return event.kind != Kind::focus; };
    const std::vector<BusEvent>& events = listener.events();

    // Tabbed into: the field is heard taking the keyboard, then its caret and selection.
    ask("field");
    QString fieldPath;
    const bool entered = spinUntil([&] {
        for (const BusEvent& event : events) {
            if (event.kind == Kind::focus && nameOf(event) == QLatin1String("Server name")) {
                fieldPath = event.path;
            }
        }
        return !fieldPath.isEmpty() && std::ranges::any_of(events, [&](const BusEvent& event) {
            return event.path == fieldPath && textEvent(event);
        });
    });
    ASSERT_TRUE(entered) << "the field's focus and caret were not both heard" << heardEvents();
    const auto first = std::ranges::find(events, fieldPath, &BusEvent::path);
    EXPECT_EQ(first->kind, Kind::focus) << "the field's caret was heard before its focus";
    // The field is heard whole, whichever character the line is read at.
    for (const int offset : {0, 3, 6}) {
        EXPECT_EQ(reader.lineAt(first->service, fieldPath, offset), QStringLiteral("Staging"))
            << "the line at " << offset;
    }

    // "Select All" from the field's menu: once the menu has had the keyboard, the field's
    // selection is heard.
    std::size_t from = events.size();
    ask("menu");
    const bool selected = spinUntil([&] {
        std::size_t menuFocus = events.size();
        for (std::size_t index = from; index < events.size(); ++index) {
            if (events[index].kind == Kind::focus && events[index].path != fieldPath) {
                menuFocus = index;
            } else if (menuFocus < index && events[index].path == fieldPath &&
                       events[index].kind == Kind::selection) {
                return true;
            }
        }
        return false;
    });
    EXPECT_TRUE(selected) << "the selection made from the field's menu was not heard"
                          << heardEvents();
    // Tabbed into, the field was told taking the keyboard once: told twice, Orca drops the first
    // telling as a duplicate once it has both, and hears the caret before the focus again. All the
    // events of the tab came before the menu took the keyboard.
    const auto menuTakes =
        std::find_if(events.begin() + static_cast<std::ptrdiff_t>(from), events.end(),
                     [&](const BusEvent& event) {
                         return event.kind == Kind::focus && event.path != fieldPath;
                     });
    EXPECT_EQ(std::count_if(events.begin(), menuTakes,
                            [&](const BusEvent& event) {
                                return event.kind == Kind::focus && event.path == fieldPath;
                            }),
              1)
        << "the field was told taking the keyboard more than once" << heardEvents();

    // Tabbed into a time field: its focus comes before the caret of the field inside it.
    from = events.size();
    ask("time");
    std::optional<std::size_t> timeFocus;
    const bool timeEntered = spinUntil([&] {
        for (std::size_t index = from; index < events.size() && !timeFocus; ++index) {
            if (events[index].kind == Kind::focus &&
                nameOf(events[index]) == QLatin1String("From")) {
                timeFocus = index;
            }
        }
        return timeFocus.has_value();
    });
    ASSERT_TRUE(timeEntered) << "the time field was not heard taking the keyboard" << heardEvents();
    for (std::size_t index = from; index < *timeFocus; ++index) {
        EXPECT_FALSE(textEvent(events[index]) && events[index].path != fieldPath)
            << "a caret or selection was heard before the time field's focus";
    }

    // A menu closed by Escape: once its item was heard, the button the keyboard is back on is.
    const std::size_t timeFrom = from;
    from = events.size();
    ask("button");
    const bool backOnButton = spinUntil([&] {
        bool onItem = false;
        for (std::size_t index = from; index < events.size(); ++index) {
            if (events[index].kind != Kind::focus) {
                continue;
            }
            const QString name = nameOf(events[index]);
            onItem = onItem || name == QLatin1String("Shut Down");
            if (onItem && name == QLatin1String("Before")) {
                return true;
            }
        }
        return false;
    });
    EXPECT_TRUE(backOnButton) << "the button was not heard when its menu closed" << heardEvents();
    // Tabbed into, the time field was told taking the keyboard once, as the field was: all the
    // events of its tab came before the button's menu took the keyboard.
    const auto buttonMenuTakes = std::find_if(
        events.begin() + static_cast<std::ptrdiff_t>(from), events.end(),
        [&](const BusEvent& event) {
            return event.kind == Kind::focus && nameOf(event) == QLatin1String("Shut Down");
        });
    EXPECT_EQ(std::count_if(events.begin() + static_cast<std::ptrdiff_t>(timeFrom), buttonMenuTakes,
                            [&](const BusEvent& event) {
                                return event.kind == Kind::focus &&
                                       nameOf(event) == QLatin1String("From");
                            }),
              1)
        << "the time field was told taking the keyboard more than once" << heardEvents();

    ask("done");
    expectInsidePassed();
}

}  // namespace
}  // namespace corvane::testing
