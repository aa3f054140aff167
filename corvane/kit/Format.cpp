/*
 * Turns figures, instants and codes into display strings, with no state between calls except the
 * kept answer on flag fonts and the compiled date patterns. Durations split their span with
 * `componentsBetween`, which steps through the local calendar using `localDateTime`. Storage sizes
 * hand the range from 1 MiB up to 1 TiB to `memory`. Dates start from the long format of the
 * default locale, read at each call, and cut out what is not wanted, so a changed default locale
 * shows at the next call.
 */
#include "corvane/kit/Format.h"

#include "corvane/core/CurrencySymbol.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTimeZone>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <system_error>
#include <utility>

namespace corvane {

namespace {

constexpr double kib = 1024.0;
constexpr double mib = 1024.0 * 1024.0;
constexpr double gib = 1024.0 * 1024.0 * 1024.0;
constexpr double tib = 1024.0 * 1024.0 * 1024.0 * 1024.0;

// printf's "%.Nf" in the C locale: a point, no grouping, and an exact half rounded to even
// (2.5 gives 2), which Qt's own number formatting does not do.
QString fixed(double value, int decimals) {
    // The largest double has 309 digits before its point, so 400 chars hold it with a sign, the
    // point and up to 89 decimals. to_chars writes no terminator; the length comes from
    // result.ptr.
    std::array<char, 400> buffer{};
    auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) {
        return QString::number(value, 'f', decimals);
    }
    return QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
}

double secondsBetween(fernhold::Instant from, fernhold::Instant to) {
    return std::chrono::duration<double>(to - from).count();
}

// Each field holds what the larger ones leave over, not the whole span in its own unit.
struct Components {
    int years = 0;
    int months = 0;
    int days = 0;
    std::int64_t hours = 0;
    std::int64_t minutes = 0;
};

// The calendar difference from `from` to `to` in local time; all zero when `to` is earlier.
Components componentsBetween(fernhold::Instant fromInstant, fernhold::Instant toInstant) {
    Components c;
    QDateTime from = Format::localDateTime(fromInstant);
    QDateTime to = Format::localDateTime(toInstant);
    if (to <= from) {
        return c;
    }
    // Each unit starts from the difference of the calendar fields, which can be too high, and
    // steps down until it no longer passes `to`. From 31 January 2025 10:00 to 1 March 09:00, two
    // months reach 31 March, so one stays (28 February 10:00); one day would reach 10:00, so 0
    // days and 23 hours remain.
    c.years = to.date().year() - from.date().year();
    while (c.years > 0 && from.addYears(c.years) > to) {
        --c.years;
    }
    QDateTime mark = from.addYears(c.years);
    // The year term carries a span over New Year: from 10 December to 15 February the years fall
    // back to 0 and the months are 12 + 2 - 12 = 2.
    c.months =
        (to.date().year() - mark.date().year()) * 12 + to.date().month() - mark.date().month();
    while (c.months > 0 && mark.addMonths(c.months) > to) {
        --c.months;
    }
    mark = mark.addMonths(c.months);
    c.days = static_cast<int>(mark.date().daysTo(to.date()));
    while (c.days > 0 && mark.addDays(c.days) > to) {
        --c.days;
    }
    mark = mark.addDays(c.days);
    // msecsTo measures elapsed time, not the clock's reading, so the hours can reach 24 on a day
    // that a clock change makes 25 hours long.
    qint64 seconds = std::max<qint64>(0, mark.msecsTo(to) / 1000);
    c.hours = seconds / 3600;
    c.minutes = (seconds % 3600) / 60;
    return c;
}

QString unit(std::int64_t n, const char* word) {
    return Format::counted(n, QLatin1String(word));
}

}  // namespace

QString Format::memory(std::int64_t bytes) {
    // The unit and the decimals are chosen before rounding: 9.96 GiB is below 10 and shows as
    // "10.0 GB".
    double g = static_cast<double>(bytes) / gib;
    if (g >= 10) {
        return fixed(g, 0) + QLatin1String(" GB");
    }
    if (g >= 1) {
        return fixed(g, 1) + QLatin1String(" GB");
    }
    return fixed(static_cast<double>(bytes) / mib, 0) + QLatin1String(" MB");
}

QString Format::size(std::int64_t bytes) {
    double b = static_cast<double>(bytes);
    double t = b / tib;
    if (t >= 1) {
        // A whole number of terabytes drops its decimal: 2 TiB gives "2 TB", 1.5 TiB "1.5 TB",
        // 12.3 TiB "12 TB".
        bool whole = t == std::floor(t);
        return fixed(t, (t >= 10 || whole) ? 0 : 1) + QLatin1String(" TB");
    }
    if (b >= mib) {
        return memory(bytes);
    }
    return fixed(std::max(b / kib, 1.0), 0) + QLatin1String(" KB");
}

