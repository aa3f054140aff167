#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "fernhold/client/HetznerAPI.h"

namespace fernhold {

/// What a token may do.
enum class TokenAccess { readOnly, readWrite };

inline constexpr std::array<TokenAccess, 2> allTokenAccesses{TokenAccess::readOnly,
                                                             TokenAccess::readWrite};

std::string_view rawValue(TokenAccess access);
std::optional<TokenAccess> parseTokenAccess(std::string_view text);
/// "Read only" or "Read & write".
std::string_view title(TokenAccess access);

/// The one write the token check sends: a PUT that can only fail.
struct WriteProbe {
    std::string path;

    /// 2^53 - 1: a number that no server or storage box has.
    static constexpr std::int64_t missingID = 9007199254740991;
    static const WriteProbe& cloud();
    static const WriteProbe& hetzner();
    /// Exactly the paths of cloud and hetzner.
    static const std::set<std::string>& allowedPaths();
    static const WriteProbe& forAPI(HetznerAPI api);

    friend bool operator==(const WriteProbe&, const WriteProbe&) = default;
};

}  // namespace fernhold
