/*
 * Reads a storage box with its nested type and usage from JSON, hashes all three records, and
 * derives usage figures. The capacity comes from the box's type and the bytes in use from its
 * stats, so both must be filled before the derived figures mean anything.
 */
#include "fernhold/models/StorageBox.h"

#include "fernhold/support/JsonReader.h"
#include "fernhold/support/Saturating.h"

namespace fernhold {

double StorageBox::usedFraction() const {
    std::int64_t total = capacity();
    // A default-constructed box has capacity 0, so this also keeps the division below from
    // dividing by zero.
    if (total <= 0) {
        return 0;
    }
    // Both sides become doubles first, since integer division would drop the fraction: 750 of 1000
    // bytes gives 0.75, and 1200 of 1000 gives 1.2.
    return static_cast<double>(stats.size) / static_cast<double>(total);
}

std::int64_t StorageBox::freeBytes() const {
    return nonNegativeDifference(capacity(), stats.size);
}

std::size_t StorageBox::BoxType::hashValue() const {
    return hashing::hashFields(id, name, description, size, prices);
}

std::size_t StorageBox::Stats::hashValue() const {
    return hashing::hashFields(size, sizeData, sizeSnapshots);
}

std::size_t StorageBox::hashValue() const {
    // The nested type and stats are hashed through the std::hash specialisations that the header
    // declares for them.
    return hashing::hashFields(id, name, status, created, location, storageBoxType, stats, labels);
}

void fromJson(const JsonReader& reader, StorageBox::BoxType& value) {
    value.id = reader.get<std::int64_t>("id");
    value.name = reader.get<std::string>("name");
    value.description = reader.get<std::string>("description");
    value.size = reader.get<std::int64_t>("size");
    value.prices = reader.getArray<LocationPrice>("prices");
}

void fromJson(const JsonReader& reader, StorageBox::Stats& value) {
    value.size = reader.get<std::int64_t>("size");
    value.sizeData = reader.get<std::int64_t>("size_data");
    value.sizeSnapshots = reader.get<std::int64_t>("size_snapshots");
}

void fromJson(const JsonReader& reader, StorageBox& value) {
    value.id = reader.get<std::int64_t>("id");
    value.name = reader.get<std::string>("name");
    value.status = reader.get<std::string>("status");
    value.created = reader.get<Instant>("created");
    value.location = reader.get<Location>("location");
    value.storageBoxType = reader.get<StorageBox::BoxType>("storage_box_type");
    value.stats = reader.get<StorageBox::Stats>("stats");
    value.labels = reader.getMap<std::string>("labels");
}

}  // namespace fernhold
