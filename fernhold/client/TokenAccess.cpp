/*
 * Converts token access levels to and from text and supplies the write probe for each API. The
 * probes and the path set are function-local statics, built on first use and shared by reference
 * afterwards.
 */
#include "fernhold/client/TokenAccess.h"

namespace fernhold {

std::string_view rawValue(TokenAccess access) {
    return access == TokenAccess::readOnly ? "readOnly" : "readWrite";
}

std::optional<TokenAccess> parseTokenAccess(std::string_view text) {
    for (TokenAccess access : allTokenAccesses) {
        if (rawValue(access) == text) {
            return access;
        }
    }
    return std::nullopt;
}

std::string_view title(TokenAccess access) {
    return access == TokenAccess::readOnly ? "Read only" : "Read & write";
}

// The resulting path is "/servers/9007199254740991".
const WriteProbe& WriteProbe::cloud() {
    static const WriteProbe probe{"/servers/" + std::to_string(missingID)};
    return probe;
}

const WriteProbe& WriteProbe::hetzner() {
    static const WriteProbe probe{"/storage_boxes/" + std::to_string(missingID)};
    return probe;
}

// Built from the probes themselves, so the set cannot drift from the paths that forAPI() selects.
const std::set<std::string>& WriteProbe::allowedPaths() {
    static const std::set<std::string> paths{cloud().path, hetzner().path};
    return paths;
}

const WriteProbe& WriteProbe::forAPI(HetznerAPI api) {
    return api == HetznerAPI::cloud ? cloud() : hetzner();
}

}  // namespace fernhold
