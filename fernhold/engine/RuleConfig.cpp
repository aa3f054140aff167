/*
 * Supplies the default alert rules and converts a rule to and from JSON. The writer leaves out an
 * absent secondary threshold and the reader accepts its absence, so a rule without one survives
 * the round trip.
 */
#include "fernhold/engine/RuleConfig.h"

#include "fernhold/support/Hashing.h"
#include "fernhold/support/JsonReader.h"
#include "fernhold/support/JsonWriter.h"

namespace fernhold {

const std::vector<RuleConfig>& RuleConfig::defaults() {
    // Values are positional, in the order kind, enabled, threshold, duration, secondaryThreshold,
    // delivery, so reordering the struct's fields would change their meaning. Thresholds do not
    // share a scale: sustainedCPU has 85 where memory has 0.9. The 600 on the memory row makes
    // RuleEngine::judge hold the alert until the level has been above for 600 seconds.
    static const std::vector<RuleConfig> rules{
        {RuleKind::serverDown, true, 2, 0, std::nullopt, Delivery::push},
        {RuleKind::sustainedCPU, true, 85, 600, std::nullopt, Delivery::push},
        {RuleKind::storageBox, true, 0.85, 0, 14, Delivery::push},
        {RuleKind::trafficQuota, true, 0.8, 0, std::nullopt, Delivery::banner},
        {RuleKind::diskIO, false, 3, 900, std::nullopt, Delivery::banner},
        {RuleKind::budget, true, 0, 0, std::nullopt, Delivery::banner},
        {RuleKind::unexpectedChange, true, 0, 0, std::nullopt, Delivery::push},
        {RuleKind::diskSpace, true, 0.9, 0, std::nullopt, Delivery::push},
        {RuleKind::memory, true, 0.9, 600, std::nullopt, Delivery::push},
        {RuleKind::container, true, 3, 0, std::nullopt, Delivery::push},
        {RuleKind::failedService, true, 0, 0, std::nullopt, Delivery::push},
        {RuleKind::rebootRequired, true, 0, 0, std::nullopt, Delivery::banner},
        {RuleKind::agentUnreachable, true, 3, 0, std::nullopt, Delivery::push},
    };
    // The reference stays valid after return because the vector is static.
    return rules;
}

void toJson(nlohmann::ordered_json& json, const RuleConfig& value) {
    json = nlohmann::ordered_json::object();
    json["kind"] = toJson(value.kind);
    json["enabled"] = value.enabled;
    json["threshold"] = value.threshold;
    json["duration"] = value.duration;
    // The key is omitted rather than written as null.
    if (value.secondaryThreshold) {
        json["secondaryThreshold"] = *value.secondaryThreshold;
    }
    json["delivery"] = toJson(value.delivery);
}

void fromJson(const JsonReader& reader, RuleConfig& value) {
    value.kind = reader.get<RuleKind>("kind");
    value.enabled = reader.get<bool>("enabled");
    value.threshold = reader.get<double>("threshold");
    value.duration = reader.get<double>("duration");
    value.secondaryThreshold = reader.getOptional<double>("secondaryThreshold");
    value.delivery = reader.get<Delivery>("delivery");
}

}  // namespace fernhold

std::size_t std::hash<fernhold::RuleConfig>::operator()(
    const fernhold::RuleConfig& value) const noexcept {
    // A field added to the struct joins the defaulted equality by itself but must be added here by
    // hand.
    return fernhold::hashing::hashFields(value.kind, value.enabled, value.threshold, value.duration,
                                         value.secondaryThreshold, value.delivery);
}
