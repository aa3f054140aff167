/*
 * Turns uptime buckets and timeline entries into the words and figures of a card, keeping no state
 * between calls. `bucketCount` sets how far back `label` reaches, while `percent`, `note` and
 * `summary` go by the size of the vector they get, so callers must build it with that same count
 * for the texts to agree. A bucket without a state is left out of the shares instead of counting
 * as downtime.
 */
#include "corvane/detail/UptimeTexts.h"

#include <QDateTime>

#include <algorithm>

#include "corvane/kit/Format.h"

namespace corvane::uptimetexts {

using fernhold::UptimeEntry;
using fernhold::UptimeSource;
using fernhold::UptimeState;

int bucketCount(UptimeSpan span) {
    return span == UptimeSpan::day ? 24 : 30;
}

QString rawValue(UptimeSpan span) {
    return span == UptimeSpan::day ? QStringLiteral("24h") : QStringLiteral("30d");
}

std::optional<QString> percent(const States& states) {
    int recorded = 0;
    int running = 0;
    for (const auto& state : states) {
        if (state) {
            ++recorded;
            running += *state == UptimeState::up || *state == UptimeState::alert ? 1 : 0;
        }
    }
    // Keeps the division below from dividing by zero, and keeps "nothing known" apart from a real
    // 0%.
    if (recorded == 0) {
        return std::nullopt;
    }
    // The exact ends are written without a decimal; the format below would give "0.0%" and
    // "100.0%".
    if (running == 0 || running == recorded) {
        return running == 0 ? QStringLiteral("0%") : QStringLiteral("100%");
    }
    // The cast comes before the division, which would otherwise drop the fraction: 23 of 24 gives
    // 95.8, not 0.
    const double share = static_cast<double>(running) / recorded * 100;
    return QString::asprintf("%.1f%%", share);
}

QString label(UptimeSpan span, int index, fernhold::Instant now) {
    const QDateTime local = Format::localDateTime(now);
    if (span == UptimeSpan::day) {
        // The last index is now and lower ones lie before it: for a day, index 23 gives 0 hours
        // and index 0 gives -23.
        const qint64 hours = static_cast<qint64>(index) - (bucketCount(span) - 1);
        return Format::shortTime(local.addSecs(hours * 3600).time());
    }
    // Calendar days are moved, not spans of 24 hours, so a clock change cannot skip or repeat a
    // date. Index 0 of 30 is 29 days back.
    return Format::monthDay(
        local.date().addDays(static_cast<qint64>(index) - (bucketCount(span) - 1)));
}

QString describe(const std::optional<UptimeEntry>& entry) {
    if (!entry) {
        return QStringLiteral("No data");
    }
    QString word;
    switch (entry->state) {
        case UptimeState::up:
            word = QStringLiteral("Running");
            break;
        case UptimeState::off:
            word = QStringLiteral("Stopped");
            break;
        case UptimeState::alert:
            word = QStringLiteral("Running with an alert");
            break;
        case UptimeState::down:
            word = QStringLiteral("Down");
            break;
    }
    switch (entry->source) {
        case UptimeSource::hetzner:
            return word + (entry->state == UptimeState::off ? QStringLiteral(" through Hetzner")
                                                            : QStringLiteral(", per Hetzner"));
        case UptimeSource::corvane:
            return word + QStringLiteral(", seen by Corvane");
        case UptimeSource::agent:
            // Minutes are told only when some are missing: 42 of 60 is spelled out, while 60 of 60
            // or no minutes at all falls through to the plain agent text.
            if (entry->minutes && entry->minutes->running < entry->minutes->expected) {
                return word + QStringLiteral(" · ran %1 of %2 min")
                                  .arg(entry->minutes->running)
                                  .arg(entry->minutes->expected);
            }
            return word + QStringLiteral(", from the agent");
    }
    return word;
}

QString note(const States& states, UptimeSpan span, bool hasAgent) {
    QString text;
    const auto present = std::count_if(states.begin(), states.end(),
                                       [](const auto& state) { return state.has_value(); });
    const auto total = static_cast<qsizetype>(states.size());
    // An empty vector gives 0 of 0 and so adds no sentence here.
    if (present < total) {
        text = QStringLiteral("%1 of %2 %3 have data. ")
                   .arg(present)
                   .arg(total)
                   .arg(span == UptimeSpan::day ? QStringLiteral("hours") : QStringLiteral("days"));
    }
    text += hasAgent ? QStringLiteral(
                           "From the agent on the server, which records every minute the server "
                           "runs.")
                     : QStringLiteral(
                           "From Hetzner's start and stop history and Corvane's own checks. A "
                           "crash inside the server is not visible to Hetzner; the Corvane agent "
                           "records it.");
    text += QStringLiteral(
        " Stops you made through Hetzner show in grey, and an orange mark means the server was "
        "running but had an alert. Hover the bars for details.");
    return text;
}

QString trackedSince(const fernhold::UptimeTimeline& timeline) {
    if (timeline.hours.empty()) {
        return QStringLiteral("No history yet");
    }
    // Takes the first element as the earliest, so `hours` must stay ordered by its key.
    const fernhold::Instant first = fernhold::hourStart(timeline.hours.begin()->first);
    return QStringLiteral("Tracked since ") + Format::monthDay(Format::localDateTime(first).date());
}

QString summary(const States& states) {
    int recorded = 0;
    int up = 0;
    for (const auto& state : states) {
        if (state) {
            ++recorded;
            // Unlike in `percent`, an alert does not count: 20 up, 3 alert and 1 off read "20 of
            // 24" here but 95.8% there.
            up += *state == UptimeState::up ? 1 : 0;
        }
    }
    if (recorded == 0) {
        return QStringLiteral("No history yet");
    }
    return QStringLiteral("Running in %1 of %2 recorded periods").arg(up).arg(recorded);
}

}  // namespace corvane::uptimetexts
