/*
 * Drives the onboarding sheet the way a user does and checks what it leaves behind. A typical test
 * scripts the provider's replies on a fake transport, opens the sheet, fills in the name and
 * token, presses the button or Return, and spins the event loop until the check is over. It then
 * compares the sheet's message with three records outside it: the project store, the in-memory
 * secret store and the list of done calls. Replies have to be in place before the press, because
 * the press starts the check. Tests that look at a check under way hold the reply at a gate, which
 * must be opened again before the check can finish.
 */
#include "corvane/settings/OnboardingView.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "corvane/CorvaneConfig.h"
#include "corvane/core/Projects.h"
#include "corvane/kit/LinkOpener.h"
#include "corvane/kit/ListPlaceholders.h"
#include "settings/TokenSheetCases.h"
#include "support/Gate.h"
#include "support/core/Fakes.h"
#include "support/core/TokenChecks.h"
#include "support/ui/AppearanceGrabs.h"
#include "support/ui/Parts.h"
#include "support/ui/Settle.h"
#include "support/ui/StandInDesktop.h"
#include "support/ui/StoreSettingsModel.h"
#include "support/ui/TextInk.h"

namespace corvane::testing {
namespace {

using fernhold::TokenAccess;
using fernhold::testing::FakeTransport;

const QString keyringText = QStringLiteral("The token could not be saved to the keyring.");

// A new instance is built for each test, so stores, transport and done calls start out empty
// there. Rows looped over inside one test share the instance and have to reset whatever they
// compare.
class OnboardingViewTest : public ::testing::Test {
protected:
    // The caller owns the sheet, whose done callback captures this fixture, so the sheet must not
    // outlive it. The tests keep it in a local variable, which is destroyed before the fixture's
    // members. With `canCancel` false the sheet has no cancel button.
    std::unique_ptr<OnboardingView> sheet(bool canCancel = true) {
        auto view =
            std::make_unique<OnboardingView>(checker, addingTo(store), desktop.opener(), canCancel,
                                             [this](bool added) { doneCalls.push_back(added); });
        view->resize(390, view->sizeHint().height());
        view->show();
        return view;
    }
    // `setText` replaces the whole content and emits `textChanged` but not `textEdited`, so the
    // sheet's button state has to follow changes made by code as well as typing.
    static void fill(OnboardingView& view, const QString& name, const QString& token) {
        findPart<QLineEdit>(view, "nameField")->setText(name);
        findPart<QLineEdit>(view, "tokenField")->setText(token);
    }
    /// The provider refuses every token, each answer held at `gate` (closed here) until it opens.
    void refuseHeldAt(fernhold::testing::Gate& gate) {
        gate.close();
        // The handler keeps a reference to the gate, so the gate must outlive any request still
        // held at it. Callers declare it ahead of the view, so it is destroyed after the view.
        transport->setHandler([&gate](const fernhold::HttpRequest&) {
            gate.pass();
            return sheetReply(401, "unauthorized");
        });
    }
    // The condition already holds when no check is under way, so this only means something after a
    // press that started one. Assert the result: false means the check was still running when the
    // wait gave up.
    static bool settle(OnboardingView& view) {
        return spinUntil([&] { return !view.checking(); });
    }
    // Reads the secret store directly under the project's id instead of asking `ProjectStore`, so
    // a test sees what was really written there.
    std::optional<std::string> storedToken(const QUuid& id) const {
        return secrets->secret(Keychain::cloudTokenService, uuidText(id));
    }

