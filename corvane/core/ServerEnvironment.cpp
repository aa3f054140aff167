/*
 * Converts server environments to and from text and works out which one a server shows. rawValue
 * and parseServerEnvironment are a pair for the stored form, while name and tag give display texts
 * that nothing here parses back. shownEnvironment puts an explicit choice first and turns to
 * environmentFromLabels only without one.
 */
#include "corvane/core/ServerEnvironment.h"

#include <algorithm>
#include <cctype>

namespace corvane {

namespace {

std::string lowered(std::string_view text) {
    std::string out(text);
    // tolower is undefined for negative values other than EOF, so each char goes through unsigned
    // char first.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

std::string_view rawValue(ServerEnvironment environment) {
    switch (environment) {
        case ServerEnvironment::none:
            return "none";
        case ServerEnvironment::production:
            return "production";
        case ServerEnvironment::staging:
            return "staging";
        case ServerEnvironment::development:
            return "development";
    }
    return "none";
}

// Matches the exact raw text: "production" parses, "Production" does not. The text "none" gives
// ServerEnvironment::none, which is different from an empty result.
std::optional<ServerEnvironment> parseServerEnvironment(std::string_view text) {
    for (auto environment : allServerEnvironments) {
        if (rawValue(environment) == text) {
            return environment;
        }
    }
    return std::nullopt;
}

std::string_view name(ServerEnvironment environment) {
    switch (environment) {
        case ServerEnvironment::none:
            return "None";
        case ServerEnvironment::production:
            return "Production";
        case ServerEnvironment::staging:
            return "Staging";
        case ServerEnvironment::development:
            return "Development";
    }
    return "None";
}

std::string_view tag(ServerEnvironment environment) {
    switch (environment) {
        case ServerEnvironment::none:
            return "";
        case ServerEnvironment::production:
            return "PROD";
        case ServerEnvironment::staging:
            return "STAGING";
        case ServerEnvironment::development:
            return "DEV";
    }
    return "";
}

std::optional<ServerEnvironment> environmentFromLabels(
    const std::map<std::string, std::string>& labels) {
    // The map iterates in key order, and the first matching key ends the search even if its value
    // is unknown. With ENV=qa and env=prod, "ENV" sorts first, "qa" is in no list, and the result
    // is empty although env names production.
    for (const auto& [key, value] : labels) {
        std::string k = lowered(key);
        if (k != "env" && k != "environment") {
            continue;
        }
        std::string v = lowered(value);
        if (v == "prod" || v == "production" || v == "prd" || v == "live") {
            return ServerEnvironment::production;
        }
        if (v == "stage" || v == "staging" || v == "stg") {
            return ServerEnvironment::staging;
        }
        if (v == "dev" || v == "development" || v == "test") {
            return ServerEnvironment::development;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

ServerEnvironment shownEnvironment(const std::map<std::string, std::string>& labels,
                                   std::optional<ServerEnvironment> choice) {
    // A chosen none counts as a choice, so it hides a label such as env=prod.
    if (choice) {
        return *choice;
    }
    return environmentFromLabels(labels).value_or(ServerEnvironment::none);
}

}  // namespace corvane
