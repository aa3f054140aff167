#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "corvane/detail/UptimeStrip.h"
#include "corvane/detail/UptimeTexts.h"
#include "fernhold/engine/UptimeTimeline.h"
#include "fernhold/support/Calendar.h"
#include "fernhold/support/Instant.h"

class QAbstractButton;
class QLabel;

namespace corvane {

class RollingLabel;
class SymbolView;

/// The uptime card of the server page: the last 24 hours as hourly bars or the last 30 days as
/// daily bars, the share of recorded periods in which the server ran, and under the pointer a line
/// about the hovered period; otherwise a line saying since when the server is tracked, whose tip
/// explains the colours and where the data comes from. Everything is worked out anew from the
/// timeline and the current time on each update; the card fetches nothing.
class UptimeCard final : public QWidget {
    Q_OBJECT

public:
    /// The period shown; its raw value is its button's title.
    using Span = UptimeSpan;
    static constexpr std::array<Span, 2> allSpans{Span::day, Span::month};

    using Entries = std::vector<std::optional<fernhold::UptimeEntry>>;
    using Clock = std::function<fernhold::Instant()>;

    /// `now` is asked on every update; the calendar groups hours into days.
    explicit UptimeCard(Clock now = fernhold::currentInstant,
                        fernhold::Calendar calendar = fernhold::Calendar::current(),
                        QWidget* parent = nullptr);

    /// The server's timeline, and whether it has a paired agent (the note's source sentence).
    void setTimeline(fernhold::UptimeTimeline timeline, bool hasAgent);

    // ---- Parts ----
    // Its parts by object name: "uptimeSpans", whose layout holds the span buttons, "24h" then
    // "30d"; "uptimeStrip", "uptimePercent", "uptimeHoverLine", and "uptimeIdleLine" (its text
    // "uptimeIdleText" and the info symbol), which carries the tip.

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    /// Works everything out again at the current time.
    void refresh();
    /// The state of each bucket; none for a bucket without data.
    static UptimeStrip::States states(const Entries& entries);
    /// Shows the span; clears the hovered bar.
    void setSpan(Span span);
    /// The span's buckets ending with the period that holds `now`, oldest first.
    static Entries buckets(const fernhold::UptimeTimeline& timeline, Span span,
                           fernhold::Instant now, const fernhold::Calendar& calendar);
    /// 2 between hourly bars, 2.5 between daily ones.
    static qreal barGap(Span span);
    void restyle();
    void updateLines();

    Clock now_;
    fernhold::Calendar calendar_;
    fernhold::UptimeTimeline timeline_;
    bool hasAgent_ = false;
    Span span_ = Span::day;
    Entries entries_;
    fernhold::Instant evaluatedAt_{};

    QLabel* title_;
    QList<QAbstractButton*> spanButtons_;
    RollingLabel* percent_;
    QLabel* hoverLine_;
    QWidget* idleLine_;
    QLabel* idleText_;
    SymbolView* idleSymbol_;
    UptimeStrip* strip_;
};

}  // namespace corvane
