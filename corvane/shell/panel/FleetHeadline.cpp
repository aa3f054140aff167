/*
 * Computes and shows the fleet's summary card in one direction: refresh() reads the bound model
 * into a State, look() turns that into a Look without touching a widget, and apply() compares it
 * with the Look on screen and updates the widgets. Only apply() writes look_, apart from the
 * palette change that empties its rows to force a rebuild. The model's changes arrive through a
 * scheduled refresh, while a snooze or a toggle refreshes at once because the code after it reads
 * the new rows or alerts. Without a model, setState() feeds the same path.
 */
#include "corvane/shell/panel/FleetHeadline.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "corvane/kit/Format.h"
#include "corvane/kit/RollingLabel.h"
#include "corvane/kit/RowButtonStyle.h"
#include "corvane/kit/RowFacts.h"
#include "corvane/kit/Theme.h"
#include "corvane/kit/WrappedLabel.h"
#include "corvane/kit/access/AccessibleName.h"
#include "corvane/kit/access/Announcement.h"
#include "corvane/kit/access/DeclaredAccessibility.h"
#include "corvane/kit/access/FigureAccessibility.h"
#include "corvane/kit/access/KeyboardStop.h"
#include "corvane/shell/panel/AlertSubtitle.h"
#include "corvane/shell/panel/ClickBlock.h"
#include "corvane/shell/panel/FleetCard.h"
#include "corvane/shell/panel/FleetHeadlineModel.h"
#include "corvane/shell/panel/HeadlineCard.h"
#include "corvane/shell/panel/HeadlineGlyph.h"
#include "fernhold/support/Decimal.h"

