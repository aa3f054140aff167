/*
 * Holds the texts Format makes of sizes, rates, ages, places, money and dates to exact strings.
 * Most tests walk a table whose rows give one input and the text expected from each of several
 * formatters, so that their differing roundings and limits stand side by side. Ages are measured
 * against a fixed instant passed in, not the clock. Two things are shared with the process: the
 * default QLocale, which LocaleScope changes for a block, and the installed fonts, which decide
 * whether flags are drawn.
 */
#include <QDateTime>
#include <QFont>
#include <QFontDatabase>
#include <QLocale>
#include <QRawFont>
#include <QTextDocument>
#include <QTimeZone>

#include <chrono>
#include <optional>

#include <gtest/gtest.h>

#include "corvane/kit/Format.h"

using corvane::Format;
using fernhold::Instant;

namespace {

constexpr std::int64_t KiB = 1024;
constexpr std::int64_t MiB = KiB * 1024;
constexpr std::int64_t GiB = MiB * 1024;
constexpr std::int64_t TiB = GiB * 1024;

// Reads the parts as UTC, so the instant is the same whatever the time zone of the machine.
Instant at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    QDateTime utc(QDate(year, month, day), QTime(hour, minute, second), QTimeZone::utc());
    return Instant(std::chrono::milliseconds(utc.toMSecsSinceEpoch()));
}

// A negative count gives an instant after now. The cast cuts to whole microseconds, so 59.9 s
// stays 59,900,000 µs and does not become a minute.
Instant secondsBefore(Instant now, double seconds) {
    return now - std::chrono::duration_cast<std::chrono::microseconds>(
                     std::chrono::duration<double>(seconds));
}

// Runs a case under another default locale and restores en_US afterwards.
class LocaleScope {
public:
    explicit LocaleScope(QLocale locale) { QLocale::setDefault(locale); }
    // Sets a fixed en_US rather than the locale it found, so scopes must not be nested: the end of
    // an inner one would take the outer one's locale away too.
    ~LocaleScope() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
};

const QLocale german(QLocale::German, QLocale::Germany);

TEST(FormatTest, SizesInPowersOf1024) {
    struct Case {
        std::int64_t bytes;
        const char* memory;
        const char* size;
    };
    // Below 10 GB a tenth is kept, and the choice falls before rounding: one byte under 10 GB
    // reads "10.0 GB", 10 GB itself "10 GB". Memory stays in GB above a terabyte, so 12.3 TB is
    // 12.3 × 1024 = 12595.2, "12595 GB". Size goes on to TB, drops a zero tenth there ("2 TB") and
    // never falls below "1 KB", even for zero or less. The "-0 MB" is -4096 bytes rounded to zero
    // with its sign kept.
    const Case cases[] = {
        {0, "0 MB", "1 KB"},
        {-4096, "-0 MB", "1 KB"},
        {512, "0 MB", "1 KB"},
        {1536, "0 MB", "2 KB"},
        {2560, "0 MB", "2 KB"},  // an exact half rounds to even, as printf does
        {5 * MiB, "5 MB", "5 MB"},
        {536870912, "512 MB", "512 MB"},
        {1610612736, "1.5 GB", "1.5 GB"},
        {2 * GiB, "2.0 GB", "2.0 GB"},
        {10 * GiB - 1, "10.0 GB", "10.0 GB"},
        {10 * GiB, "10 GB", "10 GB"},
        {16 * GiB, "16 GB", "16 GB"},
        {TiB, "1024 GB", "1 TB"},
        {TiB + TiB / 2, "1536 GB", "1.5 TB"},
        {2 * TiB, "2048 GB", "2 TB"},
        {static_cast<std::int64_t>(12.3 * static_cast<double>(TiB)), "12595 GB", "12 TB"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Format::memory(c.bytes), QString::fromUtf8(c.memory)) << c.bytes;
        EXPECT_EQ(Format::size(c.bytes), QString::fromUtf8(c.size)) << c.bytes;
    }
}

