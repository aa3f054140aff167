/*
 * Tests an API token on the I/O pool and masks the token in the resulting texts. check builds a
 * transport and a client for one run, lets TokenVerifier produce the verdict, and passes it
 * through withoutToken before the future delivers it. Exceptions on that path become a failed
 * verdict with a fixed text.
 */
#include "corvane/core/TokenChecker.h"

#include <QtConcurrent/QtConcurrentRun>

#include <utility>

#include "corvane/core/Blocking.h"
#include "fernhold/client/CurlTransport.h"
#include "fernhold/client/HetznerClient.h"
#include "fernhold/client/TokenVerifier.h"

namespace corvane {

namespace {

std::string tokenCheckerMasked(std::string text, const std::string& token) {
    // An empty search text matches at every position, so the loop below would insert masks without
    // end.
    if (token.empty()) {
        return text;
    }
    static const std::string mask = "•••";
    // The search resumes after the inserted mask, so a token that occurs within the mask is not
    // replaced again and again.
    for (std::size_t at = text.find(token); at != std::string::npos;
         at = text.find(token, at + mask.size())) {
        text.replace(at, token.size(), mask);
    }
    return text;
}

}  // namespace

TokenChecker::TokenChecker()
    : TokenChecker([] { return std::make_shared<fernhold::CurlTransport>(); }) {}

TokenChecker::TokenChecker(TransportFactory factory) : factory_(std::move(factory)) {}

fernhold::TokenCheck TokenChecker::withoutToken(const fernhold::TokenCheck& check,
                                                const std::string& token) {
    using Kind = fernhold::TokenCheck::Kind;
    switch (check.kind()) {
        case Kind::unexpected:
            return fernhold::TokenCheck::unexpected(check.status(),
                                                    tokenCheckerMasked(check.code(), token));
        case Kind::failed:
            return fernhold::TokenCheck::failed(tokenCheckerMasked(check.message(), token));
        // Other kinds pass unchanged; one that gains free text needs its own case above.
        default:
            return check;
    }
}

QFuture<fernhold::TokenCheck> TokenChecker::check(const std::string& token) const {
    // The job holds its own copies of the factory and the token, so it does not need this object
    // to stay alive. The factory is called on a pool thread.
    return QtConcurrent::run(&ioPool(), [factory = factory_, token] {
        try {
            // The client exists for this test only and is read-only: the write probe is a
            // request that cannot change anything.
            auto client = std::make_shared<fernhold::HetznerClient>(
                fernhold::HetznerAPI::cloud, token, fernhold::TokenAccess::readOnly, factory());
            return withoutToken(fernhold::TokenVerifier(client).verify(), token);
        } catch (...) {
            // The test itself never throws; a transport that cannot be made ends up here.
            return fernhold::TokenCheck::failed("the token test could not be started");
        }
    });
}

}  // namespace corvane
