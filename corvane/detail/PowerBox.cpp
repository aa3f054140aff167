/*
 * Asks before a power action, sends it once confirmed, and shows what the server is doing or what
 * came of the request. The widgets keep almost nothing themselves: the buttons and the request's
 * callback write to the shared page state, and the state's signals bring `refresh`, which sets
 * every part from it again. The path is a waiting action set in the state, the question, the
 * confirm button, `run`, then an outcome text back in the state. The one thing kept here is the
 * outcome not yet announced, which waits until the box is visible and is dropped when it hides.
 */
#include "corvane/detail/PowerBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>
#include <utility>

#include "corvane/core/Outcome.h"
#include "corvane/core/ThenOn.h"
#include "corvane/detail/PowerTexts.h"
#include "corvane/detail/ServerPageModel.h"
#include "corvane/detail/ServerPageState.h"
#include "corvane/kit/Card.h"
#include "corvane/kit/FollowAppearance.h"
#include "corvane/kit/Motion.h"
#include "corvane/kit/ProminentButton.h"
#include "corvane/kit/Spinner.h"
#include "corvane/kit/SymbolView.h"
#include "corvane/kit/Theme.h"
#include "corvane/kit/ThemedLabel.h"
#include "corvane/kit/access/Announcement.h"
#include "corvane/kit/access/AppKeyboard.h"
#include "corvane/kit/access/KeyboardStop.h"

