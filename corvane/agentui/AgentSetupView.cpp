/*
 * Builds the page that sets up and looks after one server's agent, and wires its controls to the
 * model. The constructor creates the widgets of both the setup and the connected state once, then
 * loads, refreshes and starts the attempt loops, so later changes alter existing widgets instead
 * of rebuilding the page. Typed or picked values go through the page's setters, while buttons call
 * the model with the project and server ids. The model's changed signal leads back to refresh()
 * and reconcileLoops(). Pairing and key rotation each pair a single-shot timer with a generation
 * counter, by which a late result is recognised as outdated.
 */
#include "corvane/agentui/AgentSetupView.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "corvane/agentui/AgentSetupCode.h"
#include "corvane/agentui/AgentSetupModel.h"
#include "corvane/agentui/AgentSetupText.h"
#include "corvane/kit/BackButton.h"
#include "corvane/kit/Card.h"
#include "corvane/kit/FocusRing.h"
#include "corvane/kit/FollowAppearance.h"
#include "corvane/kit/LinkOpener.h"
#include "corvane/kit/Motion.h"
#include "corvane/kit/PendingRefresh.h"
#include "corvane/kit/PlainButton.h"
#include "corvane/kit/SectionCaption.h"
#include "corvane/kit/Spinner.h"
#include "corvane/kit/SymbolView.h"
#include "corvane/kit/Theme.h"
#include "corvane/kit/ThemedLabel.h"
#include "corvane/kit/Tip.h"
#include "corvane/kit/access/AppKeyboard.h"
#include "corvane/kit/access/ComboLabel.h"
#include "corvane/kit/access/FigureAccessibility.h"
#include "corvane/kit/access/KeyboardStop.h"

