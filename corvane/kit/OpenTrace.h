#pragma once

#include <QObject>

#include <cstdint>

class QWidget;

namespace corvane {

/// A trace of how long the panel takes to open, for the opening benchmark. Off unless the
/// environment variable CORVANE_OPEN_TRACE names a file when the application starts; off, each
/// call is one test of a flag. On, it appends a line to that file for each step of an opening,
/// each stamped with CLOCK_MONOTONIC in nanoseconds, the clock another process reads as well:
///
///     open <ns>                           the panel was asked to open (before anything else)
///     paint <ns> rows=<n> took=<us>       a paint of the panel's window finished and was handed
///                                         to the display; n server rows were painted in it
///     phases <ns> <name>=<us> ...         where the opening's time went, written after its
///                                         first paint with server rows on it, which ends it
///     close <ns>                          the panel closed
///
/// The phases are the spans timed by `Span` since the opening began, added up by name.
class OpenTrace final : public QObject {
public:
    /// The panel was asked to open: starts an opening.
    static void begin();
    /// A server row painted itself.
    static void rowPainted() {
        if (enabled_) {
            ++rows_;
        }
    }
    /// Follows the paints of `panel`'s window from now on.
    static void follow(QWidget* panel);
    /// The panel closed: an opening that had no paint with rows yet ends unfinished.
    static void end();

    /// Adds the time from its making to its end to the phase `name` of the opening in progress.
    class Span {
    public:
        explicit Span(const char* name) : name_(enabled_ ? name : nullptr) {
            if (name_ != nullptr) {
                start_ = now();
            }
        }
        ~Span();
        Span(const Span&) = delete;
        Span& operator=(const Span&) = delete;

    private:
        const char* name_;
        std::int64_t start_ = 0;
    };

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// CLOCK_MONOTONIC in nanoseconds.
    static std::int64_t now();

    static const bool enabled_;
    static inline int rows_ = 0;
};

}  // namespace corvane
