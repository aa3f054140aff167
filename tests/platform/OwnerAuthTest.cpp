/*
 * Checks that an owner password check separates three outcomes: accepted, refused, and unable to
 * check. PAM status codes are mapped directly through answerFor, while the other tests go through
 * a missing service, the machine's own PAM stack and a check that throws. The last two run through
 * verifyOwner, which hands back a future that the test awaits before reading the answer.
 */
#include "corvane/platform/OwnerAuth.h"

#include <security/pam_appl.h>

#include <gtest/gtest.h>

#include "support/core/Fakes.h"

namespace corvane {
namespace {

using Kind = OwnerAuthAnswer::Kind;

TEST(OwnerAuthTest, PamStatusesMapToAnswers) {
    struct Case {
        int status;
        Kind kind;
    };
    const Case cases[] = {
        {PAM_SUCCESS, Kind::accepted},
        {PAM_AUTH_ERR, Kind::refused},
        {PAM_MAXTRIES, Kind::refused},
        {PAM_CRED_INSUFFICIENT, Kind::refused},
        // Failures of the system itself must never read as a wrong password, nor as success.
        {PAM_AUTHINFO_UNAVAIL, Kind::unavailable},
        {PAM_USER_UNKNOWN, Kind::unavailable},
        {PAM_SYSTEM_ERR, Kind::unavailable},
        {PAM_ABORT, Kind::unavailable},
        {PAM_CONV_ERR, Kind::unavailable},
        {PAM_BUF_ERR, Kind::unavailable},
    };
    for (const Case& c : cases) {
        // The detail text is compared just for unavailable answers, where it must come back
        // unchanged as the reason.
        OwnerAuthAnswer answer = PamOwnerAuth::answerFor(c.status, QStringLiteral("detail"));
        EXPECT_EQ(answer.kind, c.kind) << "status " << c.status;
        if (c.kind == Kind::unavailable) {
            EXPECT_EQ(answer.reason, QStringLiteral("detail"));
        }
    }
    // With no detail to pass on, an unavailable answer must still carry some reason text.
    EXPECT_FALSE(PamOwnerAuth::answerFor(PAM_SYSTEM_ERR, {}).reason.isEmpty());
}

TEST(OwnerAuthTest, MissingServiceCannotCheck) {
    PamOwnerAuth auth(QStringLiteral("corvane-no-such-service"));
    OwnerAuthAnswer answer = auth.check(QStringLiteral("anything"));
    EXPECT_EQ(answer.kind, Kind::unavailable);
    // The reason names the service, so whoever reads it can tell which PAM configuration is
    // absent.
    EXPECT_TRUE(answer.reason.contains(QStringLiteral("corvane-no-such-service")));
}

TEST(OwnerAuthTest, ServiceNamesThatArePathsAreRefused) {
    // The name must be a plain file name: an empty string, a dot entry or anything with a slash is
    // refused, even where the path leads to an existing file.
    for (const char* name : {"", ".", "..", "../etc/pam.d/login", "/etc/pam.d/login"}) {
        EXPECT_FALSE(pamServiceExists(QString::fromLatin1(name))) << name;
    }
}

TEST(OwnerAuthTest, WrongPasswordIsNeverAccepted) {
    // Whatever this machine's PAM stack is, a made-up password must not pass; without a usable
    // stack the answer is "unavailable", never a success.
    auto auth = makeSystemOwnerAuth();
    auto future = verifyOwner(auth, QStringLiteral("corvane-certainly-not-the-password-\x01"));
    // The wait is longer than the default because a PAM stack may delay its answer after a failed
    // password.
    ASSERT_TRUE(testing::await(future, std::chrono::seconds(30)));
    EXPECT_NE(future.result().kind, Kind::accepted);
}

class ThrowingAuth final : public OwnerAuth {
public:
    OwnerAuthAnswer check(const QString&) override { throw std::runtime_error("module crashed"); }
};

TEST(OwnerAuthTest, AThrowingCheckCannotCheck) {
    // The exception must not escape through the future: its text becomes the reason of an
    // unavailable answer.
    auto future = verifyOwner(std::make_shared<ThrowingAuth>(), QStringLiteral("x"));
    ASSERT_TRUE(testing::await(future));
    EXPECT_EQ(future.result(),
              (OwnerAuthAnswer{Kind::unavailable, QStringLiteral("module crashed")}));
}

}  // namespace
}  // namespace corvane