TEST(FormatTest, PercentagesRatesAndOperations) {
    struct Case {
        std::optional<double> value;
        const char* cpu;
        const char* rate;
        const char* iops;
    };
    // No value gives a dash. A negative one is held at "0%" for the processor but keeps its sign
    // as a rate. Percentages show tenths below 10, chosen before rounding, so 9.96 reads "10.0%";
    // 0.25 is an exact half and goes to the even "0.2%". Rates step by 1000, not 1024, and the
    // unit too is chosen first: 999999 / 1000 = 999.999 reads "1000 KB/s". Operations stop at "k",
    // so 2500000 reads "2500.0k /s".
    const Case cases[] = {
        {std::nullopt, "-", "-", "-"},
        {-3, "0%", "-3 B/s", "-3 /s"},
        {0, "0%", "0 B/s", "0 /s"},
        {0.05, "<0.1%", "0 B/s", "0 /s"},
        {0.1, "0.1%", "0 B/s", "0 /s"},
        {0.25, "0.2%", "0 B/s", "0 /s"},
        {3.4, "3.4%", "3 B/s", "3 /s"},
        {9.96, "10.0%", "10 B/s", "10 /s"},
        {10, "10%", "10 B/s", "10 /s"},
        {57.4, "57%", "57 B/s", "57 /s"},
        {999, "999%", "999 B/s", "999 /s"},
        {1000, "1000%", "1 KB/s", "1.0k /s"},
        {1234, "1234%", "1 KB/s", "1.2k /s"},
        {1500, "1500%", "2 KB/s", "1.5k /s"},
        {2500, "2500%", "2 KB/s", "2.5k /s"},
        {999999, "999999%", "1000 KB/s", "1000.0k /s"},
        {2500000, "2500000%", "2.5 MB/s", "2500.0k /s"},
    };
    for (const Case& c : cases) {
        std::string label = c.value ? std::to_string(*c.value) : "none";
        EXPECT_EQ(Format::cpu(c.value), QString::fromUtf8(c.cpu)) << label;
        EXPECT_EQ(Format::rate(c.value), QString::fromUtf8(c.rate)) << label;
        EXPECT_EQ(Format::iops(c.value), QString::fromUtf8(c.iops)) << label;
    }
}

TEST(FormatTest, FiguresIgnoreTheLocale) {
    // German would write a decimal comma and group thousands with a point, as in 1,5 and 1.234, so
    // a formatter that used the default locale would show here.
    LocaleScope scope(german);
    EXPECT_EQ(Format::memory(1610612736), "1.5 GB");
    EXPECT_EQ(Format::size(TiB + TiB / 2), "1.5 TB");
    EXPECT_EQ(Format::cpu(3.4), "3.4%");
    EXPECT_EQ(Format::rate(2500000), "2.5 MB/s");
    EXPECT_EQ(Format::iops(1234), "1.2k /s");
    EXPECT_EQ(Format::counted(1234, "alert"), "1234 alerts");
}

TEST(FormatTest, AgesSinceADate) {
    const Instant now = at(2025, 3, 15, 12, 0);
    struct Case {
        double secondsAgo;
        const char* ago;
        const char* compact;
    };
    // The long form cuts rather than rounds (59.9 s is "59 s ago") and stays in minutes however
    // old the date: 86400 / 60 = 1440. The compact form names only the largest whole unit, so 1439
    // minutes are "23 h", with "1 min" as its least. An instant in the future counts as no time at
    // all.
    const Case cases[] = {
        {-100, "0 s ago", "1 min"},
        {0, "0 s ago", "1 min"},
        {30, "30 s ago", "1 min"},
        {59.9, "59 s ago", "1 min"},
        {61, "1 min ago", "1 min"},
        {3599, "59 min ago", "59 min"},
        {3600, "60 min ago", "1 h"},
        {7200, "120 min ago", "2 h"},
        {23 * 3600 + 59 * 60, "1439 min ago", "23 h"},
        {86400, "1440 min ago", "1 day"},
        {3 * 86400, "4320 min ago", "3 days"},
        {40 * 86400, "57600 min ago", "1 month"},
        {400 * 86400, "576000 min ago", "1 year"},
        {800 * 86400, "1152000 min ago", "2 years"},
    };
    for (const Case& c : cases) {
        Instant since = secondsBefore(now, c.secondsAgo);
        EXPECT_EQ(Format::ago(since, now), QString::fromUtf8(c.ago)) << c.secondsAgo;
        EXPECT_EQ(Format::compactDuration(since, now), QString::fromUtf8(c.compact))
            << c.secondsAgo;
    }
}

