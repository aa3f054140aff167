/*
 * Converts between UTC instants and ISO 8601 text. Parsing moves one cursor strictly left to right
 * through date, time, optional fraction and zone, and gives no value at the first mismatch. Ranges
 * are checked only once the whole text has matched, and the zone offset is then taken off to reach
 * UTC. Formatting first checks that the year fits four digits, then splits the instant into a day
 * and a time of day.
 */
#include "fernhold/support/Iso8601.h"

#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace fernhold {

namespace {

struct Cursor {
    std::string_view text;
    std::size_t position = 0;

    bool atEnd() const { return position >= text.size(); }

    // Reads exactly count digits. On failure both position and out stay as they were, since they
    // are written only after every character has passed.
    bool digits(std::size_t count, int& out) {
        if (position + count > text.size()) {
            return false;
        }
        int value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            char c = text[position + i];
            if (c < '0' || c > '9') {
                return false;
            }
            value = value * 10 + (c - '0');
        }
        position += count;
        out = value;
        return true;
    }

    bool literal(char expected) {
        if (atEnd() || text[position] != expected) {
            return false;
        }
        ++position;
        return true;
    }

    bool peek(char expected) const { return !atEnd() && text[position] == expected; }
};

}  // namespace

std::optional<Instant> parseIso8601(std::string_view text) {
    using namespace std::chrono;
    Cursor cursor{text};
    int yearValue = 0;
    int monthValue = 0;
    int dayValue = 0;
    int hours = 0;
    int minutes = 0;
    int secondsValue = 0;
    if (!cursor.digits(4, yearValue) || !cursor.literal('-') || !cursor.digits(2, monthValue) ||
        !cursor.literal('-') || !cursor.digits(2, dayValue) || !cursor.literal('T') ||
        !cursor.digits(2, hours) || !cursor.literal(':') || !cursor.digits(2, minutes) ||
        !cursor.literal(':') || !cursor.digits(2, secondsValue)) {
        return std::nullopt;
    }
    std::int64_t micros = 0;
    if (cursor.literal('.')) {
        std::size_t fractionDigits = 0;
        // Weight of the next digit in microseconds: ".25" adds 2 * 100000 and 5 * 10000, giving
        // 250000. After six digits it reaches 0, so further digits are consumed but cut off, not
        // rounded.
        std::int64_t scale = 100000;
        while (!cursor.atEnd() && cursor.text[cursor.position] >= '0' &&
               cursor.text[cursor.position] <= '9') {
            micros += (cursor.text[cursor.position] - '0') * scale;
            scale /= 10;
            ++cursor.position;
            ++fractionDigits;
        }
        if (fractionDigits == 0) {
            return std::nullopt;
        }
    }
    int offsetSeconds = 0;
    if (cursor.literal('Z')) {
        // UTC
    } else if (cursor.peek('+') || cursor.peek('-')) {
        int sign = cursor.text[cursor.position] == '-' ? -1 : 1;
        ++cursor.position;
        int offsetHours = 0;
        int offsetMinutes = 0;
        if (!cursor.digits(2, offsetHours) || !cursor.literal(':') ||
            !cursor.digits(2, offsetMinutes) || offsetHours > 23 || offsetMinutes > 59) {
            return std::nullopt;
        }
        // Positive when local time is ahead of UTC, hence subtracted below: "12:00:00+02:00" gives
        // 7200 and becomes 10:00 UTC.
        offsetSeconds = sign * (offsetHours * 3600 + offsetMinutes * 60);
    } else {
        return std::nullopt;
    }
    // The zone must end the text; even a trailing space is refused.
    if (!cursor.atEnd()) {
        return std::nullopt;
    }
    year_month_day date{year{yearValue}, month{static_cast<unsigned>(monthValue)},
                        day{static_cast<unsigned>(dayValue)}};
    // ok() knows month lengths and leap years, so February 30 fails here. Hour 24 and a leap
    // second written as 60 are refused too.
    if (!date.ok() || hours > 23 || minutes > 59 || secondsValue > 59) {
        return std::nullopt;
    }
    // The offset can carry the result out of the four-digit years: "0000-01-01T00:00:00+01:00"
    // parses, yet lies in the year before 0000 and cannot be formatted.
    auto result = sys_days(date) + std::chrono::hours(hours) + std::chrono::minutes(minutes) +
                  std::chrono::seconds(secondsValue) - std::chrono::seconds(offsetSeconds);
    return Instant(duration_cast<microseconds>(result.time_since_epoch()) + microseconds(micros));
}

bool hasIso8601Text(Instant instant) {
    using namespace std::chrono;
    // The text form has four digits of year and no sign; parseIso8601 reads nothing else.
    // Compared as instants: a calendar year holds no more than 32767, far short of an Instant.
    constexpr sys_days first = year{0} / January / 1;
    constexpr sys_days pastLast = year{10000} / January / 1;
    return instant >= first && instant < pastLast;
}

std::string formatIso8601(Instant instant) {
    using namespace std::chrono;
    if (!hasIso8601Text(instant)) {
        throw std::out_of_range("An instant outside the years 0000 to 9999 has no ISO 8601 text");
    }
    // floor, unlike duration_cast, rounds down before 1970 as well: half a second before the epoch
    // becomes 23:59:59 on 1969-12-31, and the time of day is never negative.
    auto secondsPoint = floor<seconds>(instant);
    auto dayPoint = floor<days>(secondsPoint);
    year_month_day date{dayPoint};
    hh_mm_ss<seconds> time{secondsPoint - dayPoint};
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02dZ", int(date.year()),
                  unsigned(date.month()), unsigned(date.day()), int(time.hours().count()),
                  int(time.minutes().count()), int(time.seconds().count()));
    return buffer;
}

}  // namespace fernhold
