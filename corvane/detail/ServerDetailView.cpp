/*
 * Assembles the page of one server and shows or hides its parts as the state changes. The
 * constructor creates the state first, then the sections from top to bottom, then connects the
 * state's signals and runs updateServer() and updateAgent() once to fill everything in. Most
 * pieces read the shared state themselves; this class mainly decides which of them are visible.
 * The agent's panels come later through installAgentPanels(), into places that already exist. The
 * state runs only while the page is shown, started and stopped by the show and hide events.
 */
#include "corvane/detail/ServerDetailView.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPainter>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

#include "corvane/agentui/AgentInvitation.h"
#include "corvane/agentui/AgentOverview.h"
#include "corvane/agentui/AgentSystemCard.h"
#include "corvane/agentui/DockerPanel.h"
#include "corvane/detail/DetailHeader.h"
#include "corvane/detail/EnvironmentMenu.h"
#include "corvane/detail/PowerBox.h"
#include "corvane/detail/PowerMenu.h"
#include "corvane/detail/QuickActions.h"
#include "corvane/detail/ServerCharts.h"
#include "corvane/detail/ServerDisksCard.h"
#include "corvane/detail/ServerFacts.h"
#include "corvane/detail/ServerFactsGrid.h"
#include "corvane/detail/ServerPageModel.h"
#include "corvane/detail/ServerPageState.h"
#include "corvane/detail/UptimeCard.h"
#include "corvane/kit/BackButton.h"
#include "corvane/kit/FollowAppearance.h"
#include "corvane/kit/Format.h"
#include "corvane/kit/Inset.h"
#include "corvane/kit/RowFacts.h"
#include "corvane/kit/SectionCaption.h"
#include "corvane/kit/SegmentedControl.h"
#include "corvane/kit/Theme.h"
#include "corvane/kit/ThemedLabel.h"
#include "corvane/kit/access/FigureAccessibility.h"
#include "corvane/kit/access/PageReading.h"
#include "fernhold/client/PowerAction.h"
#include "fernhold/client/TokenAccess.h"

