/*
 * Builds the costs page once, in the constructor, and refills it when its source or its focused
 * project changes. Both changes meet in recompose, which derives the page state from source_ and
 * focus_ and shows either the placeholder or the body. Rows are matched by id and reused; a first
 * batch of new ones is made at once, and zero timers run buildSlice for the rest until unmade_ is
 * zero. A user's drilling goes through drill, which releases the keyboard, changes the focus and
 * then reports the row that was left.
 */
#include "corvane/shell/costs/CostsView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "corvane/kit/BackBar.h"
#include "corvane/kit/FollowAppearance.h"
#include "corvane/kit/ListPlaceholders.h"
#include "corvane/kit/PendingRefresh.h"
#include "corvane/kit/RowButtonStyle.h"
#include "corvane/kit/SectionCaption.h"
#include "corvane/kit/Theme.h"
#include "corvane/kit/WrappedLabel.h"
#include "corvane/kit/access/KeyboardStop.h"
#include "corvane/shell/costs/CostsHeader.h"
#include "corvane/shell/costs/CostsIdleNote.h"
#include "corvane/shell/costs/CostsModel.h"
#include "corvane/shell/costs/CostsPlaceholder.h"
#include "corvane/shell/costs/CostsRowView.h"
#include "corvane/shell/costs/CostsText.h"

namespace corvane {

namespace {

/// Plain text over as many lines as it needs; a long name in it breaks instead of widening the
/// page.
QLabel* wrappedLabel(QWidget* parent, ThemeColor colour, const QFont& font,
                     const QMargins& margins) {
    auto* label = new WrappedLabel(QString(), colour, font, parent);
    label->setContentsMargins(margins);
    return label;
}

}  // namespace

std::vector<double> CostsView::shares(const std::vector<CostsRow>& rows) {
    std::vector<double> out(rows.size(), 0.0);
    if (rows.empty()) {
        return out;
    }
    fernhold::Decimal largest = rows.front().monthToDate;
    for (const CostsRow& row : rows) {
        if (row.monthToDate > largest) {
            largest = row.monthToDate;
        }
    }
    // Guards the division below: with no amount above zero there is no scale to draw against, so
    // the bars stay at zero.
    if (!(largest > fernhold::Decimal(0))) {
        return out;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Amounts of 20, 5 and -1 give 1.0, 0.25 and 0.0; the clamp is what keeps a negative
        // amount from giving a negative bar.
        out[i] = std::clamp((rows[i].monthToDate / largest).toDouble(), 0.0, 1.0);
    }
    return out;
}

// --- The page ---

CostsView::CostsView(QWidget* parent) : QWidget(parent) {
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    backBar_ = new BackBar(QStringLiteral("Back to all projects"), this);
    backBar_->setObjectName(QStringLiteral("costsBackBar"));
    if (auto* button = backBar_->findChild<QAbstractButton*>()) {
        makeKeyboardStop(button, 7);
    }
    backBar_->setNote(QStringLiteral("Costs of this project. All projects stay selected."));
    connect(backBar_, &BackBar::back, this, [this] { drill(std::nullopt); });
    page->addWidget(backBar_);

    placeholder_ = new CostsPlaceholder(this);
    placeholder_->setObjectName(QStringLiteral("costsPlaceholder"));
    page->addWidget(placeholder_);

    body_ = new QWidget(this);
    auto* body = new QVBoxLayout(body_);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);

    header_ = new CostsHeader(body_);
    header_->setObjectName(QStringLiteral("costsHeader"));
    connect(header_, &CostsHeader::setBudgetClicked, this, &CostsView::openSettings);
    body->addWidget(header_);
    body->addSpacing(16);

    section_ = new SectionCaption(QString(), body_, QMargins(16, 0, 16, 4));
    section_->setObjectName(QStringLiteral("costsSection"));
    body->addWidget(section_);

