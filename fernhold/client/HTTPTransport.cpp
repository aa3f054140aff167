/*
 * Compares header names, prints requests for diagnostics and sends a batch one by one. Lookup and
 * printing share one case-blind comparison, so a credential is masked however its field name is
 * capitalised.
 */
#include "fernhold/client/HTTPTransport.h"

#include <algorithm>
#include <cctype>

namespace fernhold {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // Sizes are compared first because std::equal reads as many characters of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::optional<std::string> headerValue(const HttpHeaders& headers, std::string_view name) {
    for (const auto& [field, value] : headers) {
        if (equalsIgnoringCase(field, name)) {
            return value;
        }
    }
    return std::nullopt;
}

std::string HttpRequest::redactedDescription() const {
    std::string out = (method.empty() ? std::string("GET") : method) + " " + url;
    HttpHeaders sorted = headers;
    // Sorts a copy, leaving the request's own field order alone; being stable, it keeps repeated
    // names in sequence.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [field, value] : sorted) {
        out += "\n" + field + ": ";
        out +=
            equalsIgnoringCase(field, "Authorization") ? std::string("Bearer <redacted>") : value;
    }
    return out;
}

std::vector<TransportOutcome> HTTPTransport::sendAll(const std::vector<HttpRequest>& requests) {
    std::vector<TransportOutcome> outcomes(requests.size());
    for (std::size_t i = 0; i < requests.size(); ++i) {
        try {
            outcomes[i].result = send(requests[i]);
        } catch (...) {
            // Catching everything confines a failure to its own slot, so later requests still go
            // out.
            outcomes[i].error = std::current_exception();
        }
    }
    return outcomes;
}

}  // namespace fernhold