namespace corvane {

namespace {

/// One line of plain text in a theme colour that gives way to its neighbours: when the row is
/// too narrow it ends in "…" instead of widening the page.
ThemedLabel* serverPageLine(ThemeColor colour, const QFont& font, QWidget* parent) {
    auto* line = new ThemedLabel(QString(), colour, font, parent);
    line->setElideMode(Qt::ElideRight);
    // Preferred lets the layout make the line narrower than its text, which is what gives the
    // elision a chance to act; Fixed keeps its height.
    line->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return line;
}

/// An empty place for a piece of the page, named after it; the piece goes into its layout.
QWidget* serverPageSlot(const char* name, QWidget* parent) {
    auto* slot = new QWidget(parent);
    slot->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return slot;
}

// The value is the tab's raw text, which the picker's handler turns back with parseServerTab().
// The length is passed along so that the text needs no terminator.
QVariant serverPageTabValue(ServerTab tab) {
    return QString::fromLatin1(rawValue(tab).data(), static_cast<qsizetype>(rawValue(tab).size()));
}

QVariant serverPageRangeValue(MetricRange range) {
    return QString::fromLatin1(rawValue(range).data(),
                               static_cast<qsizetype>(rawValue(range).size()));
}

/// A section caption's insets: 16 at the sides, 4 under it, `top` above it.
QMargins serverPageCaptionInsets(int top) {
    return QMargins(16, top, 16, 4);
}

}  // namespace

// `inputs` is moved into the member, so the body reads `inputs_` only. `tab_` is taken from the
// member as well, which works because `inputs_` is declared, and so initialised, before it.
ServerDetailView::ServerDetailView(ServerPageModel& model, AppActions& actions, Inputs inputs,
                                   QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)), tab_(inputs_.tab) {
    setObjectName(QStringLiteral("serverPage"));
    // The state has to exist before any section is built, since the sections are handed a
    // reference to it.
    state_ =
        new ServerPageState(model, actions, inputs_.project, inputs_.server, inputs_.range, this);

    stack_ = new QVBoxLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->setSpacing(0);

    // 1. Header.
    header_ = buildHeader();
    stack_->addWidget(new Inset(header_, 16, 14, 16, 0));

    // 2. Quick actions, always shown.
    quickActions_ = serverPageSlot("quickActions", this);
    quickActions_->layout()->addWidget(new QuickActions(*state_, quickActions_));
    stack_->addWidget(new Inset(quickActions_, 16, 12, 16, 0));

    // 3. Power box, by its rule.
    powerControls_ = serverPageSlot("powerControls", this);
    auto* powerBox = new PowerBox(*state_, powerControls_);
    powerControls_->layout()->addWidget(powerBox);
    // Escape closes the power question first, then the agent's removal question; only without
    // one does it go back.
    back_->setEscapeHandler([this, powerBox] {
        // `systemCard_` is null until installAgentPanels() runs. The handler reads the member at
        // each key press, so a card installed later takes part without setting the handler again.
        // The power box is asked only while visible, so a hidden question can't swallow the key.
        return (powerControls_->isVisible() && powerBox->cancelByKey()) ||
               (systemCard_ != nullptr && systemCard_->cancelByKey());
    });
    stack_->addWidget(new Inset(powerControls_, 16, 8, 16, 0));

    // 4. Tab picker.
    tabControl_ = new SegmentedControl(this);
    tabControl_->setObjectName(QStringLiteral("tabPicker"));
    connect(tabControl_, &SegmentedControl::selectionChanged, this, [this](const QVariant& value) {
        // A value that names no tab is ignored and the page stays where it is.
        if (auto tab = parseServerTab(value.toString().toStdString())) {
            showTab(*tab);
        }
    });
    stack_->addWidget(new Inset(tabControl_, 16, 14, 16, 0));

    // 5. The tabs; only the selected one shows.
    overview_ = buildOverview();
    docker_ = buildDocker();
    details_ = buildDetails();
    // The `facts_` and `disks_` places are created inside buildDetails(), so their cards can be
    // added only after it.
    facts_->layout()->addWidget(new ServerFactsGrid(*state_, facts_));
    disks_->layout()->addWidget(new ServerDisksCard(*state_, disks_));
    stack_->addWidget(overview_);
    stack_->addWidget(docker_);
    stack_->addWidget(details_);

    // 6. Clear space.
    stack_->addSpacing(14);
    stack_->addStretch(1);

    ServerPageState& state = *state_;
    connect(&state, &ServerPageState::serverChanged, this, &ServerDetailView::updateServer);
    connect(&state, &ServerPageState::powerStateChanged, this, &ServerDetailView::updatePowerBox);
    connect(&state, &ServerPageState::agentChanged, this, &ServerDetailView::updateAgent);
    connect(&state, &ServerPageState::timelineChanged, this, &ServerDetailView::updateUptime);
    // The picker both sets the state's range and follows it, so a range changed elsewhere on the
    // state is shown here too.
    connect(&state, &ServerPageState::rangeChanged, this,
            [this] { rangeControl_->setSelection(serverPageRangeValue(state_->range())); });
    followAppearance(this, [this] { update(); });

    // These two calls cover the whole page at the start: updateServer() goes on to the power box,
    // and updateAgent() to the tabs and the uptime card.
    updateServer();
    updateAgent();
}

ServerDetailView::~ServerDetailView() = default;

