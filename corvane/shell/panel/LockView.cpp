#include "corvane/shell/panel/LockView.h"

#include "corvane/core/ThenOn.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

#include "corvane/kit/ProminentButton.h"
#include "corvane/kit/Spinner.h"
#include "corvane/kit/Symbols.h"
#include "corvane/kit/Theme.h"
#include "corvane/kit/access/Announcement.h"
#include "corvane/kit/access/DeclaredAccessibility.h"

namespace corvane {

namespace {

const QString unlockTitle = QStringLiteral("Unlock");
const QString checkingTitle = QStringLiteral("Checking password…");

/// The lock symbol, 28 px, in the secondary text colour.
class LockGlyph final : public QWidget {
public:
    explicit LockGlyph(QWidget* parent) : QWidget(parent) { setFixedSize(28, 32); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Symbols::paint(painter, QRectF(0, 2, 28, 28), QStringLiteral("lock.fill"),
                       Theme::secondary());
    }
};

}  // namespace

LockView::LockView(Unlock unlock, QWidget* parent)
    : QWidget(parent),
      unlock_(std::move(unlock)),
      symbol_(new LockGlyph(this)),
      title_(new QLabel(QStringLiteral("Corvane is locked"), this)),
      hint_(new QLabel(QStringLiteral("Unlock with your password to see your servers."), this)),
      password_(new QLineEdit(this)),
      button_(new ProminentButton(unlockTitle, this)),
      spinner_(new Spinner(this)),
      message_(new QLabel(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 32, 24, 32);
    layout->setSpacing(12);

    QFont titleFont = font();
    titleFont.setPixelSize(15);
    titleFont.setWeight(QFont::DemiBold);
    title_->setFont(titleFont);
    QFont small = font();
    small.setPixelSize(12);
    hint_->setFont(small);
    hint_->setWordWrap(true);
    hint_->setAlignment(Qt::AlignHCenter);
    message_->setFont(small);
    message_->setWordWrap(true);
    message_->setAlignment(Qt::AlignHCenter);
    message_->setTextFormat(Qt::PlainText);
    message_->hide();
    // Why a try failed is heard as it shows, the keyboard staying in the field. It answers that
    // try only: the panel closed, it is gone, not heard again as the panel opens once more.
    announce::markAnswer(message_);
    announce::endWithPage(message_);

    password_->setObjectName(QStringLiteral("passwordField"));
    button_->setObjectName(QStringLiteral("unlockButton"));
    spinner_->setObjectName(QStringLiteral("lockSpinner"));
    message_->setObjectName(QStringLiteral("lockMessage"));
    password_->setEchoMode(QLineEdit::Password);
    password_->setPlaceholderText(QStringLiteral("Password"));
    password_->setAccessibleName(password_->placeholderText());
    password_->setMaximumWidth(220);
    password_->setMinimumWidth(120);
    password_->setAttribute(Qt::WA_InputMethodEnabled, false);
    button_->setDefault(true);
    button_->setAutoDefault(true);
    button_->setMinimumWidth(120);
    button_->setSurface(ThemeColor::panel);
    // As wide while checking as before, so the button does not jump.
    button_->reserveWidthFor({unlockTitle, checkingTitle});
    QSizePolicy keepsRoom = spinner_->sizePolicy();
    keepsRoom.setRetainSizeWhenHidden(true);
    spinner_->setSizePolicy(keepsRoom);
    spinner_->hide();

    layout->addWidget(symbol_, 0, Qt::AlignHCenter);
    layout->addWidget(title_, 0, Qt::AlignHCenter);
    layout->addWidget(hint_);
    layout->addWidget(password_);
    layout->setAlignment(password_, Qt::AlignHCenter);
    // The spinner turns left of the button; as much room on the right keeps the button centred.
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(0);
    constexpr int spinnerGap = 8;
    buttonRow->addStretch(1);
    buttonRow->addWidget(spinner_, 0, Qt::AlignVCenter);
    buttonRow->addSpacing(spinnerGap);
    buttonRow->addWidget(button_);
    buttonRow->addSpacing(spinnerGap + spinner_->sizeHint().width());
    buttonRow->addStretch(1);
    layout->addLayout(buttonRow);
    layout->addWidget(message_);
    setFocusProxy(password_);
    // The keyboard goes straight into the field: the page around it is a pane named by its title,
    // which a screen reader says as the keyboard enters it.
    declaredaccess::setRole(this, QAccessible::Pane);
    setAccessibleName(title_->text());

    connect(password_, &QLineEdit::returnPressed, this, &LockView::attempt);
    connect(button_, &QPushButton::clicked, this, &LockView::attempt);
    applyColours();
}

void LockView::attempt() {
    if (checking_) {
        return;
    }
    const QString password = password_->text();
    if (password.isEmpty() || !unlock_) {
        password_->setFocus();
        return;
    }
    setMessage(QString());
    setChecking(true);
    QPointer<LockView> self(this);
    thenOn(this, unlock_(password), [self](const UnlockAnswer& answer) {
        if (!self) {
            return;
        }
        self->password_->clear();
        self->setChecking(false);
        switch (answer.kind) {
            case UnlockAnswer::Kind::accepted:
                self->setMessage(QString());
                break;
            case UnlockAnswer::Kind::refused:
                self->setMessage(QStringLiteral("Wrong password. Try again."));
                break;
            case UnlockAnswer::Kind::unavailable:
                self->setMessage(
                    QStringLiteral("Your password cannot be checked, so Corvane stays locked: %1")
                        .arg(answer.reason));
                break;
        }
        self->password_->setFocus();
        Q_EMIT self->answered(answer);
    });
    password_->clear();
}

void LockView::setChecking(bool on) {
    checking_ = on;
    password_->setEnabled(!on);
    button_->setEnabled(!on);
    button_->setText(on ? checkingTitle : unlockTitle);
    spinner_->setVisible(on);
}

void LockView::setMessage(const QString& text) {
    // Heard once, as it shows: the field that takes the keyboard back for another try does not
    // carry it, or it would be heard a second time with the field.
    announce::showText(message_, text.isEmpty() ? std::nullopt : std::optional<QString>(text));
}

void LockView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        attempt();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void LockView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        applyColours();
    }
    QWidget::changeEvent(event);
}

void LockView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous()) {
        // Shown anew (the panel opened again): what the last attempt said is over.
        setMessage(QString());
    }
}

void LockView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous()) {
        // A password typed but not sent does not wait in a closed panel for anyone to send it.
        password_->clear();
    }
}

void LockView::applyColours() {
    QPalette secondary = palette();
    secondary.setColor(QPalette::WindowText, Theme::secondary());
    hint_->setPalette(secondary);
    // The red of error texts, darkened or lightened just enough to read on the panel.
    QPalette error = palette();
    error.setColor(QPalette::WindowText, Theme::destructive(ThemeColor::panel));
    message_->setPalette(error);
    symbol_->update();
}

}  // namespace corvane
