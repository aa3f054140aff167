#pragma once

namespace corvane {

/// A layout computed for one width, kept until the width changes or it is cleared.
template <class T>
class WidthCached {
public:
    template <class Compute>
    const T& get(int width, Compute compute) {
        if (width_ != width) {
            value_ = compute();
            width_ = width;
        }
        return value_;
    }
    void clear() { width_ = -1; }

private:
    T value_{};
    int width_ = -1;
};

}  // namespace corvane
