#pragma once

#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "fernhold/support/JsonFwd.h"

namespace fernhold {

/// The provider's two API bases.
enum class HetznerAPI {
    cloud,    ///< every endpoint but storage boxes, the power action and the cloud write probe
    hetzner,  ///< the storage-box list and the storage-box write probe
};

inline constexpr std::array<HetznerAPI, 2> allHetznerAPIs{HetznerAPI::cloud, HetznerAPI::hetzner};

std::string_view rawValue(HetznerAPI api);
std::optional<HetznerAPI> parseHetznerAPI(std::string_view text);

/// Read and written as the raw text; any other text fails.
void fromJson(const JsonReader& reader, HetznerAPI& value);
void toJson(nlohmann::ordered_json& json, const HetznerAPI& value);

/// The base address of the API, "https://<host>/v1", set at build time.
const std::string& baseURL(HetznerAPI api);
/// The host of the base address.
const std::string& host(HetznerAPI api);
/// Exactly the hosts of the two bases; compared as exact text.
const std::set<std::string>& allowedHosts();

/// The parts of an absolute URL that the client needs. Absent when the text is not of the form
/// scheme "://" authority path.
struct URLParts {
    std::string scheme;
    std::string host;
    std::string port;  ///< empty when the URL names none
    std::string path;
};
std::optional<URLParts> splitURL(std::string_view url);

}  // namespace fernhold
