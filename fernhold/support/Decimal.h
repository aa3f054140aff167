#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fernhold {

/// An exact base-ten number for money and percentages: 50 significant digits, so sums and
/// products of amounts stay exact. Equal values compare and hash equal however they were written
/// ("1.50" and "1.5").
class Decimal {
public:
    static constexpr int maxExponent = 128;

    Decimal();
    Decimal(std::int64_t value);  // NOLINT: implicit like a number literal
    Decimal(int value);           // NOLINT
    Decimal(const Decimal& other);
    Decimal& operator=(const Decimal& other);
    ~Decimal();

    /// Reads a decimal text in the POSIX form: optional sign, digits with an optional "." and
    /// fraction, optional exponent ("e" or "E", optional sign, at most maxExponent). The full stop
    /// is the only separator whatever the user's locale; the whole text must be the number.
    static std::optional<Decimal> parse(std::string_view text);

    /// The decimal written by the shortest text that reads back as this double (0.1 gives 0.1).
    /// Zero when there is none (see checkedFromDouble).
    static Decimal fromDouble(double value);
    /// As fromDouble, but none when the double is not finite or its shortest text has an exponent
    /// beyond maxExponent (1e129 and more, or less than 1e-128, in size).
    static std::optional<Decimal> checkedFromDouble(double value);

    /// The plain text of the value: no exponent, no trailing zeros after the point, "-" for
    /// negative values ("12.5", "0", "-0.001").
    std::string toString() const;

    double toDouble() const;
    bool isZero() const;

    /// Rounded to a number of places after the point, halves away from zero.
    Decimal rounded(int places) const;

    friend Decimal operator+(const Decimal& a, const Decimal& b);
    friend Decimal operator-(const Decimal& a, const Decimal& b);
    friend Decimal operator*(const Decimal& a, const Decimal& b);
    /// Division by zero gives zero: amounts are never divided by zero on purpose. The quotient is
    /// rounded to the significant digits that toString writes, so one that ends within them is
    /// exact (81.84 / 744 gives 0.11) and every quotient reads back equal from its text.
    friend Decimal operator/(const Decimal& a, const Decimal& b);
    Decimal operator-() const;
    Decimal& operator+=(const Decimal& other);
    Decimal& operator-=(const Decimal& other);
    Decimal& operator*=(const Decimal& other);
    Decimal& operator/=(const Decimal& other);

    friend bool operator==(const Decimal& a, const Decimal& b);
    friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b);

    std::size_t hashValue() const;

    /// Room for the arithmetic's own value, which only Decimal.cpp knows; fixed so that a
    /// Decimal stays a plain value without an allocation.
    struct Storage {
        alignas(8) unsigned char bytes[64];
    };

    /// Reaches the value in the storage; defined in Decimal.cpp only.
    struct Access;

private:
    Storage storage_;
};

}  // namespace fernhold

template <>
struct std::hash<fernhold::Decimal> {
    std::size_t operator()(const fernhold::Decimal& value) const noexcept {
        return value.hashValue();
    }
};
