#pragma once

#include <QString>
#include <QUuid>
#include <QWidget>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "corvane/core/Project.h"
#include "corvane/core/ProjectData.h"
#include "corvane/kit/SliceSize.h"
#include "corvane/shell/costs/CostsPages.h"
#include "corvane/shell/costs/CostsRow.h"
#include "corvane/shell/costs/CostsSource.h"
#include "corvane/shell/costs/CostsSummary.h"
#include "fernhold/engine/CostReport.h"
#include "fernhold/support/Decimal.h"
#include "fernhold/support/Instant.h"

class QLabel;
class QVBoxLayout;

namespace corvane {

class BackBar;
class CostsModel;
class CostsRowView;
class CostsHeader;
class CostsPlaceholder;
class EmptyLine;
class CostsIdleNote;
class SectionCaption;

/// The costs tab of the panel: what this month has cost so far, what the month will cost, how
/// that compares with the budget, by project or by resource, with the idle resources that still
/// cost money and how the estimate is made. It owns no data: bound to a CostsModel it shows the
/// core's state, and the page is recomposed from it on every change; rows that stay are updated in
/// place. Object names: "costsBackBar", "costsPlaceholder", "costsHeader", "costsSection" (the
/// caption), "costsEmpty" (the line without rows), "costRows" (the box whose layout holds the rows
/// in order) and "costsIdleNote". Of the rows it has still to make, each recomposing makes the
/// first `rowsAtOnce` and the rest come in slices of about `sliceMs`, one per turn of the event
/// loop, so that drilling into a project of many servers holds the application only briefly.
class CostsView final : public QWidget {
    Q_OBJECT

public:
    explicit CostsView(QWidget* parent = nullptr);
    ~CostsView() override;

    /// Follows the model from now on, and shows its state at once.
    void bind(CostsModel& model);

    /// Sets the project drilled into from the all-projects page (the panel's cost-project
    /// state); notifies only on a change.
    void setFocusedProject(std::optional<QUuid> project);

    /// What the page shows now.
    const CostsPageState& state() const { return state_; }
    /// The row of `project` on the all-projects page; null where the page shows none.
    QWidget* rowOf(const QUuid& project) const;

    /// The rows made with each recomposing, before the slices that make the rest.
    static constexpr std::size_t rowsAtOnce = 40;
    /// How long a slice of rows should take.
    static constexpr int sliceMs = 10;

Q_SIGNALS:
    void focusedProjectChanged(std::optional<QUuid> project);
    /// The user drilled into a project (a row pressed) or back out (the back bar, its keys), after
    /// `focusedProjectChanged`: `rowLeft` is the row of the project left on the page of all
    /// projects, null drilling in. `hadKeyboard`: a control of the page held the keyboard and let
    /// it go as the page changed under it; where it goes is the panel's choice.
    void drilled(QWidget* rowLeft, bool hadKeyboard);
    /// "Set a budget" was pressed.
    void openSettings();
    /// A server row was pressed.
    void openServer(QUuid project, qint64 server);

protected:
    void changeEvent(QEvent* event) override;

private:
    /// The user drills into `project`, or back out: a control of the page with the keyboard lets
    /// it go first, as Qt would hand it on to the next stop (a row of the page drilled into,
    /// heard for a moment) when the control goes or hides.
    void drill(std::optional<QUuid> project);
    /// New state of the core; the page is recomposed.
    void setSource(CostsSource source);
    /// The share bar of each row: its amount over the largest, limited to 0...1; all zero when
    /// the largest is not above zero.
    static std::vector<double> shares(const std::vector<CostsRow>& rows);
    void recompose();
    void showContent(const CostsContent& content);
    /// Shows the content's rows: those already made, and no more than `budget` new ones; returns
    /// how many it left unmade.
    std::size_t updateRows(const CostsContent& content, std::size_t budget);
    /// Makes the next slice of the rows left unmade.
    void buildSlice();
    void restyle();

    CostsSource source_;
    std::optional<QUuid> focus_;
    CostsPageState state_;

    BackBar* backBar_;
    CostsPlaceholder* placeholder_;
    QWidget* body_;
    CostsHeader* header_;
    SectionCaption* section_;
    EmptyLine* empty_;
    QWidget* rowsBox_;
    QVBoxLayout* rowsLayout_;
    std::vector<CostsRowView*> rowViews_;
    /// Rows the content lists that are not made yet.
    std::size_t unmade_ = 0;
    bool sliceDue_ = false;
    /// How many rows a slice makes, learnt from the time the last one took.
    SliceSize slice_{rowsAtOnce, sliceMs};
    CostsIdleNote* idleNote_;
    QLabel* disclaimer_;
};

}  // namespace corvane
