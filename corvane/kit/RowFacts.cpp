/*
 * Turns server and alert data into the colours and short texts that views show, with a defined
 * result for a missing alert, missing metrics or an empty series.
 */
#include "corvane/kit/RowFacts.h"

#include <string>

#include "corvane/kit/Format.h"

namespace corvane {

using fernhold::ServerStatus;

ThemeColor severityColor(fernhold::Severity severity) {
    switch (severity) {
        case fernhold::Severity::info:
            return ThemeColor::info;
        case fernhold::Severity::warning:
            return ThemeColor::orange;
        case fernhold::Severity::critical:
            return ThemeColor::red;
    }
    // Reached only by a value outside the enumerators.
    return ThemeColor::info;
}

namespace rowfacts {

ThemeColor statusColor(ServerStatus status, const fernhold::FiringAlert* alert) {
    // An alert outranks the status: a stopped server with a critical alert shows red, not the off
    // colour.
    if (alert != nullptr) {
        return severityColor(alert->severity);
    }
    switch (status) {
        case ServerStatus::off:
            return ThemeColor::off;
        case ServerStatus::running:
            return ThemeColor::green;
        default:
            return ThemeColor::orange;
    }
}

QString capitalizedStatus(ServerStatus status) {
    QString raw = QString::fromUtf8(fernhold::rawValue(status));
    // An empty text has no first letter to change.
    if (!raw.isEmpty()) {
        raw[0] = raw[0].toUpper();
    }
    return raw;
}

std::optional<double> lastValue(const fernhold::ServerMetrics* metrics, std::string_view series) {
    if (metrics == nullptr) {
        return std::nullopt;
    }
    auto found = metrics->series.find(std::string(series));
    if (found == metrics->series.end() || found->second.empty()) {
        return std::nullopt;
    }
    // Takes the last point as the newest, so the series must be ordered oldest first.
    return found->second.back().value;
}

QString typeAndPlace(const fernhold::Server& server) {
    return Format::joined(
        {QString::fromStdString(server.serverType.name).toUpper(), Format::place(server.location)});
}

QString percent(double value) {
    // Rounds to a whole number, so 56.6 gives "57%" and 99.7 gives "100%".
    return QString::asprintf("%.0f%%", value);
}

}  // namespace rowfacts

}  // namespace corvane
