#pragma once

#include <boost/multiprecision/cpp_dec_float.hpp>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace fernhold {

/// An exact base-ten number for money and percentages: 50 significant digits, so sums and
/// products of amounts stay exact. Equal values compare and hash equal however they were written
/// ("1.50" and "1.5").
class Decimal {
public:
    using Backend = boost::multiprecision::cpp_dec_float_50;

    static constexpr int maxExponent = 128;

    Decimal() = default;
    Decimal(std::int64_t value) : value_(value) {}  // NOLINT: implicit like a number literal
    Decimal(int value) : value_(value) {}           // NOLINT

    /// Reads a decimal text in the POSIX form: optional sign, digits with an optional "." and
    /// fraction, optional exponent ("e" or "E", optional sign, at most maxExponent). The full stop
    /// is the only separator whatever the user's locale; the whole text must be the number.
    static std::optional<Decimal> parse(std::string_view text);

    /// The decimal written by the shortest text that reads back as this double (0.1 gives 0.1).
    static Decimal fromDouble(double value);

    /// The plain text of the value: no exponent, no trailing zeros after the point, "-" for
    /// negative values ("12.5", "0", "-0.001").
    std::string toString() const;

    double toDouble() const;
    bool isZero() const { return value_.is_zero(); }
    bool isNegative() const { return value_.backend().isneg() && !value_.is_zero(); }

    /// Rounded to a number of places after the point, halves away from zero.
    Decimal rounded(int places) const;

    const Backend& backend() const { return value_; }

    friend Decimal operator+(const Decimal& a, const Decimal& b) {
        return Decimal(Backend(a.value_ + b.value_));
    }
    friend Decimal operator-(const Decimal& a, const Decimal& b) {
        return Decimal(Backend(a.value_ - b.value_));
    }
    friend Decimal operator*(const Decimal& a, const Decimal& b) {
        return Decimal(Backend(a.value_ * b.value_));
    }
    /// Division by zero gives zero: amounts are never divided by zero on purpose. The quotient is
    /// rounded to the significant digits that toString writes, so one that ends within them is
    /// exact (81.84 / 744 gives 0.11) and every quotient reads back equal from its text.
    friend Decimal operator/(const Decimal& a, const Decimal& b) {
        return b.isZero() ? Decimal() : quotient(a, b);
    }
    Decimal operator-() const { return Decimal(Backend(-value_)); }
    Decimal& operator+=(const Decimal& other) {
        value_ += other.value_;
        return *this;
    }
    Decimal& operator-=(const Decimal& other) {
        value_ -= other.value_;
        return *this;
    }
    Decimal& operator*=(const Decimal& other) {
        value_ *= other.value_;
        return *this;
    }
    Decimal& operator/=(const Decimal& other) { return *this = *this / other; }

    friend bool operator==(const Decimal& a, const Decimal& b) { return a.value_ == b.value_; }
    friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
        if (a.value_ < b.value_)
            return std::strong_ordering::less;
        if (a.value_ > b.value_)
            return std::strong_ordering::greater;
        return std::strong_ordering::equal;
    }

    std::size_t hashValue() const;

private:
    explicit Decimal(Backend value) : value_(std::move(value)) {}
    static Decimal quotient(const Decimal& a, const Decimal& b);
    Backend value_{0};
};

}  // namespace fernhold

template <>
struct std::hash<fernhold::Decimal> {
    std::size_t operator()(const fernhold::Decimal& value) const noexcept {
        return value.hashValue();
    }
};
