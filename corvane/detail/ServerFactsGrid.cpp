#include "corvane/detail/ServerFactsGrid.h"

#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>
#include <QVBoxLayout>
#include <QtMath>

#include "corvane/core/SettingsPage.h"
#include "corvane/detail/FactLine.h"
#include "corvane/detail/ServerFacts.h"
#include "corvane/detail/ServerPageModel.h"
#include "corvane/detail/ServerPageState.h"
#include "corvane/kit/Card.h"
#include "corvane/kit/FollowAppearance.h"
#include "corvane/kit/PlainButton.h"
#include "corvane/kit/SymbolView.h"
#include "corvane/kit/Symbols.h"
#include "corvane/kit/ThemedLabel.h"
#include "corvane/kit/Tip.h"

namespace corvane {

namespace {

void paintFactsCard(QWidget* widget) {
    QPainter painter(widget);
    Card::paintSurface(painter, QRectF(widget->rect()));
}

/// The label of a tile: the symbol in a frame 12 points wide, 4 points, the title.
QHBoxLayout* factsLabelRow(SymbolView* symbol, QWidget* title) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* frame = new QWidget(title->parentWidget());
    frame->setFixedWidth(12);
    auto* framed = new QHBoxLayout(frame);
    framed->setContentsMargins(0, 0, 0, 0);
    framed->addWidget(symbol, 0, Qt::AlignCenter);
    row->addWidget(frame);
    row->addWidget(title, 1);
    return row;
}

}  // namespace

// ---- FactTile ----

FactTile::FactTile(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 9, 10, 9);
    column->setSpacing(2);
    symbol_ = new SymbolView(
        QString(), 11, [this] { return Theme::color(accent_.value_or(ThemeColor::secondary)); },
        this);
    title_ = new FactLine(ThemeColor::secondary, Theme::font(11), this);
    column->addLayout(factsLabelRow(symbol_, title_));
    value_ = new FactLine(ThemeColor::text, Theme::font(13, QFont::DemiBold), this);
    column->addWidget(value_);
    // The tile takes the pointer as a whole: for its tip and, when clickable, for the click.
    for (QWidget* child : findChildren<QWidget*>()) {
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    followAppearance(this, [this] { update(); });
}

void FactTile::set(const QString& title, const QString& value, const QString& symbol,
                   std::optional<ThemeColor> accent, const std::optional<QString>& help) {
    if (title_->text() != title) {
        title_->setText(title);
    }
    if (value_->text() != value) {
        value_->setText(value);
    }
    symbol_->setName(symbol);
    if (accent != accent_) {
        accent_ = accent;
        title_->setColour(accent.value_or(ThemeColor::secondary));
        title_->setFont(Theme::font(11, accent ? QFont::DemiBold : QFont::Normal));
        symbol_->update();
    }
    const QString tip = help.value_or(QString());
    if (tip != this->help()) {
        if (tip.isEmpty()) {
            Tip::detach(this);
        } else {
            Tip::attach(this, tip);
        }
    }
}

void FactTile::setClickable(bool clickable) {
    clickable_ = clickable;
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

QString FactTile::title() const {
    return title_->text();
}

QString FactTile::value() const {
    return value_->text();
}

QString FactTile::symbol() const {
    return symbol_->name();
}

QString FactTile::help() const {
    const Tip* tip = Tip::of(this);
    return tip != nullptr ? tip->text() : QString();
}

void FactTile::paintEvent(QPaintEvent*) {
    paintFactsCard(this);
}

void FactTile::mousePressEvent(QMouseEvent* event) {
    pressed_ = clickable_ && event->button() == Qt::LeftButton;
    QWidget::mousePressEvent(event);
}

void FactTile::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    QWidget::mouseReleaseEvent(event);
    if (click) {
        Q_EMIT clicked();
    }
}

// ---- AddressTile ----

AddressEyeSymbol::AddressEyeSymbol(qreal side, QWidget* parent)
    : QWidget(parent), renderer_(std::make_unique<QSvgRenderer>()) {
    setFixedSize(qCeil(side), qCeil(side));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    followAppearance(this, [this] { update(); });
}

