/*
 * Shows what the agent reports about one server: a problem notice, an update offer, three tiles,
 * the notices drawn from the snapshot, or a card that waits for the first reading. `refresh`
 * drives it all: it reads link, state and time from the model, shows or hides the fixed parts, and
 * hands the figures to the tiles and the notices to `showIssues`. The fixed parts are built once
 * in the constructor. Problem and issue notices are made and deleted as their content changes, and
 * the content last shown is kept so that unchanged ones survive a refresh.
 */
#include "corvane/agentui/AgentOverview.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <utility>

#include "corvane/agentui/AgentNotice.h"
#include "corvane/agentui/AgentPanelModel.h"
#include "corvane/agentui/CompactLabelStyle.h"
#include "corvane/agentui/UsageBar.h"
#include "corvane/kit/FollowAppearance.h"
#include "corvane/kit/RollingLabel.h"
#include "corvane/kit/RowButtonStyle.h"
#include "corvane/kit/Spinner.h"
#include "corvane/kit/Surface.h"
#include "corvane/kit/Theme.h"
#include "corvane/kit/ThemedLabel.h"
#include "corvane/kit/Tip.h"
#include "corvane/kit/UsageColors.h"
#include "corvane/kit/access/FigureAccessibility.h"

namespace corvane {

AgentTile::AgentTile(const QString& symbol, const QString& title, QWidget* parent)
    : Card(9, parent) {
    // The tiles of a row share its width whatever their texts, and its height whether they
    // carry a bar or not.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 9, 10, 9);
    column->setSpacing(3);

    label_ = new CompactLabelStyle(
        symbol, title, Theme::font(11), [] { return Theme::secondary(); }, this);
    label_->setObjectName(QStringLiteral("agentTileLabel"));
    // The title takes the width the tile has and is shortened to fit it.
    label_->titleLabel()->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(label_);

    value_ = new RollingLabel(this);
    value_->setObjectName(QStringLiteral("agentTileValue"));
    value_->setTextFormat(Qt::PlainText);
    value_->setFont(Theme::font(15, QFont::DemiBold));
    column->addWidget(value_);

    // The bar sits in a box of its own so that hiding the box also removes the 2 points of padding
    // above and below the bar.
    barBox_ = new QWidget(this);
    auto* barPadding = new QVBoxLayout(barBox_);
    barPadding->setContentsMargins(0, 2, 0, 2);
    barPadding->setSpacing(0);
    // The bar asks for its colour through this callback, which reads `fraction_` at that moment; 0
    // stands in while the tile has no fraction.
    bar_ = new UsageBar(
        0, [this] { return Theme::color(usage::barColor(fraction_.value_or(0))); }, barBox_);
    bar_->setObjectName(QStringLiteral("agentTileBar"));
    barPadding->addWidget(bar_);
    barBox_->hide();
    column->addWidget(barBox_);

    detail_ = new ThemedLabel(QString(), ThemeColor::secondary, Theme::font(10), this);
    detail_->setObjectName(QStringLiteral("agentTileDetail"));
    detail_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // An empty detail keeps its line, so that tiles with and without one stay level.
    detail_->setFixedHeight(QFontMetrics(detail_->font()).height());
    column->addWidget(detail_);
    // A tile without a bar, stretched to the row's height, keeps its parts at the top.
    column->addStretch(1);
    // Heard as one line: the title, the figure and the detail ("Memory, 54%, 4.4 GB of 8.0 GB").
    figureaccess::exportFigure(this);

    followAppearance(this, [this] { restyle(); });
    // Gives the value its colour before the first `set`; with no fraction yet, that is the default
    // text colour.
    restyle();
}

void AgentTile::set(const QString& title, const QString& value, const QString& detail,
                    std::optional<double> fraction) {
    label_->setTitle(title);
    // Stored before anything is recoloured, because both the bar's callback and `restyle` work
    // from `fraction_`.
    fraction_ = fraction;
    value_->setValue(value);
    detail_->setText(detail);
    // Without a fraction the bar keeps its old length, which does not show because its box is
    // hidden below.
    if (fraction) {
        bar_->setFraction(*fraction);
    }
    barBox_->setVisible(fraction.has_value());
    restyle();
    // The colour comes from `fraction_` and not from a value given to the bar, so a repaint is
    // requested here explicitly.
    bar_->update();
    // Comes after the title, value and detail are in place, since the exported figure is made up
    // of them.
    figureaccess::update(this);
}

QString AgentTile::title() const {
    return label_->title();
}

QString AgentTile::value() const {
    return value_->value();
}

void AgentTile::changeEvent(QEvent* event) {
    Card::changeEvent(event);
    // The value's colour is set on the label and not looked up at paint time, so a new application
    // palette means setting it again.
    if (event->type() == QEvent::ApplicationPaletteChange) {
        restyle();
    }
}

void AgentTile::restyle() {
    // The colour is chosen from the fraction and not from the text, so a tile without one, such as
    // "Up", keeps the default text colour.
    rowpaint::setLabelColor(value_,
                            surface::statusText(AgentFigures::valueColor(fraction_), value_));
}

namespace {

/// A column of a widget's parts with no margins of its own.
QVBoxLayout* agentOverviewColumn(QWidget* owner, int spacing) {
    // Constructing the layout with `owner` installs it there, and the owner deletes it with
    // itself.
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

}  // namespace

AgentOverview::AgentOverview(AgentPanelModel& model, agentpanel::Inputs inputs,
                             std::function<void()> openDocker, QWidget* parent)
    : QWidget(parent),
      model_(model),
      inputs_(std::move(inputs)),
      openDocker_(std::move(openDocker)) {
    setObjectName(QStringLiteral("agentOverviewPanel"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(16, 12, 16, 0);
    column_->setSpacing(8);

    // 1. The problem notice goes first when there is one (built when its text is known).
    // 2. The update offer.
    update_ =
        new AgentNotice(AgentNotice::Kind::info, AgentFigures::updateText(model_.latestVersion()),
                        std::nullopt, model_.updateCommand(), this);
    update_->setObjectName(QStringLiteral("agentUpdateNotice"));
    // `refresh` only shows or hides this notice; its version and command are those the model had
    // when the panel was built.
    column_->addWidget(update_);

    // 3. Tiles, then the notices of the snapshot.
    tiles_ = new QWidget(this);
    tiles_->setObjectName(QStringLiteral("agentTiles"));
    auto* row = new QHBoxLayout(tiles_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    memory_ = new AgentTile(QStringLiteral("memorychip"), QStringLiteral("Memory"), tiles_);
    memory_->setObjectName(QStringLiteral("agentMemoryTile"));
    disk_ = new AgentTile(QStringLiteral("internaldrive"), QStringLiteral("Disk"), tiles_);
    disk_->setObjectName(QStringLiteral("agentDiskTile"));
    up_ = new AgentTile(QStringLiteral("power"), QStringLiteral("Up"), tiles_);
    up_->setObjectName(QStringLiteral("agentUpTile"));
    // Equal stretch, together with the tiles' ignored width hints, gives equal widths. When the
    // disk tile is hidden, the other two share the row.
    for (AgentTile* tile : {memory_, disk_, up_}) {
        row->addWidget(tile, 1);
    }
    column_->addWidget(tiles_);

    issueBox_ = new QWidget(this);
    issueBox_->setObjectName(QStringLiteral("agentIssues"));
    // The notices have a column to themselves, so a notice's place in the list is also its index
    // in this layout.
    issueColumn_ = agentOverviewColumn(issueBox_, 8);
    column_->addWidget(issueBox_);

    // 4. Waiting for the first reading.
    auto* connecting = new Card(9, this);
    connecting_ = connecting;
    connecting_->setObjectName(QStringLiteral("agentConnecting"));
    auto* line = new QHBoxLayout(connecting_);
    line->setContentsMargins(10, 10, 10, 10);
    line->setSpacing(8);
    line->addWidget(new Spinner(connecting_), 0, Qt::AlignVCenter);
    line->addWidget(new ThemedLabel(QStringLiteral("Connecting to the agent…"),
                                    ThemeColor::secondary, Theme::font(12), connecting_),
                    0, Qt::AlignVCenter);
    line->addStretch(1);
    column_->addWidget(connecting_);
    // Height beyond what the parts need stays below them.
    column_->addStretch(1);

    // Comes last because `refresh` touches the tiles, the update offer, the issue box and the
    // waiting card, which must all exist by then.
    agentpanel::follow(this, model_, [this] { refresh(); });
}

void AgentOverview::refresh() {
    const QUuid& project = inputs_.project.id;
    const std::int64_t server = inputs_.server.id;
    const std::optional<AgentLink> link = model_.link(project, server);
    const std::optional<AgentState> state = model_.state(project, server);
    // Read once, so the uptime and the window for recent crashes are measured from the same
    // moment.
    const fernhold::Instant now = model_.now();

    std::optional<QString> problem;
    // The wording of a problem needs the link, so a problem without a link gets no notice.
    if (state && state->problem && link) {
        problem = state->problem->text(*link);
    }
    showProblem(problem);
    update_->setVisible(model_.needsUpdate(project, server));

    // The conditional yields a temporary, and binding it to a const reference keeps it alive to
    // the end of the function. The references taken from it below depend on that.
    const std::optional<fernhold::AgentSnapshot>& snapshot =
        state ? state->snapshot : std::optional<fernhold::AgentSnapshot>();
    tiles_->setVisible(snapshot.has_value());
    // The waiting card needs both a missing snapshot and a missing problem. The tiles depend on
    // the snapshot alone, so a problem that arrives with a snapshot leaves them visible under its
    // notice.
    connecting_->setVisible(!snapshot && !(state && state->problem));
    if (!snapshot) {
        // The empty list deletes the notices of an earlier snapshot. The tiles keep their old
        // figures but are hidden by now.
        showIssues({});
        return;
    }

    const fernhold::AgentSnapshot::Memory& memory = snapshot->memory;
    const double memoryShare = memory.usedFraction();
    memory_->set(QStringLiteral("Memory"), AgentFigures::percent(memoryShare),
                 AgentFigures::memoryValue(memory), memoryShare);

    // Only the fullest disk gets the tile, and its title changes with it: for "/data" it reads
    // "Disk /data". Without disks the tile is hidden, as its old figures would otherwise stay.
    if (const std::optional<std::size_t> fullest = AgentFigures::fullestDisk(snapshot->disks)) {
        const fernhold::AgentSnapshot::Disk& disk = snapshot->disks[*fullest];
        const double diskShare = disk.usedFraction();
        disk_->set(AgentFigures::diskTitle(disk), AgentFigures::percent(diskShare),
                   AgentFigures::diskValue(disk), diskShare);
        disk_->show();
    } else {
        disk_->hide();
    }

    const fernhold::AgentSnapshot::Host& host = snapshot->host;
    // No fraction is passed, so this tile has no bar and no warning colour.
    up_->set(QStringLiteral("Up"), AgentFigures::upValue(host, now), AgentFigures::upDetail(host),
             std::nullopt);
    const QString tip = AgentFigures::upTip(host);
    // `Tip::of` can give null, as the check allows for. A tip whose text is still right is left
    // alone and not attached anew at every refresh.
    if (Tip* current = Tip::of(up_); current == nullptr || current->text() != tip) {
        Tip::attach(up_, tip);
    }

    showIssues(AgentFigures::issues(*snapshot, now));
}

void AgentOverview::showProblem(const std::optional<QString>& text) {
    // The same text keeps the same widget, so a refresh does not take the keyboard focus from its
    // "Help" button.
    if (problem_ != nullptr && text && *text == problemText_) {
        return;
    }
    // Deleting null does nothing, and a deleted widget leaves its layout by itself. Pointer and
    // text are cleared together, so the check above never compares against a notice that is gone.
    delete problem_;
    problem_ = nullptr;
    problemText_.clear();
    if (!text) {
        return;
    }
    problemText_ = *text;
    problem_ = new AgentNotice(AgentNotice::Kind::warning, *text,
                               AgentNotice::Action{QStringLiteral("Help"),
                                                   [this] {
                                                       if (inputs_.openSetup) {
                                                           inputs_.openSetup();
                                                       }
                                                   }},
                               std::nullopt, this);
    problem_->setObjectName(QStringLiteral("agentProblemNotice"));
    // Index 0 puts it above the update offer, which the constructor added first.
    column_->insertWidget(0, problem_);
}

AgentNotice* AgentOverview::makeIssue(const AgentFigures::Issue& issue) {
    std::optional<AgentNotice::Action> action;
    if (issue.showsDocker) {
        action = AgentNotice::Action{QStringLiteral("Show"), [this] {
                                         if (openDocker_) {
                                             openDocker_();
                                         }
                                     }};
    }
    // `issueBox_` becomes the parent and so the owner; placing the notice in the column is left to
    // `showIssues`.
    return new AgentNotice(issue.kind, issue.text, std::move(action), std::nullopt, issueBox_);
}

void AgentOverview::showIssues(const std::vector<AgentFigures::Issue>& issues) {
    // Each notice is known by its place in the list: one whose place says something else now is
    // replaced, the others stay as they are.
    for (std::size_t i = 0; i < issues.size(); ++i) {
        // `issues_` holds the content behind `issueNotices_`, place by place. The comparison
        // covers kind, text and `showsDocker`. Going from A, B, C to A, C keeps A, replaces B with
        // a new notice for C, and drops the third in the loop below.
        if (i < issues_.size() && issues_[i] == issues[i]) {
            continue;
        }
        AgentNotice* made = makeIssue(issues[i]);
        if (i < issueNotices_.size()) {
            // The deleted notice leaves the column at once, so the later places move up by one and
            // the insertion at `i` moves them back.
            delete issueNotices_[i];
            issueNotices_[i] = made;
        } else {
            issueNotices_.push_back(made);
        }
        issueColumn_->insertWidget(static_cast<int>(i), made);
    }
    // Removes what is left over when the list has become shorter; an empty list removes every
    // notice.
    while (issueNotices_.size() > issues.size()) {
        delete issueNotices_.back();
        issueNotices_.pop_back();
    }
    // Stored only now, because the loop above compares with the previous list.
    issues_ = issues;
    // An empty box is hidden so that it takes no spacing in the panel's column.
    issueBox_->setVisible(!issues_.empty());
}

}  // namespace corvane
