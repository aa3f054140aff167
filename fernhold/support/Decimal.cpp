/*
 * Implements a decimal value on a Boost 50-digit decimal float that lives inside the object's own
 * byte storage. Each constructor creates the backend value there with placement new, and all later
 * reads and writes reach it through Access. Text is the common ground: parse checks the form
 * before the backend sees it, doubles enter through their shortest text, and quotients and hashes
 * pass through the same digits that toString writes. Keeping those digit counts alike is what
 * makes a quotient equal to its own text read back.
 */
#include "fernhold/support/Decimal.h"

#include <algorithm>
#include <boost/multiprecision/cpp_dec_float.hpp>
#include <charconv>
#include <cmath>
#include <new>

namespace fernhold {

using Backend = boost::multiprecision::cpp_dec_float_50;

// The header fixes the storage without knowing the backend, so a backend that outgrows it must
// stop the build here.
static_assert(sizeof(Backend) <= sizeof(Decimal::Storage));
static_assert(alignof(Backend) <= alignof(Decimal::Storage));
// The defaulted destructor never runs the backend's own, which is only right while that one has
// nothing to do.
static_assert(std::is_trivially_destructible_v<Backend>);

/// The backend value living in a Decimal's storage.
struct Decimal::Access {
    static Backend& value(Decimal& d) {
        // The storage is declared as bytes, so launder is needed to reach the Backend object that
        // placement new put there.
        return *std::launder(reinterpret_cast<Backend*>(d.storage_.bytes));
    }
    static const Backend& value(const Decimal& d) {
        return *std::launder(reinterpret_cast<const Backend*>(d.storage_.bytes));
    }
    static Decimal make(const Backend& value) {
        // The default constructor creates a zero first, so the assignment below has a live backend
        // value to write to.
        Decimal out;
        Access::value(out) = value;
        return out;
    }
};

namespace {
const Backend& get(const Decimal& d) {
    return Decimal::Access::value(d);
}
Decimal make(const Backend& value) {
    return Decimal::Access::make(value);
}

/// The value rounded to the significant digits that toString writes: the backend carries guard
/// digits beyond the ones it promises and leaves them inexact after a division (81.84 / 744 comes
/// out as 0.10999...).
Backend roundedToDigits(const Backend& exact) {
    // The precision and format must match those in toString, or a quotient could differ from the
    // value parsed from its text.
    return Backend(exact.str(std::numeric_limits<Backend>::digits10, std::ios_base::scientific));
}
}  // namespace

Decimal::Decimal() {
    new (storage_.bytes) Backend(0);
}
Decimal::Decimal(std::int64_t value) {
    new (storage_.bytes) Backend(value);
}
Decimal::Decimal(int value) {
    new (storage_.bytes) Backend(value);
}
Decimal::Decimal(const Decimal& other) {
    new (storage_.bytes) Backend(get(other));
}
Decimal& Decimal::operator=(const Decimal& other) {
    // Plain assignment is enough, since every constructor has already created a backend value in
    // this storage.
    Access::value(*this) = get(other);
    return *this;
}
Decimal::~Decimal() = default;

bool Decimal::isZero() const {
    return get(*this).is_zero();
}

Decimal operator+(const Decimal& a, const Decimal& b) {
    return make(Backend(get(a) + get(b)));
}
Decimal operator-(const Decimal& a, const Decimal& b) {
    return make(Backend(get(a) - get(b)));
}
Decimal operator*(const Decimal& a, const Decimal& b) {
    return make(Backend(get(a) * get(b)));
}
Decimal operator/(const Decimal& a, const Decimal& b) {
    if (b.isZero()) {
        return Decimal();
    }
    return make(roundedToDigits(Backend(get(a) / get(b))));
}
Decimal Decimal::operator-() const {
    return make(Backend(-get(*this)));
}
Decimal& Decimal::operator+=(const Decimal& other) {
    Access::value(*this) += get(other);
    return *this;
}
Decimal& Decimal::operator-=(const Decimal& other) {
    Access::value(*this) -= get(other);
    return *this;
}
Decimal& Decimal::operator*=(const Decimal& other) {
    Access::value(*this) *= get(other);
    return *this;
}
Decimal& Decimal::operator/=(const Decimal& other) {
    // Going through operator/ gives the same rounding and the same zero result for a zero divisor,
    // which the backend's own /= would not.
    return *this = *this / other;
}

bool operator==(const Decimal& a, const Decimal& b) {
    return get(a) == get(b);
}
std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
    if (get(a) < get(b)) {
        return std::strong_ordering::less;
    }
    if (get(a) > get(b)) {
        return std::strong_ordering::greater;
    }
    return std::strong_ordering::equal;
}

