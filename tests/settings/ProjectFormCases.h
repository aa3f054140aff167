#pragma once

// Shared pieces of the project page's tests: a locale switch, servers with list prices, and a
// project stored in the fixture's project store.

#include <QLocale>

#include <cstdint>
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
