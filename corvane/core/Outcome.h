#pragma once

#include <exception>
#include <optional>
#include <utility>
#include <variant>

namespace corvane {

/// The result of one blocking call: its value, or the exception it threw. Continuations on the
/// main thread receive an Outcome and never see an exception escape.
template <class T>
class Outcome {
public:
    Outcome() = default;
    explicit Outcome(T value) : value_(std::move(value)) {}
    explicit Outcome(std::exception_ptr error) : error_(std::move(error)) {}

    bool ok() const { return value_.has_value(); }
    const T& value() const& { return *value_; }
    T& value() & { return *value_; }
    T&& take() && { return std::move(*value_); }
    const std::exception_ptr& error() const { return error_; }

    /// The value, or the stored exception rethrown.
    const T& get() const {
        if (error_) {
            std::rethrow_exception(error_);
        }
        return *value_;
    }

private:
    std::optional<T> value_;
    std::exception_ptr error_;
};

/// A call without a value gives an Outcome of this.
using Done = std::monostate;

}  // namespace corvane