    // Members are initialised in the order they are declared: `defaults` and `secrets` must stay
    // above `store`, which is built from them. Sharing the pointers lets a test inspect the same
    // secrets the store writes.
    std::shared_ptr<MemoryDefaults> defaults = std::make_shared<MemoryDefaults>();
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    ProjectStore store{defaults, Keychain(secrets), nullptr, std::make_shared<ManualClock>()};
    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
    // The lambda reads the `transport` member each time it is called, so a test can swap in a new
    // `FakeTransport` before a check, with no replies or request count left over from the last
    // one.
    CheckToken checker = checkingThrough([this] { return transport; });
    // One entry for each time the sheet reports that it is done: true after a project was added,
    // false after a cancel. Empty means the sheet has not reported yet.
    std::vector<bool> doneCalls;
    /// Where the sheet's links open.
    StandInDesktop desktop;
};

TEST_F(OnboardingViewTest, EveryOutcomeOfTheTokenTest) {
    for (const TokenSheetCase& row : tokenSheetCases()) {
        SCOPED_TRACE(row.name);
        // Rows share the fixture, so everything compared below is reset first. Without the new
        // transport, a reply that one row left unused would answer the next row's request.
        store.setProjects({});
        secrets->items.clear();
        doneCalls.clear();
        transport = std::make_shared<FakeTransport>();
        transport->enqueue(row.read);
        // A row without a probe reply queues the read reply alone.
        if (row.probe) {
            transport->enqueue(*row.probe);
        }
        auto view = sheet();
        fill(*view, QStringLiteral("Shop"), QString::fromStdString(sheetToken));
        findPart<QPushButton>(*view, "submitButton")->click();
        ASSERT_TRUE(settle(*view));

        // A row with a message is a refusal: no project, no secret and no done call may result. A
        // row without one must have added exactly one project, selected it and stored its token.
        if (row.message) {
            EXPECT_EQ(sheetMessage(*view), QString::fromStdString(*row.message));
            EXPECT_TRUE(findPart<QLabel>(*view, "messageLabel")->isVisible());
            EXPECT_TRUE(store.projects().empty());
            EXPECT_TRUE(secrets->items.empty());
            EXPECT_TRUE(doneCalls.empty());
            // The fields keep what was typed, and the sheet can try again.
            EXPECT_EQ(findPart<QLineEdit>(*view, "tokenField")->text(),
                      QString::fromStdString(sheetToken));
            EXPECT_TRUE(findPart<QPushButton>(*view, "submitButton")->isEnabled());
            // The token is a secret, so no message may repeat it on screen.
            EXPECT_FALSE(sheetMessage(*view)->contains(QString::fromStdString(sheetToken)));
        } else {
            EXPECT_EQ(sheetMessage(*view), std::nullopt);
            // An assertion, not an expectation, because `front()` on an empty list is undefined.
            ASSERT_EQ(store.projects().size(), 1u);
            const Project& added = store.projects().front();
            EXPECT_EQ(added.name, "Shop");
            EXPECT_EQ(added.access, row.access);
            EXPECT_EQ(store.selectedID(), added.id);
            EXPECT_EQ(storedToken(added.id), sheetToken);
            EXPECT_EQ(doneCalls, std::vector<bool>{true});
        }
    }
}

// The failure here comes from saving, so the message is the keyring's. A project without its token
// would be useless, so none may remain in the store, and the sheet stays open for another try.
TEST_F(OnboardingViewTest, AKeyringThatRefusesOrIsLockedAddsNothing) {
    forEachKeyringFailure(*secrets, transport, [&] {
        auto view = sheet();
        fill(*view, QStringLiteral("Shop"), QString::fromStdString(sheetToken));
        findPart<QPushButton>(*view, "submitButton")->click();
        ASSERT_TRUE(settle(*view));

        EXPECT_EQ(sheetMessage(*view), keyringText);
        EXPECT_TRUE(store.projects().empty());
        EXPECT_TRUE(doneCalls.empty());
        EXPECT_TRUE(findPart<QPushButton>(*view, "submitButton")->isEnabled());
        EXPECT_FALSE(findPart<QWidget>(*view, "spinner")->isVisible());

        // A second press clears the message before it tests again.
        transport->setHandler(
            [](const fernhold::HttpRequest&) { return sheetReply(401, "unauthorized"); });
        findPart<QPushButton>(*view, "submitButton")->click();
        // Looked at straight after the click, before the event loop runs again, so the press
        // itself has to clear the old text. The 401 set above then yields a different message,
        // which proves that a new check ran and the keyring text did not simply stay.
        EXPECT_EQ(sheetMessage(*view), std::nullopt);
        ASSERT_TRUE(settle(*view));
        EXPECT_EQ(sheetMessage(*view),
                  "Hetzner did not accept this token. Check that you copied all of it.");
    });
}

TEST_F(OnboardingViewTest, TheMainButtonNeedsANameAndATokenAndNoCheckUnderWay) {
    struct Row {
        const char* name;
        const char* token;
        bool enabled;
    };
    // Blank counts as empty for both fields, line breaks and tabs included, while blanks around
    // real text do no harm: " Shop\n" with " token\n" enables the button.
    const Row rows[] = {
        {"", "token", false},          {"   ", "token", false}, {"\n\n", "token", false},
        {"Shop", "", false},           {"Shop", "\n", false},   {"Shop", " \r\n\t ", false},
        {" Shop\n", " token\n", true},
    };
    auto view = sheet();
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + "|" + row.token);
        fill(*view, QString::fromUtf8(row.name), QString::fromUtf8(row.token));
        EXPECT_EQ(view->canSubmit(), row.enabled);
        EXPECT_EQ(findPart<QPushButton>(*view, "submitButton")->isEnabled(), row.enabled);
        // Return is tried on the sheet and in the token field, since either could start a check
        // without the button. Posted events are delivered before looking, so a start that was
        // merely queued would show too. The enabled row is not pressed, as this test queues no
        // reply.
        if (!row.enabled) {
            QTest::keyClick(view.get(), Qt::Key_Return);
            QTest::keyClick(findPart<QLineEdit>(*view, "tokenField"), Qt::Key_Return);
            deliverPosted();
            EXPECT_FALSE(view->checking());
            EXPECT_EQ(transport->requestCount(), 0u);
        }
    }
}

