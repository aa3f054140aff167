/*
 * Runs the token sheet on its own, against an in-memory store and a fake transport, through
 * success, refusal by the server, keyring failure and cancelling. A submitted token is checked
 * over the transport first, and only a passed check reaches the save callback, which writes to the
 * project store. Checks finish asynchronously, so tests queue the replies, click, wait for the
 * sheet to settle and only then look at the message, the stored token and the finished signal.
 */
#include "corvane/settings/ReplaceTokenView.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "corvane/core/Keychain.h"
#include "corvane/core/Projects.h"
#include "settings/TokenSheetCases.h"
#include "support/core/Fakes.h"
#include "support/core/TokenChecks.h"
#include "support/ui/Parts.h"
#include "support/ui/Settle.h"

namespace corvane::testing {
namespace {

using fernhold::TokenAccess;
using fernhold::testing::FakeTransport;

// Holds one project with a read-only \"old-token\", the starting point that failed or cancelled
// replacements must leave untouched.
class ReplaceTokenViewTest : public ::testing::Test {
protected:
    void SetUp() override { id = resultOf(store.add("Shop", "old-token", TokenAccess::readOnly)); }

    std::unique_ptr<ReplaceTokenView> sheet() {
        // The callback stands in for the sheet's owner. It counts its calls before saving, so a
        // test can tell a save that was never tried from one that failed.
        auto view = std::make_unique<ReplaceTokenView>(
            *store.project(id), checker, [this](const std::string& token, TokenAccess access) {
                ++saves;
                return store.replaceToken(id, token, access);
            });
        view->resize(ReplaceTokenView::sheetWidth, view->sizeHint().height());
        view->show();
        return view;
    }
    static bool settle(ReplaceTokenView& view) {
        return spinUntil([&] { return !view.checking(); });
    }
    // at() throws when the entry is missing, so a token that vanished fails the test instead of
    // reading as an empty string.
    std::string storedToken() const {
        return secrets->items.at({std::string(Keychain::cloudTokenService), uuidText(id)});
    }
    TokenAccess access() const { return store.project(id)->access; }