namespace corvane {

using fernhold::Severity;

// ---- The look ----

FleetHeadline::Look FleetHeadline::look(const State& state, bool expanded) {
    Look out;
    // Without a project that has completed a poll, the default Look leaves the card out, even if
    // there are alerts.
    if (state.reporting.empty()) {
        return out;
    }
    out.shown = true;
    std::size_t servers = 0;
    std::size_t down = 0;
    for (const fleetcard::ProjectFigures& project : state.reporting) {
        servers += project.servers;
        down += project.down;
    }
    std::size_t counted = 0;
    std::optional<Severity> worst;
    // Info alerts take part in worst but not in counted. With 3 running servers and one info alert
    // the card stays calm and reads "All 3 servers running" with a green glyph, yet its tint is
    // the info colour and the alert still gets a row.
    for (const auto& alert : state.alerts) {
        if (alert.alert.severity != Severity::info) {
            ++counted;
        }
        if (!worst || alert.alert.severity > *worst) {
            worst = alert.alert.severity;
        }
    }
    out.calm = down == 0 && counted == 0;
    out.tint = fleetcard::tint(out.calm, worst);
    out.glyph = out.calm ? QStringLiteral("checkmark.circle.fill")
                         : QStringLiteral("exclamationmark.circle.fill");
    out.glyphColor = out.calm ? ThemeColor::green : out.tint;
    out.title = fleetcard::headline(servers, down, counted);
    out.heardTitle = out.title;
    // Only these two severities are spoken, since an info alert does not change the title. One
    // critical alert and nothing down is heard as "Critical, 1 alert".
    if (worst == Severity::warning || worst == Severity::critical) {
        out.heardTitle = (worst == Severity::critical ? QStringLiteral("Critical, ")
                                                      : QStringLiteral("Warning, ")) +
                         out.title;
    }
    // No server with CPU points leaves out.cpu empty, and apply() then hides the figure rather
    // than showing a zero.
    if (auto cpu = fleetcard::averageCPU(state.reporting)) {
        out.cpu = rowfacts::percent(*cpu);
    }
    out.cost = state.cost;

    out.hasAlerts = !state.alerts.empty();
    const std::size_t total = state.alerts.size();
    // The condition groups as (expanded || total < 3). Two alerts both show and need no toggle;
    // five show 2 rows and "Show 3 more" while collapsed, and all 5 with "Show less" when
    // expanded. Info alerts count here too.
    const std::size_t shown = expanded || total < 3 ? total : 2;
    for (std::size_t i = 0; i < shown; ++i) {
        const ProjectAlert& alert = state.alerts[i];
        const bool info = alert.alert.severity == Severity::info;
        // subtitleName has to be the exact start of subtitle, or empty, because rebuildRows() cuts
        // the subtitle by its length. Both come from the same subtitleNamesProject() test, which
        // keeps them in step.
        out.rows.push_back(AlertLine{
            alert,
            info ? QStringLiteral("info.circle.fill")
                 : QStringLiteral("exclamationmark.triangle.fill"),
            severityColor(alert.alert.severity),
            QString::fromStdString(alert.alert.title),
            !info,
            fleetcard::subtitle(alert, state.scopeCount, state.selectedID),
            fleetcard::subtitleNamesProject(alert, state.scopeCount, state.selectedID)
                ? QString::fromStdString(alert.project.name)
                : QString(),
            alert.serverID() ? QStringLiteral("Open the server") : QString(),
        });
    }
    if (total >= 3) {
        out.toggle =
            expanded ? QStringLiteral("Show less") : QStringLiteral("Show %1 more").arg(total - 2);
    }
    return out;
}

// ---- Small parts of the card ----

namespace {

/// What is heard of a snoozed alert before the headline the card shows after it: the Snooze
/// button's tip said of the alert's title ("Hidden for 24 hours: web-1 is not running. ").
QString headlineSnoozedText(const QString& title) {
    return QStringLiteral("Hidden for 24 hours: %1. ").arg(title);
}

QLabel* plainLabel(const QFont& font, QWidget* parent) {
    auto* label = new QLabel(parent);
    // Plain text keeps Qt from reading markup into whatever the label is given.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}

QPushButton* plainButton(const QString& text, const QFont& font, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setFont(font);
    button->setCursor(Qt::PointingHandCursor);
    makeKeyboardStop(button, 4);
    button->setStyleSheet(
        QStringLiteral("QPushButton { border: none; padding: 0; outline: none; }"));
    // The colour is the theme's at this moment. After a palette change apply() sets the toggle's
    // again, while the Snooze buttons get theirs by being built anew with their rows.
    rowpaint::setLabelColor(button, Theme::accent());
    return button;
}

/// A figure of the card: its symbol and its value; heard as what it measures and its value
/// ("Average CPU, 18%"), where the screen shows the symbol.
QWidget* figure(const QString& symbol, const QString& measures, RollingLabel*& value,
                const QString& tip, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    auto* icon = new HeadlineGlyph(11, box);
    icon->set(symbol, ThemeColor::secondary);
    // The label is handed back through the reference parameter, so the constructor fills cpu_ and
    // cost_ here. apply() later sets its value and then calls figureaccess::update() on the box.
    value = new RollingLabel(box);
    value->setFont(rowpaint::rowFont(12, QFont::DemiBold));
    row->addWidget(icon, 0, Qt::AlignVCenter);
    row->addWidget(value, 0, Qt::AlignVCenter);
    box->setToolTip(tip);
    figureaccess::setWords(icon, measures);
    figureaccess::exportFigure(box, {icon, value});
    return box;
}

}  // namespace

// ---- The widget ----

FleetHeadline::FleetHeadline(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    card_ = new HeadlineCard(this);
    card_->setObjectName(QStringLiteral("headlineCard"));
    outer->addWidget(card_);
    auto* stack = new QVBoxLayout(card_);
    stack->setContentsMargins(12, 10, 12, 10);
    stack->setSpacing(10);

    auto* header = new QHBoxLayout();
    header->setSpacing(8);
    glyph_ = new HeadlineGlyph(16, card_);
    title_ = plainLabel(rowpaint::rowFont(13, QFont::DemiBold), card_);
    // The title's own width is ignored and it takes what the figures leave, so a long headline
    // does not push them out or widen the card.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    title_->setMinimumWidth(0);
    title_->setObjectName(QStringLiteral("headlineTitle"));
    cpuFigure_ = figure(QStringLiteral("cpu"), QStringLiteral("Average CPU"), cpu_,
                        QStringLiteral("Average CPU across these servers right now"), card_);
    cpuFigure_->setObjectName(QStringLiteral("cpuFigure"));
    costFigure_ = figure(QStringLiteral("banknote"), QStringLiteral("Estimated cost this month"),
                         cost_, QStringLiteral("Estimated cost this month"), card_);
    costFigure_->setObjectName(QStringLiteral("costFigure"));
    cost_->setObjectName(QStringLiteral("costValue"));
    header->addWidget(glyph_, 0, Qt::AlignVCenter);
    header->addWidget(title_, 1, Qt::AlignVCenter);
    header->addSpacing(8);
    auto* figures = new QHBoxLayout();
    figures->setSpacing(10);
    figures->addWidget(cpuFigure_, 0, Qt::AlignVCenter);
    figures->addWidget(costFigure_, 0, Qt::AlignVCenter);
    header->addLayout(figures);
    stack->addLayout(header);

    alertList_ = new QWidget(card_);
    auto* list = new QVBoxLayout(alertList_);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(8);
    rowsBox_ = new QVBoxLayout();
    rowsBox_->setContentsMargins(0, 0, 0, 0);
    rowsBox_->setSpacing(8);
    list->addLayout(rowsBox_);
    toggle_ = plainButton(QString(), rowpaint::rowFont(12, QFont::Medium), alertList_);
    toggle_->setObjectName(QStringLiteral("alertToggle"));
    auto* toggleRow = new QHBoxLayout();
    toggleRow->setContentsMargins(23, 0, 0, 0);
    toggleRow->addWidget(toggle_);
    toggleRow->addStretch(1);
    list->addLayout(toggleRow);
    connect(toggle_, &QPushButton::clicked, this, [this] {
        // The row count is taken before the toggle because setExpanded() rebuilds rows_ before it
        // returns. Going from 2 rows to 5 announces indexes 2 to 4; collapsing from 5 to 2 leaves
        // the loop nothing to visit, so nothing is said.
        const std::size_t before = rows_.size();
        setExpanded(!expanded_);
        // The alerts that came are heard as they read, the keyboard staying on the toggle, whose
        // new text a screen reader does not say while it has the keyboard.
        QStringList came;
        for (std::size_t i = before; i < rows_.size(); ++i) {
            if (auto* text = rows_[i]->findChild<QWidget*>(QStringLiteral("alertText"))) {
                came.append(text->accessibleName());
            }
        }
        if (!came.isEmpty()) {
            announce::echo(card_, came.join(QLatin1Char('\n')));
        }
    });
    stack->addWidget(alertList_);

    // An empty Look equals the initial look_, so without force this would return early and leave
    // the card, figures and toggle in their default visible state.
    apply(Look{}, true);
}

void FleetHeadline::setState(State state) {
    // The state is kept so that setExpanded() can compute the Look again when no model is bound.
    state_ = std::move(state);
    apply(look(state_, expanded_));
}

void FleetHeadline::setExpanded(bool expanded) {
    if (expanded == expanded_) {
        return;
    }
    // Set before the refresh, since setState() passes expanded_ on to look().
    expanded_ = expanded;
    if (model_ != nullptr) {
        // A poll may have come since the last read, its refresh still folded: the list that opens
        // shows what the model holds now.
        refresh();
        return;
    }
    apply(look(state_, expanded_));
}

void FleetHeadline::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && !reapplying_) {
        // Colours of labels and buttons were set from the old palette.
        reapplying_ = true;
        // The copy is needed because the next line empties look_.rows. That difference is what
        // makes apply() rebuild the rows: force alone recolours the labels it keeps but leaves
        // existing rows as they are.
        const Look same = look_;
        look_.rows.clear();
        apply(same, true);
        reapplying_ = false;
    }
}