QWidget* ServerDetailView::buildHeader() {
    // The callback is looked up at the click; without one the back square does nothing.
    const DetailHeader parts = buildDetailHeader(this, QStringLiteral("Back to servers"), [this] {
        if (inputs_.back) {
            inputs_.back();
        }
    });
    dot_ = parts.dot;
    QWidget* header = parts.widget;
    auto* row = parts.row;
    back_ = parts.back;
    auto* column = parts.column;
    auto* nameRow = parts.nameRow;
    name_ = serverPageLine(ThemeColor::text, Theme::font(14, QFont::DemiBold), header);
    name_->setObjectName(QStringLiteral("serverName"));
    nameRow->addWidget(name_, 0, Qt::AlignVCenter);
    environmentMenu_ = serverPageSlot("environmentMenu", header);
    environmentMenu_->layout()->addWidget(new EnvironmentMenu(*state_, environmentMenu_));
    nameRow->addWidget(environmentMenu_, 0, Qt::AlignVCenter);
    // The stretch takes the spare width, so the environment menu stays right beside the name
    // instead of drifting to the far side.
    nameRow->addStretch(1);
    column->addLayout(nameRow);
    hardwareLine_ = serverPageLine(ThemeColor::secondary, Theme::font(12), header);
    hardwareLine_->setObjectName(QStringLiteral("hardwareLine"));
    column->addWidget(hardwareLine_);
    // The status the dot shows in colour is heard in words before the hardware; the page is
    // heard by the server's name already.
    figureaccess::exportFigure(hardwareLine_, {dot_, hardwareLine_});
    row->addLayout(column, 1);

    powerMenu_ = serverPageSlot("powerMenu", header);
    powerMenu_->layout()->addWidget(new PowerMenu(*state_, powerMenu_));
    row->addWidget(powerMenu_, 0, Qt::AlignVCenter);
    return header;
}

// Needs the state, and creates the range note before the charts, which write to it while they are
// being constructed.
QWidget* ServerDetailView::buildOverview() {
    auto* tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("overviewTab"));
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    agentOverview_ = serverPageSlot("agentOverview", tab);
    column->addWidget(agentOverview_);

    column->addWidget(
        new SectionCaption(QStringLiteral("Activity"), tab, serverPageCaptionInsets(18)));

    rangeControl_ = new SegmentedControl(tab);
    rangeControl_->setObjectName(QStringLiteral("rangePicker"));
    QList<SegmentedControl::Option> ranges;
    for (MetricRange range : allMetricRanges) {
        ranges.append({serverPageRangeValue(range),
                       QString::fromLatin1(rawValue(range).data(),
                                           static_cast<qsizetype>(rawValue(range).size()))});
    }
    rangeControl_->setOptions(ranges);
    // Options and the starting selection are set before the handler is connected, so that filling
    // the picker can't be taken for a choice and sent to the state.
    rangeControl_->setSelection(serverPageRangeValue(state_->range()));
    connect(rangeControl_, &SegmentedControl::selectionChanged, this, [this](const QVariant& v) {
        if (auto range = parseMetricRange(v.toString().toStdString())) {
            state_->setRange(*range);
        }
    });
    column->addWidget(new Inset(rangeControl_, 16, 2, 16, 0));

    rangeNote_ = new ThemedLabel(QString(), ThemeColor::secondary, Theme::font(11), tab);
    rangeNote_->setObjectName(QStringLiteral("newerThanRangeNote"));
    rangeNote_->setWordWrap(true);
    // The box gives the note a parent of its own. ServerCharts shows and hides the note's parent,
    // which without this box would be the whole Overview tab.
    QWidget* noteBox = new Inset(rangeNote_, 16, 6, 16, 0);
    noteBox->hide();
    column->addWidget(noteBox);

    charts_ = serverPageSlot("charts", tab);
    charts_->layout()->addWidget(new ServerCharts(*state_, rangeNote_, charts_));
    column->addWidget(new Inset(charts_, 16, 12, 16, 0));

    // The card asks the model for the time through a captured pointer, so the model must live as
    // long as the card may ask.
    uptimeCard_ = new UptimeCard([model = &state_->model()] { return model->now(); },
                                 fernhold::Calendar::current(), tab);
    column->addWidget(new Inset(uptimeCard_, 16, 16, 16, 0));

    insideCaption_ =
        new SectionCaption(QStringLiteral("Inside the server"), tab, serverPageCaptionInsets(20));
    insideCaption_->setObjectName(QStringLiteral("insideCaption"));
    column->addWidget(insideCaption_);
    agentInvitation_ = serverPageSlot("agentInvitation", tab);
    column->addWidget(new Inset(agentInvitation_, 16, 0, 16, 0));
    return tab;
}

