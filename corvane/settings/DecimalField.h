#pragma once

#include <QLineEdit>
#include <QLocale>
#include <QString>

#include <optional>

#include "fernhold/support/Decimal.h"

namespace corvane {

/// Whether the user is typing in a field: it has the keyboard focus. A refresh leaves such a
/// field's text alone.
bool isBeingEdited(const QWidget* field);
/// Whether a focus change leaves the field for good: not for a context menu or another window.
bool leavesField(const QFocusEvent* event);

/// A text field for an amount of money the user types: read and shown in the default locale
/// with 0 to 2 fraction digits, no currency. Every edit whose text reads as a number is handed
/// over as that number (rounded to cents), an empty text as none, and text that does not read as
/// a number hands over nothing. The field shows the value given from outside, except while it
/// has the focus: the user's text is never rewritten under the cursor. When the focus leaves, it
/// shows the last value given again.
class DecimalField final : public QLineEdit {
    Q_OBJECT

public:
    /// What a text reads as: `valid` false when it is not a number; otherwise `value` holds the
    /// number, or none for an empty text.
    struct Reading {
        bool valid = false;
        std::optional<fernhold::Decimal> value;
    };

    explicit DecimalField(QWidget* parent = nullptr);

    /// Reads a text in the locale: blanks around it are ignored, group separators are accepted
    /// only between groups of three digits of the whole part, the locale's decimal separator,
    /// native or ASCII digits and an optional sign; no exponent, no currency. More than two
    /// fraction digits are rounded to two.
    static Reading read(const QString& text, const QLocale& locale = QLocale());
    /// The amount with 0 to 2 fraction digits (rounded to cents, trailing zeros dropped), its
    /// whole part grouped: "1,234.5" in en_US, "1.234,5" in de_DE.
    static QString format(const fernhold::Decimal& value, const QLocale& locale = QLocale());
    /// The amount with exactly `fractionDigits` fraction digits.
    static QString format(const fernhold::Decimal& value, int fractionDigits,
                          const QLocale& locale = QLocale());

    /// The value shown while the field does not have the focus.
    const std::optional<fernhold::Decimal>& value() const { return value_; }
    /// Shows a value from outside; while the field has the focus only remembers it.
    void setValue(const std::optional<fernhold::Decimal>& value);
    /// Shows a value at once, also while the field has the focus: for a button beside the field
    /// that sets its value.
    void showNow(const std::optional<fernhold::Decimal>& value);

Q_SIGNALS:
    /// The user's edit reads as this value (none: the field is empty).
    void valueEdited(const std::optional<fernhold::Decimal>& value);

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showValue();
    void readEdit(const QString& text);

    std::optional<fernhold::Decimal> value_;
};

}  // namespace corvane