namespace corvane {

PowerBox::PowerBox(ServerPageState& state, QWidget* parent) : QWidget(parent), state_(state) {
    setObjectName(QStringLiteral("powerBox"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);

    asking_ = new QWidget(this);
    auto* askingColumn = new QVBoxLayout(asking_);
    askingColumn->setContentsMargins(0, 0, 0, 0);
    askingColumn->setSpacing(8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    question_ =
        new ThemedLabel(QString(), ThemeColor::text, Theme::font(13, QFont::DemiBold), asking_);
    question_->setObjectName(QStringLiteral("powerQuestion"));
    question_->setWordWrap(true);
    // The question is heard as it opens, whichever button then takes the keyboard.
    announce::markAnswer(question_);
    texts->addWidget(question_);
    detail_ = new ThemedLabel(QString(), ThemeColor::secondary, Theme::font(11), asking_);
    detail_->setObjectName(QStringLiteral("powerDetail"));
    detail_->setWordWrap(true);
    texts->addWidget(detail_);
    askingColumn->addLayout(texts);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), asking_);
    cancel_->setObjectName(QStringLiteral("powerCancel"));
    cancel_->setCursor(Qt::PointingHandCursor);
    makeKeyboardStop(cancel_, 3);
    // Escape reaches Cancel through the page (cancelByKey), which weighs it against going back.
    connect(cancel_, &QPushButton::clicked, this, [this] { state_.setConfirming(std::nullopt); });
    buttons->addWidget(cancel_);
    buttons->addStretch(1);
    spinner_ = new Spinner(asking_);
    spinner_->setObjectName(QStringLiteral("powerSpinner"));
    buttons->addWidget(spinner_, 0, Qt::AlignVCenter);
    confirm_ = new ProminentButton(QString(), asking_);
    confirm_->setObjectName(QStringLiteral("powerConfirm"));
    // The action is read from the state at the click, so the button sends what the question shows
    // at that moment. The powering test turns away a second click while a request is still out.
    connect(confirm_, &QPushButton::clicked, this, [this] {
        if (state_.confirming() && !state_.powering()) {
            run(*state_.confirming());
        }
    });
    buttons->addWidget(confirm_);
    askingColumn->addLayout(buttons);
    column->addWidget(asking_);

    transitionRow_ = new QWidget(this);
    auto* transitionLine = new QHBoxLayout(transitionRow_);
    transitionLine->setContentsMargins(0, 0, 0, 0);
    transitionLine->setSpacing(6);
    // The colour is handed over as a function rather than a value, so it can be asked for again
    // after the appearance changes.
    transitionLine->addWidget(
        new SymbolView(
            QStringLiteral("hourglass"), 12, [] { return Theme::secondary(); }, transitionRow_),
        0, Qt::AlignVCenter);
    transition_ =
        new ThemedLabel(QString(), ThemeColor::secondary, Theme::font(12), transitionRow_);
    transition_->setObjectName(QStringLiteral("powerTransition"));
    transitionLine->addWidget(transition_, 0, Qt::AlignVCenter);
    transitionLine->addStretch(1);
    column->addWidget(transitionRow_);

    message_ = new ThemedLabel(QString(), ThemeColor::secondary, Theme::font(11), this);
    message_->setObjectName(QStringLiteral("powerMessage"));
    message_->setWordWrap(true);
    // Hidden explicitly, because `refresh` takes a hidden line to mean that no outcome is on
    // display.
    message_->hide();
    column->addWidget(message_);

    // Both signals matter: the first covers the question, the running request and the outcome, the
    // second the server's name and status.
    connect(&state_, &ServerPageState::powerStateChanged, this, &PowerBox::refresh);
    connect(&state_, &ServerPageState::serverChanged, this, &PowerBox::refresh);
    followAppearance(this, [this] { update(); });
    // Must come last, as it touches every widget made above. It also picks up a question or an
    // outcome that the state already holds.
    refresh();
}

// The action is taken by value and copied into the callback, since Cancel may empty the state's
// waiting action while the request is out. The outcome text can then still name what was sent.
void PowerBox::run(fernhold::PowerAction action) {
    // Set before the request leaves, so that the test in the confirm button's handler already
    // holds for the next click.
    state_.setPowering(true);
    QPointer<ServerPageState> state(&state_);
    // The callback hangs on the page's state and does not capture the box, so the answer is
    // recorded even when the box is gone. If the state itself is gone, the answer is dropped.
    thenOn(&state_, state_.model().power(action, state_.server().id, state_.project().id),
           [state, action](const Outcome<Done>& outcome) {
               if (!state) {
                   return;
               }
               // On success the error is null, which `message` turns into the "sent" text. A
               // failure closes the question just the same, and its text says what went wrong.
               state->setPowerMessage(powertexts::message(action, outcome.error()));
               state->setPowering(false);
               state->setConfirming(std::nullopt);
           });
}

bool PowerBox::cancelByKey() {
    if (!state_.confirming()) {
        return false;
    }
    // The same write as a click on Cancel. It leaves the powering flag alone, so a request already
    // out runs on and reports.
    state_.setConfirming(std::nullopt);
    return true;
}

void PowerBox::refresh() {
    const std::optional<fernhold::PowerAction>& confirming = state_.confirming();
    // Has to be read before `setVisible` below changes it. `isHidden` tells whether the part
    // itself was hidden, whatever the box's own visibility, so it is true only when the question
    // goes from closed to open. A later refresh with the question still up does not move the
    // keyboard again.
    const bool opens = confirming.has_value() && asking_->isHidden();
    asking_->setVisible(confirming.has_value());
    if (confirming) {
        const QString title = powertexts::title(*confirming);
        // With the title "Reboot" and a server named web-1 the question reads "Reboot web-1?".
        question_->setText(title + QLatin1Char(' ') + QString::fromStdString(state_.server().name) +
                           QLatin1Char('?'));
        detail_->setText(powertexts::detail(*confirming));
        confirm_->setText(title);
        // The button is heard with the question it answers.
        confirm_->setAccessibleDescription(question_->text() + QLatin1Char(' ') + detail_->text());
        // The cast holds because the constructor makes this button a `ProminentButton`; the member
        // is only declared as the plainer type.
        static_cast<ProminentButton*>(confirm_)->setDestructive(
            fernhold::isDestructive(*confirming));
        confirm_->setEnabled(!state_.powering());
        spinner_->setVisible(state_.powering());
        if (opens) {
            // The keyboard follows the question, to the button that changes nothing.
            AppKeyboard::enterQuestion(cancel_);
        }
    }
    const fernhold::ServerStatus status = state_.server().status;
    // A status that offers no action counts as a change in progress. `PowerMenu` disables itself
    // by the same test, so the hourglass line explains why the menu cannot be used.
    const bool transitional = fernhold::available(status).empty();
    // The question takes precedence: the two rows are never up together.
    transitionRow_->setVisible(!confirming && transitional);
    if (transitional) {
        transition_->setText(powertexts::transitionText(status));
    }
    const std::optional<QString>& message = state_.powerMessage();
    // Compared before the label is changed, as the label's old text is the record of what was last
    // given. A refresh for a server change finds the same text on a shown line and announces
    // nothing. Once the outcome has been cleared the line is hidden, so a second "Reboot sent…"
    // counts as new.
    const bool given =
        message.has_value() && (message_->isHidden() || message_->text() != *message);
    message_->setText(message.value_or(QString()));
    message_->setVisible(message.has_value());
    if (given) {
        // What came of a request is heard as it is given ("Reboot sent…"), wherever the keyboard
        // is; once the box shows, when the question closed before the answer came. The line
        // stays with the page's state, but the answer ends with the page: shown again (the panel
        // opened once more), the line is read where it stands, not said again.
        unheard_ = *message;
        tellMessage();
    }
}

void PowerBox::tellMessage() {
    if (!unheard_.isEmpty() && isVisible()) {
        // The text is taken out of `unheard_` as it is passed on, so a later show event finds it
        // empty and does not repeat it.
        announce::echo(this, std::exchange(unheard_, QString()));
    }
}

void PowerBox::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Qt marks a widget visible before it sends this event, so the visibility test in
    // `tellMessage` passes here.
    tellMessage();
}

void PowerBox::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // An answer not heard while its page showed is not said when the page shows again.
    unheard_.clear();
}

void PowerBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Card::paintSurface(painter, QRectF(rect()), 10);
}

}  // namespace corvane
