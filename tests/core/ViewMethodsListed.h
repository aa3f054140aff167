// The list of view methods kept for tests, docs/methods-for-tests.md, as the check of view
// methods (tests/core/ViewMethodsCheck.h) reads it: its entries, the headings that give their
// reasons, and which methods an entry covers.

#pragma once

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/ViewMethodsReading.h"

namespace viewmethods {

inline const char* const listFile = "docs/methods-for-tests.md";

struct Listed {
    std::string key;
    int line = 0;
    std::string heading;
};

/// The heading whose reason the check can read: a method under it is called by another type or
/// a function of its own files.
inline const char* const ownFileHeading = "Called by another type or function of their own file";

/// The heading of what a view derives with no widget: its reason is that the view calls the
/// function from its own source, so that its tests test what the application runs.
inline const char* const pureFunctionsHeading =
    "Pure functions beside a view, tested where they are";

/// The methods the list names: every `Type::name` (or `Type::*`, what the bus calls by name of
/// the type) in backticks on a bullet line below a `## ` heading, which gives their reason.
inline std::vector<Listed> listedMethods(const std::string& text,
                                         std::vector<std::string>& faults) {
    std::vector<Listed> out;
    static const std::regex entry(
        R"(`([A-Za-z_]\w*(?:::[A-Za-z_]\w*)*::(?:[A-Za-z_]\w*|\*)|(?:[A-Za-z_]\w*::)*[A-Za-z_]\w*\(\))`)");
    std::istringstream lines(text);
    std::string line;
    std::string heading;
    bool underHeading = false;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (line.rfind("## ", 0) == 0) {
            heading = trimmed(line.substr(3));
            underHeading = !heading.empty();
            continue;
        }
        if (line.rfind("- ", 0) != 0) {
            continue;
        }
        for (auto it = std::sregex_iterator(line.begin(), line.end(), entry);
             it != std::sregex_iterator(); ++it) {
            if (!underHeading) {
                faults.push_back(std::string(listFile) + ":" + std::to_string(number) + ": `" +
                                 (*it)[1].str() +
                                 "` stands under no `## ` heading giving its "
                                 "reason");
            }
            out.push_back({(*it)[1], number, heading});
        }
    }
    return out;
}

/// A heading whose reason is a benchmark names one: a benchmark's call holds an entry only there.
inline bool namesBenchmark(const std::string& heading) {
    return heading.find("benchmark") != std::string::npos;
}

/// A `Type::*` entry covers what the bus calls by name of that type; any other entry, the one
/// method it names.
inline bool covers(const std::string& listed, const Method& method) {
    if (listed.size() > 3 && listed.compare(listed.size() - 3, 3, "::*") == 0) {
        return method.busCalls &&
               method.key.compare(0, listed.size() - 1, listed, 0, listed.size() - 1) == 0 &&
               method.key.find("::", listed.size() - 1) == std::string::npos;
    }
    return listed == method.key;
}

}  // namespace viewmethods