/// Return in a field while the other is empty (or blank) tests nothing and takes the keyboard to
/// the empty field, the name first; with the keyboard in the empty field already, it stays.
TEST_F(OnboardingViewTest, ReturnWithAFieldEmptyTakesTheKeyboardToIt) {
    struct Row {
        const char* name;
        const char* token;
        const char* returnIn;
        const char* keyboardTo;
    };
    const Row rows[] = {
        {"", "token", "tokenField", "nameField"}, {" \n", "token", "tokenField", "nameField"},
        {"", "", "tokenField", "nameField"},      {"", "", "nameField", "nameField"},
        {"Shop", "", "nameField", "tokenField"},  {"Shop", " ", "tokenField", "tokenField"},
    };
    auto view = sheet();
    // `QApplication::focusWidget()` is null unless one of the application's windows is active, so
    // the keyboard checks below need the window activated first.
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get(), testing::patienceMs));
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + "|" + row.token + ", Return in " + row.returnIn);
        fill(*view, QString::fromUtf8(row.name), QString::fromUtf8(row.token));
        auto* field = findPart<QLineEdit>(*view, row.returnIn);
        field->setFocus(Qt::TabFocusReason);
        // Wait until the focus has really arrived; otherwise the check after Return could pass or
        // fail because of where the previous row left the keyboard.
        ASSERT_TRUE(spinUntil([&] { return field->hasFocus(); }));
        QTest::keyClick(field, Qt::Key_Return);
        deliverPosted();
        EXPECT_EQ(QApplication::focusWidget(), findPart<QLineEdit>(*view, row.keyboardTo));
        EXPECT_FALSE(view->checking());
        EXPECT_EQ(transport->requestCount(), 0u);
    }
}

TEST_F(OnboardingViewTest, WhileCheckingTheSheetShowsItAndTakesNoSecondPress) {
    fernhold::testing::Gate gate;
    refuseHeldAt(gate);
    auto view = sheet();
    fill(*view, QStringLiteral("Shop"), QStringLiteral("token"));
    QTest::keyClick(findPart<QLineEdit>(*view, "tokenField"), Qt::Key_Return);
    // One request waiting at the gate means the check is in the middle of its read step, so the
    // state examined below cannot be that of a check not yet begun or already over.
    ASSERT_TRUE(spinUntil([&] { return gate.waiting() == 1; }));

    EXPECT_TRUE(view->checking());
    EXPECT_EQ(findPart<QPushButton>(*view, "submitButton")->text(),
              QStringLiteral("Checking token…"));
    EXPECT_FALSE(findPart<QPushButton>(*view, "submitButton")->isEnabled());
    EXPECT_TRUE(findPart<QWidget>(*view, "spinner")->isVisible());
    EXPECT_TRUE(view->cancelButton()->isEnabled());
    EXPECT_TRUE(findPart<QLineEdit>(*view, "nameField")->isEnabled());
    EXPECT_TRUE(findPart<QLineEdit>(*view, "tokenField")->isEnabled());
    // Both ways of submitting are tried again while the first check is held. A 401 ends a check
    // after its read step, so each check costs one request: a second one would make the count
    // below 2 instead of 1.
    QTest::keyClick(view.get(), Qt::Key_Return);
    findPart<QPushButton>(*view, "submitButton")->click();
    deliverPosted();

    gate.open();
    ASSERT_TRUE(settle(*view));
    EXPECT_EQ(transport->requestCount(), 1u);  // the read step alone: one test ran
    EXPECT_EQ(findPart<QPushButton>(*view, "submitButton")->text(),
              QStringLiteral("Verify and Save"));
    EXPECT_FALSE(findPart<QWidget>(*view, "spinner")->isVisible());
}

