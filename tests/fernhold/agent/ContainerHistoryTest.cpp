/*
 * Checks how a ContainerHistory is decoded from the agent's JSON, whose times are seconds since
 * 1970. Readings within a sample may be missing, but a fault in the structure or in a number's
 * type makes the whole history fail with DecodingError.
 */
#include <gtest/gtest.h>
#include "fernhold/agent/ContainerHistory.h"
#include "fernhold/support/JsonReader.h"

#include "AgentFixtures.h"
#include "fernhold/support/JsonWriter.h"

namespace fernhold {
namespace {

using testing::atSeconds;
using testing::decodeWire;

TEST(ContainerHistoryTest, DecodesSamplesWithOptionalReadings) {
    // A sample without readings keeps its place in the list, and a null reading decodes to the
    // same nullopt as a missing key.
    auto history = decodeWire<ContainerHistory>(nlohmann::json::parse(R"({
        "time": 1765700000, "step": 60,
        "samples": [{"t": 1765699880, "cpu": 12.5, "memory": 52428800},
                    {"t": 1765699940},
                    {"t": 1765700000, "cpu": null, "memory": null}]})"));
    EXPECT_EQ(history.time, atSeconds(1765700000));
    EXPECT_EQ(history.step, 60);
    EXPECT_EQ(history.samples, (std::vector<ContainerHistory::Sample>{
                                   {atSeconds(1765699880), 12.5, 52428800},
                                   {atSeconds(1765699940), std::nullopt, std::nullopt},
                                   {atSeconds(1765700000), std::nullopt, std::nullopt}}));
}

TEST(ContainerHistoryTest, StepAndSamplesAreRequired) {
    // In turn: no step, no samples, null samples, a sample without "t", and a fractional memory,
    // which must be whole although cpu may have a fraction. The innermost extra braces make
    // "samples" an array holding one object; without them it would be the object itself.
    const std::vector<nlohmann::json> broken = {
        {{"samples", nlohmann::json::array()}},
        {{"step", 60}},
        {{"step", 60}, {"samples", nullptr}},
        {{"step", 60}, {"samples", {{{"cpu", 1.0}}}}},
        {{"step", 60}, {"samples", {{{"t", 0}, {"memory", 1.5}}}}},
    };
    for (const auto& json : broken) {
        EXPECT_THROW(decodeWire<ContainerHistory>(json), DecodingError) << json;
    }
}

}  // namespace
}  // namespace fernhold