AddressEyeSymbol::~AddressEyeSymbol() = default;

void AddressEyeSymbol::setName(const QString& name) {
    if (name == name_) {
        return;
    }
    name_ = name;
    QFile file(Symbols::resourcePath(name));
    QByteArray drawing = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    drawing.replace(R"(stroke-width="2")", R"(stroke-width="3")");
    renderer_->load(drawing);
    update();
}

void AddressEyeSymbol::paintEvent(QPaintEvent*) {
    const qreal ratio = devicePixelRatioF();
    QImage image((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer_->render(&painter, QRectF(rect()));
        // Black on transparent: keep the coverage, take the colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(rect(), Theme::secondary());
    }
    QPainter(this).drawImage(QPointF(0, 0), image);
}

AddressTile::AddressTile(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 9, 10, 9);
    row->setSpacing(6);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* symbol = new SymbolView(
        QStringLiteral("network"), 11, [] { return Theme::secondary(); }, this);
    auto* title = new FactLine(ThemeColor::secondary, Theme::font(11), this);
    title->setText(QStringLiteral("IPv4"));
    column->addLayout(factsLabelRow(symbol, title));
    value_ = new ThemedLabel(QString(), ThemeColor::text, Theme::font(13, QFont::DemiBold), this);
    value_->setObjectName(QStringLiteral("addressValue"));
    value_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    value_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    column->addWidget(value_);
    row->addLayout(column, 1);

    auto* eye = new PlainButton(this);
    eye->setObjectName(QStringLiteral("addressEye"));
    eye->setFixedSize(22, 22);
    eyeSymbol_ = new AddressEyeSymbol(11, eye);
    eyeSymbol_->setObjectName(QStringLiteral("addressEyeSymbol"));
    eyeSymbol_->setName(QStringLiteral("eye"));
    eye->row().addWidget(eyeSymbol_, 0, Qt::AlignCenter);
    connect(eye, &QAbstractButton::clicked, this, &AddressTile::toggled);
    eye_ = eye;
    row->addWidget(eye_, 0, Qt::AlignBottom);
    followAppearance(this, [this] { update(); });
}

void AddressTile::set(const QString& value, bool hasAddress, bool shown) {
    if (value_->text() != value) {
        value_->setText(value);
    }
    eye_->setVisible(hasAddress);
    const QString help = shown ? QStringLiteral("Hide address") : QStringLiteral("Show address");
    eyeSymbol_->setName(shown ? QStringLiteral("eye.slash") : QStringLiteral("eye"));
    eye_->setToolTip(help);
    eye_->setAccessibleName(help);
}

void AddressTile::paintEvent(QPaintEvent*) {
    paintFactsCard(this);
}

// ---- ServerFactsGrid ----

ServerFactsGrid::ServerFactsGrid(ServerPageState& state, QWidget* parent)
    : QWidget(parent), state_(state) {
    setObjectName(QStringLiteral("factsGrid"));
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(8);
    grid_->setVerticalSpacing(8);
    for (int column : {0, 1}) {
        grid_->setColumnStretch(column, 1);
        grid_->setColumnMinimumWidth(column, 10);
    }

    status_ = new FactTile(this);
    traffic_ = new FactTile(this);
    address_ = new AddressTile(this);
    alerts_ = new FactTile(this);
    backups_ = new FactTile(this);
    firewall_ = new FactTile(this);
    lastAction_ = new FactTile(this);
    protection_ = new FactTile(this);
    price_ = new FactTile(this);
    cost_ = new FactTile(this);
    const std::vector<QWidget*> order = tiles();
    const char* const names[] = {"statusFact",  "trafficFact",  "addressFact",    "alertsFact",
                                 "backupsFact", "firewallFact", "lastActionFact", "protectionFact",
                                 "priceFact",   "costFact"};
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i]->setObjectName(QString::fromLatin1(names[i]));
    }
    for (std::size_t i = 0; i < order.size(); ++i) {
        grid_->addWidget(order[i], static_cast<int>(i / 2), static_cast<int>(i % 2));
    }
    for (FactTile* clickable : {price_, cost_}) {
        clickable->setClickable(true);
        connect(clickable, &FactTile::clicked, this, &ServerFactsGrid::openProjectSettings);
    }
    connect(address_, &AddressTile::toggled, this,
            [this] { state_.setShowsIP(!state_.showsIP()); });

    for (auto signal : {&ServerPageState::serverChanged, &ServerPageState::actionsChanged,
                        &ServerPageState::firewallsChanged, &ServerPageState::showsIPChanged,
                        &ServerPageState::projectDataChanged}) {
        connect(&state_, signal, this, &ServerFactsGrid::refresh);
    }
    connect(&state_, &ServerPageState::settingsChanged, this, &ServerFactsGrid::refresh);
    connect(&state_, &ServerPageState::costsChanged, this, &ServerFactsGrid::refresh);
    refresh();
}

