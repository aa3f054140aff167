#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

#include "fernhold/models/Location.h"
#include "fernhold/support/Decimal.h"
#include "fernhold/support/Instant.h"

namespace corvane {

/// The short texts the views show for sizes, rates, percentages, ages, places, money and dates.
/// Figures use fixed C-style formats (a point as decimal separator, no grouping) whatever the
/// user's locale; money, grouped counts and dates follow the default QLocale; calendar arithmetic
/// uses the local time zone.
class Format {
public:
    /// "%.0f GB" from 10 GiB, "%.1f GB" from 1 GiB, else "%.0f MB".
    static QString memory(std::int64_t bytes);
    /// Storage size: TB from 1 TiB, KB below 1 MiB (below 1 KB, zero included, "1 KB"), else as
    /// memory (powers of 1024).
    static QString size(std::int64_t bytes);
    /// "12 min", "5 h", "3 days", "1 month", "2 years": the largest unit only.
    static QString compactDuration(fernhold::Instant since, fernhold::Instant now);
    /// "1 year, 2 months, 3h"; "1 min" when the span is under an hour.
    static QString exactDuration(fernhold::Instant since, fernhold::Instant now);
    /// "59 s ago", "120 min ago".
    static QString ago(fernhold::Instant date, fernhold::Instant now);
    /// "-", "0%", "<0.1%", "3.4%", "57%".
    static QString cpu(std::optional<double> percent);
    /// "-", "999 B/s", "2 KB/s", "2.5 MB/s" (powers of 1000).
    static QString rate(std::optional<double> bytesPerSecond);
    /// "-", "850 /s", "1.2k /s".
    static QString iops(std::optional<double> operationsPerSecond);
    /// The flag emoji of a two-letter country code; empty unless exactly two scalars result.
    static QString flag(const QString& countryCode);
    /// Whether an installed font draws the regional indicator letters that flags are made of.
    /// Asked of the font database once per run; true before a GUI application exists.
    static bool flagsDrawable();
    /// The flag of a country code, or where flags cannot be drawn the upper-case code itself
    /// ("DE"); empty for a code that makes no flag.
    static QString country(const QString& countryCode, bool flags);
    /// The flag, a blank, and the city up to its first comma (the location's name when empty);
    /// the country code in place of the flag where no installed font draws flags.
    static QString place(const fernhold::Location& location);
    static QString place(const fernhold::Location& location, bool flags);

    /// The symbol of a currency code ("EUR" gives "€"); the code itself when it has none (escaped
    /// unless it is three ASCII letters).
    static QString currencySymbol(const QString& code);
    /// A money amount in the default locale with that many fraction digits: "€1,234.50" in
    /// en_US, "1.234,50 €" in de_DE.
    static QString currency(double amount, const QString& code, int fractionDigits);
    static QString currency(const fernhold::Decimal& amount, const QString& code,
                            int fractionDigits);
    /// A whole number in the default locale's format, with grouping ("3,600").
    static QString grouped(std::int64_t value);

    /// A count and an English word, "s" added unless the count is 1: "1 server", "3 alerts".
    static QString counted(std::int64_t count, const QString& word);
    /// Parts of a composed text joined with " · ".
    static QString joined(const QStringList& parts);
    /// A tooltip that shows `text` exactly as it is. Qt takes a tooltip that looks like markup for
    /// rich text; such a text comes back escaped inside a rich-text frame, any other unchanged.
    /// Every tooltip holding a name from the network or the user goes through here.
    static QString plainToolTip(const QString& text);

    /// An instant as a local date and time.
    static QDateTime localDateTime(fernhold::Instant instant);
    /// The default locale's abbreviated date ("Jan 5, 2025", "5. Jan. 2025").
    static QString abbreviatedDate(const QDate& date);
    /// The abbreviated month with its day ("Jan 5", "5. Jan.").
    static QString monthDay(const QDate& date);
    /// The default locale's short time ("3:04 PM", "15:04").
    static QString shortTime(const QTime& time);
    /// Abbreviated date, a blank and short time, in the date-time's own zone.
    static QString dateTime(const QDateTime& dateTime);
};

}  // namespace corvane
