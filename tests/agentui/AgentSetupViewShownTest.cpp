// The agent setup page off screen: hidden (the panel closed on it), it reads nothing of the store
// and keeps pairing; shown again, it reads once.

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <atomic>

#include "agentui/AgentSetupFixture.h"
#include "corvane/agentui/AgentSetupModel.h"
#include "fernhold/agent/AgentError.h"
#include "support/core/Fakes.h"

namespace corvane::testing {
namespace {

TEST(AgentSetupViewShownTest, AHiddenPageReadsNothingAndReadsOnceWhenShownAgain) {
    AgentSetupWorld world;
    std::atomic<int> attempts = 0;
    world.agent->onPair([&](const FakeAgentClient::PairCall&) -> fernhold::AgentPairing {
        ++attempts;
        throw fernhold::AgentError(fernhold::AgentError::Kind::refused);
    });
    auto page = world.open();
    ASSERT_TRUE(spinUntil([&] { return attempts >= 1; }));
    page->hide();
    QSignalSpy reads(page.get(), &AgentSetupView::refreshed);
    QSignalSpy changes(world.model.get(), &AgentSetupModel::changed);

    // Hidden (the panel closed on it), the page keeps trying to pair and the store keeps
    // changing: it reads none of it.
    const int before = attempts;
    ASSERT_TRUE(spinUntil([&] { return attempts >= before + 2; }));
    world.model->setMasksKeys(true);
    deliverPosted();
    EXPECT_FALSE(changes.isEmpty());
    EXPECT_TRUE(reads.isEmpty());

    // Shown again, it reads once and shows where the pairing stands.
    page->show();
    EXPECT_EQ(reads.size(), 1);
    EXPECT_TRUE(agentSetupShown(*page, "statusProblem"));
}

}  // namespace
}  // namespace corvane::testing
