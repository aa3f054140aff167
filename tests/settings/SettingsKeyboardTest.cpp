// The settings window from the keyboard: every stop of Tab shows where the keyboard is, and
// Escape on an open list or menu closes only that, offscreen and on a real X server with and
// without a window manager.

#include <QAbstractItemView>
#include <QAbstractNativeEventFilter>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeEdit>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <memory>
#include <set>
#include <vector>

#include "settings/SettingsViewFixture.h"
#include "support/ChildTestRun.h"
#include "support/EnvironmentSkip.h"
#include "support/XvfbDisplay.h"
#include "support/ui/AppearanceGrabs.h"
#include "support/ui/FocusChain.h"
#include "support/ui/HeardChain.h"
#include "support/ui/Settle.h"

namespace corvane::testing {
namespace {

/// The pixels of two pictures of one size that differ plainly (by more than a shade of
/// anti-aliasing): where a focus ring, a frame or a text cursor was drawn or taken away.
int keyboardPlainlyDifferent(const QImage& a, const QImage& b) {
    const QImage left = a.convertToFormat(QImage::Format_RGB32);
    const QImage right = b.convertToFormat(QImage::Format_RGB32);
    int out = 0;
    for (int y = 0; y < std::min(left.height(), right.height()); ++y) {
        for (int x = 0; x < std::min(left.width(), right.width()); ++x) {
            const QColor p = left.pixelColor(x, y);
            const QColor q = right.pixelColor(x, y);
            const int distance = std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) +
                                 std::abs(p.blue() - q.blue());
            if (distance >= 60) {
                ++out;
            }
        }
    }
    return out;
}

class SettingsKeyboardTest : public SettingsViewFixture {
protected:
    /// The window activated, as the desktop does when it is shown (the offscreen platform does
    /// not by itself).
    static bool activate(QWidget& window) {
        if (QWindow* handle = window.windowHandle()) {
            handle->requestActivate();
        }
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowActive(&window, testing::patienceMs) &&
               QApplication::activeWindow() == &window;
    }

    /// Presses a key where the keyboard is.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target != nullptr ? target : QApplication::activeWindow(), key, modifiers);
    }
};

/// The chain of Tab on each page, from the sidebar round to it again: each widget the keyboard
/// stops at draws a plain mark of it (a ring, a frame, the text cursor) that is gone once the
/// focus leaves, in the light and the dark appearance. A container or a scrolling page that took
/// the focus without showing it would be a stop where the user loses the keyboard.
TEST_F(SettingsKeyboardTest, EveryTabStopOfEveryPageShowsWhereTheKeyboardIs) {
    const QUuid shop = addProject("Shop");
    ASSERT_TRUE(monitorWaits());
    auto view = makeView();
    ASSERT_TRUE(activate(*view));
    auto* sidebar = findPart<QListWidget>(*view, "sidebar");
    ASSERT_NE(sidebar, nullptr);

    struct Page {
        const char* name;
        SettingsPage page;
        /// A stop the chain must pass, to know it went through the page.
        const char* passes;
    };
    const Page pages[] = {
        {"general", SettingsPage::general(), "intervalPicker"},
        {"alerts", SettingsPage::alerts(), "previewPicker"},
        {"about", SettingsPage::about(), nullptr},
        {"project", SettingsPage::project(shop), "nameField"},
    };
    inLightAndDark([&](Appearance appearance) {
        for (const Page& page : pages) {
            SCOPED_TRACE(std::string(page.name) + " " + appearanceName(appearance).toStdString());
            chooseSettingsPage(*view, page.page);
            waitUntilSettled(*view);
            sidebar->setFocus(Qt::TabFocusReason);
            ASSERT_EQ(QApplication::focusWidget(), sidebar);

            std::vector<QWidget*> stops = {sidebar};
            std::set<QWidget*> seen = {sidebar};
            while (true) {
                press(Qt::Key_Tab);
                QWidget* now = QApplication::focusWidget();
                ASSERT_NE(now, nullptr)
                    << "Tab after " << focusChainName(stops.back()).toStdString()
                    << " left the keyboard nowhere";
                if (!seen.insert(now).second) {
                    // Round: the chain came back to where it started.
                    EXPECT_EQ(now, sidebar) << focusChainName(now).toStdString();
                    break;
                }
                stops.push_back(now);
            }
            if (page.passes != nullptr) {
                EXPECT_TRUE(std::ranges::any_of(stops, [&](QWidget* stop) {
                    return stop->objectName() == QLatin1String(page.passes);
                })) << page.passes;
            }

            for (std::size_t i = 0; i < stops.size(); ++i) {
                QWidget* stop = stops[i];
                SCOPED_TRACE(focusChainName(stop).toStdString());
                stop->setFocus(Qt::TabFocusReason);
                ASSERT_TRUE(spinUntil([&] { return stop->hasFocus(); }));
                // In sight on its page, with a little of what is around it.
                for (QWidget* up = stop->parentWidget(); up != nullptr; up = up->parentWidget()) {
                    if (auto* page = qobject_cast<QScrollArea*>(up)) {
                        page->ensureWidgetVisible(stop);
                    }
                }
                waitUntilSettled(*view);
                const QRect area = QRect(stop->mapTo(view.get(), QPoint(0, 0)), stop->size())
                                       .adjusted(-4, -4, 4, 4) &
                                   view->rect();
                const QImage focused = view->grab(area).toImage();
                stop->clearFocus();
                ASSERT_TRUE(spinUntil([&] { return !stop->hasFocus(); }));
                waitUntilSettled(*view);
                const QImage unfocused = view->grab(area).toImage();
                // At least a short line of a ring or a text cursor.
                EXPECT_GE(keyboardPlainlyDifferent(focused, unfocused), 12)
                    << "stop " << i << " of " << stops.size() << " shows no focus";
                keepGrab(focused,
                         QStringLiteral("focus-%1-%2-%3")
                             .arg(QString::fromLatin1(page.name))
                             .arg(i, 2, 10, QLatin1Char('0'))
                             .arg(focusChainName(stop)),
                         appearance);
            }
        }
    });
}