void FleetHeadline::apply(const Look& next, bool force) {
    // Both comparisons need the old look_, so they come before it is overwritten. The glyph
    // bounces only between two shown Looks, so the card's first appearance is not taken for a
    // change of status.
    const bool calmFlipped = next.shown && look_.shown && next.calm != look_.calm;
    const bool rowsChanged =
        next.rows != look_.rows || next.toggle != look_.toggle || next.hasAlerts != look_.hasAlerts;
    // An unchanged Look ends here, so a poll that brings nothing new neither rebuilds rows, which
    // would drop the keyboard from their buttons, nor emits contentChanged().
    if (next == look_ && !force) {
        return;
    }
    look_ = next;

    auto* outer = static_cast<QVBoxLayout*>(layout());
    // The margins go to zero with the card hidden, as they would otherwise still take up room.
    outer->setContentsMargins(look_.shown ? 16 : 0, look_.shown ? 10 : 0, look_.shown ? 16 : 0, 0);
    card_->setVisible(look_.shown);
    card_->setTint(look_.tint, look_.calm);
    glyph_->set(look_.glyph, look_.glyphColor);
    // Comes after the card's visibility is set, because bounce() does nothing on a glyph that is
    // not visible.
    if (calmFlipped) {
        glyph_->bounce();
    }
    title_->setText(look_.title);
    // The name carries the severity that sighted users get from the tint, so it is set apart from
    // the text.
    access::setNameIfChanged(title_, look_.heardTitle);
    rowpaint::setLabelColor(title_, Theme::text());
    cpuFigure_->setVisible(look_.cpu.has_value());
    cpu_->setValue(look_.cpu.value_or(QString()));
    costFigure_->setVisible(look_.cost.has_value());
    cost_->setValue(look_.cost.value_or(QString()));
    figureaccess::update(cpuFigure_);
    figureaccess::update(costFigure_);
    for (RollingLabel* value : {cpu_, cost_}) {
        rowpaint::setLabelColor(value, Theme::text());
    }
    alertList_->setVisible(look_.hasAlerts);
    toggle_->setVisible(look_.toggle.has_value());
    toggle_->setText(look_.toggle.value_or(QString()));
    declaredaccess::setState(toggle_, {.expanded = expanded_});
    rowpaint::setLabelColor(toggle_, Theme::accent());
    if (rowsChanged) {
        rebuildRows();
    }
    // The height is fixed to the size hint, so the parent layout has to be told to ask for it
    // again. The signal comes last, when the widgets already hold the new Look.
    updateGeometry();
    Q_EMIT contentChanged();
}