std::vector<QWidget*> ServerFactsGrid::tiles() const {
    return {status_,   traffic_,    address_,    alerts_, backups_,
            firewall_, lastAction_, protection_, price_,  cost_};
}

void ServerFactsGrid::refresh() {
    using fernhold::ServerStatus;
    ServerPageModel& model = state_.model();
    const fernhold::Server& server = state_.server();
    const fernhold::Instant now = model.now();
    const QUuid& project = state_.project().id;

    const std::optional<serverfacts::Since> since =
        serverfacts::stateSince(server, state_.actions(), state_.actionsLoaded());
    status_->set(
        QStringLiteral("Status"), serverfacts::statusText(server.status, since, now),
        QStringLiteral("power"),
        server.status == ServerStatus::running ? std::optional(ThemeColor::green) : std::nullopt,
        serverfacts::statusHelp(server.status, since, now));
    traffic_->set(QStringLiteral("Traffic out"), serverfacts::trafficText(server),
                  QStringLiteral("arrow.up.arrow.down"), std::nullopt, std::nullopt);
    address_->set(serverfacts::addressText(server, state_.showsIP()),
                  server.publicNet.ipv4.has_value(), state_.showsIP());
    const auto mode = state_.alertOverride().mode;
    alerts_->set(QStringLiteral("Alerts"), serverfacts::alertText(mode),
                 serverfacts::alertSymbol(mode), std::nullopt, std::nullopt);
    backups_->set(QStringLiteral("Backups"), serverfacts::backupsText(server),
                  QStringLiteral("clock.arrow.circlepath"), std::nullopt, std::nullopt);
    firewall_->set(QStringLiteral("Firewall"),
                   serverfacts::firewallText(server, state_.firewalls()),
                   QStringLiteral("shield.lefthalf.filled"), std::nullopt, std::nullopt);
    lastAction_->set(serverfacts::lastActionTitle(state_.actions(), now),
                     serverfacts::lastActionText(state_.actions()), QStringLiteral("bolt"),
                     std::nullopt, std::nullopt);
    const serverfacts::Protection locks = serverfacts::protection(server.protection);
    protection_->set(QStringLiteral("Protection"), locks.text, QStringLiteral("lock"),
                     locks.accent ? std::optional(ThemeColor::green) : std::nullopt, std::nullopt);

    const std::optional<fernhold::CostReport> report = model.costReport(project);
    if (report) {
        const serverfacts::Price price =
            serverfacts::price(server, model.costEstimator(project), *report);
        price_->set(price.title, price.value, QStringLiteral("banknote"), std::nullopt, price.help);
        cost_->set(QStringLiteral("Cost this month"), serverfacts::costText(*report, server.id),
                   QStringLiteral("banknote"), std::nullopt, serverfacts::costHelp);
    }
    price_->setVisible(report.has_value());
    cost_->setVisible(report.has_value());
}

void ServerFactsGrid::openProjectSettings() {
    state_.model().openSettings(SettingsPage::project(state_.project().id));
}

}  // namespace corvane