    empty_ = new EmptyLine(QString(), std::nullopt, body_);
    empty_->setObjectName(QStringLiteral("costsEmpty"));
    body->addWidget(empty_);

    rowsBox_ = new QWidget(body_);
    rowsBox_->setObjectName(QStringLiteral("costRows"));
    rowsLayout_ = new QVBoxLayout(rowsBox_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(0);
    body->addWidget(rowsBox_);

    idleNote_ = new CostsIdleNote(body_);
    idleNote_->setObjectName(QStringLiteral("costsIdleNote"));
    body->addWidget(idleNote_);

    disclaimer_ =
        wrappedLabel(body_, ThemeColor::secondary, Theme::font(11), QMargins(16, 12, 16, 12));
    body->addWidget(disclaimer_);

    page->addWidget(body_);
    page->addStretch(1);

    followAppearance(this, [this] { restyle(); });
    restyle();
    recompose();
}

CostsView::~CostsView() = default;

void CostsView::setSource(CostsSource source) {
    source_ = std::move(source);
    recompose();
}

void CostsView::bind(CostsModel& model) {
    refreshWhileShown(this, &model, &CostsModel::changed,
                      [this, &model] { setSource(model.source()); });
    setSource(model.source());
}

void CostsView::setFocusedProject(std::optional<QUuid> project) {
    if (project == focus_) {
        return;
    }
    // The focus is stored before recomposing, which reads it, and announced afterwards, so a
    // listener that asks for state() gets the new page.
    focus_ = std::move(project);
    recompose();
    Q_EMIT focusedProjectChanged(focus_);
}

void CostsView::drill(std::optional<QUuid> project) {
    if (project == focus_) {
        return;
    }
    // Kept aside because setFocusedProject overwrites focus_, and the row to report belongs to the
    // project left.
    const std::optional<QUuid> left = focus_;
    QWidget* keyboard = QApplication::focusWidget();
    const bool hadKeyboard = keyboard != nullptr && isAncestorOf(keyboard);
    if (hadKeyboard) {
        keyboard->clearFocus();
    }
    setFocusedProject(std::move(project));
    // The row is looked up after the page was recomposed, so it is one of the all-projects page.
    // It is null as well when that row is still waiting for a slice.
    Q_EMIT drilled(!focus_ && left ? rowOf(*left) : nullptr, hadKeyboard);
}

QWidget* CostsView::rowOf(const QUuid& project) const {
    for (CostsRowView* view : rowViews_) {
        // Rows without a project, such as those of a drilled-into page that stand for a server,
        // are passed over.
        if (view->row().project && view->row().project->id == project) {
            return view;
        }
    }
    return nullptr;
}

void CostsView::recompose() {
    state_ = costspages::compose(source_, focus_);
    backBar_->setVisible(state_.drilledInto.has_value());
    if (state_.drilledInto) {
        backBar_->setTitle(QString::fromStdString(state_.drilledInto->name));
    }
    placeholder_->setVisible(!state_.content);
    // Without content the rows already made stay behind the hidden body, and updateRows can reuse
    // them when content returns.
    body_->setVisible(state_.content.has_value());
    if (state_.content) {
        showContent(*state_.content);
    }
}

void CostsView::showContent(const CostsContent& content) {
    header_->setSummary(content.summary, content.canSetBudget);
    section_->setCaption(content.title);
    empty_->setContent(content.empty, std::nullopt);
    empty_->setVisible(content.rows.empty());
    unmade_ = updateRows(content, rowsAtOnce);
    // The flag lets one timer at a time be pending: several recomposings before it fires share it,
    // and the slice then works on the latest state.
    if (unmade_ > 0 && !std::exchange(sliceDue_, true)) {
        QTimer::singleShot(0, this, &CostsView::buildSlice);
    }
    std::optional<QString> note = coststext::idleNote(content.summary);
    if (note) {
        idleNote_->setText(*note);
    }
    idleNote_->setVisible(note.has_value());
    disclaimer_->setText(coststext::disclaimer(content.summary));
}

void CostsView::buildSlice() {
    // Cleared first, as the timer has fired; otherwise the check below could not arm the next one.
    sliceDue_ = false;
    // The page may have changed since the timer was set: its rows may be complete by now, or its
    // content gone while unmade_ still holds the old count.
    if (unmade_ == 0 || !state_.content) {
        return;
    }
    slice_.start();
    // Goes over the whole content again, with rows made earlier found by id, so the budget is
    // spent on the missing ones.
    unmade_ = updateRows(*state_.content, slice_.count());
    if (unmade_ > 0 && !std::exchange(sliceDue_, true)) {
        QTimer::singleShot(0, this, &CostsView::buildSlice);
    }
    slice_.finish();
}

// Matches the content's rows with the existing widgets by id, creates up to `budget` more, deletes
// those no longer listed and puts the layout in order. With 100 new rows and a budget of 40, it
// makes 40 and returns 60.
std::size_t CostsView::updateRows(const CostsContent& content, std::size_t budget) {
    // Rows that stay keep their widget and are updated in place; those still to make beyond the
    // budget are left out for now, in their places between the others.
    std::unordered_map<QString, CostsRowView*> existing;
    for (CostsRowView* view : rowViews_) {
        existing.emplace(view->row().id, view);
    }
    // Computed over all the content's rows, made or not, so that bars already shown keep their
    // length as later slices arrive.
    std::vector<double> share = shares(content.rows);
    std::vector<CostsRowView*> next;
    next.reserve(content.rows.size());
    std::size_t unmade = 0;
    for (std::size_t i = 0; i < content.rows.size(); ++i) {
        const CostsRow& row = content.rows[i];
        CostsRowView* view = nullptr;
        auto found = existing.find(row.id);
        if (found != existing.end()) {
            view = found->second;
            // Taking the match out leaves in the map just the widgets whose rows the content no
            // longer lists, which are deleted below.
            existing.erase(found);
        } else if (budget == 0) {
            ++unmade;
            // The loop goes on instead of stopping, since a later row may already have its widget
            // and must be updated and kept.
            continue;
        } else {
            --budget;
            view = new CostsRowView(rowsBox_);
            connect(view, &CostsRowView::clicked, this, [this, view] {
                // The row is read at the time of the click, not captured, because setRow gives a
                // reused widget new data.
                const CostsRow& tapped = view->row();
                if (tapped.project) {
                    drill(tapped.project->id);
                } else if (tapped.serverID && tapped.projectID) {
                    Q_EMIT openServer(*tapped.projectID, *tapped.serverID);
                }
            });
        }
        // The last argument is false for the content's last row, judged by its place in the
        // content and not among the rows made so far.
        view->setRow(row, share[i], content.summary.currency, i + 1 < content.rows.size());
        next.push_back(view);
    }
    for (auto& [id, view] : existing) {
        rowsLayout_->removeWidget(view);
        delete view;
    }
    // Going from the front, the places before i are already final. With A and C in the layout and
    // A, B, C wanted, B is inserted at 1, which moves C to 2, where it is left alone. Widgets in
    // their place are not touched.
    for (std::size_t i = 0; i < next.size(); ++i) {
        if (rowsLayout_->indexOf(next[i]) != static_cast<int>(i)) {
            rowsLayout_->removeWidget(next[i]);
            rowsLayout_->insertWidget(static_cast<int>(i), next[i]);
        }
        // A child added to a parent that is already visible stays hidden until it is shown.
        next[i]->show();
    }
    rowViews_ = std::move(next);
    return unmade;
}

void CostsView::restyle() {
    rowpaint::setLabelColor(disclaimer_, Theme::secondary());
    header_->restyle();
    idleNote_->restyle();
    update();
}

void CostsView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ApplicationPaletteChange) {
        restyle();
    }
}

}  // namespace corvane