namespace corvane {

namespace {

// Left and right margin of the page, in pixels; build() sets the top and bottom margins
// separately.
constexpr int agentSetupInset = 16;

/// The "OPTIONAL" capsule beside the title.
class AgentSetupBadge final : public QLabel {
public:
    // The label itself holds the text, font and margins, so QLabel's size hint already includes
    // the 5 and 2 pixel padding. The fixed size policy then keeps the capsule tight around the
    // word instead of stretching along the title row.
    explicit AgentSetupBadge(const QString& text, QWidget* parent = nullptr) : QLabel(parent) {
        QFont font = Theme::font(9, QFont::Bold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
        setFont(font);
        setTextFormat(Qt::PlainText);
        setText(text);
        setContentsMargins(5, 2, 5, 2);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    // Replaces QLabel's own painting completely, so the text has to be drawn here too. The colours
    // are read from Theme on each paint and never stored, which means a repaint is enough to pick
    // up a new appearance.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::card());
        // Half the height makes both ends full semicircles: a badge 16 pixels high gets a radius
        // of 8. The division by 2.0 keeps the half pixel of an odd height, so 17 gives 8.5.
        const qreal radius = height() / 2.0;
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
        painter.setPen(Theme::secondary());
        painter.setFont(font());
        painter.drawText(contentsRect(), Qt::AlignCenter, text());
    }
};

// Returns a label without a parent; it is owned once a layout that sits on a widget takes it in.
// Wrapping is on so that long sentences grow downwards and don't force the panel wider.
ThemedLabel* agentSetupText(const QString& text, qreal size, ThemeColor colour,
                            QFont::Weight weight = QFont::Normal) {
    auto* label = new ThemedLabel(text, colour, Theme::font(size, weight));
    label->setWordWrap(true);
    return label;
}

// The fixed size policy keeps the button at its size hint, since a column layout would otherwise
// stretch it over the full width. Like the text helper, it hands back a button without a parent.
QPushButton* agentSetupSmallButton(const QString& title) {
    auto* button = new QPushButton(title);
    button->setFont(Theme::font(11));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    makeKeyboardStop(button, 3);
    return button;
}

// Installs the layout on `owner`, which must not have one yet, as Qt refuses a second layout on a
// widget. The margins are zeroed because the style's default ones would add up with each nested
// column; a caller that wants padding, such as a card, sets it afterwards.
QVBoxLayout* agentSetupColumn(QWidget* owner, int spacing) {
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

/// The label that names `field`, its buddy: what a screen reader calls the field.
ThemedLabel* agentSetupLabelFor(const QString& text, QLineEdit* field) {
    // The visible caption and the accessible name come from the same string, so what is read aloud
    // can't drift from what is shown. The buddy link does not transfer ownership: the caller still
    // has to place both widgets.
    auto* label = new ThemedLabel(text, ThemeColor::secondary, Theme::font(11));
    label->setBuddy(field);
    field->setAccessibleName(text);
    return label;
}

/// A step: an explanation over its content, under the step's `title` when it has one. The title
/// is heard with the explanation, as one line: a title of two words ("1. Address") is no line a
/// screen reader reads as the page opens.
QWidget* agentSetupStep(QWidget* title, const QString& explanation,
                        std::initializer_list<QWidget*> content) {
    // `title` is not added to this column: the caller has already placed it above the step. It is
    // passed in just to be announced together with the explanation.
    auto* step = new QWidget;
    auto* column = agentSetupColumn(step, 8);
    ThemedLabel* said = agentSetupText(explanation, 12, ThemeColor::secondary);
    column->addWidget(said);
    if (title != nullptr) {
        figureaccess::exportFigure(title, {title, said});
    }
    for (QWidget* widget : content) {
        column->addWidget(widget);
    }
    return step;
}

// For steps without a numbered caption of their own; with a null title no figure is exported and
// the explanation stands as an ordinary label.
QWidget* agentSetupStep(const QString& explanation, std::initializer_list<QWidget*> content) {
    return agentSetupStep(nullptr, explanation, content);
}

}  // namespace

// The model is kept by reference and has to outlive the page, while the inputs are moved in and
// belong to it. Widget pointers are null until build() has run, so it comes before anything that
// fills or refreshes them.
AgentSetupView::AgentSetupView(AgentSetupModel& model, Inputs inputs, QWidget* parent)
    : QWidget(parent), model_(model), inputs_(std::move(inputs)) {
    setObjectName(QStringLiteral("agentSetupPage"));
    pairTimer_.setObjectName(QStringLiteral("agentPairing"));
    // Single shot, because the pause counts from the end of the previous attempt. A repeating
    // timer could start a new attempt while a slow one is still running.
    pairTimer_.setSingleShot(true);
    rotationTimer_.setObjectName(QStringLiteral("agentRotation"));
    rotationTimer_.setSingleShot(true);
    // The generation is read when the timer fires, not when it was started, so an attempt begun
    // here carries the current number. The rotation timer below works the same way with its own
    // counter, which lets one loop restart without invalidating the other.
    connect(&pairTimer_, &QTimer::timeout, this, [this] { pairAttempt(pairGeneration_); });
    connect(&rotationTimer_, &QTimer::timeout, this,
            [this] { rotationAttempt(rotationGeneration_); });
    build();
    // A hidden page (the panel closed on it) reads nothing but what keeps its attempts going.
    shownRefresh_ =
        refreshWhileShown(this, &model_, &AgentSetupModel::changed, [this] { refresh(); });
    // Connected straight to the model and not through the shown-only refresh, so the attempt loops
    // keep following the model while the page is hidden.
    connect(&model_, &AgentSetupModel::changed, this, &AgentSetupView::reconcileLoops);
    // The signal reports later changes only, so the starting state has to be brought in by hand:
    // first the fields, then the drawing, then the loops.
    load();
    refresh();
    reconcileLoops();
}

AgentSetupView::~AgentSetupView() {
    // Results still on their way find a newer generation and drop out.
    ++pairGeneration_;
    ++rotationGeneration_;
}

// ---- Building ----

void AgentSetupView::build() {
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(agentSetupInset, 14, agentSetupInset, 0);
    page->setSpacing(0);
    // Captures the layout pointer by value and takes the space above as a parameter, since the
    // first caption sits closer to the text before it (16) than the last one does (18).
    auto caption = [page](const QString& title, int above) {
        page->addSpacing(above);
        auto* label = new SectionCaption(title);
        label->setContentsMargins(0, 0, 0, 4);
        page->addWidget(label);
        return label;
    };

    page->addWidget(buildHeader());
    page->addSpacing(10);
    page->addWidget(agentSetupText(
        QStringLiteral("Corvane works without the agent. Install it on this server to also see "
                       "memory, disk space, Docker containers, and 30 days of uptime recorded on "
                       "the server."),
        12, ThemeColor::secondary));
    caption(QStringLiteral("How it works"), 16);
    page->addWidget(buildFacts());

    // The numbered steps sit in one widget with their captions and spacing, so the whole block can
    // be shown or hidden with a single call. The connected block further down is wrapped for the
    // same reason.
    setup_ = buildSetup();
    page->addWidget(setup_);

    // The 18 pixels above the caption are inside this widget, so hiding it removes the space as
    // well. The gap after it is a widget of fixed height for the same reason: a spacing item in a
    // layout can't be hidden.
    auto* statusCaption = new QWidget;
    auto* statusCaptionColumn = agentSetupColumn(statusCaption, 0);
    statusCaptionColumn->addSpacing(18);
    auto* statusLabel = new SectionCaption(QStringLiteral("Status"));
    statusLabel->setContentsMargins(0, 0, 0, 4);
    statusCaptionColumn->addWidget(statusLabel);
    statusCaption_ = statusCaption;
    page->addWidget(statusCaption_);
    statusGap_ = new QWidget;
    statusGap_->setFixedHeight(10);
    page->addWidget(statusGap_);
    page->addWidget(buildStatus());

    connected_ = buildConnected();
    page->addWidget(connected_);

    caption(QStringLiteral("Remove"), 18);
    page->addWidget(buildRemove());
    page->addSpacing(14);
    // Takes up the spare height, so that in a tall panel the sections stay together at the top
    // instead of spreading apart.
    page->addStretch(1);
}

QWidget* AgentSetupView::buildHeader() {
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    backButton_ =
        new BackButton(QStringLiteral("Back to ") + QString::fromStdString(inputs_.server.name));
    connect(backButton_, &BackButton::back, this, [this] {
        // The callback is optional, and calling an empty std::function throws
        // std::bad_function_call, hence the test before the call.
        if (inputs_.back) {
            inputs_.back();
        }
    });
    backButton_->setObjectName(QStringLiteral("backButton"));
    // Tab reaches the way back as it does on the server's page.
    makeKeyboardStop(backButton_, 7);
    row->addWidget(backButton_, 0, Qt::AlignVCenter);
    auto* titles = new QWidget;
    auto* column = agentSetupColumn(titles, 1);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    titleRow->addWidget(new ThemedLabel(QStringLiteral("Corvane agent"), ThemeColor::text,
                                        Theme::font(14, QFont::DemiBold)),
                        0, Qt::AlignVCenter);
    titleRow->addWidget(new AgentSetupBadge(QStringLiteral("OPTIONAL")), 0, Qt::AlignVCenter);
    titleRow->addStretch(1);
    column->addLayout(titleRow);
    auto* name = new ThemedLabel(QString::fromStdString(inputs_.server.name), ThemeColor::secondary,
                                 Theme::font(12));
    name->setObjectName(QStringLiteral("serverName"));
    column->addWidget(name);
    row->addWidget(titles, 1, Qt::AlignVCenter);
    return header;
}

QWidget* AgentSetupView::buildFacts() {
    auto* card = new Card(9);
    auto* column = agentSetupColumn(card, 9);
    // Overrides the zero margins the helper has just set, as the card needs padding around its
    // rows.
    column->setContentsMargins(10, 10, 10, 10);
    const std::pair<const char*, QString> facts[] = {
        {"lock.shield",
         QStringLiteral("Read-only. The agent cannot run commands or change anything on the "
                        "server.")},
        {"arrow.down.left.circle",
         QStringLiteral("Your computer connects to the agent over HTTPS on one TCP port. The "
                        "server never connects to your computer.")},
        {"key", QStringLiteral("Only Corvane with this server's key can read it. The key is stored "
                               "in your keyring, and Corvane checks the agent's certificate on "
                               "every connection.")},
        {"clock.arrow.circlepath",
         QStringLiteral("It keeps 30 days of history on the server, so uptime and charts fill in "
                        "after your computer sleeps.")},
        {"shippingbox",
         QStringLiteral("To list containers it joins the docker group, which can control Docker. "
                        "The agent only reads from Docker.")},
    };
    for (const auto& [symbol, text] : facts) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* icon =
            new SymbolView(QString::fromLatin1(symbol), 13, [] { return Theme::secondary(); });
        // Symbols differ in width; a fixed column of 16 pixels lets the sentences start at the
        // same left edge. Aligning the icon to the top keeps it beside the first line when its
        // sentence wraps.
        icon->setFixedWidth(16);
        row->addWidget(icon, 0, Qt::AlignTop);
        row->addWidget(agentSetupText(text, 12, ThemeColor::text), 1);
        column->addLayout(row);
    }
    return card;
}

QWidget* AgentSetupView::buildSetup() {
    auto* setup = new QWidget;
    setup->setObjectName(QStringLiteral("agentSetupLayout"));
    auto* column = agentSetupColumn(setup, 0);
    // Unlike the caption helper in build(), the returned label is used here: steps 1 and 3 pass it
    // on so that their title is announced with the explanation.
    auto caption = [column](const QString& title) {
        column->addSpacing(18);
        auto* label = new SectionCaption(title);
        label->setContentsMargins(0, 0, 0, 4);
        column->addWidget(label);
        return label;
    };

    SectionCaption* addressTitle = caption(QStringLiteral("1. Address"));
    auto* addressRow = new QHBoxLayout;
    addressRow->setSpacing(8);
    picker_ = new QComboBox;
    picker_->setObjectName(QStringLiteral("addressPicker"));
    focusring::attach(picker_);
    // The picker's rows and `offered_` share one order, so a row number is also an index into the
    // vector. With public IPv4 and a custom address offered, row 1 is the custom one. Adding,
    // removing or sorting items in one without the other would save the wrong address kind.
    offered_ = AgentSetupText::addresses(inputs_.server);
    for (AgentAddress offered : offered_) {
        picker_->addItem(AgentSetupText::label(offered));
    }
    addressRow->addWidget(picker_, 1);
    portField_ = new QLineEdit(port_);
    portField_->setObjectName(QStringLiteral("portField"));
    portField_->setFixedWidth(64);
    Tip::attach(portField_, QStringLiteral("TCP port, 7311 by default"));
    // A field is named by the label beside it, which shows whatever it holds; a tip is the
    // description.
    addressRow->addWidget(agentSetupLabelFor(QStringLiteral("Port"), portField_));
    addressRow->addWidget(portField_);
    auto* addressRowWidget = new QWidget;
    addressRow->setContentsMargins(0, 0, 0, 0);
    addressRowWidget->setLayout(addressRow);
    // The choice shows the address it picked; a screen reader hears it labelled by its row.
    labelComboBox(picker_, QStringLiteral("Address"));

    // Caption, field and hint share one box, so they appear and disappear together with the choice
    // of a custom address.
    customBox_ = new QWidget;
    auto* customColumn = agentSetupColumn(customBox_, 4);
    customField_ = new QLineEdit;
    customField_->setObjectName(QStringLiteral("customField"));
    customField_->setPlaceholderText(QStringLiteral("100.101.102.103 or my-server.tailnet"));
    // Shown for the choice "Other address", and named so by its caption.
    customColumn->addWidget(
        agentSetupLabelFor(AgentSetupText::label(AgentAddress::custom), customField_));
    customColumn->addWidget(customField_);
    customColumn->addWidget(
        agentSetupText(QStringLiteral("For example the server's Tailscale or VPN address."), 11,
                       ThemeColor::secondary));
    column->addWidget(agentSetupStep(
        addressTitle, QStringLiteral("Where Corvane reaches the agent from this computer."),
        {addressRowWidget, customBox_}));

    // Connected after the items were added: the first addItem() moves the current index from -1 to
    // 0, which would otherwise count as a choice by the user and be saved.
    connect(picker_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // currentIndexChanged also fires when code moves the selection, so `loading_` keeps such a
        // change from being taken for a choice and saved. An index of -1 means nothing is
        // selected, and the upper bound protects the lookup in `offered_`.
        if (loading_ || index < 0 || index >= static_cast<int>(offered_.size())) {
            return;
        }
        setAddress(offered_[static_cast<std::size_t>(index)]);
    });
    // textEdited fires for the user's typing but not for setText(), so filling these two fields
    // from code does not save them again. That is why they need no `loading_` check, unlike the
    // picker.
    connect(portField_, &QLineEdit::textEdited, this,
            [this](const QString& text) { setPort(text); });
    connect(customField_, &QLineEdit::textEdited, this,
            [this](const QString& text) { setCustom(text); });

