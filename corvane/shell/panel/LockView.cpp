#include "corvane/shell/panel/LockView.h"

#include "corvane/core/ThenOn.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "corvane/kit/ProminentButton.h"
#include "corvane/kit/Symbols.h"
#include "corvane/kit/Theme.h"

namespace corvane {

namespace {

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
      button_(new ProminentButton(QStringLiteral("Unlock"), this)),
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

    password_->setObjectName(QStringLiteral("passwordField"));
    button_->setObjectName(QStringLiteral("unlockButton"));
    password_->setEchoMode(QLineEdit::Password);
    password_->setPlaceholderText(QStringLiteral("Password"));
    password_->setMaximumWidth(220);
    password_->setMinimumWidth(120);
    password_->setAttribute(Qt::WA_InputMethodEnabled, false);
    button_->setDefault(true);
    button_->setAutoDefault(true);
    button_->setMinimumWidth(120);
    static_cast<ProminentButton*>(button_)->setSurface(ThemeColor::panel);

    layout->addWidget(symbol_, 0, Qt::AlignHCenter);
    layout->addWidget(title_, 0, Qt::AlignHCenter);
    layout->addWidget(hint_);
    layout->addWidget(password_);
    layout->setAlignment(password_, Qt::AlignHCenter);
    layout->addWidget(button_, 0, Qt::AlignHCenter);
    layout->addWidget(message_);
    setFocusProxy(password_);

    connect(password_, &QLineEdit::returnPressed, this, &LockView::attempt);
    connect(button_, &QPushButton::clicked, this, &LockView::attempt);
    applyColours();
}

QString LockView::message() const {
    return message_->isHidden() ? QString() : message_->text();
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
    setChecking(true);
    QPointer<LockView> self(this);
    thenOn(this, unlock_(password), [self](const OwnerAuthAnswer& answer) {
        if (!self) {
            return;
        }
        self->password_->clear();
        self->setChecking(false);
        switch (answer.kind) {
            case OwnerAuthAnswer::Kind::accepted:
                self->message_->clear();
                self->message_->hide();
                break;
            case OwnerAuthAnswer::Kind::refused:
                self->message_->setText(QStringLiteral("Wrong password. Try again."));
                self->message_->show();
                break;
            case OwnerAuthAnswer::Kind::unavailable:
                self->message_->setText(
                    QStringLiteral("Your password cannot be checked, so Corvane stays locked: %1")
                        .arg(answer.reason));
                self->message_->show();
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

void LockView::applyColours() {
    QPalette secondary = palette();
    secondary.setColor(QPalette::WindowText, Theme::secondary());
    hint_->setPalette(secondary);
    message_->setPalette(secondary);
    symbol_->update();
}

}  // namespace corvane
