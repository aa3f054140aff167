/*
 * Builds the widgets of a token sheet and keeps their look in step with its state. The free
 * functions make labels, fields and captioned boxes under the parent they are given, and
 * OnboardingButtons::make lays out the button row that show() later switches between idle and
 * checking. OnboardingColours holds a list of callbacks that it runs again when the appearance
 * changes.
 */
#include "corvane/settings/OnboardingParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>
#include <utility>

#include "corvane/kit/FollowAppearance.h"
#include "corvane/kit/Motion.h"
#include "corvane/kit/access/Announcement.h"
#include "corvane/kit/access/KeyboardStop.h"

namespace corvane {

namespace {

constexpr int onboardingControlHeight = 28;

}  // namespace

// Only the ends are cut and inner spaces stay: " a b\n" gives "a b". Input of nothing but white
// space gives an empty string, which OnboardingView treats as a missing field. The result is
// UTF-8.
std::string onboardingTrimmed(const QString& input) {
    return input.trimmed().toStdString();
}

OnboardingColours::OnboardingColours(QObject* parent) : QObject(parent) {
    followAppearance(this, [this] {
        // The list is read when the appearance changes, so parts added after construction are
        // covered too.
        for (const auto& apply : appliers_) {
            apply();
        }
    });
}

// Nothing removes an entry, so whatever `apply` captures must stay valid for as long as this
// object can run it.
void OnboardingColours::add(std::function<void()> apply) {
    // Runs before the move, which leaves `apply` in an unspecified state.
    apply();
    appliers_.push_back(std::move(apply));
}

ThemedLabel* onboardingText(const QString& text, ThemeColor colour, const QFont& font,
                            QWidget* parent, bool wraps) {
    auto* label = new ThemedLabel(text, colour, font, parent);
    label->setWordWrap(wraps);
    return label;
}

ThemedLabel* onboardingMessageLabel(QWidget* parent) {
    auto* label = onboardingText(QString(), ThemeColor::red, Theme::font(12), parent, true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->hide();
    // A refusal is heard as it shows, the keyboard staying in the field.
    announce::markAnswer(label);
    // A sheet shown again (the panel opened again on it) does not say an old refusal again.
    announce::endWithPage(label);
    return label;
}

void onboardingSetMessage(QLabel* label, const std::optional<QString>& text) {
    announce::showText(label, text);
}

QLineEdit* onboardingField(const QString& placeholder, bool secure, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText(placeholder);
    field->setMinimumHeight(onboardingControlHeight);
    if (secure) {
        field->setEchoMode(QLineEdit::Password);
        // A masked field offers no copy, and nothing of it goes to input-method history.
        field->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData |
                                   Qt::ImhNoPredictiveText);
    }
    return field;
}

QWidget* onboardingCaptioned(const QString& caption, QWidget* control, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    ThemedLabel* label = onboardingText(caption, ThemeColor::secondary, Theme::font(11), box);
    layout->addWidget(label);
    // The box takes the control over from the parent it was made with, so the control is deleted
    // with the box.
    control->setParent(box);
    layout->addWidget(control);
    // The caption names the control for screen readers, also through the "labelled by" relation.
    label->setBuddy(control);
    control->setAccessibleName(caption);
    return box;
}

// ---- OnboardingButtons ----

OnboardingButtons OnboardingButtons::make(bool withCancel, QWidget* parent) {
    OnboardingButtons buttons;
    buttons.row = new QWidget(parent);
    auto* layout = new QHBoxLayout(buttons.row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // Without Cancel the pointer stays null, so callers test it before connecting to it.
    if (withCancel) {
        buttons.cancel = new QPushButton(QStringLiteral("Cancel"), buttons.row);
        buttons.cancel->setObjectName(QStringLiteral("cancelButton"));
        // In a dialog an auto-default button can be pressed by Return; this keeps Return from
        // cancelling.
        buttons.cancel->setAutoDefault(false);
        buttons.cancel->setMinimumHeight(onboardingControlHeight);
        buttons.cancel->setMinimumWidth(80);
        makeKeyboardStop(buttons.cancel, 3);
        layout->addWidget(buttons.cancel);
    }
    // The stretch takes the spare width, which keeps the spinner and main button at the trailing
    // edge even without Cancel.
    layout->addStretch(1);
    buttons.spinner = new Spinner(buttons.row);
    buttons.spinner->setObjectName(QStringLiteral("spinner"));
    buttons.spinner->hide();
    layout->addWidget(buttons.spinner);
    buttons.submit = new ProminentButton(QStringLiteral("Verify and Save"), buttons.row);
    buttons.submit->setObjectName(QStringLiteral("submitButton"));
    // Wide enough for either title, so the row does not jump when the title changes.
    buttons.submit->reserveWidthFor(
        {QStringLiteral("Verify and Save"), QStringLiteral("Checking token…")});
    layout->addWidget(buttons.submit);
    return buttons;
}

// The two flags are applied independently: `checking` alone does not disable the main button, so
// the caller passes `canSubmit` as false during a check.
void OnboardingButtons::show(bool checking, bool canSubmit) const {
    spinner->setVisible(checking);
    submit->setText(checking ? QStringLiteral("Checking token…")
                             : QStringLiteral("Verify and Save"));
    submit->setEnabled(canSubmit);
}

}  // namespace corvane