/// A project's colours and its icons are each one stop of Tab, at the project's own, heard as a
/// radio button checked; the arrows move the keyboard and the choice inside the group, round at
/// its ends, store the choice, and Tab and Shift+Tab leave the group from the new one.
TEST_F(SettingsKeyboardTest, TheColoursAndTheIconsAreEachOneStopWhoseArrowsChoose) {
    const QUuid shop = addProject("Shop");
    auto view = makeView();
    ASSERT_TRUE(activate(*view));
    chooseSettingsPage(*view, SettingsPage::project(shop));
    waitUntilSettled(*view);
    auto* name = findPart<QLineEdit>(*view, "nameField");
    ASSERT_NE(name, nullptr);
    name->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(spinUntil([&] { return name->hasFocus(); }));
    const auto stored = [&] { return projects.project(shop).value_or(Project{}); };
    const auto radio = [](const char* heardName) {
        return Heard{QString::fromUtf8(heardName), QStringLiteral("radio button"),
                     QStringLiteral("checked")};
    };
    const auto here = [] { return heardAtStop(QApplication::focusWidget()); };

    press(Qt::Key_Tab);
    EXPECT_EQ(here(), radio("Black or white"));
    struct Step {
        Qt::Key key;
        const char* heard;
        ProjectColor color;
    };
    for (const Step& step : {Step{Qt::Key_Right, "Red", ProjectColor::red},
                             Step{Qt::Key_Up, "Black or white", ProjectColor::primary},
                             Step{Qt::Key_Left, "Gray", ProjectColor::gray},
                             Step{Qt::Key_Down, "Black or white", ProjectColor::primary},
                             Step{Qt::Key_Down, "Red", ProjectColor::red}}) {
        SCOPED_TRACE(step.heard);
        press(step.key);
        EXPECT_EQ(here(), radio(step.heard));
        EXPECT_EQ(stored().color, step.color);
    }

    press(Qt::Key_Tab);
    EXPECT_EQ(here(), radio("server.rack"));
    press(Qt::Key_Left);
    const std::string last(Project::icons.back());
    EXPECT_EQ(here(), radio(last.c_str()));
    EXPECT_EQ(stored().icon, last);
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    const std::string second(Project::icons[1]);
    EXPECT_EQ(here(), radio(second.c_str()));
    EXPECT_EQ(stored().icon, second);

    // Out of the icons to the budget, and back through each group at its new choice.
    press(Qt::Key_Tab);
    EXPECT_EQ(focusChainName(QApplication::focusWidget()).toStdString(),
              "DecimalField.budgetField");
    press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(here(), radio(second.c_str()));
    press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(here(), radio("Red"));
    press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), name);
}

/// A popup the user opens in the settings window: where, and how.
struct KeyboardPopup {
    const char* name;
    std::function<void(SettingsView&, const QUuid& project)> open;
};