TEST_F(OnboardingViewTest, TrimmedNameAndTokenAreTestedAndStored) {
    // The replies are used in order, the server list for the read step and the 403 for the probe.
    // A `token_readonly` refusal of the probe still means a valid token, so the project is stored.
    transport->enqueue(sheetServerList());
    transport->enqueue(sheetReply(403, "token_readonly"));
    auto view = sheet();
    fill(*view, QStringLiteral("  Shop \n"), QStringLiteral("tok-123\n"));
    QTest::keyClick(view.get(), Qt::Key_Return);
    ASSERT_TRUE(settle(*view));

    ASSERT_EQ(store.projects().size(), 1u);
    EXPECT_EQ(store.projects().front().name, "Shop");
    EXPECT_EQ(storedToken(store.projects().front().id), "tok-123");
    const auto requests = transport->requests();
    ASSERT_FALSE(requests.empty());
    // The token must be trimmed before the request is built, not just before it is saved:
    // "tok-123\n" has to be sent as "Bearer tok-123", as a line break cannot be part of a header
    // value.
    const auto bearer = std::pair<std::string, std::string>("Authorization", "Bearer tok-123");
    EXPECT_NE(std::find(requests[0].headers.begin(), requests[0].headers.end(), bearer),
              requests[0].headers.end());
    // The fields keep what was typed.
    EXPECT_EQ(findPart<QLineEdit>(*view, "tokenField")->text(), QStringLiteral("tok-123\n"));
}

TEST_F(OnboardingViewTest, CancelDuringATestDropsItsResult) {
    // Held in the token test, or in the keyring after the test accepted the token.
    for (bool inKeyring : {false, true}) {
        SCOPED_TRACE(inKeyring ? "keyring" : "test");
        doneCalls.clear();
        fernhold::testing::Gate network;
        transport = std::make_shared<FakeTransport>();
        // Answers by method instead of from a queue: the GET gets the server list and the probe a
        // 404. Together they make the token acceptable, so without the cancel a project would be
        // added.
        transport->setHandler([&network](const fernhold::HttpRequest& request) {
            network.pass();
            return request.method == "GET" ? sheetServerList() : sheetReply(404, "not_found");
        });
        (inKeyring ? secrets->gate : network).close();
        auto view = sheet();
        fill(*view, QStringLiteral("Shop"), QStringLiteral("token"));
        findPart<QPushButton>(*view, "submitButton")->click();
        // In the keyring pass the network gate is open, so waiting here means that both requests
        // were answered and the save has begun. In the other pass the first request is still held.
        ASSERT_TRUE(spinUntil(
            [&] { return (inKeyring ? secrets->gate.waiting() : network.waiting()) == 1; }));

        // The main thread runs on meanwhile.
        bool fired = false;
        // A zero timer fires only when the event loop runs, so this fails if the held request or
        // keyring call blocks the main thread.
        QTimer::singleShot(0, [&fired] { fired = true; });
        ASSERT_TRUE(spinUntil([&] { return fired; }));

        // Cancelling takes effect within the click: done is told false and the check counts as
        // over, although the worker is still held at its gate.
        view->cancelButton()->click();
        EXPECT_EQ(doneCalls, std::vector<bool>{false});
        EXPECT_FALSE(view->checking());

        // Just one of the two gates was closed in this pass; opening both covers either case and
        // lets the held worker finish.
        network.open();
        secrets->gate.open();
        // The check's read and probe both reach the transport even after the cancel. The emptiness
        // checks below mean something only once this late work is over, as they would also pass
        // too early.
        ASSERT_TRUE(spinUntil([&] { return transport->requestCount() == 2; }));
        // Whatever the late answers set off (a token saved by then is deleted again) has run.
        ASSERT_TRUE(waitUntilIdle({&ioPool(), &keyringPool()}));
        EXPECT_TRUE(store.projects().empty());
        EXPECT_TRUE(secrets->items.empty());
        EXPECT_EQ(doneCalls, std::vector<bool>{false});
        EXPECT_EQ(sheetMessage(*view), std::nullopt);
    }
}