QString Format::compactDuration(fernhold::Instant since, fernhold::Instant now) {
    // A start later than `now` counts as no time at all and shows as "1 min".
    double d = std::max(0.0, secondsBetween(since, now));
    if (d < 3600) {
        auto minutes = std::max<std::int64_t>(1, static_cast<std::int64_t>(d / 60));
        return QString::number(minutes) + QLatin1String(" min");
    }
    if (d < 86400) {
        return QString::number(static_cast<std::int64_t>(d / 3600)) + QLatin1String(" h");
    }
    Components c = componentsBetween(since, now);
    if (c.years >= 1) {
        return unit(c.years, "year");
    }
    if (c.months >= 1) {
        return unit(c.months, "month");
    }
    // 86400 seconds can pass within a 25-hour day without completing a calendar day, hence the
    // floor of 1.
    return unit(std::max(c.days, 1), "day");
}

QString Format::exactDuration(fernhold::Instant since, fernhold::Instant now) {
    Components c = componentsBetween(since, now);
    QStringList parts;
    if (c.years >= 1) {
        parts << unit(c.years, "year");
    }
    if (c.months >= 1) {
        parts << unit(c.months, "month");
    }
    if (c.days >= 1) {
        parts << unit(c.days, "day");
    }
    if (c.hours >= 1) {
        parts << QString::number(c.hours) + u'h';
    }
    if (parts.isEmpty()) {
        // Minutes show only when no larger unit does: 2 days and 40 minutes give "2 days".
        parts << QString::number(std::max<std::int64_t>(1, c.minutes)) + QLatin1String(" min");
    }
    return parts.join(QLatin1String(", "));
}

QString Format::ago(fernhold::Instant date, fernhold::Instant now) {
    auto s = std::max<std::int64_t>(
        0, std::chrono::duration_cast<std::chrono::seconds>(now - date).count());
    if (s < 60) {
        return QString::number(s) + QLatin1String(" s ago");
    }
    return QString::number(s / 60) + QLatin1String(" min ago");
}

QString Format::cpu(std::optional<double> percent) {
    if (!percent) {
        return QStringLiteral("-");
    }
    double p = *percent;
    if (p <= 0) {
        return QStringLiteral("0%");
    }
    if (p < 0.1) {
        return QStringLiteral("<0.1%");
    }
    return fixed(p, p < 10 ? 1 : 0) + u'%';
}

QString Format::rate(std::optional<double> bytesPerSecond) {
    if (!bytesPerSecond) {
        return QStringLiteral("-");
    }
    double v = *bytesPerSecond;
    if (v >= 1'000'000) {
        return fixed(v / 1'000'000, 1) + QLatin1String(" MB/s");
    }
    // `fixed` rounds halves to even, so 1,500 and 2,500 bytes both show as "2 KB/s".
    if (v >= 1'000) {
        return fixed(v / 1'000, 0) + QLatin1String(" KB/s");
    }
    return fixed(v, 0) + QLatin1String(" B/s");
}

QString Format::iops(std::optional<double> operationsPerSecond) {
    if (!operationsPerSecond) {
        return QStringLiteral("-");
    }
    double v = *operationsPerSecond;
    if (v >= 1'000) {
        return fixed(v / 1'000, 1) + QLatin1String("k /s");
    }
    return fixed(v, 0) + QLatin1String(" /s");
}

QString Format::flag(const QString& countryCode) {
    // Moves A to Z onto the regional indicators: A is 65, and 65 + 127397 = 0x1F1E6. "DE" becomes
    // the pair that fonts draw as one flag.
    constexpr char32_t offset = 127397;
    QString out;
    int count = 0;
    for (char32_t scalar : countryCode.toUpper().toUcs4()) {
        char32_t shifted = scalar + offset;
        // A high scalar can land past U+10FFFF; it is left out and not counted.
        bool valid = shifted <= 0x10FFFF && !(shifted >= 0xD800 && shifted <= 0xDFFF);
        if (valid) {
            out += QString::fromUcs4(&shifted, 1);
            ++count;
        }
    }
    return count == 2 ? out : QString();
}

bool Format::flagsDrawable() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return true;  // no fonts to ask yet; not kept
    }
    // Runs at the first call that finds a GUI application; fonts installed later in the run go
    // unnoticed.
    static const bool drawable = [] {
        // Without a font for them the letters show as empty boxes; a colour emoji font (or any
        // font with the whole range) draws them.
        constexpr char32_t first = 0x1F1E6;  // regional indicator A
        constexpr char32_t last = 0x1F1FF;   // regional indicator Z
        const QStringList families = QFontDatabase::families();
        for (const QString& family : families) {
            QFontMetrics metrics{QFont(family)};
            if (metrics.inFontUcs4(first) && metrics.inFontUcs4(last)) {
                return true;
            }
        }
        return false;
    }();
    return drawable;
}

