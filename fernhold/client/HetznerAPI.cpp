/*
 * Ties each API to its text name, base address and host, and splits URLs. Hosts are derived from
 * the base addresses through splitURL(), so the allowed set follows the configured bases.
 * HetznerClient splits its finished URL with the same function before checking that set, so both
 * sides are cut alike.
 */
#include "fernhold/client/HetznerAPI.h"

#include "fernhold/FernholdConfig.h"
#include "fernhold/support/JsonReader.h"
#include "fernhold/support/JsonWriter.h"

namespace fernhold {

std::string_view rawValue(HetznerAPI api) {
    return api == HetznerAPI::cloud ? "cloud" : "hetzner";
}

std::optional<HetznerAPI> parseHetznerAPI(std::string_view text) {
    // Searching through rawValue() keeps reading and writing in step; the match is case-sensitive.
    for (HetznerAPI api : allHetznerAPIs) {
        if (rawValue(api) == text) {
            return api;
        }
    }
    return std::nullopt;
}

void fromJson(const JsonReader& reader, HetznerAPI& value) {
    value = reader.enumeration(parseHetznerAPI, "API");
}

void toJson(nlohmann::ordered_json& json, const HetznerAPI& value) {
    json = std::string(rawValue(value));
}

const std::string& baseURL(HetznerAPI api) {
    // Built once on first use, so the returned reference stays valid between calls.
    static const std::string cloud = config::cloudApiBase;
    static const std::string hetzner = config::hetznerApiBase;
    return api == HetznerAPI::cloud ? cloud : hetzner;
}

const std::string& host(HetznerAPI api) {
    static const std::string cloud = splitURL(baseURL(HetznerAPI::cloud)).value_or(URLParts{}).host;
    static const std::string hetzner =
        splitURL(baseURL(HetznerAPI::hetzner)).value_or(URLParts{}).host;
    return api == HetznerAPI::cloud ? cloud : hetzner;
}

const std::set<std::string>& allowedHosts() {
    static const std::set<std::string> hosts{host(HetznerAPI::cloud), host(HetznerAPI::hetzner)};
    return hosts;
}

std::optional<URLParts> splitURL(std::string_view url) {
    auto schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos || schemeEnd == 0) {
        return std::nullopt;
    }
    URLParts parts;
    parts.scheme = std::string(url.substr(0, schemeEnd));
    std::string_view rest = url.substr(schemeEnd + 3);
    auto pathStart = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, pathStart);
    if (authority.empty() || authority.find('@') != std::string_view::npos) {
        return std::nullopt;
    }
    auto colon = authority.rfind(':');
    // Colons inside a bracketed IPv6 address are not port separators, so such an authority stays
    // whole.
    if (colon != std::string_view::npos && authority.find(']') == std::string_view::npos) {
        parts.host = std::string(authority.substr(0, colon));
        parts.port = std::string(authority.substr(colon + 1));
    } else {
        parts.host = std::string(authority);
    }
    // No result has an empty host, so the empty entry an unsplittable base would put in
    // allowedHosts() matches nothing.
    if (parts.host.empty()) {
        return std::nullopt;
    }
    if (pathStart != std::string_view::npos) {
        std::string_view tail = rest.substr(pathStart);
        parts.path = std::string(tail.substr(0, tail.find_first_of("?#")));
    }
    return parts;
}

}  // namespace fernhold