TEST(FormatTest, ExactDurationsInCalendarParts) {
    struct Case {
        Instant since;
        Instant now;
        const char* text;
    };
    // Years, months, days and hours are listed where they are not zero; minutes appear only when
    // nothing larger does, so an hour and a half reads "1h". Months follow the calendar: one month
    // from 31 January 2025 lands on 28 February, which leaves 1 day to 1 March. Less than a
    // minute, or a start after now, gives "1 min".
    const Case cases[] = {
        {at(2025, 3, 13, 11, 30), at(2025, 3, 15, 12, 0), "2 days"},
        {at(2025, 3, 13, 8, 0), at(2025, 3, 15, 12, 0), "2 days, 4h"},
        {at(2025, 3, 15, 10, 30), at(2025, 3, 15, 12, 0), "1h"},
        {at(2025, 3, 15, 11, 59, 20), at(2025, 3, 15, 12, 0), "1 min"},
        {at(2025, 3, 15, 11, 1), at(2025, 3, 15, 12, 0), "59 min"},
        {at(2024, 1, 15, 9, 0), at(2025, 3, 15, 12, 0), "1 year, 2 months, 3h"},
        {at(2023, 3, 14, 12, 0), at(2025, 3, 15, 12, 0), "2 years, 1 day"},
        {at(2025, 1, 31, 12, 0), at(2025, 3, 1, 12, 0), "1 month, 1 day"},
        {at(2025, 3, 16, 12, 0), at(2025, 3, 15, 12, 0), "1 min"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Format::exactDuration(c.since, c.now), QString::fromUtf8(c.text)) << c.text;
    }
}

TEST(FormatTest, FlagsAndPlaces) {
    // A flag is its two letters as regional indicators, counted from U+1F1E6 for A: D is three
    // further on, U+1F1E9, and E is U+1F1EA.
    const QString germany = QString::fromUtf8("\U0001F1E9\U0001F1EA");
    const QString usa = QString::fromUtf8("\U0001F1FA\U0001F1F8");
    EXPECT_EQ(Format::flag("de"), germany);
    EXPECT_EQ(Format::flag("DE"), germany);
    EXPECT_EQ(Format::flag("deu"), "");
    EXPECT_EQ(Format::flag("d"), "");
    EXPECT_EQ(Format::flag(""), "");

    struct Case {
        const char* name;
        const char* city;
        const char* country;
        QString withFlags;
        QString withoutFlags;  // no installed font draws the regional indicators
    };
    // The city is its first part between commas that is not empty, so ",Hillsboro, OR" gives
    // "Hillsboro"; blanks in it are kept, hence the two before Falkenstein. With no such part the
    // location's name stands in. A country that is not two letters gives neither flag nor code,
    // yet the blank after it stays.
    const Case cases[] = {
        {"nbg1", "Nuremberg", "DE", germany + " Nuremberg", "DE Nuremberg"},
        {"ash", "Ashburn, VA", "us", usa + " Ashburn", "US Ashburn"},
        {"hil", ",Hillsboro, OR", "US", usa + " Hillsboro", "US Hillsboro"},
        {"fsn1", " Falkenstein", "DE", germany + "  Falkenstein", "DE  Falkenstein"},
        {"fsn1", "", "DE", germany + " fsn1", "DE fsn1"},
        {"xyz1", ",,", "", " xyz1", " xyz1"},
        {"xyz2", "Somewhere", "XYZ", " Somewhere", " Somewhere"},
    };
    for (const Case& c : cases) {
        fernhold::Location location;
        location.name = c.name;
        location.city = c.city;
        location.country = c.country;
        EXPECT_EQ(Format::place(location, true), c.withFlags) << c.city;
        EXPECT_EQ(Format::place(location, false), c.withoutFlags) << c.city;
        // Without the second argument the choice follows the fonts of the machine, so the expected
        // text has to be picked at run time.
        EXPECT_EQ(Format::place(location), Format::flagsDrawable() ? c.withFlags : c.withoutFlags)
            << c.city;
    }
}

TEST(FormatTest, FlagsAreDrawableExactlyWhenAnInstalledFontHasTheRegionalIndicators) {
    bool covered = false;
    for (const QString& family : QFontDatabase::families()) {
        // A raw font answers for that one font, without the fallback to others that drawing text
        // would use. The first and the last indicator, A and Z, stand for the whole range.
        QRawFont raw = QRawFont::fromFont(QFont(family));
        covered = covered || (raw.supportsCharacter(char32_t(0x1F1E6)) &&
                              raw.supportsCharacter(char32_t(0x1F1FF)));
    }
    EXPECT_EQ(Format::flagsDrawable(), covered);
}