    std::shared_ptr<MemoryDefaults> defaults = std::make_shared<MemoryDefaults>();
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    // Members are initialised in the order they are declared, so the defaults and secrets have to
    // stand above the store that is built from them.
    ProjectStore store{defaults, Keychain(secrets), nullptr, std::make_shared<ManualClock>()};
    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
    // The transport is fetched through a lambda and not copied here, which lets a test put a new
    // FakeTransport in its place before submitting.
    CheckToken checker = checkingThrough([this] { return transport; });
    QUuid id;
    int saves = 0;
};

TEST_F(ReplaceTokenViewTest, EveryOutcomeOfTheTokenTest) {
    for (const TokenSheetCase& row : tokenSheetCases()) {
        SCOPED_TRACE(row.name);
        // Undoes what the previous row may have saved. The new transport below likewise drops
        // replies an earlier row left unused.
        resultOf(store.replaceToken(id, "old-token", TokenAccess::readOnly));
        saves = 0;
        transport = std::make_shared<FakeTransport>();
        transport->enqueue(row.read);
        // The second reply is queued only for rows that get as far as the write probe.
        if (row.probe) {
            transport->enqueue(*row.probe);
        }
        auto view = sheet();
        QSignalSpy finished(view.get(), &ReplaceTokenView::finished);
        findPart<QLineEdit>(*view, "tokenField")->setText(QString::fromStdString(sheetToken));
        findPart<QPushButton>(*view, "submitButton")->click();
        ASSERT_TRUE(settle(*view));

        if (row.message) {
            EXPECT_EQ(sheetMessage(*view), QString::fromStdString(*row.message));
            // The message is shown on screen, so it may not repeat the token. The field, in
            // contrast, keeps it for another try.
            EXPECT_FALSE(sheetMessage(*view)->contains(QString::fromStdString(sheetToken)));
            EXPECT_EQ(saves, 0);
            EXPECT_EQ(storedToken(), "old-token");
            EXPECT_EQ(access(), TokenAccess::readOnly);
            EXPECT_EQ(finished.count(), 0);
            EXPECT_EQ(findPart<QLineEdit>(*view, "tokenField")->text(),
                      QString::fromStdString(sheetToken));
            EXPECT_TRUE(findPart<QPushButton>(*view, "submitButton")->isEnabled());
        } else {
            EXPECT_EQ(sheetMessage(*view), std::nullopt);
            EXPECT_EQ(storedToken(), sheetToken);
            EXPECT_EQ(access(), row.access);
            ASSERT_EQ(finished.count(), 1);
            // The signal's argument tells the owner whether a token was saved; here it was.
            EXPECT_EQ(finished.at(0).at(0).toBool(), true);
        }
    }
}

TEST_F(ReplaceTokenViewTest, AKeyringThatRefusesOrIsLockedKeepsTheOldTokenAndAccess) {
    forEachKeyringFailure(*secrets, transport, [&] {
        auto view = sheet();
        QSignalSpy finished(view.get(), &ReplaceTokenView::finished);
        findPart<QLineEdit>(*view, "tokenField")->setText(QStringLiteral("new-token"));
        findPart<QPushButton>(*view, "submitButton")->click();
        ASSERT_TRUE(settle(*view));

        // The keyring's failures all end in this one message, with the sheet still open and the
        // button ready for another try.
        EXPECT_EQ(sheetMessage(*view),
                  QStringLiteral("The token could not be saved to the keyring."));
        EXPECT_EQ(finished.count(), 0);
        EXPECT_TRUE(findPart<QPushButton>(*view, "submitButton")->isEnabled());
        secrets->unavailable = false;
        EXPECT_EQ(storedToken(), "old-token");
        EXPECT_EQ(access(), TokenAccess::readOnly);
    });
}

TEST_F(ReplaceTokenViewTest, TheMainButtonNeedsATokenAndTheTokenIsStoredTrimmed) {
    auto view = sheet();
    for (const char* blank : {"", "\n", " \t\r\n "}) {
        findPart<QLineEdit>(*view, "tokenField")->setText(QString::fromUtf8(blank));
        EXPECT_FALSE(findPart<QPushButton>(*view, "submitButton")->isEnabled());
        // Return must be blocked as well as the button, since the key could start a check without
        // a click.
        QTest::keyClick(view.get(), Qt::Key_Return);
        EXPECT_FALSE(view->checking());
    }
    EXPECT_EQ(transport->requestCount(), 0u);

    transport->enqueue(sheetServerList());
    transport->enqueue(sheetReply(404, "not_found"));
    findPart<QLineEdit>(*view, "tokenField")->setText(QStringLiteral("new-token\n"));
    EXPECT_TRUE(findPart<QPushButton>(*view, "submitButton")->isEnabled());
    QTest::keyClick(findPart<QLineEdit>(*view, "tokenField"), Qt::Key_Return);
    // Looked at before the event loop runs again, while the check is still under way; once it
    // settles this state is gone.
    EXPECT_EQ(findPart<QPushButton>(*view, "submitButton")->text(),
              QStringLiteral("Checking token…"));
    EXPECT_FALSE(findPart<QPushButton>(*view, "submitButton")->isEnabled());
    EXPECT_TRUE(findPart<QWidget>(*view, "spinner")->isVisible());
    ASSERT_TRUE(settle(*view));
    EXPECT_EQ(storedToken(), "new-token");
    EXPECT_EQ(access(), TokenAccess::readWrite);
}

TEST_F(ReplaceTokenViewTest, CancelDuringATestSavesNothingAndClosesOnce) {
    fernhold::testing::Gate network;
    network.close();
    // Requests are held at the gate, so cancelling is certain to happen during the check. The
    // method decides the reply: GET gets the server list, anything else the 404 that passes the
    // write probe.
    transport->setHandler([&network](const fernhold::HttpRequest& request) {
        network.pass();
        return request.method == "GET" ? sheetServerList() : sheetReply(404, "not_found");
    });
    auto view = sheet();
    QSignalSpy finished(view.get(), &ReplaceTokenView::finished);
    findPart<QLineEdit>(*view, "tokenField")->setText(QStringLiteral("new-token"));
    findPart<QPushButton>(*view, "submitButton")->click();
    ASSERT_TRUE(spinUntil([&] { return network.waiting() == 1; }));

    // Escape and the button both cancel, yet the sheet may report its end only once.
    QTest::keyClick(view.get(), Qt::Key_Escape);
    findPart<QPushButton>(*view, "cancelButton")->click();
    network.open();
    ASSERT_TRUE(spinUntil([&] { return transport->requestCount() == 2; }));
    // The check runs on to its second request even after the cancel. Waiting for both pools gives
    // a late save every chance to happen before it is ruled out, and keeps the local gate alive
    // until the workers are done with it.
    ASSERT_TRUE(waitUntilIdle({&ioPool(), &keyringPool()}));
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(storedToken(), "old-token");
    EXPECT_EQ(access(), TokenAccess::readOnly);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toBool(), false);
}

TEST_F(ReplaceTokenViewTest, TheTitleNamesTheProjectAsTyped) {
    store.update(id, [](Project& p) { p.name = "<b>Shop</b>"; });
    auto view = sheet();
    EXPECT_EQ(findPart<QLabel>(*view, "titleLabel")->text(),
              QStringLiteral("Replace the token for <b>Shop</b>"));
    // QLabel guesses the format by default and would render this name in bold, so plain text has
    // to be set explicitly.
    EXPECT_EQ(findPart<QLabel>(*view, "titleLabel")->textFormat(), Qt::PlainText);
    EXPECT_EQ(view->width(), 400);
}

// Keeps grabs of the sheet in light and dark to look at (CORVANE_GRAB_DIR).
TEST_F(ReplaceTokenViewTest, GrabsFollowTheAppearance) {
    // A failed check keeps the sheet open, so there is still something to grab afterwards.
    transport->enqueue(sheetReply(500, "server_error"));
    auto view = sheet();
    findPart<QLineEdit>(*view, "tokenField")->setText(QStringLiteral("token"));
    findPart<QPushButton>(*view, "submitButton")->click();
    ASSERT_TRUE(settle(*view));
    expectSheetFollowsAppearance(*view, ReplaceTokenView::sheetWidth,
                                 QStringLiteral("replace-token"));
}

}  // namespace
}  // namespace corvane::testing