/// A combo box's list on the General page and a text field's own menu on a project page.
std::vector<KeyboardPopup> keyboardPopups() {
    return {
        {"the list of a combo box",
         [](SettingsView& view, const QUuid&) {
             chooseSettingsPage(view, SettingsPage::general());
             auto* combo = findPart<QComboBox>(view, "intervalPicker");
             ASSERT_NE(combo, nullptr);
             combo->setFocus(Qt::TabFocusReason);
             combo->showPopup();
         }},
        {"the menu of a text field",
         [](SettingsView& view, const QUuid& project) {
             chooseSettingsPage(view, SettingsPage::project(project));
             auto* field = findPart<QLineEdit>(view, "nameField");
             ASSERT_NE(field, nullptr);
             field->setFocus(Qt::TabFocusReason);
             QMenu* menu = field->createStandardContextMenu();
             menu->setAttribute(Qt::WA_DeleteOnClose);
             menu->popup(field->mapToGlobal(field->rect().center()));
         }},
    };
}

/// Escape while a list or a menu is open closes that and leaves the window open; the next Escape
/// closes the window. The key comes from the platform where a window manager sends it, to the
/// settings window that has the desktop's focus (the popup holds the keyboard only through Qt),
/// and to the popup, as without one.
TEST_F(SettingsKeyboardTest, EscapeOnAnOpenListOrMenuClosesOnlyThat) {
    const QUuid shop = addProject("Shop");
    ASSERT_TRUE(monitorWaits());
    SettingsWindow window([this] { return new SettingsView(inputs()); });
    window.show();
    auto* view = window.window()->findChild<SettingsView*>();
    ASSERT_NE(view, nullptr);

    for (const KeyboardPopup& popup : keyboardPopups()) {
        for (const bool toTheWindow : {true, false}) {
            SCOPED_TRACE(std::string(popup.name) +
                         (toTheWindow ? ", the key sent to the window" : ", the key sent to it"));
            window.show();
            ASSERT_TRUE(activate(*window.window()));
            popup.open(*view, shop);
            ASSERT_TRUE(spinUntil([] { return QApplication::activePopupWidget() != nullptr; }));
            QWidget* open = QApplication::activePopupWidget();
            QWindow* target = toTheWindow ? window.window()->windowHandle() : open->windowHandle();
            ASSERT_NE(target, nullptr);
            QTest::keyClick(target, Qt::Key_Escape);
            ASSERT_TRUE(spinUntil([] { return QApplication::activePopupWidget() == nullptr; }));
            EXPECT_TRUE(window.window()->isVisible());

            ASSERT_TRUE(activate(*window.window()));
            press(Qt::Key_Escape);
            EXPECT_FALSE(window.window()->isVisible());
        }
    }
}

/// Whether a window manager has taken over the display: it names its check window on the root.
bool keyboardManaged(const QProcessEnvironment& environment) {
    QProcess xprop;
    xprop.setProcessEnvironment(environment);
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    return xprop.waitForFinished(10'000) && xprop.exitCode() == 0 &&
           xprop.readAllStandardOutput().contains("window id");
}

/// Whether the X server has given one window the keyboard focus: its own FocusIn came last, not
/// one that only follows the pointer. Qt may count a window active before that (a window manager's
/// message can activate it first, and a window hidden a moment ago still counts as active); a popup
/// opened then is closed again when the focus does arrive, as the application is deactivated
/// for a moment on the way.
class KeyboardServerFocus final : public QAbstractNativeEventFilter {
public:
    explicit KeyboardServerFocus(const QWidget& window) : window_(window) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~KeyboardServerFocus() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    KeyboardServerFocus(const KeyboardServerFocus&) = delete;
    KeyboardServerFocus& operator=(const KeyboardServerFocus&) = delete;

    bool focused = false;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") {
            return false;
        }
        const auto kind = static_cast<xcb_generic_event_t*>(message)->response_type & 0x7f;
        if (kind == XCB_FOCUS_IN || kind == XCB_FOCUS_OUT) {
            const auto* change = static_cast<xcb_focus_in_event_t*>(message);
            if (change->event == window_.internalWinId() &&
                change->detail != XCB_NOTIFY_DETAIL_POINTER) {
                focused = kind == XCB_FOCUS_IN;
            }
        }
        return false;
    }

private:
    /// Its native window is made anew when it is shown again after some changes.
    const QWidget& window_;
};