QWidget* ServerDetailView::buildDocker() {
    auto* tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("dockerTab"));
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The place stays empty here; updateAgent() adds the panel once a snapshot brings a Docker
    // section.
    dockerPanel_ = serverPageSlot("dockerPanel", tab);
    column->addWidget(new Inset(dockerPanel_, 0, 14, 0, 0));
    return tab;
}

QWidget* ServerDetailView::buildDetails() {
    auto* tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("detailsTab"));
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(
        new SectionCaption(QStringLiteral("Server"), tab, serverPageCaptionInsets(18)));
    facts_ = serverPageSlot("facts", tab);
    column->addWidget(new Inset(facts_, 16, 0, 16, 0));
    column->addWidget(
        new SectionCaption(QStringLiteral("Disks"), tab, serverPageCaptionInsets(20)));
    disks_ = serverPageSlot("disks", tab);
    column->addWidget(new Inset(disks_, 16, 0, 16, 0));
    agentSystemCard_ = serverPageSlot("agentSystemCard", tab);
    column->addWidget(agentSystemCard_);
    return tab;
}

// The one way to change the tab after construction. `tab_` is set before updateTabs(), which reads
// it; a selection signal raised from there would come back with the same tab and end at the first
// check.
void ServerDetailView::showTab(ServerTab tab) {
    if (tab == tab_) {
        return;
    }
    tab_ = tab;
    if (inputs_.setTab) {
        inputs_.setTab(tab);
    }
    updateTabs();
    // Chosen by keys, the tab is heard with the figures its page now shows.
    const QList<SegmentedControl::Option> options = tabControl_->options();
    // The segment is found by value because its position depends on which tabs are offered: a tab
    // moves one place forward when one before it is missing. If the tab isn't offered at all,
    // nothing matches and nothing is told.
    for (qsizetype i = 0; i < options.size(); ++i) {
        if (options[i].first == serverPageTabValue(tab)) {
            pagereading::tellPage(tabControl_, tabControl_->segment(i),
                                  tab == ServerTab::overview ? overview_
                                  : tab == ServerTab::docker ? docker_
                                                             : details_);
        }
    }
}

// Call once for each page: every call adds another set of panels to the same places. The places
// get their visibility from updateAgent(), so it doesn't matter that the panels arrive after the
// constructor has already run it.
void ServerDetailView::installAgentPanels(AgentPanelModel& agents) {
    // Wraps the callback so that the panels can call it without knowing whether one was set.
    auto open = [this] {
        if (inputs_.openAgent) {
            inputs_.openAgent();
        }
    };
    agentOverview_->layout()->addWidget(new AgentOverview(
        agents, {inputs_.server, inputs_.project, open}, [this] { showTab(ServerTab::docker); },
        agentOverview_));
    agentInvitation_->layout()->addWidget(
        new AgentInvitation(agents, {inputs_.server, inputs_.project, open}, agentInvitation_));
    systemCard_ =
        new AgentSystemCard(agents, {inputs_.server, inputs_.project, open}, agentSystemCard_);
    agentSystemCard_->layout()->addWidget(systemCard_);
}

void ServerDetailView::updateServer() {
    const fernhold::Server& server = state_->server();
    dot_->setColor(rowfacts::statusColor(server.status, nullptr));
    figureaccess::setWords(dot_, serverfacts::statusName(server.status));
    name_->setText(QString::fromStdString(server.name));
    hardwareLine_->setText(serverfacts::hardwareLine(server));
    // Comes after both the dot's words and the line's text are set, because the spoken figure is
    // made from the two together.
    figureaccess::update(hardwareLine_);
    // The status decides which power actions are available, so the box's rule is checked again
    // with each server change.
    updatePowerBox();
}

