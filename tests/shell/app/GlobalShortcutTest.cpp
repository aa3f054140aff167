/*
 * Checks how GlobalShortcut turns the user's choice into a grabbed key combination and a key press
 * into a call of its action. The fixture gives it a FakeGrabber and keeps the fake's State, so a
 * test calls apply() and then reads which chords are held. Presses are injected at the grabber and
 * reach the action only after posted events are delivered. The last test asks the real factory
 * instead.
 */
#include "corvane/shell/app/GlobalShortcut.h"

#include <QCoreApplication>

#include <xcb/xproto.h>

#include <algorithm>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "support/Waiting.h"

namespace corvane {
namespace {

/// Keeps the set of grabbed combinations, as the X server would.
class FakeGrabber final : public HotKeyGrabber {
public:
    // Lives outside the grabber because GlobalShortcut owns that one; the test can set answers and
    // read results here without going through it.
    struct State {
        bool available = true;
        std::vector<KeyChord> grabbed;
        std::vector<KeyChord> taken;  ///< held by another client
        // Counts attempts, refused ones included.
        int grabs = 0;
    };
    explicit FakeGrabber(State& state) : state_(state) {}

    bool available() const override { return state_.available; }
    // A chord in `taken` is refused and not recorded. One grabbed twice without a release is
    // listed twice, so comparing the whole list exposes a repeated grab.
    bool grab(KeyChord chord) override {
        ++state_.grabs;
        if (std::count(state_.taken.begin(), state_.taken.end(), chord) > 0) {
            return false;
        }
        state_.grabbed.push_back(chord);
        return true;
    }
    void release(KeyChord chord) override {
        auto it = std::find(state_.grabbed.begin(), state_.grabbed.end(), chord);
        if (it != state_.grabbed.end()) {
            state_.grabbed.erase(it);
        }
    }
    // Calls the handler at once, so a delay before the action runs comes from GlobalShortcut and
    // not from the fake.
    void press() { onPressed(); }

private:
    State& state_;
};

// The raw `grabber` pointer is taken before the fake is moved away and is valid as long as
// `shortcut`. `state` is declared before `shortcut` and so outlives it, which the fake's reference
// needs.
class GlobalShortcutTest : public ::testing::Test {
protected:
    GlobalShortcutTest() {
        auto fake = std::make_unique<FakeGrabber>(state);
        grabber = fake.get();
        shortcut = std::make_unique<GlobalShortcut>(std::move(fake));
        shortcut->action = [this] { ++presses; };
    }
    FakeGrabber::State state;
    FakeGrabber* grabber;
    std::unique_ptr<GlobalShortcut> shortcut;
    int presses = 0;
};

// The X11 combinations of the choices. Keys are positions: 27 is where R sits on a US layout,
// 65 the space bar; Alt is Mod1, Super Mod4.
const KeyChord ctrlAltR{27, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1};
const KeyChord ctrlAltSpace{65, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1};
const KeyChord altSuperR{27, XCB_MOD_MASK_1 | XCB_MOD_MASK_4};

// One shortcut goes through the choices in turn, so each exact comparison also shows that the
// former chord was released.
TEST_F(GlobalShortcutTest, EachChoiceGrabsItsKeysAndModifiers) {
    struct Case {
        PanelShortcut choice;
        std::optional<KeyChord> chord;
        const char* label;
    };
    const Case cases[] = {
        {PanelShortcut::off, std::nullopt, "Off"},
        {PanelShortcut::controlOptionR, ctrlAltR, "Ctrl+Alt+R"},
        {PanelShortcut::controlOptionSpace, ctrlAltSpace, "Ctrl+Alt+Space"},
        {PanelShortcut::optionCommandR, altSuperR, "Alt+Super+R"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        shortcut->apply(c.choice);
        EXPECT_EQ(state.grabbed, c.chord ? std::vector{*c.chord} : std::vector<KeyChord>{});
        EXPECT_EQ(label(c.choice), QString::fromLatin1(c.label));
    }
}

TEST_F(GlobalShortcutTest, AtMostOneCombinationIsRegistered) {
    shortcut->apply(PanelShortcut::controlOptionR);
    shortcut->apply(PanelShortcut::controlOptionR);
    EXPECT_EQ(state.grabbed, std::vector{ctrlAltR});

    shortcut->apply(PanelShortcut::optionCommandR);
    EXPECT_EQ(state.grabbed, std::vector{altSuperR});
    EXPECT_EQ(shortcut->registered(), PanelShortcut::optionCommandR);

    shortcut->apply(PanelShortcut::off);
    EXPECT_TRUE(state.grabbed.empty());
    EXPECT_FALSE(shortcut->registered());

    shortcut->apply(PanelShortcut::controlOptionSpace);
    EXPECT_EQ(state.grabbed, std::vector{ctrlAltSpace});
}

// The press itself leaves the count at 0, and delivering posted events makes it 1. With a null
// action a press must be harmless.
TEST_F(GlobalShortcutTest, PressesReachTheActionOnTheNextTurn) {
    shortcut->apply(PanelShortcut::controlOptionR);
    grabber->press();
    EXPECT_EQ(presses, 0);
    testing::deliverPosted();
    EXPECT_EQ(presses, 1);

    shortcut->action = nullptr;
    grabber->press();
    testing::deliverPosted();
    EXPECT_EQ(presses, 1);
}

TEST_F(GlobalShortcutTest, ARefusedCombinationLeavesNoHotKey) {
    state.taken.push_back(ctrlAltR);
    shortcut->apply(PanelShortcut::controlOptionR);
    EXPECT_FALSE(shortcut->registered());
    EXPECT_TRUE(state.grabbed.empty());
    shortcut->apply(PanelShortcut::controlOptionSpace);
    EXPECT_EQ(shortcut->registered(), PanelShortcut::controlOptionSpace);
}

// Checking the attempts, not just the held chords, shows that the grabber is not even asked.
TEST_F(GlobalShortcutTest, WithoutGlobalKeysNothingIsGrabbed) {
    state.available = false;
    shortcut->apply(PanelShortcut::controlOptionR);
    EXPECT_FALSE(shortcut->available());
    EXPECT_FALSE(shortcut->registered());
    EXPECT_EQ(state.grabs, 0);
}

// Relies on the tests running on Qt's offscreen platform, where there is no X server to grab keys
// from.
TEST(GlobalShortcutSessionTest, OffscreenSessionsHaveNoGlobalKeys) {
    EXPECT_FALSE(makeSystemHotKeyGrabber()->available());
}

}  // namespace
}  // namespace corvane
