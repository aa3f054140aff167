#include "corvane/kit/AppearancePalette.h"
#include "corvane/shell/panel/LockView.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPromise>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "corvane/core/Blocking.h"
#include "corvane/kit/Theme.h"
#include "support/core/FakeOwnerAuth.h"
#include "support/core/Fakes.h"
#include "support/ui/Parts.h"

namespace corvane {
namespace {

using testing::part;

using Kind = OwnerAuthAnswer::Kind;

/// The lock's owner as the panel sees it: checks through the owner check off the main thread and
/// clears `locked` only on an accepted answer. The answer reaches the page on a later turn of the
/// event loop even when the check is done before the page waits for it (a finished future's
/// continuation would otherwise run at once), so the page is always seen checking first.
struct Lock {
    std::shared_ptr<testing::FakeOwnerAuth> auth = std::make_shared<testing::FakeOwnerAuth>();
    bool locked = true;
    QObject context;

    LockView::Unlock unlock() {
        return [this](const QString& password) {
            auto promise = std::make_shared<QPromise<OwnerAuthAnswer>>();
            promise->start();
            thenOn(&context, verifyOwner(auth, password), [this, promise](OwnerAuthAnswer answer) {
                if (answer.kind == Kind::accepted) {
                    locked = false;
                }
                QTimer::singleShot(0, &context, [promise, answer] {
                    promise->addResult(answer);
                    promise->finish();
                });
            });
            return promise->future();
        };
    }
};

void type(LockView& view, const QString& password) {
    part<QLineEdit>(view, "passwordField")->setText(password);
}

bool waitForAnswer(LockView& view) {
    QSignalSpy spy(&view, &LockView::answered);
    return testing::spinUntil([&] { return spy.count() > 0; });
}

TEST(LockViewTest, AnswersDecideWhatThePageSays) {
    struct Case {
        const char* name;
        QString typed;
        std::optional<OwnerAuthAnswer> fixed;
        bool unlocked;
        QString message;
    };
    const Case cases[] = {
        {"right password", QStringLiteral("secret"), std::nullopt, true, QString()},
        {"wrong password", QStringLiteral("guess"), std::nullopt, false,
         QStringLiteral("Wrong password. Try again.")},
        {"cannot check", QStringLiteral("secret"),
         OwnerAuthAnswer{Kind::unavailable, QStringLiteral("No PAM service.")}, false,
         QStringLiteral("Your password cannot be checked, so Corvane stays locked: No PAM "
                        "service.")},
    };
    for (const Case& c : cases) {
        Lock lock;
        if (c.fixed) {
            lock.auth->answerAlways(*c.fixed);
        }
        LockView view(lock.unlock());
        type(view, c.typed);
        QSignalSpy spy(&view, &LockView::answered);
        QTest::mouseClick(part<QPushButton>(view, "unlockButton"), Qt::LeftButton);
        EXPECT_TRUE(view.checking()) << c.name;
        EXPECT_FALSE(part<QPushButton>(view, "unlockButton")->isEnabled()) << c.name;
        ASSERT_TRUE(testing::spinUntil([&] { return spy.count() > 0; })) << c.name;
        EXPECT_EQ(lock.auth->asked(), QStringList{c.typed}) << c.name;
        EXPECT_EQ(!lock.locked, c.unlocked) << c.name;
        EXPECT_EQ(view.message(), c.message) << c.name;
        EXPECT_TRUE(part<QLineEdit>(view, "passwordField")->text().isEmpty())
            << c.name << ": the field is cleared";
        EXPECT_TRUE(part<QPushButton>(view, "unlockButton")->isEnabled())
            << c.name << ": another try is possible";
    }
}

TEST(LockViewTest, ReturnStartsTheUnlockLikeTheButton) {
    Lock lock;
    LockView view(lock.unlock());
    type(view, QStringLiteral("guess"));
    QTest::keyClick(part<QLineEdit>(view, "passwordField"), Qt::Key_Return);
    ASSERT_TRUE(waitForAnswer(view));
    EXPECT_EQ(lock.auth->asked(), QStringList{QStringLiteral("guess")});

    type(view, QStringLiteral("secret"));
    QTest::keyClick(&view, Qt::Key_Enter);
    ASSERT_TRUE(waitForAnswer(view));
    EXPECT_FALSE(lock.locked);
    EXPECT_TRUE(view.message().isEmpty()) << "an accepted password clears the earlier complaint";
}

TEST(LockViewTest, AnEmptyFieldAsksNothingAndAttemptsDoNotOverlap) {
    Lock lock;
    LockView view(lock.unlock());
    view.attempt();
    QCoreApplication::processEvents();
    EXPECT_TRUE(lock.auth->asked().isEmpty());

    type(view, QStringLiteral("guess"));
    view.attempt();
    type(view, QStringLiteral("secret"));
    view.attempt();
    ASSERT_TRUE(waitForAnswer(view));
    EXPECT_EQ(lock.auth->asked(), QStringList{QStringLiteral("guess")});
    EXPECT_TRUE(lock.locked);
}

TEST(LockViewTest, UnlockIsALargeDefaultButtonFilledWithTheAccent) {
    Lock lock;
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        QApplication::setPalette(appearancePalette(appearance));
        LockView view(lock.unlock());
        view.resize(390, view.sizeHint().height());
        view.show();
        QCoreApplication::processEvents();
        QPushButton& button = *part<QPushButton>(view, "unlockButton");
        EXPECT_TRUE(button.isDefault());
        EXPECT_GE(button.height(), 28);
        EXPECT_GE(button.width(), 120);
        const QImage image = button.grab().toImage();
        // The fill away from the title and the rounded corners.
        const QColor fill = image.pixelColor(6, image.height() / 2);
        const QColor accent = Theme::accent(AccentUse::mark, ThemeColor::panel);
        EXPECT_NEAR(fill.red(), accent.red(), 3) << static_cast<int>(appearance);
        EXPECT_NEAR(fill.green(), accent.green(), 3);
        EXPECT_NEAR(fill.blue(), accent.blue(), 3);
    }
    QApplication::setPalette(QApplication::style()->standardPalette());
}

TEST(LockViewTest, TheHintWrapsCentredInANarrowPanel) {
    Lock lock;
    LockView view(lock.unlock());
    view.resize(200, 400);
    view.show();
    bool found = false;
    for (QLabel* label : view.findChildren<QLabel*>()) {
        if (label->text().startsWith(QStringLiteral("Unlock with your password"))) {
            found = true;
            EXPECT_TRUE(label->wordWrap());
            EXPECT_TRUE(label->alignment() & Qt::AlignHCenter);
            EXPECT_LE(label->width(), 200 - 48);
        }
    }
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace corvane
