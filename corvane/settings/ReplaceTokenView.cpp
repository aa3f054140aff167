/*
 * Replaces a token in two asynchronous steps, the check and then the save, tied together by one
 * attempt that the sheet flow hands out. verify() begins the attempt, and each continuation looks
 * at its dropped flag before it touches the sheet. A failure in either step ends the attempt with
 * a message and keeps the sheet open, while a successful save ends it without one and emits
 * finished(true).
 */
#include "corvane/settings/ReplaceTokenView.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>
#include <utility>

#include "corvane/core/ThenOn.h"
#include "corvane/kit/Theme.h"
#include "corvane/settings/AccessComparison.h"
#include "corvane/settings/OnboardingParts.h"
#include "corvane/settings/TokenSheetFlow.h"

namespace corvane {

ReplaceTokenView::ReplaceTokenView(Project project, CheckToken check, Save save, QWidget* parent)
    : QWidget(parent),
      project_(std::move(project)),
      check_(std::move(check)),
      save_(std::move(save)) {
    setFixedWidth(sheetWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);

    // The project's name is the user's own text: a plain-text label shows it as typed.
    title_ = onboardingText(
        QStringLiteral("Replace the token for ") + QString::fromStdString(project_.name),
        ThemeColor::text, Theme::font(13, QFont::DemiBold), this, true);
    title_->setObjectName(QStringLiteral("titleLabel"));
    column->addWidget(title_);
    column->addWidget(new AccessComparison(this));

    token_ = onboardingField(QStringLiteral("Paste the new token"), true, this);
    token_->setObjectName(QStringLiteral("tokenField"));
    column->addWidget(onboardingCaptioned(tokenCaption, token_, this));

    // The flow takes the field and its condition reads token_, so the field has to be built first.
    // Text that trims to nothing does not count as a token.
    flow_ = std::make_unique<TokenSheetFlow>(
        this, token_, true, [this] { return !onboardingTrimmed(token_->text()).empty(); });
    column->addWidget(flow_->messageLabel());
    column->addWidget(flow_->buttons().row);
    connect(flow_->buttons().cancel, &QPushButton::clicked, this, &ReplaceTokenView::cancel);
    connect(flow_->buttons().submit, &QPushButton::clicked, this, &ReplaceTokenView::verify);
    column->addStretch(1);

    connect(token_, &QLineEdit::textChanged, this, [this] { flow_->showButtons(); });
    connect(token_, &QLineEdit::returnPressed, this, &ReplaceTokenView::verify);
    flow_->showButtons();
}

// Defined here because the header only forward-declares TokenSheetFlow, and the unique_ptr needs
// the complete type to destroy it.
ReplaceTokenView::~ReplaceTokenView() = default;

QLineEdit* ReplaceTokenView::firstField() const {
    return token_;
}

bool ReplaceTokenView::checking() const {
    return flow_->checking();
}

void ReplaceTokenView::keyPressEvent(QKeyEvent* event) {
    if (!flow_->handleKey(
            event, [this] { verify(); }, [this] { cancel(); })) {
        QWidget::keyPressEvent(event);
    }
}

void ReplaceTokenView::closeEvent(QCloseEvent* event) {
    // Does nothing once the sheet is finished (the project page closes it then).
    cancel();
    QWidget::closeEvent(event);
}

void ReplaceTokenView::verify() {
    const std::string token = onboardingTrimmed(token_->text());
    // The Return key in the field leads here whatever the buttons show, so begin() has the last
    // word: without an attempt nothing is checked.
    const std::shared_ptr<TokenSheetFlow::Attempt> attempt = flow_->begin();
    if (!attempt) {
        return;
    }
    thenOn(this, check_(token), [this, attempt, token](const fernhold::TokenCheck& check) {
        if (attempt->dropped) {
            return;
        }
        const std::optional<fernhold::TokenAccess> access = check.access();
        if (!access || !save_) {
            flow_->end(QString::fromStdString(check.explanation()));
            return;
        }
        thenOn(this, save_(token, *access), [this, attempt](const Outcome<Done>& saved) {
            // Cancel may have come while the keyring was at work, so the flag is tested a second
            // time. The save itself then stands, but finished(true) is not emitted.
            if (attempt->dropped) {
                return;
            }
            if (!saved.ok()) {
                // The keyring's own reason is not shown.
                flow_->end(QString::fromUtf8(keyringRefusedMessage));
                return;
            }
            // The attempt ends before the signal goes out, because a receiver that closes the
            // sheet comes back into cancel() through closeEvent().
            flow_->end(std::nullopt);
            Q_EMIT finished(true);
        });
    });
}

void ReplaceTokenView::cancel() {
    if (flow_->cancel()) {
        Q_EMIT finished(false);
    }
}

}  // namespace corvane
