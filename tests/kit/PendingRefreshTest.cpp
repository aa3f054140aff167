#include "corvane/kit/PendingRefresh.h"

#include <QCoreApplication>
#include <QVBoxLayout>
#include <QWidget>

#include <vector>

#include <gtest/gtest.h>

#include "support/Waiting.h"

namespace corvane {
namespace {

/// A source of changes, as a view's model is.
class ChangeSource final : public QObject {
    Q_OBJECT

public:
    void touch() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();
};

/// A view that counts its reads of `value` and keeps the last it read.
class CountingView final : public QWidget {
public:
    explicit CountingView(const int& value, QWidget* parent = nullptr)
        : QWidget(parent), value_(value) {}

    void read() {
        ++reads;
        shown = value_;
        visibleWhenRead.push_back(isVisible());
    }
    void scheduleRead() {
        pending.schedule(this, [this] {
            pending.done();
            read();
        });
    }

    int reads = 0;
    int shown = -1;
    std::vector<bool> visibleWhenRead;
    PendingRefresh pending;

private:
    const int& value_;
};

TEST(RefreshWhileShown, AHiddenViewReadsOnceWhenShownAndAShownOneAtEachChange) {
    ChangeSource source;
    int value = 1;
    CountingView view(value);
    refreshWhileShown(&view, &source, &ChangeSource::changed, [&view] { view.read(); });

    // Never shown yet: changes only mark it stale.
    value = 2;
    source.touch();
    value = 3;
    source.touch();
    testing::deliverPosted();
    EXPECT_EQ(view.reads, 0);

    view.show();
    EXPECT_EQ(view.reads, 1);
    EXPECT_EQ(view.shown, 3);

    // On screen, each change reads at once.
    value = 4;
    source.touch();
    EXPECT_EQ(view.reads, 2);
    EXPECT_EQ(view.shown, 4);

    // Showing again without a change in between reads nothing.
    view.hide();
    view.show();
    EXPECT_EQ(view.reads, 2);

    view.hide();
    value = 5;
    source.touch();
    source.touch();
    EXPECT_EQ(view.reads, 2);
    view.show();
    EXPECT_EQ(view.reads, 3);
    EXPECT_EQ(view.shown, 5);
}

TEST(RefreshWhileShown, AViewInAClosedWindowReadsWhenTheWindowOpensBeforeItIsPainted) {
    ChangeSource source;
    int value = 1;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* view = new CountingView(value, &window);
    layout->addWidget(view);
    refreshWhileShown(view, &source, &ChangeSource::changed, [view] { view->read(); });
    window.show();
    window.hide();

    value = 7;
    source.touch();
    EXPECT_EQ(view->reads, 0);
    window.show();
    ASSERT_EQ(view->reads, 1);
    EXPECT_EQ(view->shown, 7);
    EXPECT_TRUE(view->visibleWhenRead.back());
}

TEST(PendingRefresh, FoldsABurstOnScreenAndWaitsForTheShowingWhenHidden) {
    int value = 1;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* view = new CountingView(value, &window);
    layout->addWidget(view);
    window.show();

    // On screen: a burst reads once, at the next turn.
    value = 2;
    view->scheduleRead();
    view->scheduleRead();
    EXPECT_EQ(view->reads, 0);
    testing::deliverPosted();
    EXPECT_EQ(view->reads, 1);
    EXPECT_EQ(view->shown, 2);

    // A read that runs before the turn leaves the pending one nothing to do.
    view->scheduleRead();
    view->pending.done();
    testing::deliverPosted();
    EXPECT_EQ(view->reads, 1);

    // Closed: nothing is scheduled, and the opening reads the latest once.
    window.hide();
    value = 3;
    view->scheduleRead();
    value = 4;
    view->scheduleRead();
    testing::deliverPosted();
    EXPECT_EQ(view->reads, 1);
    window.show();
    EXPECT_EQ(view->reads, 2);
    EXPECT_EQ(view->shown, 4);
    EXPECT_TRUE(view->visibleWhenRead.back());
    testing::deliverPosted();
    EXPECT_EQ(view->reads, 2);

    // A read made by other means while closed leaves nothing stale for the opening.
    window.hide();
    view->scheduleRead();
    view->pending.done();
    window.show();
    EXPECT_EQ(view->reads, 2);
}

}  // namespace
}  // namespace corvane

#include "PendingRefreshTest.moc"
