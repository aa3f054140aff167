/*
 * Checks that a hello answer decodes only with agent, version and proof all present as text: each
 * is removed from a copy of a valid object, then replaced by a number, and both changes must throw
 * DecodingError.
 */
#include <gtest/gtest.h>
#include "fernhold/agent/AgentHello.h"
#include "fernhold/support/JsonReader.h"

#include "AgentFixtures.h"
#include "fernhold/support/JsonWriter.h"

namespace fernhold {
namespace {

using testing::decodeWire;

TEST(AgentHelloTest, NeedsAgentVersionAndProof) {
    nlohmann::json json = {{"agent", "corvane-agent"}, {"version", "0.1.3"}, {"proof", "a1b2"}};
    EXPECT_EQ(decodeWire<AgentHello>(json), (AgentHello{"corvane-agent", "0.1.3", "a1b2"}));

    for (const char* key : {"agent", "version", "proof"}) {
        auto missing = json;
        missing.erase(key);
        EXPECT_THROW(decodeWire<AgentHello>(missing), DecodingError) << key;
        auto wrong = json;
        wrong[key] = 1;
        EXPECT_THROW(decodeWire<AgentHello>(wrong), DecodingError) << key;
    }
}

}  // namespace
}  // namespace fernhold
