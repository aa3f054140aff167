#pragma once

// The words of the General page's request estimate that carry its figures, as the page writes
// them, for the tests that look for them in the footer.

#include <QString>

namespace corvane::testing {

/// "With 4 servers, that is about 396 of the 3,600 requests": the servers of the largest project
/// (one "server", any other number "servers") and the requests an hour.
inline QString estimateSentence(int servers, long long requests) {
    return QStringLiteral("With %1 %2, that is about %3 of the 3,600 requests")
        .arg(servers)
        .arg(servers == 1 ? QStringLiteral("server") : QStringLiteral("servers"))
        .arg(requests);
}

}  // namespace corvane::testing