QString Format::country(const QString& countryCode, bool flags) {
    // The flag is built even when it will not be shown, so that "DEU", which makes three letters,
    // is empty either way.
    QString shown = flag(countryCode);
    if (flags || shown.isEmpty()) {
        return shown;
    }
    return countryCode.toUpper();
}

QString Format::place(const fernhold::Location& location) {
    return place(location, flagsDrawable());
}

QString Format::place(const fernhold::Location& location, bool flags) {
    QStringList pieces = QString::fromStdString(location.city).split(u',', Qt::SkipEmptyParts);
    QString where = pieces.isEmpty() ? QString() : pieces.first();
    // Empty pieces were skipped, so a city of nothing but commas also falls back to the name.
    if (where.isEmpty()) {
        where = QString::fromStdString(location.name);
    }
    return country(QString::fromStdString(location.country), flags) + u' ' + where;
}

QString Format::currencySymbol(const QString& code) {
    // Without the namespace the name would find this member, which would call itself without end.
    return corvane::currencySymbol(code);
}

QString Format::currency(double amount, const QString& code, int fractionDigits) {
    return QLocale().toCurrencyString(amount, currencySymbol(code), fractionDigits);
}

QString Format::currency(const fernhold::Decimal& amount, const QString& code, int fractionDigits) {
    return currency(amount.toDouble(), code, fractionDigits);
}

QString Format::plainToolTip(const QString& text) {
    if (!Qt::mightBeRichText(text)) {
        return text;
    }
    // Rich text would otherwise collapse line breaks and runs of blanks; pre-wrap keeps them.
    return QStringLiteral("<qt style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() +
           QStringLiteral("</qt>");
}

QString Format::grouped(std::int64_t value) {
    return QLocale().toString(qint64{value});
}

QString Format::counted(std::int64_t count, const QString& word) {
    return QString::number(count) + u' ' + word + (count == 1 ? QString() : QStringLiteral("s"));
}

QString Format::joined(const QStringList& parts) {
    return parts.join(QStringLiteral(" \u00B7 "));
}

QDateTime Format::localDateTime(fernhold::Instant instant) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(instant.time_since_epoch());
    return QDateTime::fromMSecsSinceEpoch(ms.count(), Qt::LocalTime);
}

namespace {

// The locale's long date without its weekday and with abbreviated month names.
QString abbreviatedDateFormat() {
    QString format = QLocale().dateFormat(QLocale::LongFormat);
    // Takes the punctuation and blanks after the weekday too: "dddd, MMMM d, yyyy" ends up as "MMM
    // d, yyyy".
    static const QRegularExpression weekday(QStringLiteral("d{4}[,.]?\\s*"));
    format.remove(weekday);
    format.replace(QLatin1String("MMMM"), QLatin1String("MMM"));
    return format.trimmed();
}

}  // namespace

QString Format::abbreviatedDate(const QDate& date) {
    return QLocale().toString(date, abbreviatedDateFormat());
}

QString Format::monthDay(const QDate& date) {
    QString format = abbreviatedDateFormat();
    static const QRegularExpression leadingYear(QStringLiteral("^y+[^dM]*"));
    // Removes the separator with the year: "MMM d, yyyy" gives "MMM d". Quotes are excluded so
    // that the cut cannot split a quoted literal and leave its quote open.
    static const QRegularExpression trailingYear(QStringLiteral("[^dM']*y+[^dM']*$"));
    if (format.startsWith(u'y')) {
        format.remove(leadingYear);
    } else {
        format.remove(trailingYear);
    }
    return QLocale().toString(date, format.trimmed());
}

QString Format::shortTime(const QTime& time) {
    return QLocale().toString(time, QLocale::ShortFormat);
}

QString Format::dateTime(const QDateTime& dateTime) {
    return abbreviatedDate(dateTime.date()) + u' ' + shortTime(dateTime.time());
}

}  // namespace corvane