// `cancelButton()` is null when cancelling is not allowed, and Escape must then do nothing either.
// Both sheets report to the same list, so it has to be empty before the second one opens.
TEST_F(OnboardingViewTest, CancelIsThereOnlyWhenAllowed) {
    auto locked = sheet(false);
    EXPECT_EQ(locked->cancelButton(), nullptr);
    QTest::keyClick(locked.get(), Qt::Key_Escape);
    EXPECT_TRUE(doneCalls.empty());

    auto open = sheet(true);
    ASSERT_NE(open->cancelButton(), nullptr);
    EXPECT_EQ(open->cancelButton()->text(), QStringLiteral("Cancel"));
    QTest::keyClick(open.get(), Qt::Key_Escape);
    open->cancelButton()->click();  // closed already: not told twice
    EXPECT_EQ(doneCalls, std::vector<bool>{false});
}

// The provider's error code becomes part of the message. A `QLabel` left on automatic format would
// take `<b>x</b>` for markup and show a bold x, so the label must be set to plain text.
TEST_F(OnboardingViewTest, AProviderCodeShowsAsPlainText) {
    transport->enqueue(sheetServerList());
    transport->enqueue(sheetReply(500, "<b>x</b>"));
    auto view = sheet();
    fill(*view, QStringLiteral("Shop"), QStringLiteral("token"));
    findPart<QPushButton>(*view, "submitButton")->click();
    ASSERT_TRUE(settle(*view));
    EXPECT_EQ(sheetMessage(*view),
              QStringLiteral("Could not check this token's permissions (HTTP 500, <b>x</b>). It "
                             "was not saved."));
    EXPECT_EQ(findPart<QLabel>(*view, "messageLabel")->textFormat(), Qt::PlainText);
}

TEST_F(OnboardingViewTest, TheLinksOpenTheConsoleAndTheTokenGuide) {
    auto view = sheet();
    EXPECT_EQ(findPart<QAbstractButton>(*view, "consoleLink")->text(),
              QStringLiteral("Hetzner Console"));
    EXPECT_EQ(findPart<QAbstractButton>(*view, "docsLink")->text(),
              QStringLiteral("How to create a token"));
    findPart<QAbstractButton>(*view, "consoleLink")->click();
    findPart<QAbstractButton>(*view, "docsLink")->click();
    EXPECT_EQ(desktop.asked, (std::vector<QUrl>{consoleProjectsAddress(),
                                                QUrl(QString::fromUtf8(config::tokenDocsUrl))}));
    EXPECT_FALSE(findPart<QWidget>(*view, "linkFailure")->isVisible());
}