void FleetHeadline::rebuildRows() {
    // A handful of rows at most: they are rebuilt whenever one of them changes.
    for (QWidget* row : rows_) {
        // A row may be the one whose Snooze click is still being handled further up the call
        // stack, so it is hidden now and deleted from the event loop. Deleting it here would
        // destroy the button while it emits.
        row->hide();
        row->deleteLater();
    }
    rows_.clear();
    for (const AlertLine& line : look_.rows) {
        auto* row = new QWidget(alertList_);
        row->setObjectName(QStringLiteral("alertRow"));
        auto* box = new QHBoxLayout(row);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(8);

        // The icon is 15 wide and sits 1 lower than the title.
        auto* iconBox = new QWidget(row);
        iconBox->setFixedWidth(15);
        auto* iconLayout = new QVBoxLayout(iconBox);
        iconLayout->setContentsMargins(0, 2, 0, 0);
        auto* icon = new HeadlineGlyph(12, iconBox);
        icon->set(line.icon, line.color);
        iconLayout->addWidget(icon, 0, Qt::AlignHCenter | Qt::AlignTop);
        iconLayout->addStretch(1);
        box->addWidget(iconBox, 0, Qt::AlignTop);

        // Copied so that the two handlers own their alert: line refers into look_.rows, which the
        // next apply() replaces while the row may still be alive.
        const ProjectAlert alert = line.alert;
        auto* block = new ClickBlock([this, alert] { Q_EMIT open(alert); }, row);
        block->setObjectName(QStringLiteral("alertText"));
        auto* texts = new QVBoxLayout(block);
        texts->setContentsMargins(0, 0, 0, 0);
        texts->setSpacing(1);
        // The title wraps, inside a long name too; the subtitle keeps one line, and a long
        // project name in it gives way to the time after it.
        auto* title = new WrappedLabel(
            line.title, ThemeColor::text,
            rowpaint::rowFont(12, line.semibold ? QFont::DemiBold : QFont::Normal), block);
        texts->addWidget(title);
        // The widget gets the name and the rest separately. With the name "shop", "shop · Started
        // 3:04 PM" is cut at 4 into "shop" and " · Started 3:04 PM"; with an empty name the whole
        // subtitle is the second part.
        auto* subtitle = new AlertSubtitle(line.subtitleName,
                                           line.subtitle.mid(line.subtitleName.size()), block);
        subtitle->setObjectName(QStringLiteral("alertSubtitle"));
        texts->addWidget(subtitle);
        if (!line.tooltip.isEmpty()) {
            block->setToolTip(line.tooltip);
        }
        // A screen reader hears the alert as it reads: its title, then its second line.
        block->setAccessibleName(line.title + QStringLiteral(", ") + line.subtitle);
        declaredaccess::combineChildren(block);
        box->addWidget(block, 1, Qt::AlignTop);

        auto* snooze =
            plainButton(QStringLiteral("Snooze"), rowpaint::rowFont(11, QFont::Medium), row);
        snooze->setToolTip(QStringLiteral("Hide this for 24 hours"));
        connect(snooze, &QPushButton::clicked, this,
                [this, alert] { Q_EMIT snoozeRequested(alert); });
        box->addWidget(snooze, 0, Qt::AlignTop);

        rowsBox_->addWidget(row);
        // Kept in the order shown, as the toggle's handler finds the newly opened rows by index.
        rows_.push_back(row);
    }
}

