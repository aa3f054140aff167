/*
 * Decides whether an instant falls in a daily window, and stores that window as two integers in
 * JSON.
 */
#include "fernhold/engine/QuietHours.h"

#include "fernhold/support/Hashing.h"
#include "fernhold/support/JsonReader.h"
#include "fernhold/support/JsonWriter.h"

namespace fernhold {

bool QuietHours::contains(Instant instant, const Calendar& calendar) const {
    auto time = calendar.timeOfDay(instant);
    // Seconds are dropped, so 06:59:59 counts as minute 419.
    int minute = time.hour * 60 + time.minute;
    // A window from 1320 to 420 wraps: 23:00 (1380) passes the first test, 01:00 (60) the second,
    // and 07:00 (420) neither. Equal bounds skip this branch and match nothing below.
    if (endMinute < startMinute) {
        return minute >= startMinute || minute < endMinute;
    }
    return startMinute <= minute && minute < endMinute;
}

void toJson(nlohmann::ordered_json& json, const QuietHours& value) {
    json =
        nlohmann::ordered_json{{"startMinute", value.startMinute}, {"endMinute", value.endMinute}};
}

void fromJson(const JsonReader& reader, QuietHours& value) {
    value.startMinute = reader.get<int>("startMinute");
    value.endMinute = reader.get<int>("endMinute");
}

}  // namespace fernhold

std::size_t std::hash<fernhold::QuietHours>::operator()(
    const fernhold::QuietHours& value) const noexcept {
    return fernhold::hashing::hashFields(value.startMinute, value.endMinute);
}
