#pragma once

#include <QObject>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "corvane/kit/ProminentButton.h"
#include "corvane/kit/Spinner.h"
#include "corvane/kit/Theme.h"
#include "corvane/kit/ThemedLabel.h"

class QLabel;
class QLineEdit;
class QTimer;

namespace corvane {

/// The message shown when the keyring refuses an accepted token.
inline constexpr const char* keyringRefusedMessage = "The token could not be saved to the keyring.";

/// User input with white space and line breaks removed from both ends.
std::string onboardingTrimmed(const QString& input);

/// Keeps the colours of a sheet's plain Qt parts in step with the theme (for colours that are
/// not one of the theme's named ones, such as the accent): each part says how it
/// takes its colours, which runs at once and again whenever the appearance flips.
class OnboardingColours final : public QObject {
    Q_OBJECT

public:
    explicit OnboardingColours(QObject* parent);
    void add(std::function<void()> apply);

private:
    std::vector<std::function<void()>> appliers_;
};

/// A plain-text label in a theme colour, wrapping onto further lines when `wraps`.
ThemedLabel* onboardingText(const QString& text, ThemeColor colour, const QFont& font,
                            QWidget* parent, bool wraps = false);
/// A text field with a rounded border at the large control size; masked when `secure`.
QLineEdit* onboardingField(const QString& placeholder, bool secure, QWidget* parent);

/// `control` under its caption, 5 points apart, in a box made under `parent`: the caption names
/// the control (its accessible name, and the "labelled by" relation), never its placeholder.
QWidget* onboardingCaptioned(const QString& caption, QWidget* control, QWidget* parent);

/// The label under a sheet's fields that shows the last failure: red, wrapping, selectable,
/// hidden until there is a message.
ThemedLabel* onboardingMessageLabel(QWidget* parent);
/// Shows `text` in `label`, or hides it when there is none.
void onboardingSetMessage(QLabel* label, const std::optional<QString>& text);

/// The row of buttons at the foot of a token sheet: Cancel (when given) on the leading side,
/// then the spinner and the main button on the trailing side.
struct OnboardingButtons {
    QWidget* row = nullptr;
    QPushButton* cancel = nullptr;
    Spinner* spinner = nullptr;
    ProminentButton* submit = nullptr;

    static OnboardingButtons make(bool withCancel, QWidget* parent);
    /// Shows the checking state: the spinner, the main button's title and whether it is enabled.
    void show(bool checking, bool canSubmit) const;
};

}  // namespace corvane