    caption(QStringLiteral("2. Open the port"));
    auto* firewall = new QWidget;
    auto* firewallColumn = agentSetupColumn(firewall, 8);
    // Left empty here, like the button title and the note below, because the advice depends on the
    // address kind and port, which can change while the page is open.
    firewallText_ = agentSetupText(QString(), 12, ThemeColor::text);
    firewallText_->setObjectName(QStringLiteral("firewallText"));
    firewallColumn->addWidget(firewallText_);
    consoleButton_ = agentSetupSmallButton(QString());
    consoleButton_->setObjectName(QStringLiteral("consoleButton"));
    firewallColumn->addWidget(consoleButton_);
    consoleOpener_ = new LinkOpener([this](const QUrl& url) { return model_.openAddress(url); });
    // The address is worked out at the click from the page's project; a project without a number
    // leads to the console's projects page.
    connect(consoleButton_, &QPushButton::clicked, this,
            [this] { consoleOpener_->openLink(AgentSetupText::firewallsURL(inputs_.project)); });
    firewallColumn->addWidget(consoleOpener_);
    ufwNote_ = agentSetupText(QString(), 12, ThemeColor::secondary);
    firewallColumn->addWidget(ufwNote_);
    // The second argument says whether the command holds the server's key. This one doesn't, so
    // its copy needs no secret mark on the clipboard.
    ufwCode_ = makeCode(QStringLiteral("firewall command"), false);
    firewallColumn->addWidget(ufwCode_);
    column->addWidget(firewall);

