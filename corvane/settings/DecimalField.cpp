/*
 * Converts between typed text and a decimal amount in the locale's digits and separators, and
 * keeps outside updates from disturbing text being typed. A user's edit goes through readEdit()
 * and read() and leaves as valueEdited; it does not change the remembered value. The owner
 * therefore has to hand an accepted amount back through setValue(), or leaving the field brings
 * the older one back. In the other direction, showValue() formats the remembered value into the
 * field.
 */
#include "corvane/settings/DecimalField.h"

#include <QFocusEvent>
#include <QSignalBlocker>

#include <string>

namespace corvane {

namespace {

/// The locale's own digit for 0 when it is one UTF-16 unit, else none (ASCII digits only).
std::optional<char16_t> decimalZero(const QLocale& locale) {
    const QString zero = locale.zeroDigit();
    // A digit outside the Basic Multilingual Plane takes two UTF-16 units and cannot serve as a
    // single base to count from, so such a locale falls back to ASCII.
    if (zero.size() == 1 && zero.at(0) != QLatin1Char('0')) {
        return zero.at(0).unicode();
    }
    return std::nullopt;
}

/// The value of a digit character, ASCII or the locale's own; -1 for anything else.
int decimalDigit(QChar c, const std::optional<char16_t>& zero) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
        return c.unicode() - u'0';
    }
    // Unicode places the ten decimal digits of a script in a row, so the distance from zero is the
    // value: U+0663 minus U+0660 is 3.
    if (zero && c.unicode() >= *zero && c.unicode() <= *zero + 9) {
        return c.unicode() - *zero;
    }
    return -1;
}

// Ordinary, no-break and narrow no-break space count alike, because a locale may group with a
// space that the user's keyboard does not type.
bool decimalIsSpace(QChar c) {
    return c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x202F);
}

/// ASCII digits written in the locale's digits.
QString decimalNative(const std::string& digits, const QLocale& locale) {
    const auto zero = decimalZero(locale);
    QString out;
    out.reserve(static_cast<qsizetype>(digits.size()));
    for (char c : digits) {
        out += zero ? QChar(static_cast<char16_t>(*zero + (c - '0'))) : QLatin1Char(c);
    }
    return out;
}

/// Sign, whole part grouped as the locale groups it, and the fraction as given.
QString decimalText(const std::string& plain, int minimumFraction, const QLocale& locale) {
    std::string rest = plain;
    // Taken off first because the whole part is formatted as an integer, and the 0 of "-0.5" could
    // not carry the minus.
    const bool negative = !rest.empty() && rest.front() == '-';
    if (negative) {
        rest.erase(0, 1);
    }
    const auto point = rest.find('.');
    std::string whole = rest.substr(0, point);
    std::string fraction = point == std::string::npos ? std::string() : rest.substr(point + 1);
    // Only pads, never cuts: with a minimum of 2, "1.5" becomes "1.50". Callers round beforehand
    // to limit the digits.
    while (static_cast<int>(fraction.size()) < minimumFraction) {
        fraction += '0';
    }
    QString out;
    if (negative) {
        out += locale.negativeSign();
    }
    // Eighteen digits always fit a 64-bit integer. A longer whole part could make stoll throw, so
    // it is written digit by digit, without grouping.
    if (whole.size() <= 18) {
        out += locale.toString(static_cast<qlonglong>(std::stoll(whole.empty() ? "0" : whole)));
    } else {
        out += decimalNative(whole, locale);
    }
    if (!fraction.empty()) {
        out += locale.decimalPoint();
        out += decimalNative(fraction, locale);
    }
    return out;
}

}  // namespace

bool isBeingEdited(const QWidget* field) {
    return field != nullptr && field->hasFocus();
}

bool leavesField(const QFocusEvent* event) {
    return event->reason() != Qt::PopupFocusReason &&
           event->reason() != Qt::ActiveWindowFocusReason;
}

DecimalField::DecimalField(QWidget* parent) : QLineEdit(parent) {
    // textEdited fires for the user's edits but not for setText(), so showing a value is never
    // reported back as an edit.
    connect(this, &QLineEdit::textEdited, this, &DecimalField::readEdit);
}