/// A desktop without a browser: the sheet says so under the links with the address to copy, and
/// stays as it was, fields and all, until a link opens.
TEST_F(OnboardingViewTest, ALinkTheDesktopRefusesShowsItsAddressInTheSheet) {
    auto view = sheet();
    fill(*view, QStringLiteral("Shop"), QStringLiteral("token"));
    const QUrl docs(QString::fromUtf8(config::tokenDocsUrl));
    struct Step {
        const char* what;
        const char* link;
        bool desktopOpens;
        QUrl address;
        bool refused;
    };
    // The order matters: the second refusal has to replace the first address, the link that opens
    // has to hide the note, and the last refusal has to bring it back. The size checks and grabs
    // after the loop rely on the note being visible at the end.
    const Step steps[] = {
        {"console refused", "consoleLink", false, consoleProjectsAddress(), true},
        {"guide refused", "docsLink", false, docs, true},
        {"guide opens", "docsLink", true, docs, false},
        {"console refused again", "consoleLink", false, consoleProjectsAddress(), true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        desktop.opens = step.desktopOpens;
        desktop.asked.clear();
        findPart<QAbstractButton>(*view, step.link)->click();
        EXPECT_EQ(desktop.asked, std::vector<QUrl>{step.address});
        EXPECT_EQ(findPart<QWidget>(*view, "linkFailure")->isVisible(), step.refused);
        if (step.refused) {
            EXPECT_EQ(findPart<QLabel>(*view, "linkFailureText")->text(),
                      LinkOpener::refusedLinkText);
            EXPECT_EQ(findPart<QLabel>(*view, "linkAddress")->text(), step.address.toString());
        }
        EXPECT_TRUE(view->isVisible());
        EXPECT_TRUE(doneCalls.empty());
        EXPECT_EQ(findPart<QLineEdit>(*view, "nameField")->text(), QStringLiteral("Shop"));
    }
    // The sheet grows by the note, as its window does.
    ASSERT_TRUE(fitToWidth(*view, 390));
    auto* shown = findPart<QLabel>(*view, "linkAddress");
    auto* said = findPart<QLabel>(*view, "linkFailureText");
    ASSERT_TRUE(spinUntil([&] { return shown->height() > 0; }));
    // `heightForWidth` is the height the wrapped text needs at the label's present width; a
    // smaller label would cut off its last lines.
    EXPECT_GE(said->height(), said->heightForWidth(said->width()));
    EXPECT_GE(shown->height(), shown->heightForWidth(shown->width()));
    // Makes the sheet paint its own background, so the grabs show the text on the palette's
    // colour.
    view->setAutoFillBackground(true);
    inLightAndDark([&](Appearance appearance) {
        QImage image = view->grab().toImage();
        ASSERT_FALSE(image.isNull());
        keepGrab(image, QStringLiteral("onboarding-link-refused"), appearance);
    });
}

/// What the sheet says in a status colour, or while a check runs, reads at 4.5:1 where it is
/// drawn, on the window and on the panel, in light and dark: the red refusal (still red) and the
/// main button's "Checking token…" on its faded fill.
TEST_F(OnboardingViewTest, TheRefusalAndTheRunningCheckRead) {
    fernhold::testing::Gate gate;
    refuseHeldAt(gate);
    auto view = sheet();
    fill(*view, QStringLiteral("Shop"), QStringLiteral("token"));
    auto* submit = findPart<QPushButton>(*view, "submitButton");
    struct Case {
        const char* name;
        QWidget* painter;
        QString text;
        std::optional<ThemeColor> colour;
    };
    // Measures one text four times, on the panel and on the window colour in each appearance.
    // `painter` is the widget that draws the text, and `colour` is left empty where no status
    // colour is expected.
    auto measure = [&](const Case& c) {
        inLightAndDark([&](Appearance appearance) {
            const QPalette palette = QApplication::palette();
            // The sheet on the panel, or in the settings window on its window colour.
            for (const bool onPanel : {true, false}) {
                const QColor surface = onPanel ? Theme::surfaceOf(palette, ThemeColor::panel)
                                               : palette.color(QPalette::Window);
                SCOPED_TRACE(std::string(c.name) + " " + appearanceName(appearance).toStdString() +
                             (onPanel ? " on the panel" : " on the window"));
                // The contrast is taken from the ink and surface found where the text is drawn,
                // not from palette entries, so fading and fills count.
                const auto read = readText(*view, *c.painter, c.text, surface);
                ASSERT_TRUE(read.has_value());
                EXPECT_GE(read->contrast, 4.5) << read->ink.name().toStdString() << " on "
                                               << read->surface.name().toStdString();
                if (c.colour) {
                    EXPECT_TRUE(isShadeOf(read->ink, *c.colour)) << read->ink.name().toStdString();
                }
                if (onPanel) {
                    keepGrab(
                        drawnOver(*view, surface),
                        QStringLiteral("status-text-onboarding-") + QString::fromLatin1(c.name),
                        appearance);
                }
            }
        });
    };
    // The running check has to be measured while the gate holds it, because the button goes back
    // to its usual text once the check ends. The refusal exists only after the gate opens.
    submit->click();
    ASSERT_TRUE(spinUntil([&] { return gate.waiting() == 1; }));
    ASSERT_FALSE(submit->isEnabled());
    measure({"checking", submit, QStringLiteral("Checking token…"), std::nullopt});
    gate.open();
    ASSERT_TRUE(settle(*view));
    ASSERT_TRUE(sheetMessage(*view).has_value());
    // Looks for the first two words of the message alone: "Hetzner did not accept this token." is
    // searched for as "Hetzner did".
    measure({"refused", findPart<QLabel>(*view, "messageLabel"),
             sheetMessage(*view)->section(QLatin1Char(' '), 0, 1), ThemeColor::red});
}

// Keeps grabs of the sheet in light and dark to look at (CORVANE_GRAB_DIR).
TEST_F(OnboardingViewTest, GrabsFollowTheAppearance) {
    // A 401 to the read step ends the check, so one reply is enough, and it puts the red message
    // into the grabs.
    transport->enqueue(sheetReply(401, "unauthorized"));
    auto view = sheet(true);
    fill(*view, QStringLiteral("Production"), QStringLiteral("token"));
    findPart<QPushButton>(*view, "submitButton")->click();
    ASSERT_TRUE(settle(*view));
    // The red message follows the appearance as the background does.
    expectSheetFollowsAppearance(*view, 390, QStringLiteral("onboarding"));
}

}  // namespace
}  // namespace corvane::testing