/// Runs on a real X display inside the process the case below starts; disabled elsewhere. The
/// keys come from the X server (xdotool), through the window manager if one runs.
TEST_F(SettingsKeyboardTest, DISABLED_EscapeClosesOnlyTheOpenPopupOnThisDisplay) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const QUuid shop = addProject("Shop");
    ASSERT_TRUE(monitorWaits());
    SettingsWindow window([this] { return new SettingsView(inputs()); });
    auto* view = [&] {
        window.show();
        return window.window()->findChild<SettingsView*>();
    }();
    ASSERT_NE(view, nullptr);

    // Escape's presses as they arrive, as a shortcut or as a key: xdotool has sent the key by the
    // time it ends, and once the press has come it has been handled. Not the release: when the
    // press closes the window, the release goes where the focus went next, which may be outside
    // this process.
    struct Presses final : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) &&
                static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
                !static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
                ++count;
            }
            return false;
        }
    } presses;
    qApp->installEventFilter(&presses);
    const auto escape = [&] {
        const int before = presses.count;
        EXPECT_EQ(QProcess::execute(QStringLiteral("xdotool"),
                                    {QStringLiteral("key"), QStringLiteral("Escape")}),
                  0);
        return spinUntil([&] { return presses.count > before; });
    };
    // The window active: under a window manager, once the manager has given it the server's
    // keyboard focus; without one nothing but Qt moves the focus.
    const bool managed = keyboardManaged(QProcessEnvironment::systemEnvironment());
    KeyboardServerFocus serverFocus(*window.window());
    const auto focusedByTheDesktop = [&] {
        if (!managed) {
            return QTest::qWaitForWindowActive(window.window(), testing::patienceMs);
        }
        return spinUntil([&] { return serverFocus.focused && window.window()->isActiveWindow(); });
    };

    for (const KeyboardPopup& popup : keyboardPopups()) {
        SCOPED_TRACE(popup.name);
        serverFocus.focused = false;
        window.show();
        ASSERT_TRUE(focusedByTheDesktop());
        popup.open(*view, shop);
        ASSERT_TRUE(spinUntil([] {
            QWidget* open = QApplication::activePopupWidget();
            return open != nullptr && open->windowHandle() != nullptr &&
                   open->windowHandle()->isExposed();
        }));
        ASSERT_TRUE(escape());
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_TRUE(window.window()->isVisible());

        // The key reaches the window on this display: without a popup, Escape closes it.
        ASSERT_TRUE(focusedByTheDesktop());
        ASSERT_TRUE(escape());
        EXPECT_FALSE(window.window()->isVisible());
    }
}

TEST_F(SettingsKeyboardTest, EscapeOnAnOpenPopupUnderARealWindowManagerAndWithoutOne) {
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "xprop"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            CORVANE_SKIP_WITHOUT(std::string(tool) + " is not installed (scripts/install-deps)");
        }
    }
    struct Desktop {
        const char* name;
        bool manager;
        /// qt6ct's configuration for its dark look; empty: no platform theme.
        QByteArray qt6ct;
    };
    const Desktop desktops[] = {
        {"without a window manager", false, {}},
        {"under openbox", true, {}},
        {"under openbox in qt6ct's dark look", true,
         "[Appearance]\ncustom_palette=true\n"
         "color_scheme_path=/usr/share/qt6ct/colors/darker.conf\nstyle=Fusion\n"},
    };
    for (const Desktop& desktop : desktops) {
        SCOPED_TRACE(desktop.name);
        XvfbDisplay display;
        ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
        QTemporaryDir config;
        ASSERT_TRUE(config.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display.name());
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        environment.remove(QStringLiteral("QT_QPA_PLATFORMTHEME"));
        if (!desktop.qt6ct.isEmpty()) {
            if (QStandardPaths::findExecutable(QStringLiteral("qt6ct")).isEmpty()) {
                CORVANE_SKIP_WITHOUT("qt6ct is not installed (Debian package qt6ct)");
            }
            const QString file = config.filePath(QStringLiteral("qt6ct/qt6ct.conf"));
            ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
            QFile conf(file);
            ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
            conf.write(desktop.qt6ct);
            conf.close();
            environment.insert(QStringLiteral("QT_QPA_PLATFORMTHEME"), QStringLiteral("qt6ct"));
        }

        QProcess manager;
        if (desktop.manager) {
            manager.setProcessEnvironment(environment);
            manager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            manager.start(QStringLiteral("openbox"), {});
            ASSERT_TRUE(manager.waitForStarted(10'000));
            ASSERT_TRUE(spinUntil([&] { return keyboardManaged(environment); }))
                << "openbox did not take over the display";
        } else {
            ASSERT_FALSE(keyboardManaged(environment));
        }

        ASSERT_NO_FATAL_FAILURE(expectChildTestPasses(
            environment, QStringLiteral("SettingsKeyboardTest."
                                        "DISABLED_EscapeClosesOnlyTheOpenPopupOnThisDisplay")));

        if (manager.state() != QProcess::NotRunning) {
            manager.terminate();
            manager.waitForFinished(5'000);
        }
    }
}

}  // namespace
}  // namespace corvane::testing
