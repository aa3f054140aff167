// The agent setup page over a real agent store: first open, saving, pairing and rotation loops,
// layouts per link state, the status card's problem, copying, removing, and grabs.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "agentui/AgentSetupFixture.h"
#include "corvane/agentui/AgentSetupText.h"
#include "corvane/agentui/AgentSetupView.h"
#include "corvane/core/AgentStore.h"
#include "corvane/kit/FocusRing.h"
#include "corvane/kit/LinkOpener.h"
#include "corvane/kit/SymbolView.h"
#include "corvane/shell/app/AgentStoreAgentSetupModel.h"
#include "support/core/AgentStoreWorld.h"
#include "support/ui/AppearanceGrabs.h"
#include "support/ui/Heard.h"
#include "support/ui/Settle.h"
#include "support/ui/StandInOpener.h"
#include "support/ui/TextInk.h"
#include "support/ui/Typing.h"

namespace corvane::testing {
namespace {

// Opening the page is all this test does: that alone must store a link from the server's IPv4
// address and port 7311 and start pairing. Pairing is made to fail before open(), because the loop
// starts with the page and a success would replace the waiting layout checked here.
TEST(AgentSetupViewTest, FirstOpenOfAnIPv4ServerCreatesTheLinkAtOnce) {
    AgentSetupWorld world;
    world.failPairing();
    auto page = world.open();
    EXPECT_EQ(page->address(), AgentAddress::publicIPv4);
    ASSERT_TRUE(spinUntil([&] { return world.link().has_value(); }));
    EXPECT_EQ(world.link()->endpoint.host, "203.0.113.7");
    EXPECT_EQ(world.link()->endpoint.port, 7311);
    ASSERT_TRUE(spinUntil([&] { return agentSetupShown(*page, "installCode"); }));
    EXPECT_EQ(agentSetupLabel(*page, "statusTitle"),
              "Waiting for the agent at the public IPv4 address, port 7311");
    EXPECT_FALSE(agentSetupShown(*page, "noAddress"));
    EXPECT_TRUE(agentSetupShown(*page, "removeAgent"));
    // The loop tries at once and goes on trying.
    ASSERT_TRUE(spinUntil([&] { return world.agent->pairs().size() >= 3; }));
    // The client lists a call when it is made, while the page counts an attempt once its answer is
    // in. With three calls listed the third may still be under way, so two counted tries are what
    // can be relied on.
    EXPECT_GE(page->tries(), 2);
}

TEST(AgentSetupViewTest, AnExistingLinkAtTheDefaultsKeepsItsStoredHost) {
    AgentSetupWorld world;
    world.failPairing();
    world.agents->prepare(world.project.id, setupServerID, AgentAddress::publicIPv4, "198.51.100.9",
                          7311);
    ASSERT_TRUE(spinUntil([&] { return world.link().has_value(); }));
    auto page = world.open();
    // The condition can't become true, so this simply lets 80 ms pass and its result is ignored.
    // An unwanted save on opening gets that time to show itself before the host is compared.
    spinUntil([] { return false; }, std::chrono::milliseconds(80));
    EXPECT_EQ(world.link()->endpoint.host, "198.51.100.9");
    // A field the user changes is saved.
    retypeField(agentSetupPart<QLineEdit>(*page, "portField"), QStringLiteral("9000"));
    ASSERT_TRUE(spinUntil([&] { return world.link()->endpoint.port == 9000; }));
    EXPECT_EQ(world.link()->endpoint.host, "203.0.113.7");
    EXPECT_EQ(agentSetupLabel(*page, "statusTitle"),
              "Waiting for the agent at the public IPv4 address, port 9000");
}

TEST(AgentSetupViewTest, WithoutAnAddressNothingIsSavedUntilTextIsTyped) {
    AgentSetupWorld world;
    world.failPairing();
    // Both addresses go before open(), since the page makes its first choice of address while
    // opening. With neither present it lands on the custom address, whose field is empty.
    world.server.publicNet.ipv4.reset();
    world.server.publicNet.ipv6.reset();
    auto page = world.open();
    EXPECT_EQ(page->address(), AgentAddress::custom);
    spinUntil([] { return false; }, std::chrono::milliseconds(60));
    EXPECT_FALSE(world.link());
    EXPECT_TRUE(agentSetupShown(*page, "noAddress"));
    EXPECT_EQ(agentSetupLabel(*page, "noAddress"), "Enter an address first.");
    // With no host to name, the title falls back to the port alone, where a page with a known
    // address says "at the public IPv4 address, port 7311".
    EXPECT_EQ(agentSetupLabel(*page, "statusTitle"), "Waiting for the agent at port 7311");
    EXPECT_TRUE(agentSetupShown(*page, "customField"));
    EXPECT_FALSE(agentSetupShown(*page, "removeAgent"));
    EXPECT_FALSE(agentSetupShown(*page, "consoleButton"));
    // Pairing needs a stored link to work on. As none was saved, not one call may have reached the
    // agent, even after the 60 ms above.
    EXPECT_EQ(world.agent->pairs().size(), 0u);

    retypeField(agentSetupPart<QLineEdit>(*page, "customField"), QStringLiteral(" \t100.64.0.5  "));
    ASSERT_TRUE(spinUntil([&] { return world.link().has_value(); }));
    EXPECT_EQ(world.link()->endpoint.host, "100.64.0.5");
    EXPECT_EQ(world.link()->address, AgentAddress::custom);
    ASSERT_TRUE(spinUntil([&] { return !world.agent->pairs().empty(); }));
}

// A link without its key could not be paired, so a failed key save must leave no link behind. The
// page then shows the same note as without an address, although this server has one, and offers no
// install command.
TEST(AgentSetupViewTest, AKeyringRefusingTheKeyLeavesNoLink) {
    AgentSetupWorld world;
    world.secrets->failSaves = true;
    auto page = world.open();
    // A link that must not appear can't be waited for, so the test gives the page 100 ms to store
    // one and then looks.
    spinUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_FALSE(world.link());
    EXPECT_TRUE(agentSetupShown(*page, "noAddress"));
    EXPECT_FALSE(agentSetupShown(*page, "installCode"));
}

TEST(AgentSetupViewTest, WaitingStatusShowsTheProblemFromTheSecondAttempt) {
    AgentSetupWorld world;
    world.failPairing(fernhold::AgentError::Kind::refused);
    // The test has to catch tries() at exactly 1 and then at exactly 2. The 400 ms handed to
    // open() leaves it time to check the page between the two attempts.
    auto page = world.open(std::chrono::milliseconds(400));
    ASSERT_TRUE(spinUntil([&] { return page->tries() == 1; }));
    // The store holds the problem after the first attempt already. This shows that the hidden
    // message below is the page's own decision and not a result that has yet to arrive.
    ASSERT_TRUE(world.agents->state(world.project.id, setupServerID)->problem.has_value());
    EXPECT_FALSE(agentSetupShown(*page, "statusProblem"));
    ASSERT_TRUE(spinUntil([&] { return page->tries() == 2; }));
    EXPECT_TRUE(agentSetupShown(*page, "statusProblem"));
    EXPECT_EQ(agentSetupLabel(*page, "statusProblem"),
              AgentProblem::agent(fernhold::AgentError::Kind::refused).text(*world.link()));
}

/// The probe's message speaks of the address it tried: once the user picks "Other address" and
/// the field is empty, there is no address to report on, so no message shows; a typed address or
/// a return to the public address brings the result back.
TEST(AgentSetupViewTest, AnEmptyOtherAddressShowsNoProbeResult) {
    AgentSetupWorld world;
    world.failPairing(fernhold::AgentError::Kind::refused);
    auto page = world.open();
    ASSERT_TRUE(spinUntil([&] { return agentSetupShown(*page, "statusProblem"); }));

    auto* picker = agentSetupPart<QComboBox>(*page, "addressPicker");
    ASSERT_NE(picker, nullptr);
    // findText() gives -1 when no entry has this text. The check that follows stops the test
    // there, as setCurrentIndex(-1) would clear the choice and make the later steps meaningless.
    const int other = picker->findText(QStringLiteral("Other address"));
    ASSERT_GE(other, 0);
    picker->setCurrentIndex(other);
    ASSERT_EQ(page->address(), AgentAddress::custom);
    // The steps run in this order on one page, each starting from what the one before left. The
    // first has nothing to do because the picker was switched above; the last goes back to the
    // public address while the custom field is still empty.
    const struct {
        const char* step;
        std::function<void()> act;
        bool problemShown;
    } steps[] = {
        {"other address, empty", [] {}, false},
        {"only blanks typed",
         [&] {
             retypeField(agentSetupPart<QLineEdit>(*page, "customField"), QStringLiteral("  \t "));
         },
         false},
        {"an address typed",
         [&] {
             retypeField(agentSetupPart<QLineEdit>(*page, "customField"),
                         QStringLiteral("100.64.0.5"));
         },
         true},
        {"emptied again",
         [&] { retypeField(agentSetupPart<QLineEdit>(*page, "customField"), QString()); }, false},
        {"public IPv4 again",
         [&] { picker->setCurrentIndex(picker->findText(QStringLiteral("Public IPv4"))); }, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        step.act();
        // Attempts keep failing meanwhile; every redraw they cause must agree.
        const int tries = page->tries();
        // Two more tries are awaited, not one: the first to be counted may have started before the
        // step acted, while the second began after it and so reflects the new input.
        ASSERT_TRUE(spinUntil([&] { return page->tries() >= tries + 2; }));
        EXPECT_EQ(agentSetupShown(*page, "statusProblem"), step.problemShown);
        if (!step.problemShown) {
            EXPECT_TRUE(agentSetupShown(*page, "noAddress"));
        }
        // Both conditions are needed. The field is also empty in the last step, where the public
        // address is chosen again, and the custom address is also chosen while blanks or a real
        // address are typed. What remains is the first step and "emptied again".
        if (agentSetupPart<QLineEdit>(*page, "customField")->text().isEmpty() &&
            page->address() == AgentAddress::custom) {
            inLightAndDark([&](Appearance appearance) {
                ASSERT_TRUE(fitToWidth(*page, 360));
                keepGrab(page->grab().toImage(), QStringLiteral("agent-other-address-empty"),
                         appearance);
            });
        }
    }
}

TEST(AgentSetupViewTest, PairAgainOnlyForAChangedCertificate) {
    using Kind = fernhold::AgentError::Kind;
    for (Kind kind : {Kind::certificateChanged, Kind::refused, Kind::wrongKey}) {
        // Each kind gets a world of its own, since "Pair again" drops the pairing and would leave
        // the next kind without a connected page to start from.
        AgentSetupWorld world;
        world.pairDirectly();
        auto page = world.open();
        // states() is copied, one entry is changed in the copy, and the whole map is handed back.
        // Writing through the reference changes nothing on the page until setStates() is called,
        // and the checks after it expect the page to have followed at once.
        std::map<QString, AgentState> states = world.agents->states();
        AgentState& state = states[AgentStore::serverKey(world.project.id, setupServerID)];
        state.problem = AgentProblem::agent(kind);
        world.agents->setStates(states);
        const bool offered = kind == Kind::certificateChanged;
        EXPECT_TRUE(agentSetupShown(*page, "statusProblem")) << static_cast<int>(kind);
        EXPECT_EQ(agentSetupPart<SymbolView>(*page, "statusSymbol")->name(),
                  "exclamationmark.triangle.fill");
        EXPECT_EQ(agentSetupShown(*page, "pairAgain"), offered) << static_cast<int>(kind);
        if (offered) {
            // Failure is set up before the click, because the click starts the pairing loop again.
            // If the fake agent still accepted, the page could turn back to the connected layout
            // before the checks on the setup layout.
            world.failPairing();
            agentSetupPart<QPushButton>(*page, "pairAgain")->click();
            EXPECT_FALSE(world.link()->isPaired());
            EXPECT_TRUE(agentSetupShown(*page, "agentSetupLayout"));
            EXPECT_EQ(page->address(), AgentAddress::publicIPv4);
            // The second call proves that a loop is running again, not just a single attempt made
            // by the click.
            ASSERT_TRUE(spinUntil([&] { return world.agent->pairs().size() >= 2; }));
        }
    }
}

TEST(AgentSetupViewTest, LayoutFollowsTheLink) {
    {
        SCOPED_TRACE("paired");
        AgentSetupWorld world;
        world.pairDirectly();
        auto page = world.open();
        EXPECT_FALSE(agentSetupShown(*page, "agentSetupLayout"));
        EXPECT_TRUE(agentSetupShown(*page, "agentConnectedLayout"));
        EXPECT_TRUE(agentSetupShown(*page, "keyStep"));
        EXPECT_FALSE(agentSetupShown(*page, "rotationBlock"));
        EXPECT_FALSE(agentSetupShown(*page, "updateStep"));  // the fake agent is 0.2.0
        EXPECT_FALSE(agentSetupShown(*page, "statusProblem"));
        EXPECT_EQ(agentSetupLabel(*page, "statusTitle"),
                  "Connected at the public IPv4 address, port 7311");
        EXPECT_TRUE(
            agentSetupLabel(*page, "pairedDetail").startsWith("Agent 0.2.0 \u00B7 last report"));
        EXPECT_EQ(agentSetupPart<SymbolView>(*page, "statusSymbol")->name(),
                  "checkmark.circle.fill");

        // Change key: the rotation block and its loop, then Cancel.
        world.failPairing();
        // The count is taken before the click, so the two further calls awaited below belong to
        // the rotation and not to anything that happened earlier in this world.
        const std::size_t before = world.agent->pairs().size();
        agentSetupPart<QPushButton>(*page, "changeKey")->click();
        ASSERT_TRUE(spinUntil([&] { return agentSetupShown(*page, "rotationBlock"); }));
        EXPECT_FALSE(agentSetupShown(*page, "keyStep"));
        // The block shows its command in a label inside it, so the text is read from the child. It
        // has to match the store's rotation command word for word.
        EXPECT_EQ(agentSetupPart(*page, "rotationCode")->findChild<QLabel*>()->text(),
                  *world.agents->rotationCommand(world.project.id, setupServerID));
        ASSERT_TRUE(spinUntil([&] { return world.agent->pairs().size() >= before + 2; }));
        agentSetupPart<QPushButton>(*page, "cancelRotation")->click();
        EXPECT_FALSE(agentSetupShown(*page, "rotationBlock"));
        EXPECT_TRUE(agentSetupShown(*page, "keyStep"));
        // A call that was already under way when Cancel was clicked may still be listed. The 60 ms
        // let it arrive before the count is taken; the next 100 ms must then add none.
        spinUntil([] { return false; }, std::chrono::milliseconds(60));
        const std::size_t stopped = world.agent->pairs().size();
        spinUntil([] { return false; }, std::chrono::milliseconds(100));
        EXPECT_EQ(world.agent->pairs().size(), stopped);
    }
    {
        SCOPED_TRACE("rotating without a next key, old agent");
        AgentSetupWorld world;
        // This link says it is rotating but has no next key to show a command for. The page must
        // then treat it like a settled link: the key step stays, the rotation block is hidden and
        // no pairing is tried. The fingerprint makes it count as paired, and version 0.1.0 brings
        // up the update step.
        AgentLink stored;
        stored.endpoint.host = "203.0.113.7";
        stored.endpoint.port = 7311;
        stored.fingerprint = std::string(64, 'a');
        stored.version = "0.1.0";
        stored.rotating = true;
        world.seed(stored);
        auto page = world.open();
        EXPECT_TRUE(agentSetupShown(*page, "agentConnectedLayout"));
        EXPECT_FALSE(agentSetupShown(*page, "rotationBlock"));
        EXPECT_TRUE(agentSetupShown(*page, "keyStep"));
        EXPECT_TRUE(agentSetupShown(*page, "updateStep"));
        spinUntil([] { return false; }, std::chrono::milliseconds(80));
        EXPECT_TRUE(world.agent->pairs().empty());
    }
}

// The steps go as the agent pairs, and the keyboard that was in them moves on: the status the
// page turned to is told once, in its words, wherever the keyboard landed.
TEST(AgentSetupViewTest, PairingIsHeardInTheStatusItShows) {
    AgentSetupWorld world;
    world.failPairing();
    auto page = world.open();
    ASSERT_TRUE(spinUntil([&] { return world.agent->pairs().size() >= 2; }));
    // What is told is read from the widget around the title, not from the title itself, because
    // the title and the detail line are told together.
    QWidget* status = agentSetupPart(*page, "statusTitle")->parentWidget();
    EXPECT_EQ(heardEcho(status), "(nothing told)") << "waiting is not told";
    // Qt reports a focus widget just for the active window, so the page is activated before the
    // keyboard is put on the copy button. That button sits in the install step, which is about to
    // disappear.
    page->activateWindow();
    agentSetupPart(*page, "installCode")
        ->findChild<QAbstractButton*>()
        ->setFocus(Qt::TabFocusReason);

    // The loop is left running and the agent's answer is swapped under it, so the next attempt
    // succeeds as it would when a user has just finished installing.
    world.agent->onPair([](const FakeAgentClient::PairCall&) {
        return fernhold::AgentPairing{"f1", "0.2.0"};
    });
    ASSERT_TRUE(spinUntil([&] { return heardEcho(status) != "(nothing told)"; }));
    EXPECT_TRUE(agentSetupShown(*page, "agentConnectedLayout"));
    const QString title = agentSetupLabel(*page, "statusTitle");
    EXPECT_EQ(title, "Connected at the public IPv4 address, port 7311");
    // Comparing the whole text proves more than that something was told: a second telling would
    // add to it, and a missing detail line would shorten it.
    EXPECT_EQ(heardEcho(status), title + '\n' + agentSetupLabel(*page, "pairedDetail"));
    EXPECT_TRUE(page->isAncestorOf(QApplication::focusWidget()))
        << "the keyboard stays on the page";
}

TEST(AgentSetupViewTest, LoopsStopWithThePage) {
    AgentSetupWorld world;
    world.failPairing();
    auto page = world.open();
    ASSERT_TRUE(spinUntil([&] { return world.agent->pairs().size() >= 2; }));
    // The page owns the loop's life, so destroying it must end the pairing while the store and the
    // agent live on. The 40 ms cover a call already on its way; after that the count has to stand
    // still.
    page.reset();
    spinUntil([] { return false; }, std::chrono::milliseconds(40));
    const std::size_t after = world.agent->pairs().size();
    spinUntil([] { return false; }, std::chrono::milliseconds(150));
    EXPECT_EQ(world.agent->pairs().size(), after);
}

TEST(AgentSetupViewTest, CopyMarksOneBlockAndMarksKeysAsSecret) {
    AgentSetupWorld world;
    world.failPairing();
    auto page = world.open(std::chrono::seconds(10));
    ASSERT_TRUE(spinUntil([&] { return agentSetupShown(*page, "installCode"); }));
    QList<QWidget*> codes;
    // The command blocks share one object name, and some sit in steps that are hidden now.
    // isVisibleTo() asks whether a block would show within the page, which keeps the hidden ones
    // out of the list.
    for (QWidget* code : page->findChildren<QWidget*>(QStringLiteral("agentSetupCode"))) {
        if (code->isVisibleTo(page.get())) {
            codes.append(code);
        }
    }
    // Commands in a font whose pitch is really fixed, at the theme's 11.
    for (QWidget* code : codes) {
        // QFontInfo describes the font that is really drawn, whereas QFont repeats what was asked
        // for. A fixed font that is missing and replaced by a proportional one is caught this way.
        const QFontInfo font(code->findChild<QLabel*>()->font());
        EXPECT_TRUE(font.fixedPitch()) << font.family().toStdString();
        EXPECT_EQ(font.pixelSize(), 11);
    }
    QWidget* install = agentSetupPart(*page, "installCode");
    QWidget* ufw = nullptr;
    // The firewall command's block is found by its text. That also checks that the command carries
    // the link's port, 7311.
    for (QWidget* code : codes) {
        if (code->findChild<QLabel*>()->text() == "sudo ufw allow 7311/tcp") {
            ufw = code;
        }
    }
    ASSERT_NE(ufw, nullptr);
    auto mark = [](QWidget* code) {
        return code->findChild<QAbstractButton*>(QStringLiteral("copyButton"))
            ->findChild<SymbolView*>()
            ->name();
    };
    auto click = [](QWidget* code) {
        code->findChild<QAbstractButton*>(QStringLiteral("copyButton"))->click();
    };
    const QString command = *world.agents->installCommand(world.project.id, setupServerID);

    EXPECT_EQ(heardEcho(install), "(nothing told)");
    click(install);
    EXPECT_EQ(page->copied(), command);
    EXPECT_EQ(mark(install), "checkmark");
    EXPECT_EQ(mark(ufw), "doc.on.doc");
    // The button's new description is not said while it has the keyboard: the word is told.
    EXPECT_EQ(heardEcho(install), "Copied");
    EXPECT_EQ(heardEcho(ufw), "(nothing told)");
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), command);
    // The install command contains the pairing key, so the copy carries an extra format with the
    // value "secret" next to the plain text. The ufw command below holds no key and must come
    // without that format.
    EXPECT_EQ(data->data(AgentSetupView::secretHintFormat), QByteArray("secret"));

