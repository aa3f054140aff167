/*
 * Answers calendar questions by converting an instant to the zone's local time and doing the day
 * and month arithmetic there. Results that are instants again go back through toInstant, which
 * settles local times that a clock change skips or repeats. The only state is a pointer to a zone
 * of the time-zone database, so copying and comparing calendars touch just that pointer.
 */
#include "fernhold/support/Calendar.h"

#include <date/tz.h>

#include <stdexcept>

namespace fernhold {

namespace {

using LocalTime = date::local_time<std::chrono::microseconds>;

/// The instant of a local time. A time skipped by a clock change maps to the moment of the change,
/// a time that occurs twice to its first occurrence.
Instant toInstant(const date::time_zone* zone, LocalTime local) {
    auto info = zone->get_info(local);
    switch (info.result) {
        case date::local_info::unique:
        case date::local_info::ambiguous:
            // For an ambiguous time, first holds the offset in force before the change. 02:30 on
            // Berlin's autumn change day uses +2 h and gives 00:30 UTC, not 01:30.
            return Instant(local.time_since_epoch() - info.first.offset);
        case date::local_info::nonexistent:
            return Instant(info.second.begin.time_since_epoch());
    }
    return Instant(local.time_since_epoch() - info.first.offset);
}

}  // namespace

Calendar::Calendar() : zone_(date::locate_zone("UTC")) {}

Calendar::Calendar(std::string_view zoneName) {
    try {
        zone_ = date::locate_zone(zoneName);
    } catch (const std::exception&) {
        throw std::runtime_error("Unknown time zone " + std::string(zoneName));
    }
}

Calendar Calendar::current() {
    try {
        Calendar calendar;
        calendar.zone_ = date::current_zone();
        return calendar;
    } catch (const std::exception&) {
        return Calendar();
    }
}

std::string Calendar::zoneName() const {
    return std::string(zone_->name());
}

Calendar::TimeOfDay Calendar::timeOfDay(Instant instant) const {
    auto local = zone_->to_local(instant);
    auto sinceMidnight = local - date::floor<date::days>(local);
    // The floor goes down to the day's start even before 1970, so the remainder is never negative:
    // 30 minutes before the epoch gives 23:30.
    date::hh_mm_ss<std::chrono::microseconds> time(sinceMidnight);
    return {static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count())};
}

Instant Calendar::startOfDay(Instant instant) const {
    auto local = zone_->to_local(instant);
    // Where a clock change skips midnight, the day starts at the moment of the change.
    return toInstant(zone_, LocalTime(date::floor<date::days>(local)));
}

Instant Calendar::addingDays(Instant instant, int days) const {
    auto local = zone_->to_local(instant);
    // Days are added to the local time, not as 24-hour spans: noon plus one day stays noon across
    // a spring change, though only 23 hours pass.
    return toInstant(zone_, local + date::days(days));
}

Calendar::Interval Calendar::monthInterval(Instant instant) const {
    auto local = zone_->to_local(instant);
    date::year_month_day day(date::floor<date::days>(local));
    date::year_month first = day.year() / day.month();
    // Month arithmetic carries into the year, so December is followed by January of the next year.
    date::year_month next = first + date::months(1);
    auto start = LocalTime(date::local_days(first / 1));
    auto end = LocalTime(date::local_days(next / 1));
    return {toInstant(zone_, start), toInstant(zone_, end)};
}

}  // namespace fernhold
