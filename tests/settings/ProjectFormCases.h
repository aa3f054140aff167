#pragma once

// Shared pieces of the project page's tests: a locale switch, how typed amounts read in either
// locale, servers with list prices, and a project stored in the fixture's project store.

#include <QLocale>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "corvane/core/Project.h"
#include "fernhold/models/Server.h"
#include "fernhold/support/Decimal.h"

namespace corvane::testing {

/// Sets the default locale for the life of the guard.
class ProjectFormLocale {
public:
    explicit ProjectFormLocale(const QLocale& locale) : saved_(QLocale()) {
        QLocale::setDefault(locale);
    }
    ~ProjectFormLocale() { QLocale::setDefault(saved_); }
    ProjectFormLocale(const ProjectFormLocale&) = delete;
    ProjectFormLocale& operator=(const ProjectFormLocale&) = delete;

private:
    QLocale saved_;
};

inline QLocale projectFormUS() {
    return QLocale(QLocale::English, QLocale::UnitedStates);
}
inline QLocale projectFormGerman() {
    return QLocale(QLocale::German, QLocale::Germany);
}

inline fernhold::Decimal projectFormDecimal(const char* text) {
    return *fernhold::Decimal::parse(text);
}

/// How an amount typed into a price or budget field reads: what is stored (none: nothing), or
/// that the text does not read and what was stored stays.
struct DecimalReading {
    const char* name;
    QLocale locale;
    const char* text;
    std::optional<const char*> stored;  // none: nothing is stored
    bool keeps = false;                 // the text does not read: what was stored stays
};

/// Amounts above zero are stored, in the notation of either locale; zero, a negative amount and
/// an empty field store nothing.
inline std::vector<DecimalReading> decimalReadings() {
    return {
        {"en 0", projectFormUS(), "0", std::nullopt},
        {"en -5", projectFormUS(), "-5", std::nullopt},
        {"en empty", projectFormUS(), "", std::nullopt},
        {"en 150", projectFormUS(), "150", "150"},
        {"en 1,234.5", projectFormUS(), "1,234.5", "1234.5"},
        {"en abc", projectFormUS(), "abc", std::nullopt, true},
        {"de 0", projectFormGerman(), "0", std::nullopt},
        {"de -5", projectFormGerman(), "-5", std::nullopt},
        {"de empty", projectFormGerman(), "", std::nullopt},
        {"de 150", projectFormGerman(), "150", "150"},
        {"de 4,5", projectFormGerman(), "4,5", "4.5"},
        {"de abc", projectFormGerman(), "abc", std::nullopt, true},
    };
}

/// A server in fsn1 whose type lists a monthly price there (net, gross), or none when `net` is
/// empty; the type also lists another location's price first.
inline fernhold::Server projectFormServer(std::int64_t id, const std::string& name,
                                          const char* net = "4.5", const char* gross = "5.36") {
    fernhold::Server server;
    server.id = id;
    server.name = name;
    server.location.name = "fsn1";
    server.serverType.name = "cx22";
    fernhold::LocationPrice elsewhere;
    elsewhere.location = "hel1";
    elsewhere.priceMonthly = {projectFormDecimal("9.99"), projectFormDecimal("11.89")};
    server.serverType.prices.push_back(elsewhere);
    if (net != nullptr && *net != '\0') {
        fernhold::LocationPrice here;
        here.location = "fsn1";
        here.priceMonthly = {projectFormDecimal(net), projectFormDecimal(gross)};
        server.serverType.prices.push_back(here);
    }
    return server;
}

}  // namespace corvane::testing