TEST(FormatTest, MoneyCountsAndDatesFollowTheLocale) {
    struct Case {
        QLocale locale;
        const char* euros;
        const char* wholeEuros;
        const char* dollars;
        const char* grouped;
        const char* date;
        const char* monthDay;
        const char* time;
    };
    // In German the sign follows the amount after a no-break space, U+00A0, which looks like a
    // plain blank in a failure's output but does not compare equal to one.
    const Case cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "€1,234.50", "€1,234", "$0.99", "3,600",
         "Jan 5, 2025", "Jan 5", "3:04 PM"},
        {german, "1.234,50\u00A0€", "1.234\u00A0€", "0,99\u00A0$", "3.600", "5. Jan. 2025",
         "5. Jan.", "15:04"},
    };
    for (const Case& c : cases) {
        LocaleScope scope(c.locale);
        std::string name = c.locale.name().toStdString();
        EXPECT_EQ(Format::currency(1234.5, "EUR", 2), QString::fromUtf8(c.euros)) << name;
        // The other overload, taking a Decimal, with the currency's code in small letters: both
        // must give what a double and "EUR" would.
        EXPECT_EQ(Format::currency(fernhold::Decimal::fromDouble(1234.4), "eur", 0),
                  QString::fromUtf8(c.wholeEuros))
            << name;
        EXPECT_EQ(Format::currency(0.99, "USD", 2), QString::fromUtf8(c.dollars)) << name;
        EXPECT_EQ(Format::grouped(3600), QString::fromUtf8(c.grouped)) << name;
        EXPECT_EQ(Format::abbreviatedDate(QDate(2025, 1, 5)), QString::fromUtf8(c.date)) << name;
        EXPECT_EQ(Format::monthDay(QDate(2025, 1, 5)), QString::fromUtf8(c.monthDay)) << name;
        EXPECT_EQ(Format::shortTime(QTime(15, 4)), QString::fromUtf8(c.time)) << name;
        EXPECT_EQ(Format::dateTime(QDateTime(QDate(2025, 1, 5), QTime(15, 4), QTimeZone::utc())),
                  QString::fromUtf8(c.date) + " " + QString::fromUtf8(c.time))
            << name;
    }
    // The last scope has ended, so en_US is the default again. A code without a known sign comes
    // back as it is.
    EXPECT_EQ(Format::currencySymbol("GBP"), "£");
    EXPECT_EQ(Format::currencySymbol("XYZ"), "XYZ");
}

TEST(FormatTest, PlainToolTipsShowTheirTextAsItIs) {
    // Texts that could be taken for markup, or lose something as markup: the entity must show
    // spelled out, not as "a < b", and the double blank and the line break must outlast HTML's
    // folding of white space.
    const QString texts[] = {
        QStringLiteral("Open web"),
        QStringLiteral("Show <img src=x>"),
        QStringLiteral("<b>bold</b>"),
        QStringLiteral("a &lt; b"),
        QStringLiteral("Tom & Jerry"),
        QStringLiteral("two  blanks <i>"),
        QStringLiteral("line\n<b>second</b>"),
        QString(),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        const QString tip = Format::plainToolTip(text);
        // What QToolTip shows: rich text when the tip looks like markup, else the text.
        QString shown = tip;
        if (Qt::mightBeRichText(tip)) {
            QTextDocument document;
            document.setHtml(tip);
            shown = document.toPlainText();
        }
        EXPECT_EQ(shown, text);
        // Text that would not be taken for markup needs no escaping and must come back unchanged;
        // escaped, "Tom & Jerry" could show its "&amp;".
        if (!Qt::mightBeRichText(text)) {
            EXPECT_EQ(tip, text);
        }
    }
}

TEST(FormatTest, CountsAndJoinedTexts) {
    // Only a count of one goes without the plural "s"; zero takes it.
    EXPECT_EQ(Format::counted(0, "server"), "0 servers");
    EXPECT_EQ(Format::counted(1, "server"), "1 server");
    EXPECT_EQ(Format::counted(2, "alert"), "2 alerts");
    EXPECT_EQ(Format::joined({"CX22", "Nuremberg", "2 alerts"}),
              QString::fromUtf8("CX22 · Nuremberg · 2 alerts"));
    EXPECT_EQ(Format::joined({"alone"}), "alone");
}

}  // namespace