std::optional<Decimal> Decimal::parse(std::string_view text) {
    // Validate the POSIX form ourselves; the backend would accept more (blanks, "inf", "nan").
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    // Counts digits on both sides of the point, so "5." and ".5" pass while "." and "-" are
    // refused.
    std::size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            ++i;
            ++digits;
        }
    }
    if (digits == 0) {
        return std::nullopt;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        std::size_t exponentDigits = 0;
        int exponent = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            // The cap keeps a long run of digits from overflowing the int and still lies far above
            // maxExponent, so "1e99999999999" is refused below.
            exponent = std::min(exponent * 10 + (text[i] - '0'), 100000);
            ++i;
            ++exponentDigits;
        }
        // Amounts never need more: a larger exponent would only blow up the plain text form.
        if (exponentDigits == 0 || exponent > maxExponent) {
            return std::nullopt;
        }
    }
    // Anything left over, such as a trailing blank or a second point, makes the whole text
    // invalid.
    if (i != text.size()) {
        return std::nullopt;
    }
    try {
        return make(Backend(std::string(text)));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

Decimal Decimal::fromDouble(double value) {
    return checkedFromDouble(value).value_or(Decimal());
}

std::optional<Decimal> Decimal::checkedFromDouble(double value) {
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    char buffer[64];
    // The shortest text that reads back as the same double fits well within the buffer. It ignores
    // the locale and has no terminating null, hence the length taken from result.ptr.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return parse(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

std::string Decimal::toString() const {
    if (get(*this).is_zero()) {
        return "0";
    }
    // Scientific form with every significant digit, then rewritten in plain notation.
    std::string sci =
        get(*this).str(std::numeric_limits<Backend>::digits10, std::ios_base::scientific);
    bool negative = !sci.empty() && sci[0] == '-';
    if (negative) {
        sci.erase(0, 1);
    }
    auto ePos = sci.find('e');
    std::string mantissa = sci.substr(0, ePos);
    // stoi accepts the signed exponent as written, so "+01" gives 1 and "-03" gives -3.
    int exponent = ePos == std::string::npos ? 0 : std::stoi(sci.substr(ePos + 1));
    std::string digits;
    for (char c : mantissa) {
        if (c != '.') {
            digits.push_back(c);
        }
    }
    // Trailing zeros carry no value here because the exponent fixes the scale; whole numbers get
    // theirs back below.
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
    }
    // digits = d0 d1 d2 ... with the point after d0, scaled by 10^exponent.
    std::string out;
    // 12.5 has digits 125 and exponent 1, so the point follows two digits. 0.001 has digit 1 and
    // exponent -3, giving -2 and thus two zeros after "0.". 1500 has digits 15 and exponent 3, so
    // two zeros are appended.
    int pointAfter = exponent + 1;  // number of digits before the point
    if (pointAfter <= 0) {
        out = "0." + std::string(static_cast<std::size_t>(-pointAfter), '0') + digits;
    } else if (static_cast<std::size_t>(pointAfter) >= digits.size()) {
        out = digits + std::string(static_cast<std::size_t>(pointAfter) - digits.size(), '0');
    } else {
        out = digits.substr(0, static_cast<std::size_t>(pointAfter)) + "." +
              digits.substr(static_cast<std::size_t>(pointAfter));
    }
    return negative ? "-" + out : out;
}

double Decimal::toDouble() const {
    return get(*this).convert_to<double>();
}

Decimal Decimal::rounded(int places) const {
    Backend scale = boost::multiprecision::pow(Backend(10), places);
    Backend scaled = get(*this) * scale;
    // Negative values are rounded by their size and negated again, since floor alone would pull
    // halves upwards. With two places, -1.005 scales to -100.5, becomes -101 and ends as -1.01.
    Backend whole = scaled < 0 ? Backend(-boost::multiprecision::floor(-scaled + Backend(0.5)))
                               : Backend(boost::multiprecision::floor(scaled + Backend(0.5)));
    return make(Backend(whole / scale));
}

std::size_t Decimal::hashValue() const {
    // Equal values write the same text, so they hash alike. Values that differ only beyond the
    // written digits share a hash, which equality still tells apart.
    return std::hash<std::string>()(toString());
}

}  // namespace fernhold
