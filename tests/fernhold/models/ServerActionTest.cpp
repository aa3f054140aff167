/*
 * Checks decoding of server actions from a list page, the errors for faulty ones, and the test for
 * whether an action concerns a given server. A single well-formed action holds a volume and a
 * server among its resources, and the cases edit copies of it. Since the page wraps each action,
 * error paths begin with "actions[0]".
 */
#include "fernhold/models/ServerAction.h"
#include "fernhold/support/JsonWriter.h"

#include <gtest/gtest.h>

#include "ModelFixtures.h"

namespace fernhold {
namespace {

using testing::edited;
using testing::remove;
using testing::set;

// The finish time carries a fraction and an offset: 10:00:05.5 at +01:00 is 09:00:05.5 in UTC.
// That is earlier than the start, which decoding accepts because it does not compare the two.
nlohmann::json action() {
    return nlohmann::json::parse(R"({
        "id": 13,
        "command": "attach_volume",
        "status": "error",
        "progress": 100,
        "started": "2026-12-01T10:00:00Z",
        "finished": "2026-12-01T10:00:05.5+01:00",
        "resources": [{"id": 42, "type": "volume"}, {"id": 7, "type": "server"}],
        "error": {"code": "action_failed", "message": "Action failed"}
    })");
}

// Reads the action the same way a list response is read. A page without items would throw here
// rather than give a default action.
ServerAction decodeAction(const nlohmann::json& json) {
    auto items = testing::decodeItems<ServerAction>("actions", nlohmann::json::array({json}));
    return items.at(0);
}

TEST(ServerActionTest, DecodesAnActionWithExtraKeysIgnored) {
    // The helper for times takes whole seconds, so the half second of the finish time is added
    // separately. "progress" is in the JSON but has no counterpart here.
    ServerAction expected{
        13,
        "attach_volume",
        "error",
        testing::utc(2026, 12, 1, 10),
        testing::utc(2026, 12, 1, 9, 0, 5) + std::chrono::milliseconds(500),
        {{42, "volume"}, {7, "server"}},
        ServerAction::ActionError{"action_failed", "Action failed"},
    };
    EXPECT_EQ(decodeAction(action()), expected);
    EXPECT_EQ(std::hash<ServerAction>()(decodeAction(action())),
              std::hash<ServerAction>()(expected));
}

TEST(ServerActionTest, NullOrMissingOptionalsAreAbsent) {
    // Removes or nulls both optionals together; a finished action without an error and a running
    // one must both decode.
    for (const auto& edits : std::vector<std::vector<testing::Edit>>{
             {set("/finished", nullptr), set("/error", nullptr)},
             {remove("/finished"), remove("/error")}}) {
        ServerAction value = decodeAction(edited(action(), edits));
        EXPECT_FALSE(value.finished);
        EXPECT_FALSE(value.error);
    }
}

TEST(ServerActionTest, FailuresNameTheOffendingKey) {
    // Optional does not mean lenient: "finished" may be null, but the number 5 is a type error,
    // and an error object that is present needs its message. In the last row the null command is
    // reported as a "Missing value" before the absent status is reached.
    const std::vector<testing::FailureCase> cases = {
        {"no resources", {remove("/resources")}, "Missing member at \"actions[0].resources\""},
        {"error without message",
         {remove("/error/message")},
         "Missing member at \"actions[0].error.message\""},
        {"resource without type",
         {remove("/resources/1/type")},
         "Missing member at \"actions[0].resources[1].type\""},
        {"optional of the wrong type",
         {set("/finished", 5)},
         "Wrong type at \"actions[0].finished\""},
        {"unreadable start",
         {set("/started", "")},
         "Invalid value at \"actions[0].started\": Invalid date "},
        {"id as text", {set("/id", "13")}, "Wrong type at \"actions[0].id\""},
        {"command before status",
         {remove("/status"), set("/command", nullptr)},
         "Missing value at \"actions[0].command\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string description =
            testing::pageFailure<ServerAction>("actions", edited(action(), c.edits));
        EXPECT_EQ(description.rfind(c.expected, 0), 0u) << description;
    }
}

TEST(ServerActionTest, TargetsMatchesOnlyServerResourcesByNumber) {
    ServerAction value = decodeAction(action());
    // Of the three numbers only 7 belongs to a resource of type server. 42 is the volume in the
    // same list, and 13 is the number of the action itself.
    EXPECT_TRUE(value.targets(7));
    EXPECT_FALSE(value.targets(42));
    EXPECT_FALSE(value.targets(13));

    ServerAction empty =
        decodeAction(edited(action(), {set("/resources", nlohmann::json::array())}));
    EXPECT_TRUE(empty.resources.empty());
    // With no resources nothing can match, not even 0, which a default value might otherwise let
    // through.
    for (std::int64_t server : {0, 7, 42}) {
        EXPECT_FALSE(empty.targets(server));
    }

    // Resource 1 is the server with number 7. Its type is compared with case, so "Server" no
    // longer matches although the number does.
    ServerAction capitalised = decodeAction(edited(action(), {set("/resources/1/type", "Server")}));
    EXPECT_FALSE(capitalised.targets(7));
}

}  // namespace
}  // namespace fernhold
