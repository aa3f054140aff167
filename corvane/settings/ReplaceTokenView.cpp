#include "corvane/settings/ReplaceTokenView.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

#include "corvane/kit/Theme.h"
#include "corvane/settings/AccessComparison.h"
#include "corvane/settings/OnboardingParts.h"

namespace corvane {

/// One press of the main button; Cancel marks it dropped, and a test result that comes back
/// afterwards is ignored.
struct ReplaceTokenView::Attempt {
    bool dropped = false;
};

ReplaceTokenView::ReplaceTokenView(Project project, TokenChecker checker, Save save,
                                   QWidget* parent)
    : QWidget(parent),
      project_(std::move(project)),
      checker_(std::move(checker)),
      save_(std::move(save)) {
    setFixedWidth(sheetWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);

    // The project's name is the user's own text: a plain-text label shows it as typed.
    title_ = onboardingText(
        QStringLiteral("Replace the token for ") + QString::fromStdString(project_.name),
        ThemeColor::text, Theme::font(13, QFont::DemiBold), this, true);
    column->addWidget(title_);
    column->addWidget(new AccessComparison(this));

    token_ = onboardingField(QStringLiteral("Paste the new token"), true, this);
    column->addWidget(token_);

    message_ = onboardingMessageLabel(this);
    column->addWidget(message_);

    buttons_ = std::make_unique<OnboardingButtons>(OnboardingButtons::make(true, this));
    column->addWidget(buttons_->row);
    connect(buttons_->cancel, &QPushButton::clicked, this, &ReplaceTokenView::cancel);
    connect(buttons_->submit, &QPushButton::clicked, this, &ReplaceTokenView::verify);
    column->addStretch(1);

    connect(token_, &QLineEdit::textChanged, this, &ReplaceTokenView::showButtons);
    connect(token_, &QLineEdit::returnPressed, this, &ReplaceTokenView::verify);
    showButtons();
    setFocusProxy(token_);
}

ReplaceTokenView::~ReplaceTokenView() = default;

std::optional<QString> ReplaceTokenView::message() const {
    return onboardingMessage(message_);
}

bool ReplaceTokenView::canSubmit() const {
    return !checking_ && !onboardingTrimmed(token_->text()).empty();
}

QPushButton* ReplaceTokenView::cancelButton() const {
    return buttons_->cancel;
}

QPushButton* ReplaceTokenView::submitButton() const {
    return buttons_->submit;
}

QWidget* ReplaceTokenView::spinner() const {
    return buttons_->spinner;
}

void ReplaceTokenView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            verify();
            event->accept();
            return;
        case Qt::Key_Escape:
            cancel();
            event->accept();
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

void ReplaceTokenView::showButtons() {
    buttons_->show(checking_, canSubmit());
}

void ReplaceTokenView::setChecking(bool checking) {
    checking_ = checking;
    showButtons();
}

void ReplaceTokenView::setMessage(const std::optional<QString>& text) {
    onboardingSetMessage(message_, text);
}

void ReplaceTokenView::verify() {
    if (!canSubmit() || finished_) {
        return;
    }
    const std::string token = onboardingTrimmed(token_->text());
    setChecking(true);
    setMessage(std::nullopt);

    auto attempt = std::make_shared<Attempt>();
    attempt_ = attempt;
    thenOn(this, checker_.check(token), [this, attempt, token](const fernhold::TokenCheck& check) {
        if (attempt->dropped) {
            return;
        }
        const std::optional<fernhold::TokenAccess> access = check.access();
        if (!access || !save_) {
            attempt_.reset();
            setChecking(false);
            setMessage(QString::fromStdString(check.explanation()));
            return;
        }
        thenOn(this, save_(token, *access), [this, attempt](const Outcome<Done>& saved) {
            if (attempt->dropped) {
                return;
            }
            attempt_.reset();
            setChecking(false);
            if (!saved.ok()) {
                // The keyring's own reason is not shown.
                setMessage(QString::fromUtf8(keyringRefusedMessage));
                return;
            }
            finished_ = true;
            Q_EMIT finished(true);
        });
    });
}

void ReplaceTokenView::cancel() {
    if (finished_) {
        return;
    }
    finished_ = true;
    if (attempt_) {
        attempt_->dropped = true;
        attempt_.reset();
    }
    setChecking(false);
    Q_EMIT finished(false);
}

}  // namespace corvane