void FleetHeadline::bind(FleetHeadlineModel& model) {
    // The card does not own the model and keeps a bare pointer to it, so the model must still
    // exist at every later refresh.
    model_ = &model;
    connect(&model, &FleetHeadlineModel::changed, this, &FleetHeadline::scheduleRefresh);
    connect(
        this, &FleetHeadline::snoozeRequested, &model, [this, &model](const ProjectAlert& alert) {
            // The alert is a reference to the copy held by the button's handler. It stays valid
            // through the refresh below because the row is only deleted later.
            model.snooze(alert);
            // The alert goes at once, its row with it, and the keyboard moves on from its
            // Snooze button; once it has landed, what went is heard in the words its row and
            // button showed, then the headline the card shows now (whose count an info
            // alert leaves as it was).
            refresh();
            // Looked up by id in the state just read, so that the alert is announced as hidden
            // only if the model really dropped it.
            const bool gone =
                std::none_of(state_.alerts.begin(), state_.alerts.end(),
                             [&alert](const ProjectAlert& a) { return a.id() == alert.id(); });
            const QString went =
                gone ? headlineSnoozedText(QString::fromStdString(alert.alert.title)) : QString();
            // Queued, so it runs after this click is finished, and the title is read then rather
            // than now. The words about the alert are captured by value, and the call is dropped
            // if the card is destroyed first.
            QMetaObject::invokeMethod(
                this, [this, went] { announce::echo(card_, went + title_->text()); },
                Qt::QueuedConnection);
        });
    refresh();
}

void FleetHeadline::scheduleRefresh() {
    // Does not refresh at once, so readers that need the model's current answers, such as
    // setExpanded(), call refresh() themselves.
    pendingRefresh_.schedule(this, [this] { refresh(); });
}

void FleetHeadline::refresh() {
    // Called on every path, including the direct calls that did not come from the schedule.
    pendingRefresh_.done();
    if (model_ == nullptr) {
        return;
    }
    State state;
    const std::vector<Project> scope = model_->scope();
    // Counts every project in view, polled or not. With two in view and one polled, reporting
    // holds one entry but scopeCount is 2, so the subtitles still name their project.
    state.scopeCount = scope.size();
    state.selectedID = model_->selectedID();
    for (const Project& project : scope) {
        // The pointer is used only within this iteration, and figures() copies what the card
        // needs, so nothing of the poller's data is held once refresh() returns.
        if (const ProjectData* data = model_->data(project.id);
            data != nullptr && data->lastUpdated) {
            state.reporting.push_back(fleetcard::figures(*data));
        }
    }
    // These come from all projects, not just those in view, so an alert from elsewhere can also
    // tint the card and add to its count.
    state.alerts = model_->alerts();
    if (std::optional<fernhold::Decimal> amount = model_->monthToDate()) {
        // Whole currency units, no fraction digits.
        state.cost = Format::currency(*amount, model_->currency(), 0);
    }
    setState(std::move(state));
}

}  // namespace corvane
