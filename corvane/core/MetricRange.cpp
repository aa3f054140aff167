#include "corvane/core/MetricRange.h"

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fernhold/support/JsonReader.h"

namespace corvane {

namespace {

/// One piece of a QLocale date-time pattern: a run of one pattern letter ("MMMM", "d"), a quoted
/// literal with its quotes, or a single other character.
struct PatternToken {
    QString text;
    QChar letter;  ///< the pattern letter of a run; null for literals
};

bool isPatternLetter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

std::vector<PatternToken> tokenize(const QString& pattern) {
    std::vector<PatternToken> tokens;
    qsizetype i = 0;
    while (i < pattern.size()) {
        QChar c = pattern.at(i);
        qsizetype j = i + 1;
        if (c == QLatin1Char('\'')) {
            // A quoted literal runs to the next single quote; '' inside it is a quote.
            while (j < pattern.size()) {
                if (pattern.at(j) == QLatin1Char('\'')) {
                    if (j + 1 < pattern.size() && pattern.at(j + 1) == QLatin1Char('\'')) {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
            tokens.push_back({pattern.mid(i, j - i), QChar()});
        } else if (isPatternLetter(c)) {
            while (j < pattern.size() && pattern.at(j) == c) {
                ++j;
            }
            tokens.push_back({pattern.mid(i, j - i), c});
        } else {
            tokens.push_back({QString(c), QChar()});
        }
        i = j;
    }
    return tokens;
}

/// A day of the month ("d", "dd") or a month ("M" to "MMMM"); weekday names ("ddd") are not.
bool isMonthOrDay(const PatternToken& token) {
    if (token.letter == QLatin1Char('M')) {
        return true;
    }
    return token.letter == QLatin1Char('d') && token.text.size() <= 2;
}

/// The locale's month-and-day pattern: the stretch of its long date pattern from the first to the
/// last month or day field, with the month abbreviated and the day without padding ("MMM d" in
/// en_US, "d. MMM" in de_DE) and the letters that close it. A locale that writes its months as
/// numbers keeps them numeric.
QString monthDayPattern(const QLocale& locale) {
    std::vector<PatternToken> tokens = tokenize(locale.dateFormat(QLocale::LongFormat));
    auto first = std::find_if(tokens.begin(), tokens.end(), isMonthOrDay);
    auto last = std::find_if(tokens.rbegin(), tokens.rend(), isMonthOrDay);
    if (first == tokens.end() || first == last.base()) {
        return QStringLiteral("MMM d");
    }
    // Keep the letters that close the last field ("日" in ja_JP, "일" in ko_KR).
    auto end = last.base();
    while (end != tokens.end() && end->letter.isNull() && end->text.size() == 1 &&
           end->text.at(0).isLetter()) {
        ++end;
    }
    QString out;
    bool sawMonth = false;
    bool sawDay = false;
    for (auto it = first; it != end; ++it) {
        if (it->letter == QLatin1Char('M')) {
            out += it->text.size() >= 3 ? QStringLiteral("MMM") : QStringLiteral("M");
            sawMonth = true;
        } else if (isMonthOrDay(*it)) {
            out += QStringLiteral("d");
            sawDay = true;
        } else {
            out += it->text;
        }
    }
    if (!sawMonth || !sawDay) {
        return QStringLiteral("MMM d");
    }
    return out;
}

/// The locale's clock time of hours and minutes, with its day-period marker where it uses one.
QString clockPattern(const QLocale& locale) {
    return locale.timeFormat(QLocale::ShortFormat);
}

/// The ranges longer than a day label their time axis with dates, the others with clock times.
bool labelsDates(MetricRange range) {
    switch (range) {
        case MetricRange::hour:
        case MetricRange::sixHours:
        case MetricRange::day:
            return false;
        case MetricRange::week:
        case MetricRange::month:
            return true;
    }
    return false;
}

}  // namespace

std::string_view rawValue(MetricRange range) {
    switch (range) {
        case MetricRange::hour:
            return "1h";
        case MetricRange::sixHours:
            return "6h";
        case MetricRange::day:
            return "24h";
        case MetricRange::week:
            return "7d";
        case MetricRange::month:
            return "30d";
    }
    return "1h";
}

std::optional<MetricRange> parseMetricRange(std::string_view text) {
    for (auto range : allMetricRanges) {
        if (rawValue(range) == text) {
            return range;
        }
    }
    return std::nullopt;
}

std::chrono::seconds window(MetricRange range) {
    using namespace std::chrono_literals;
    switch (range) {
        case MetricRange::hour:
            return 1h;
        case MetricRange::sixHours:
            return 6h;
        case MetricRange::day:
            return 24h;
        case MetricRange::week:
            return 7 * 24h;
        case MetricRange::month:
            return 30 * 24h;
    }
    return 1h;
}

QString axisFormat(MetricRange range, const QLocale& locale) {
    return labelsDates(range) ? monthDayPattern(locale) : clockPattern(locale);
}

QString hoverFormat(MetricRange range, const QLocale& locale) {
    if (labelsDates(range)) {
        return monthDayPattern(locale) + QStringLiteral(", ") + clockPattern(locale);
    }
    return clockPattern(locale);
}

void to_json(nlohmann::ordered_json& json, MetricRange range) {
    json = std::string(rawValue(range));
}

void fromJson(const fernhold::JsonReader& reader, MetricRange& range) {
    range = reader.enumeration(parseMetricRange, "metric range");
}

}  // namespace corvane