    SectionCaption* runTitle = caption(QStringLiteral("3. Run on the server"));
    // Marked as secret because the install command contains the key; passing false would let
    // clipboard histories keep it. The key change command is marked likewise.
    installCode_ = makeCode(QStringLiteral("install command"), true);
    installCode_->setObjectName(QStringLiteral("installCode"));
    installNote_ = agentSetupText(
        QStringLiteral("The command contains this server's key. It starts with a space so bash "
                       "does not save it in the shell history. Don't share it or screenshots of "
                       "it."),
        11, ThemeColor::secondary);
    // Sits in the same step as the command and its note, so it can stand in their place while
    // there is no address to build a command for.
    noAddress_ = agentSetupText(QStringLiteral("Enter an address first."), 12, ThemeColor::orange);
    noAddress_->setObjectName(QStringLiteral("noAddress"));
    column->addWidget(agentSetupStep(
        runTitle,
        QStringLiteral("Run as root or with sudo. It downloads the agent for the server's CPU, "
                       "checks its checksum, and starts it as a service."),
        {installCode_, installNote_, noAddress_}));
    return setup;
}

QWidget* AgentSetupView::buildStatus() {
    auto* card = new Card(9);
    card->setObjectName(QStringLiteral("statusCard"));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(8);
    // The spinner is wrapped in a plain widget, which gives the page one handle for showing or
    // hiding it in the place it shares with the status symbol.
    statusSpinner_ = new QWidget;
    auto* spinnerColumn = agentSetupColumn(statusSpinner_, 0);
    spinnerColumn->addWidget(new Spinner);
    row->addWidget(statusSpinner_, 0, Qt::AlignTop);
    // The colour is given as a function and not as a value, so the theme's current green can be
    // looked up again later.
    statusSymbol_ =
        new SymbolView(QStringLiteral("checkmark.circle.fill"), 16, [] { return Theme::green(); });
    statusSymbol_->setObjectName(QStringLiteral("statusSymbol"));
    row->addWidget(statusSymbol_, 0, Qt::AlignTop);
    auto* texts = new QWidget;
    auto* column = agentSetupColumn(texts, 3);
    // Title, detail and problem start without text; they are separate labels so that each can be
    // filled or hidden without touching the others.
    statusTitle_ = agentSetupText(QString(), 12, ThemeColor::text, QFont::DemiBold);
    statusTitle_->setObjectName(QStringLiteral("statusTitle"));
    column->addWidget(statusTitle_);
    statusDetail_ = agentSetupText(QString(), 11, ThemeColor::secondary);
    statusDetail_->setObjectName(QStringLiteral("pairedDetail"));
    column->addWidget(statusDetail_);
    statusProblem_ = agentSetupText(QString(), 11, ThemeColor::secondary);
    statusProblem_->setObjectName(QStringLiteral("statusProblem"));
    column->addWidget(statusProblem_);
    pairAgainButton_ = agentSetupSmallButton(QStringLiteral("Pair again"));
    pairAgainButton_->setObjectName(QStringLiteral("pairAgain"));
    connect(pairAgainButton_, &QPushButton::clicked, this,
            [this] { model_.pairAgain(inputs_.project.id, inputs_.server.id); });
    column->addWidget(pairAgainButton_);
    statusChecks_ =
        agentSetupText(QStringLiteral("Corvane checks every few seconds while this page is open."),
                       11, ThemeColor::secondary);
    column->addWidget(statusChecks_);
    row->addWidget(texts, 1);
    return card;
}

QWidget* AgentSetupView::buildConnected() {
    auto* connected = new QWidget;
    connected->setObjectName(QStringLiteral("agentConnectedLayout"));
    auto* column = agentSetupColumn(connected, 0);
    // Captions go into the outer column unless another is named. "Key" stands above both the
    // rotation block and the plain key step, so it disappears with neither; "Update" goes inside
    // its own box and is hidden along with it.
    auto caption = [column](const QString& title, QVBoxLayout* into = nullptr) {
        QVBoxLayout* target = into ? into : column;
        target->addSpacing(18);
        auto* label = new SectionCaption(title);
        label->setContentsMargins(0, 0, 0, 4);
        target->addWidget(label);
    };

    caption(QStringLiteral("Key"));
    rotationBlock_ = new QWidget;
    rotationBlock_->setObjectName(QStringLiteral("rotationBlock"));
    auto* rotation = agentSetupColumn(rotationBlock_, 8);
    rotation->addWidget(agentSetupText(
        QStringLiteral("Run this on the server. It installs a new key and updates the agent. The "
                       "old key stops working as soon as it runs."),
        12, ThemeColor::secondary));
    rotationCode_ = makeCode(QStringLiteral("key change command"), true);
    rotationCode_->setObjectName(QStringLiteral("rotationCode"));
    rotation->addWidget(rotationCode_);
    auto* waiting = new Card(9);
    auto* waitingRow = new QHBoxLayout(waiting);
    waitingRow->setContentsMargins(10, 10, 10, 10);
    waitingRow->setSpacing(8);
    waitingRow->addWidget(new Spinner, 0, Qt::AlignVCenter);
    // Wraps rather than widening the page in a narrow panel; its stretch keeps Cancel at the end.
    waitingRow->addWidget(
        agentSetupText(QStringLiteral("Waiting for the agent to use the new key\u2026"), 12,
                       ThemeColor::text, QFont::DemiBold),
        1, Qt::AlignVCenter);
    auto* cancel = agentSetupSmallButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cancelRotation"));
    connect(cancel, &QPushButton::clicked, this,
            [this] { model_.cancelRotation(inputs_.project.id, inputs_.server.id); });
    waitingRow->addWidget(cancel, 0, Qt::AlignVCenter);
    rotation->addWidget(waiting);
    column->addWidget(rotationBlock_);

    auto* changeKey = agentSetupSmallButton(QStringLiteral("Change key"));
    changeKey->setObjectName(QStringLiteral("changeKey"));
    connect(changeKey, &QPushButton::clicked, this, [this] {
        // The store tells through its change signals; a key it cannot save changes nothing.
        model_.startRotation(inputs_.project.id, inputs_.server.id);
    });
    // The plain counterpart of the rotation block: the explanation and the button that starts a
    // key change. Each is a widget of its own, so one can be shown without the other.
    keyPlain_ = agentSetupStep(
        QStringLiteral("Each server has its own key. Change it if the install command or a "
                       "screenshot of it was shared. Whoever has the key can read this server's "
                       "agent data, but cannot change anything."),
        {changeKey});
    keyPlain_->setObjectName(QStringLiteral("keyStep"));
    column->addWidget(keyPlain_);

    updateBox_ = new QWidget;
    updateBox_->setObjectName(QStringLiteral("updateStep"));
    auto* update = agentSetupColumn(updateBox_, 0);
    caption(QStringLiteral("Update"), update);
    updateCode_ = makeCode(QStringLiteral("update command"), false);
    // The command and the sentence with the latest version are both taken from the model while the
    // page is being built.
    updateCode_->setText(model_.updateCommand());
    update->addWidget(
        agentSetupStep(AgentSetupText::updateText(model_.latestVersion()), {updateCode_}));
    column->addWidget(updateBox_);
    return connected;
}

QWidget* AgentSetupView::buildRemove() {
    auto* remove = new QWidget;
    auto* column = agentSetupColumn(remove, 8);
    // No member is needed, as this command is fixed text that depends on neither address nor key.
    // makeCode() still records the block with the others.
    auto* code = makeCode(QStringLiteral("uninstall command"), false);
    code->setText(QStringLiteral("sudo corvane-agent uninstall"));
    column->addWidget(agentSetupStep(
        QStringLiteral("Run this on the server to remove the agent, its user and its data. Then "
                       "remove the firewall rule."),
        {code}));
    removeButton_ = new QPushButton(QStringLiteral("Remove agent from Corvane"));
    removeButton_->setObjectName(QStringLiteral("removeAgent"));
    removeButton_->setFlat(true);
    removeButton_->setCursor(Qt::PointingHandCursor);
    removeButton_->setFont(Theme::font(12));
    removeButton_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The kit's ring shows the keyboard on it, never the style's focus box; the keyboard never
    // lands on it by itself, as it removes the agent at once.
    removeButton_->setStyleSheet(
        QStringLiteral("QPushButton { border: none; padding: 0; outline: none; }"));
    makeKeyboardStop(removeButton_, 4);
    AppKeyboard::markDestructive(removeButton_);
    // Captures just the button, not the page. palette() returns a copy, so the changed palette has
    // to be set again to take effect. It runs once now for the first colour and is then handed to
    // followAppearance() for later changes.
    auto recolour = [button = removeButton_] {
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, Theme::destructive());
        button->setPalette(palette);
    };
    recolour();
    followAppearance(removeButton_, recolour);
    // Removes the agent first and leaves the page second. The callback may close the page, so it
    // stays the last step and nothing of the page is used after it.
    connect(removeButton_, &QPushButton::clicked, this, [this] {
        model_.remove(inputs_.project.id, inputs_.server.id);
        if (inputs_.back) {
            inputs_.back();
        }
    });
    column->addWidget(removeButton_);
    return remove;
}

// Single place where command blocks are made, so their copy buttons all end in copy(), which needs
// to know whether the text holds the key. The callback captures the page, so a block must not
// outlive it; as a child widget it doesn't.
AgentSetupCode* AgentSetupView::makeCode(const QString& what, bool secret) {
    auto* code = new AgentSetupCode(
        what, secret, [this](const QString& text, bool holdsKey) { copy(text, holdsKey); });
    // These pointers do not own the blocks. The caller must add the returned block to a layout of
    // the page, which makes Qt its owner; deleting one earlier would leave a dangling entry here.
    codes_.push_back(code);
    return code;
}

}  // namespace corvane