DecimalField::Reading DecimalField::read(const QString& text, const QLocale& locale) {
    const QString input = text.trimmed();
    if (input.isEmpty()) {
        // Valid but without a value, so clearing the field is reported as none; the bare `{}`
        // returned further down means the text is not a number.
        return {true, std::nullopt};
    }
    const auto zero = decimalZero(locale);
    const QString point = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    const bool spaceGroups = group.size() == 1 && decimalIsSpace(group.at(0));

    std::string sign;
    std::vector<std::string> groups{std::string()};
    std::string fraction;
    bool inFraction = false;
    qsizetype i = 0;
    // The locale's sign is compared as a string because it can be longer than one unit, for
    // instance with a direction mark before the minus. ASCII hyphen and U+2212 are accepted in any
    // locale.
    if (input.startsWith(locale.negativeSign()) || input.at(0) == QLatin1Char('-') ||
        input.at(0) == QChar(0x2212)) {
        sign.push_back('-');
        i = input.startsWith(locale.negativeSign()) ? locale.negativeSign().size() : 1;
    } else if (input.startsWith(locale.positiveSign()) || input.at(0) == QLatin1Char('+')) {
        i = input.startsWith(locale.positiveSign()) ? locale.positiveSign().size() : 1;
    }
    while (i < input.size()) {
        const QChar c = input.at(i);
        if (const int digit = decimalDigit(c, zero); digit >= 0) {
            (inFraction ? fraction : groups.back()) += static_cast<char>('0' + digit);
            ++i;
        } else if (!inFraction && !point.isEmpty() &&
                   QStringView(input).sliced(i).startsWith(point)) {
            // From here on a second decimal separator or a group separator makes the text invalid,
            // so "1.2.3" is refused where the point is decimal.
            inFraction = true;
            i += point.size();
        } else if (!inFraction && !group.isEmpty() &&
                   (QStringView(input).sliced(i).startsWith(group) ||
                    (spaceGroups && decimalIsSpace(c)))) {
            groups.emplace_back();
            i += decimalIsSpace(c) ? 1 : group.size();
        } else {
            return {};
        }
    }
    // Groups: the first of one to three digits, the middle ones of two or three (as some locales
    // group), the last of three; "4,5" is not a number where the comma groups.
    if (groups.size() > 1) {
        // Where the comma groups, "1,234" and "12,34,567" pass, while "1,23" fails on its last
        // group and ",234" on its empty first one.
        for (std::size_t g = 0; g < groups.size(); ++g) {
            const std::size_t n = groups[g].size();
            const bool fits = g == 0                   ? n >= 1 && n <= 3
                              : g + 1 == groups.size() ? n == 3
                                                       : n == 2 || n == 3;
            if (!fits) {
                return {};
            }
        }
    }
    std::string whole;
    for (const auto& part : groups) {
        whole += part;
    }
    // Refuses a lone sign or separator. One side may be missing: with a decimal point, ".5" reads
    // as 0.5 and "5." as 5.
    if (whole.empty() && fraction.empty()) {
        return {};
    }
    const std::string plain =
        sign + (whole.empty() ? "0" : whole) + (fraction.empty() ? "" : "." + fraction);
    auto parsed = fernhold::Decimal::parse(plain);
    if (!parsed) {
        return {};
    }
    return {true, parsed->rounded(2)};
}

QString DecimalField::format(const fernhold::Decimal& value, const QLocale& locale) {
    return decimalText(value.rounded(2).toString(), 0, locale);
}

QString DecimalField::format(const fernhold::Decimal& value, int fractionDigits,
                             const QLocale& locale) {
    return decimalText(value.rounded(fractionDigits).toString(), fractionDigits, locale);
}

void DecimalField::setValue(const std::optional<fernhold::Decimal>& value) {
    // Remembered even while the field has the focus, so focusOutEvent() can show it later.
    value_ = value;
    if (!isBeingEdited(this)) {
        showValue();
    }
}

void DecimalField::showNow(const std::optional<fernhold::Decimal>& value) {
    value_ = value;
    showValue();
}

void DecimalField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (leavesField(event)) {
        // Also discards text that never read as a number and puts the last value given back in its
        // place.
        showValue();
    }
}

void DecimalField::showValue() {
    const QString text = value_ ? format(*value_) : QString();
    // setText() moves the cursor and clears the undo history, so it is skipped when the text is
    // already right.
    if (this->text() != text) {
        QSignalBlocker blocker(this);
        setText(text);
    }
}

void DecimalField::readEdit(const QString& text) {
    const Reading reading = read(text);
    // Half-typed input such as a lone "-" is passed over silently, so the owner keeps the last
    // amount it received.
    if (reading.valid) {
        Q_EMIT valueEdited(reading.value);
    }
}

}  // namespace corvane
