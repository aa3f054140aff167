#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "corvane/core/Clock.h"
#include "corvane/core/DetailTarget.h"
#include "corvane/kit/PlainButton.h"
#include "corvane/kit/SymbolView.h"
#include "corvane/kit/Theme.h"
#include "corvane/kit/ThemedLabel.h"
#include "fernhold/models/RateLimit.h"
#include "fernhold/support/Instant.h"

class QHBoxLayout;
class QVariantAnimation;

namespace corvane {

class PanelModel;

/// The refresh state as text: "Not updating" while there is a problem, "Loading" before the
/// first update, else "Updated " and how long ago.
QString liveText(const std::optional<QString>& problem,
                 const std::optional<fernhold::Instant>& lastUpdated, fernhold::Instant now);

/// "API 42 / 3,600 /h" from the reading (requests used of the hourly limit, in the locale's
/// grouped integers); none without a reading.
std::optional<QString> apiText(const std::optional<fernhold::RateLimit>& reading);

/// The hover help of the API text, for the number of projects in view.
QString apiHelp(std::size_t projectsInView);

/// The refresh symbol: the warning variant in orange while there is a problem; it turns
/// steadily while a poll runs and winds back to 0 when polls end. The turning is the animation
/// "refreshSpin", which runs only while the symbol is shown and animations are on.
class RefreshIcon final : public QWidget {
    Q_OBJECT

public:
    explicit RefreshIcon(QWidget* parent = nullptr);

    void setProblem(bool problem);
    void setSpinning(bool spinning);
    bool problem() const { return problem_; }
    qreal angle() const;

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    /// The symbol shown ("refreshSymbol"): "exclamationmark.arrow.circlepath" or
    /// "arrow.clockwise".
    QString symbol() const;
    void follow();

    SymbolView* symbol_;
    QVariantAnimation* spin_;
    bool spinning_ = false;
    bool problem_ = false;
};

/// The warning above the list while a project in view has a problem: the text, wrapped, and a
/// "Retry" button. Object names: "problemBanner", its button "retryButton".
class ProblemBanner final : public QWidget {
    Q_OBJECT

public:
    explicit ProblemBanner(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;

Q_SIGNALS:
    void retry();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* text_;
    QAbstractButton* retry_;
};

/// The list page's header row: the project switcher, the compact-rows toggle (servers tab only)
/// and the refresh button with the live text. The live text is redrawn once a second, and only
/// while the header is on screen. Object names: "panelHeader"; its parts "switcher" (with its
/// "switcherIcon" and "switcherTitle"), "compactToggle", "refreshButton", "refreshIcon", the live
/// text "liveText" and its timer "liveTimer".
class PanelHeader final : public QWidget {
    Q_OBJECT

public:
    PanelHeader(PanelModel& model, std::shared_ptr<Clock> clock, QWidget* parent = nullptr);

    /// Shows the compact toggle on the servers tab only.
    void setTab(PanelTab tab);
    /// Re-reads the model.
    void refresh();

Q_SIGNALS:
    /// The switcher was clicked: the project menu is due.
    void switcherClicked();
    /// The switcher's frame in this header's coordinates changed.
    void switcherMoved(const QRect& frame);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// Redraws the live text for the clock's time.
    void tick();
    /// The compact toggle's symbol for the setting now.
    QString compactSymbol() const;
    PanelModel& model_;
    std::shared_ptr<Clock> clock_;
    PanelTab tab_ = PanelTab::servers;
    PlainButton* switcher_;
    SymbolView* switcherIcon_;
    ThemedLabel* switcherTitle_;
    PlainButton* compact_;
    SymbolView* compactIcon_;
    PlainButton* refresh_;
    RefreshIcon* icon_;
    QLabel* live_;
    QTimer* timer_;
};

}  // namespace corvane
