/*
 * Decodes a volume from JSON and compares it with a whole expected value, then varies the fixture
 * to separate members that may be absent from those that must be present. Failure cases edit a new
 * copy of the fixture and check which key the error names.
 */
#include "fernhold/models/Volume.h"
#include "fernhold/support/JsonWriter.h"

#include <gtest/gtest.h>

#include "ModelFixtures.h"

namespace fernhold {
namespace {

using testing::edited;
using testing::remove;
using testing::set;

nlohmann::json volume() {
    return nlohmann::json::parse(R"({
        "id": 7001,
        "name": "data",
        "created": "2025-01-02T03:04:05+00:00",
        "server": 42,
        "location": {"id": 1, "name": "fsn1", "description": "Falkenstein DC Park 1",
                     "country": "DE", "city": "Falkenstein", "network_zone": "eu-central"},
        "size": 10,
        "linux_device": "/dev/disk/by-id/scsi-0HC_Volume_7001",
        "protection": {"delete": false},
        "labels": {"backup": "daily"},
        "status": "available",
        "format": "ext4"
    })");
}

Volume decodeVolume(const nlohmann::json& json) {
    return testing::decodeItems<Volume>("volumes", nlohmann::json::array({json})).at(0);
}

TEST(VolumeTest, DecodesAVolume) {
    // The location lists city before country, the reverse of the JSON, since aggregate
    // initialisation follows the order of the struct's members. The fixture's linux_device,
    // protection and network_zone have no counterpart here, so extra members do not disturb
    // decoding.
    Volume expected{7001,
                    "data",
                    testing::utc(2025, 1, 2, 3, 4, 5),
                    42,
                    {1, "fsn1", "Falkenstein DC Park 1", "Falkenstein", "DE"},
                    10.0,
                    "available",
                    "ext4",
                    {{"backup", "daily"}}};
    EXPECT_EQ(decodeVolume(volume()), expected);
}

TEST(VolumeTest, DetachedAndUnformattedVolumesHaveAbsentFields) {
    // A null server and a missing format both come out as absent: the two spellings of "no value"
    // are tried on one volume.
    Volume detached = decodeVolume(edited(volume(), {set("/server", nullptr), remove("/format")}));
    EXPECT_FALSE(detached.server);
    EXPECT_FALSE(detached.format);
    Volume unlabelled = decodeVolume(edited(volume(), {set("/labels", nlohmann::json::object())}));
    EXPECT_TRUE(unlabelled.labels.empty());
    EXPECT_NE(unlabelled, decodeVolume(volume()));
}

TEST(VolumeTest, FailuresNameTheOffendingKey) {
    // The server may be null, yet text in its place is still an error. In the last case both the
    // date and the location are broken, and the date is reported, so created must be decoded
    // first.
    const std::vector<testing::FailureCase> cases = {
        {"no labels", {remove("/labels")}, "Missing member at \"volumes[0].labels\""},
        {"size as text", {set("/size", "10")}, "Wrong type at \"volumes[0].size\""},
        {"server of the wrong type", {set("/server", "42")}, "Wrong type at \"volumes[0].server\""},
        {"location without country",
         {remove("/location/country")},
         "Missing member at \"volumes[0].location.country\""},
        {"status null", {set("/status", nullptr)}, "Missing value at \"volumes[0].status\""},
        {"created before location",
         {remove("/location"), set("/created", "now")},
         "Invalid value at \"volumes[0].created\": Invalid date now"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string description =
            testing::pageFailure<Volume>("volumes", edited(volume(), c.edits));
        EXPECT_EQ(description.rfind(c.expected, 0), 0u) << description;
    }
}

}  // namespace
}  // namespace fernhold
