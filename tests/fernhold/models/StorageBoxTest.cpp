/*
 * Decodes a storage box from JSON and checks its fields, its fill-level arithmetic and the text of
 * decoding failures. One valid fixture feeds the decoding tests; the failure cases each apply
 * edits to a new copy of it, so the cause of an error is known. The arithmetic test skips JSON and
 * sets the two sizes on a box directly, which lets it use limits such as a negative capacity.
 */
#include "fernhold/models/StorageBox.h"
#include "fernhold/support/JsonWriter.h"

#include <gtest/gtest.h>

#include <limits>

#include "ModelFixtures.h"

namespace fernhold {
namespace {

using testing::edited;
using testing::remove;
using testing::set;

// The sizes fit together: the type holds 2^40 bytes, the box uses 2^38 of them, and data plus
// snapshots (270582939648 + 4294967296) equals that use. Changing one of them means changing the
// expected values below.
nlohmann::json storageBox() {
    return nlohmann::json::parse(R"({
        "id": 77,
        "username": "u77",
        "status": "active",
        "name": "archive",
        "storage_box_type": {
            "name": "bx11", "description": "BX11", "snapshot_limit": 10,
            "automatic_snapshot_limit": 10, "subaccounts_limit": 100,
            "size": 1099511627776,
            "prices": [{"location": "fsn1",
                        "price_hourly": {"net": "0.0051", "gross": "0.0061"},
                        "price_monthly": {"net": "3.2000", "gross": "3.8080"}}],
            "id": 3
        },
        "location": {"id": 1, "name": "fsn1", "description": "Falkenstein DC Park 1",
                     "country": "DE", "city": "Falkenstein"},
        "access_settings": {"ssh_enabled": true},
        "server": "u77.your-storagebox.de",
        "system": "FSN1-BX355",
        "stats": {"size": 274877906944, "size_data": 270582939648, "size_snapshots": 4294967296},
        "labels": {"team": "ops"},
        "protection": {"delete": false},
        "snapshot_plan": null,
        "created": "2025-06-07T08:09:10Z"
    })");
}

// The decoder works on a list, so the object is wrapped in a one-element array; at(0) throws if
// nothing was decoded.
StorageBox decodeBox(const nlohmann::json& json) {
    return testing::decodeItems<StorageBox>("storage_boxes", nlohmann::json::array({json})).at(0);
}

TEST(StorageBoxTest, DecodesAStorageBox) {
    StorageBox value = decodeBox(storageBox());
    EXPECT_EQ(value.id, 77);
    EXPECT_EQ(value.status, "active");
    EXPECT_EQ(value.created, testing::utc(2025, 6, 7, 8, 9, 10));
    EXPECT_EQ(value.storageBoxType.id, 3);
    EXPECT_EQ(value.capacity(), 1099511627776);
    EXPECT_EQ(value.stats, (StorageBox::Stats{274877906944, 270582939648, 4294967296}));
    EXPECT_EQ(value.labels, (std::map<std::string, std::string>{{"team", "ops"}}));
    // 274877906944 / 1099511627776 is exactly one quarter, which leaves three quarters,
    // 824633720832 bytes, free.
    EXPECT_DOUBLE_EQ(value.usedFraction(), 0.25);
    EXPECT_EQ(value.freeBytes(), 824633720832);
}

TEST(StorageBoxTest, FillLevelAtItsBoundaries) {
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
    struct Case {
        std::int64_t capacity;
        std::int64_t used;
        double fraction;
        std::int64_t free;
    };
    // A capacity of zero or less gives 0 for both results, so nothing is divided by zero. Overuse
    // shows in the fraction (120 of 100 is 1.2) while free space stops at 0. With capacity max and
    // use -1, a plain subtraction would be max + 1 and overflow, so free space is held at max.
    const std::vector<Case> cases = {
        {400, 100, 0.25, 300},
        {0, 0, 0, 0},
        {0, 50, 0, 0},
        {-10, 5, 0, 0},
        {100, 120, 1.2, 0},
        {100, 100, 1, 0},
        {100, 0, 0, 100},
        {max, -1, -1.0 / static_cast<double>(max), max},
        {max, min, static_cast<double>(min) / static_cast<double>(max), max},
        {-1, max, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.used) + " of " + std::to_string(c.capacity));
        StorageBox box;
        box.storageBoxType.size = c.capacity;
        box.stats.size = c.used;
        EXPECT_EQ(box.capacity(), c.capacity);
        EXPECT_DOUBLE_EQ(box.usedFraction(), c.fraction);
        EXPECT_EQ(box.freeBytes(), c.free);
    }
}

TEST(StorageBoxTest, FailuresNameTheOffendingKey) {
    // The last case breaks two members at once; the error names the one inside the type, which
    // pins that the type is decoded before the stats.
    const std::vector<testing::FailureCase> cases = {
        {"no stats", {remove("/stats")}, "Missing member at \"storage_boxes[0].stats\""},
        {"stats without snapshot size",
         {remove("/stats/size_snapshots")},
         "Missing member at \"storage_boxes[0].stats.size_snapshots\""},
        {"no labels", {remove("/labels")}, "Missing member at \"storage_boxes[0].labels\""},
        {"type size as text",
         {set("/storage_box_type/size", "1 TB")},
         "Wrong type at \"storage_boxes[0].storage_box_type.size\""},
        {"type before stats",
         {remove("/stats"), remove("/storage_box_type/description")},
         "Missing member at \"storage_boxes[0].storage_box_type.description\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string description =
            testing::pageFailure<StorageBox>("storage_boxes", edited(storageBox(), c.edits));
        // Searching backwards from position 0 can match at the start alone, so this is a prefix
        // test and further detail may follow.
        EXPECT_EQ(description.rfind(c.expected, 0), 0u) << description;
    }
    // An empty labels object is valid, unlike the missing member above.
    EXPECT_TRUE(
        decodeBox(edited(storageBox(), {set("/labels", nlohmann::json::object())})).labels.empty());
}

}  // namespace
}  // namespace fernhold