// Sorts the page into its paired and unpaired forms, then brings the Docker panel, the tabs and
// the uptime card up to date. It may run for every agent reading, so it changes existing widgets
// wherever it can.
void ServerDetailView::updateAgent() {
    const bool paired = state_->paired();
    agentOverview_->setVisible(paired);
    insideCaption_->setVisible(!paired);
    // The invitation is wrapped in an Inset, so the wrapper is hidden; hiding only the place
    // inside would leave the wrapper on the page. The agent overview and system card have no
    // wrapper and are hidden directly.
    agentInvitation_->parentWidget()->setVisible(!paired);
    agentSystemCard_->setVisible(paired);
    const std::optional<fernhold::AgentSnapshot> snapshot = state_->snapshot();
    dockerPanel_->parentWidget()->setVisible(snapshot && snapshot->docker);
    // Without `dockerGroups` no panel is built. When a later snapshot has no Docker section, a
    // panel built earlier is only hidden, and it is reused when the section returns.
    if (snapshot && snapshot->docker && inputs_.dockerGroups != nullptr) {
        // The panel is built once and then follows each reading in place.
        if (auto* panel = dockerPanel_->findChild<DockerPanel*>()) {
            panel->setDocker(*snapshot->docker);
        } else {
            dockerPanel_->layout()->addWidget(
                new DockerPanel(*snapshot->docker, *inputs_.dockerGroups, state_->serverKey(),
                                inputs_.openContainer, dockerPanel_));
        }
    }
    // Must be renewed before updateTabs(), which checks the chosen tab against this list.
    tabs_ = ServerPageState::tabsFor(snapshot);
    QList<SegmentedControl::Option> options;
    for (ServerTab tab : tabs_) {
        options.append({serverPageTabValue(tab), title(tab)});
    }
    // The picker is refilled only when the tabs really differ, so an ordinary reading leaves its
    // segments alone.
    if (options != tabControl_->options()) {
        tabControl_->setOptions(options);
    }
    updateTabs();
    updateUptime();
}

void ServerDetailView::updateTabs() {
    tabControl_->setSelection(serverPageTabValue(tab_));
    // A Docker tab that is chosen but not offered (the agent stopped reporting Docker) shows
    // nothing until another tab is chosen.
    const bool offered = std::find(tabs_.begin(), tabs_.end(), tab_) != tabs_.end();
    // For example, with Docker chosen and only Overview and Details offered, `offered` is false
    // and all three stay hidden. `tab_` keeps its value, so the Docker tab comes back by itself
    // when the agent reports Docker again.
    overview_->setVisible(offered && tab_ == ServerTab::overview);
    docker_->setVisible(offered && tab_ == ServerTab::docker);
    details_->setVisible(offered && tab_ == ServerTab::details);
}

void ServerDetailView::updatePowerBox() {
    const bool canWrite = state_->canWrite();
    powerMenu_->setVisible(canWrite);
    // Write access is required in every case. With it, one of three reasons is enough: an open
    // question, a message to show, or a status for which available() returns no action, which
    // leaves the menu nothing to offer.
    const bool shows = canWrite && (state_->confirming() || state_->powerMessage() ||
                                    fernhold::available(state_->server().status).empty());
    powerControls_->parentWidget()->setVisible(shows);
}

void ServerDetailView::updateUptime() {
    // The card takes the pairing along with the timeline, so updateAgent() calls this too, even
    // when the timeline itself hasn't changed.
    uptimeCard_->setTimeline(state_->timeline(), state_->paired());
}

// Qt can send a show event again without a hide that this page has acted on, so the running check
// keeps start() from being called twice in a row.
void ServerDetailView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!state_->isRunning()) {
        state_->start();
    }
}

void ServerDetailView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // The mirror of showEvent(): a page that is out of sight stops its state, and showing it again
    // starts it.
    if (state_->isRunning()) {
        state_->stop();
    }
}

}  // namespace corvane
