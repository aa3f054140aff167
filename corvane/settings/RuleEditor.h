#pragma once

#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <optional>

#include "corvane/settings/SettingsForm.h"
#include "fernhold/engine/RuleConfig.h"
#include "fernhold/engine/RuleKind.h"

class QComboBox;

namespace corvane {

class FormSwitch;
class Stepper;

/// The one editor of an alert rule: a switch titled with the rule's name (and, in full form, the
/// sentence that explains it), and while the rule is on, the threshold and duration controls of
/// its kind and how its alerts are delivered. It knows nothing of where the rule is kept: it reads
/// the rule through `read` and every control writes the whole changed rule through `write`.
/// Its owner calls `refresh()` when the stored rule may have changed; controls are then set in
/// place.
class RuleEditor final : public FormStack {
    Q_OBJECT

public:
    using Read = std::function<fernhold::RuleConfig()>;
    using Write = std::function<void(const fernhold::RuleConfig&)>;

    /// The durations the "For at least" picker offers, in seconds.
    static constexpr std::array<int, 4> durations{300, 600, 900, 1800};

    /// `compact`: the switch shows the title alone (a server's own rules); otherwise the title
    /// and the summary.
    RuleEditor(fernhold::RuleKind kind, Read read, Write write, bool compact,
               QWidget* parent = nullptr);

    /// Shows the rule as it reads now.
    void refresh();

private:
    /// Whether the kind has the "For at least" picker.
    static bool hasDuration(fernhold::RuleKind kind);
    /// "5 minutes" for 300.
    static QString durationText(int seconds);
    void change(const std::function<void(fernhold::RuleConfig&)>& edit);

    fernhold::RuleKind kind_;
    Read read_;
    Write write_;
    bool compact_;

    FormSwitch* switch_;
    FormText* title_;
    FormText* summary_ = nullptr;
    Stepper* stepper_ = nullptr;
    QComboBox* duration_ = nullptr;
    FormText* hint_ = nullptr;
    QComboBox* delivery_;
    /// The lines shown only while the rule is on.
    QList<QWidget*> onLines_;
};

}  // namespace corvane
