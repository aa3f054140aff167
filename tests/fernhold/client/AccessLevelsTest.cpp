/*
 * Pins the exact strings that decide what a token may do: the words and paths of power actions,
 * the rule that admits such a path, and the paths used to probe for write access. Paths built by
 * path() must pass allowsPowerActionPath, so builder and rule have to change together.
 */
#include <gtest/gtest.h>

#include "fernhold/client/PowerAction.h"
#include "fernhold/client/TokenAccess.h"

namespace fernhold {
namespace {

TEST(PowerActionTest, PathsUseTheRawValues) {
    EXPECT_EQ(path(PowerAction::reboot, 42), "/servers/42/actions/reboot");
    EXPECT_EQ(path(PowerAction::start, 42), "/servers/42/actions/poweron");
    EXPECT_EQ(parsePowerAction("poweroff"), PowerAction::powerOff);
    // Parsing goes by the raw value and not the enumerator's name: start is written "poweron", so
    // "start" is unknown.
    EXPECT_EQ(parsePowerAction("start"), std::nullopt);
    for (PowerAction action : allPowerActions) {
        EXPECT_TRUE(allowsPowerActionPath(path(action, -7))) << rawValue(action);
        EXPECT_EQ(parsePowerAction(rawValue(action)), action);
    }
}

// Empty segments are ignored, so leading, doubled and trailing slashes do not matter. What remains
// must be exactly four segments, matched with their case, with a signed 64-bit id as the second:
// 9223372036854775807 is the largest that fits, and one more is refused.
TEST(PowerActionTest, PathRule) {
    struct Case {
        const char* path;
        bool allowed;
    };
    const Case cases[] = {
        {"/servers/42/actions/poweron", true},
        {"servers/42/actions/reboot", true},
        {"/servers/42/actions/reboot/", true},
        {"//servers//42/actions//reboot", true},
        {"/servers/+42/actions/reset", true},
        {"/servers/-42/actions/reset", true},
        {"/servers/9223372036854775807/actions/reset", true},
        {"/servers/9223372036854775808/actions/reset", false},
        {"/servers/42/actions/start", false},
        {"/servers/42/actions/reboot/extra", false},
        {"/servers/abc/actions/reboot", false},
        {"/servers/4 2/actions/reboot", false},
        {"/Servers/42/actions/reboot", false},
        {"/servers/42/actions/Reboot", false},
        {"/servers/42/action/reboot", false},
        {"/servers/42", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(allowsPowerActionPath(c.path), c.allowed) << c.path;
    }
}

TEST(TokenAccessTest, RawValuesTitlesAndProbes) {
    EXPECT_EQ(parseTokenAccess("readWrite"), TokenAccess::readWrite);
    EXPECT_EQ(parseTokenAccess("ReadWrite"), std::nullopt);
    EXPECT_EQ(title(TokenAccess::readOnly), "Read only");
    EXPECT_EQ(title(TokenAccess::readWrite), "Read & write");
    EXPECT_EQ(WriteProbe::cloud().path, "/servers/9007199254740991");
    EXPECT_EQ(WriteProbe::forAPI(HetznerAPI::hetzner).path, "/storage_boxes/9007199254740991");
    // The allowed set must hold the two probe paths and nothing else, so a new probe has to be
    // added here as well.
    EXPECT_EQ(
        WriteProbe::allowedPaths(),
        (std::set<std::string>{"/servers/9007199254740991", "/storage_boxes/9007199254740991"}));
}

}  // namespace
}  // namespace fernhold