    click(ufw);
    EXPECT_EQ(mark(install), "doc.on.doc");
    EXPECT_EQ(mark(ufw), "checkmark");
    EXPECT_EQ(heardEcho(ufw), "Copied");
    // The data is fetched again because the clipboard owns it: the second copy replaced the
    // contents, and the earlier pointer may no longer be used.
    data = QApplication::clipboard()->mimeData();
    EXPECT_EQ(data->text(), "sudo ufw allow 7311/tcp");
    EXPECT_FALSE(data->hasFormat(AgentSetupView::secretHintFormat));
    // The first block's wait ends without touching the second's mark; the second's clears it.
    ASSERT_TRUE(spinUntil([&] { return !page->copied().has_value(); }));
    EXPECT_EQ(mark(ufw), "doc.on.doc");
}

TEST(AgentSetupViewTest, MaskedKeysLeaveEveryCommandOnThePageWithoutItsKey) {
    struct Case {
        const char* name;
        const char* code;
        bool rotating;
    };
    // The two cases need their failure at different times. An install page pairs as soon as it
    // opens, so failing is set before; the key change needs a paired link first, so failing is set
    // after opening and keeps the rotation unfinished.
    for (const Case c :
         {Case{"install", "installCode", false}, Case{"change key", "rotationCode", true}}) {
        SCOPED_TRACE(c.name);
        AgentSetupWorld world;
        world.model->setMasksKeys(true);
        if (c.rotating) {
            world.pairDirectly();
        } else {
            world.failPairing();
        }
        auto page = world.open();
        if (c.rotating) {
            world.failPairing();
            agentSetupPart<QPushButton>(*page, "changeKey")->click();
        }
        ASSERT_TRUE(spinUntil([&] { return agentSetupShown(*page, c.code); }));
        const QString live =
            *(c.rotating ? world.agents->rotationCommand(world.project.id, setupServerID)
                         : world.agents->installCommand(world.project.id, setupServerID));
        // The key is the word after "--pair ": the first section() keeps what follows that option,
        // the second cuts at the next blank. From "x --pair K y" it takes "K y" and then "K".
        const QString key =
            live.section(QStringLiteral("--pair "), 1).section(QLatin1Char(' '), 0, 0);
        // An empty key would spoil the checks below, since every string contains the empty one.
        ASSERT_FALSE(key.isEmpty());

        // The same command, the key in dots; the store and the agent still use the live key.
        QString masked = live;
        masked.replace(key, QString::fromUtf8(AgentStoreAgentSetupModel::maskedKey));
        EXPECT_EQ(agentSetupPart(*page, c.code)->findChild<QLabel*>()->text(), masked);
        // findChildren() also returns labels in hidden steps, so the live key may not be waiting
        // in a layout that merely isn't shown at the moment.
        for (QLabel* label : page->findChildren<QLabel*>()) {
            EXPECT_FALSE(label->text().contains(key)) << label->objectName().toStdString();
        }
        EXPECT_TRUE(spinUntil([&] {
            return !world.agent->pairs().empty() &&
                   QString::fromStdString(world.agent->pairs().back().token) == key;
        }));
        // The attempt that carried the key has ended and the page shows what came of it.
        if (!c.rotating) {
            ASSERT_TRUE(spinUntil([&] { return page->tries() >= 1; }));
        }
        ASSERT_TRUE(fitToWidth(*page, 360));
        keepGrab(page->grab().toImage(),
                 QStringLiteral("agent-masked-") + QString::fromLatin1(c.code), Appearance::light);
    }
}

/// The desktop's own opener answers a moment after the click: when it fails, the note with the
/// address comes under the button; when it opens the page, the note goes.
TEST(AgentSetupViewTest, TheDesktopsOpenerIsHeardWhenItEnds) {
    AgentSetupWorld world;
    world.failPairing();
    world.project.consoleID = "1234567";
    world.openThroughTheDesktop();
    auto page = world.open(std::chrono::seconds(10));
    ASSERT_TRUE(spinUntil([&] { return agentSetupShown(*page, "consoleButton"); }));
    const QString firewalls = AgentSetupText::firewallsURL(world.project).toString();
    // The refusal comes first so that the second turn starts with its note still on the page. The
    // successful opening then has something to clear.
    for (StandInOpener::Ends ends : {StandInOpener::Ends::refused, StandInOpener::Ends::opened}) {
        const bool refused = ends == StandInOpener::Ends::refused;
        SCOPED_TRACE(refused ? "the opener fails" : "the opener opens it");
        StandInOpener desktop(ends);
        OpenedWatch watch(*page);
        QTest::mouseClick(agentSetupPart<QPushButton>(*page, "consoleButton"), Qt::LeftButton);
        EXPECT_EQ(desktop.waitUntilGiven(), QStringList{firewalls});
        if (refused) {
            ASSERT_TRUE(waitForRefusalIn(*page));
            EXPECT_EQ(refusalNoteIn(*page).said, LinkOpener::refusedLinkText);
            EXPECT_EQ(refusalNoteIn(*page).address, firewalls);
        } else {
            ASSERT_TRUE(watch.waitUntilOpened());
            EXPECT_FALSE(refusalNoteIn(*page).shown);
        }
    }
}

/// The firewalls' page in the console over a desktop without a browser: the page says so under
/// the button with the address to copy, until the page opens.
TEST(AgentSetupViewTest, TheFirewallsLinkTheDesktopRefusesShowsItsAddress) {
    AgentSetupWorld world;
    world.failPairing();
    world.project.consoleID = "1234567";
    auto page = world.open(std::chrono::seconds(10));
    ASSERT_TRUE(spinUntil([&] { return agentSetupShown(*page, "consoleButton"); }));
    const QUrl firewalls = AgentSetupText::firewallsURL(world.project);
    EXPECT_FALSE(agentSetupShown(*page, "linkFailure"));
    // The order takes the note through showing, going away and showing again, which a single
    // refusal would not prove.
    for (bool accepts : {false, true, false}) {
        SCOPED_TRACE(accepts ? "a browser" : "no browser");
        world.desktop.opens = accepts;
        // The list is emptied in each turn, so the comparison below holds for this click alone and
        // also fails if one click asks twice.
        world.desktop.asked.clear();
        agentSetupPart<QPushButton>(*page, "consoleButton")->click();
        EXPECT_EQ(world.desktop.asked, std::vector<QUrl>{firewalls});
        EXPECT_EQ(agentSetupShown(*page, "linkFailure"), !accepts);
        if (!accepts) {
            EXPECT_EQ(agentSetupLabel(*page, "linkFailureText"), LinkOpener::refusedLinkText);
            EXPECT_EQ(agentSetupLabel(*page, "linkAddress"), firewalls.toString());
        }
    }

    // As the user sees it, from the step's caption to the note, at the height the panel's
    // scroll area gives the page in each appearance: every line of the note has its room.
    QWidget* note = agentSetupPart(*page, "linkFailure");
    auto* said = agentSetupPart<QLabel>(*page, "linkFailureText");
    auto* shown = agentSetupPart<QLabel>(*page, "linkAddress");
    inLightAndDark([&](Appearance appearance) {
        ASSERT_TRUE(fitToWidth(*page, 360));
        // Wrapped labels ask for more height as they get narrower, and the layout may settle a
        // little later. Each label must reach the height its own width calls for, or its last line
        // would be cut off in the grab.
        ASSERT_TRUE(spinUntil([&] {
            return shown->height() > 0 && said->height() >= said->heightForWidth(said->width()) &&
                   shown->height() >= shown->heightForWidth(shown->width());
        }));
        auto* button = agentSetupPart(*page, "consoleButton");
        EXPECT_LT(button->mapTo(page.get(), QPoint()).y(), note->mapTo(page.get(), QPoint()).y());
        // The crop starts 40 pixels above the firewall text and ends 12 below the note. A text at
        // y 300 gives a top of 260; one at y 30 would give -10, which is held at 0.
        const int top = std::max(
            0, agentSetupPart(*page, "firewallText")->mapTo(page.get(), QPoint()).y() - 40);
        const int bottom = note->mapTo(page.get(), QPoint(0, note->height())).y() + 12;
        QImage image = page->grab(QRect(0, top, page->width(), bottom - top)).toImage();
        ASSERT_FALSE(image.isNull());
        keepGrab(image, QStringLiteral("agent-firewalls-refused"), appearance);
    });
}

TEST(AgentSetupViewTest, RemoveForgetsTheAgentAndGoesBack) {
    AgentSetupWorld world;
    world.pairDirectly();
    auto page = world.open();
    agentSetupPart<QPushButton>(*page, "removeAgent")->click();
    EXPECT_FALSE(world.link());
    // Going back is asked for exactly once, and both results are there as soon as the click
    // returns: the setup page removes without a question in between.
    EXPECT_EQ(world.backs, 1);
}

/// Grabs of both layouts and the rotation block in light and dark; written to CORVANE_GRAB_DIR
/// when set.
/// The texts drawn in orange (the missing address, a connected agent's problem on the status
/// card) read at 4.5:1 where they are drawn on the panel, in light and dark, and stay orange.
TEST(AgentSetupViewTest, OrangeTextsReadWhereTheyAreDrawn) {
    struct Case {
        const char* name;
        const char* label;
    };
    const Case cases[] = {{"no address", "noAddress"}, {"problem", "statusProblem"}};
    for (const Case& c : cases) {
        // The two texts need opposite worlds. The missing address is arranged before open(), where
        // the page picks its address; the problem is put into the store of a paired agent once the
        // page is open.
        AgentSetupWorld world;
        const bool problem = std::string(c.label) == "statusProblem";
        if (problem) {
            world.pairDirectly();
        } else {
            world.failPairing();
            world.server.publicNet.ipv4.reset();
            world.server.publicNet.ipv6.reset();
        }
        auto page = world.open(std::chrono::seconds(10));
        if (problem) {
            std::map<QString, AgentState> states = world.agents->states();
            states[AgentStore::serverKey(world.project.id, setupServerID)].problem =
                AgentProblem::agent(fernhold::AgentError::Kind::refused);
            world.agents->setStates(states);
        }
        ASSERT_TRUE(spinUntil([&] { return agentSetupShown(*page, c.label); })) << c.name;
        ASSERT_TRUE(fitToWidth(*page, 360));
        inLightAndDark([&](Appearance appearance) {
            SCOPED_TRACE(appearanceName(appearance).toStdString() + " " + c.name);
            auto* label = agentSetupPart<QLabel>(*page, c.label);
            // The first two words are enough to find and measure the ink: "Enter an address
            // first." gives "Enter an".
            const QString firstWords = label->text().section(QLatin1Char(' '), 0, 1);
            // The panel colour is read inside the loop, as it depends on the palette of the
            // appearance being drawn.
            const QColor panel = Theme::surfaceOf(QApplication::palette(), ThemeColor::panel);
            const auto read = readText(*page, *label, firstWords, panel);
            ASSERT_TRUE(read.has_value()) << firstWords.toStdString();
            EXPECT_GE(read->contrast, 4.5)
                << read->ink.name().toStdString() << " on " << read->surface.name().toStdString();
            EXPECT_TRUE(isShadeOf(read->ink, ThemeColor::orange)) << read->ink.name().toStdString();
            const QRect box = *drawnTextBox(*label, firstWords, *page);
            // The drawing has two pixels for each unit of the page, hence the doubled box and a
            // width of 720 for the 360 wide page. With 40 pixels of room on either side, a box at
            // 100 of height 14 is cut from 160 with a height of 108.
            keepGrab(drawnOver(*page, panel)
                         .copy(QRect(0, box.top() * 2 - 40, 720, box.height() * 2 + 80)),
                     QStringLiteral("status-text-agent-") + QString::fromLatin1(c.label),
                     appearance);
        });
    }
}

TEST(AgentSetupViewTest, GrabsFollowTheAppearance) {
    // Three grabs are added per appearance, in the order setup, connected, rotation. Indexes 0 to
    // 2 belong to the first appearance and 3 to 5 to the second.
    std::vector<QImage> grabs;
    inLightAndDark([&](Appearance appearance) {
        for (const char* which : {"setup", "connected", "rotation"}) {
            AgentSetupWorld world;
            if (std::string(which) != "setup") {
                world.pairDirectly();
            }
            // For the paired pages this comes after pairDirectly(), so the link is already paired
            // and a started key change stays open long enough to be grabbed.
            world.failPairing();
            auto page = world.open(std::chrono::seconds(10));
            if (std::string(which) == "rotation") {
                agentSetupPart<QPushButton>(*page, "changeKey")->click();
                ASSERT_TRUE(spinUntil([&] { return agentSetupShown(*page, "rotationBlock"); }));
            }
            // A page that pairs has had its first attempt's answer.
            if (std::string(which) == "setup") {
                ASSERT_TRUE(spinUntil([&] { return page->tries() >= 1; }));
            }
            // Wrapped texts need the height for the panel's width, as the panel's scroll area gives
            // it.
            ASSERT_TRUE(fitToWidth(*page, 360));
            QImage image = page->grab().toImage();
            ASSERT_FALSE(image.isNull());
            grabs.push_back(image);
            keepGrab(image, QStringLiteral("agent-") + QString::fromLatin1(which), appearance);
        }
    });
    // A failed ASSERT in the lambda leaves the lambda but not the test, so the list can be short
    // here. The count is checked before the fixed indexes are used.
    ASSERT_EQ(grabs.size(), 6u);
    // Grabs 0 and 3 are the setup page in the two appearances, and 1 and 2 are the connected page
    // and its rotation block in the same one. Equal images would mean that the appearance or the
    // layout had not changed.
    EXPECT_NE(grabs[0], grabs[3]);
    EXPECT_NE(grabs[1], grabs[2]);
}
}  // namespace
}  // namespace corvane::testing
