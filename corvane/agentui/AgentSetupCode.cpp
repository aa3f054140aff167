#include "corvane/agentui/AgentSetupCode.h"

#include <QHBoxLayout>

#include <utility>

#include "corvane/kit/PlainButton.h"
#include "corvane/kit/SymbolView.h"
#include "corvane/kit/Theme.h"
#include "corvane/kit/ThemedLabel.h"
#include "corvane/kit/Tip.h"
#include "corvane/kit/access/Announcement.h"
#include "corvane/kit/access/KeyboardStop.h"

namespace corvane {

AgentSetupCode::AgentSetupCode(const QString& what, bool secret,
                               std::function<void(const QString&, bool)> copy)
    : Card(7), secret_(secret) {
    setObjectName(QStringLiteral("agentSetupCode"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(8);
    text_ = new ThemedLabel(QString(), ThemeColor::text, QFont());
    text_->setFont(Theme::monoFont(11));
    text_->setWordWrap(true);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(text_, 1, Qt::AlignTop);
    button_ = new PlainButton;
    button_->setObjectName(QStringLiteral("copyButton"));
    button_->setFixedSize(20, 20);
    // Several blocks share a page: each button says which command it copies.
    button_->setAccessibleName(QStringLiteral("Copy ") + what);
    symbol_ = new SymbolView(QStringLiteral("doc.on.doc"), 11,
                             [this] { return marked_ ? Theme::green() : Theme::secondary(); });
    button_->addContent(symbol_);
    Tip::attach(button_, QStringLiteral("Copy"));
    makeKeyboardStop(button_, 4);
    row->addWidget(button_, 0, Qt::AlignTop);
    QObject::connect(button_, &QAbstractButton::clicked, this,
                     [this, copy = std::move(copy)] { copy(text_->text(), secret_); });
}

QString AgentSetupCode::text() const {
    return text_->text();
}

void AgentSetupCode::setText(const QString& text) {
    if (text_->text() != text) {
        text_->setText(text);
    }
}

void AgentSetupCode::setMarked(bool marked) {
    if (marked_ != marked) {
        marked_ = marked;
        symbol_->setName(marked ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"));
        symbol_->update();
        // The check mark is heard too: the button's tip, its description, says what it shows.
        if (Tip* tip = Tip::of(button_)) {
            tip->setText(marked ? QStringLiteral("Copied") : QStringLiteral("Copy"));
        }
        if (marked) {
            // A screen reader says nothing of the focused button's new description: the word is
            // heard as an answer, the keyboard staying on the button.
            announce::echo(this, QStringLiteral("Copied"));
        }
    }
}

}  // namespace corvane
