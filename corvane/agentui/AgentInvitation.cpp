/*
 * Builds the card that offers the agent for a server, with a fixed heading, a description and a
 * button. The constructor creates the parts once and leaves the description and the button without
 * text. `refresh`, registered with `agentpanel::follow`, fills in both from the server's link in
 * the model. A click goes straight to the `openSetup` callback of the inputs.
 */
#include "corvane/agentui/AgentInvitation.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

#include "corvane/agentui/AgentFigures.h"
#include "corvane/agentui/AgentPanelModel.h"
#include "corvane/kit/SymbolView.h"
#include "corvane/kit/Theme.h"
#include "corvane/kit/ThemedLabel.h"
#include "corvane/kit/access/KeyboardStop.h"

namespace corvane {

AgentInvitation::AgentInvitation(AgentPanelModel& model, agentpanel::Inputs inputs, QWidget* parent)
    : Card(9, parent), model_(model), inputs_(std::move(inputs)) {
    setObjectName(QStringLiteral("agentInvitationCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);

    auto* headingRow = new QHBoxLayout;
    headingRow->setSpacing(6);
    const QFont headingFont = Theme::font(12, QFont::DemiBold);
    // The symbol is sized from the font as resolved: `QFontInfo` reports pixels even for a font
    // set in points, where `QFont::pixelSize()` would return -1.
    headingRow->addWidget(new SymbolView(
                              QStringLiteral("memorychip"), QFontInfo(headingFont).pixelSize(),
                              [] { return Theme::secondary(); }, this),
                          0, Qt::AlignVCenter);
    heading_ = new ThemedLabel(QStringLiteral("Memory, disk space and Docker"), ThemeColor::text,
                               headingFont, this);
    heading_->setObjectName(QStringLiteral("agentInvitationHeading"));
    headingRow->addWidget(heading_, 1, Qt::AlignVCenter);
    column->addLayout(headingRow);

    description_ = new ThemedLabel(QString(), ThemeColor::secondary, Theme::font(11), this);
    description_->setObjectName(QStringLiteral("agentInvitationText"));
    description_->setWordWrap(true);
    column->addWidget(description_);

    button_ = new QPushButton(this);
    button_->setObjectName(QStringLiteral("agentInvitationButton"));
    button_->setFont(Theme::font(11));
    button_->setCursor(Qt::PointingHandCursor);
    button_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A stop of Tab only, with the kit's ring over the stock button; Return presses it as Space.
    makeKeyboardStop(button_, 3);
    connect(button_, &QPushButton::clicked, this, [this] {
        // The callback may be unset, and calling an empty `std::function` throws.
        if (inputs_.openSetup) {
            inputs_.openSetup();
        }
    });
    column->addWidget(button_, 0, Qt::AlignLeft);

    // Registered last, since `refresh` writes through `description_` and `button_`, which are set
    // only above.
    agentpanel::follow(this, model_, [this] { refresh(); });
}

void AgentInvitation::refresh() {
    // Read once for both texts, so they cannot describe two different states of the link.
    const std::optional<AgentLink> link = model_.link(inputs_.project.id, inputs_.server.id);
    description_->setText(AgentFigures::invitationText(link));
    button_->setText(AgentFigures::invitationButton(link));
}

}  // namespace corvane
