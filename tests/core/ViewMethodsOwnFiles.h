// What a view method's own files call from outside the method's type, for the check of view
// methods (tests/core/ViewMethodsCheck.h): the bodies of the type's members are taken out, and
// what calls remain are another type's or a function's.

#pragma once

#include <cctype>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/ViewMethodsReading.h"

namespace viewmethods {

/// Whether a type written with its outer types and namespaces as `written` ("corvane::A::B",
/// "B") is the type whose classes are `owner` ("A::B"): the same, or with namespaces before it.
inline bool sameType(const std::string& written, const std::string& owner) {
    return written == owner ||
           (written.size() > owner.size() + 2 &&
            written.compare(written.size() - owner.size(), owner.size(), owner) == 0 &&
            written.compare(written.size() - owner.size() - 2, 2, "::") == 0);
}

/// The code with the bodies of the definitions that `start` finds blanked out. `start` matches
/// from a definition's start up to its parameters' `(`; a match that turns out to be a
/// declaration (a `;` before any body) is left as it is.
inline std::string withoutBodies(std::string code, const std::regex& start) {
    const auto isWord = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    };
    const auto skip = [&](std::size_t i, char open, char close) {
        int depth = 0;
        for (; i < code.size(); ++i) {
            depth += code[i] == open ? 1 : code[i] == close ? -1 : 0;
            if (depth == 0) {
                return i;
            }
        }
        return code.size();
    };
    std::vector<std::pair<std::size_t, std::size_t>> bodies;
    for (auto it = std::sregex_iterator(code.begin(), code.end(), start);
         it != std::sregex_iterator(); ++it) {
        std::size_t i =
            skip(static_cast<std::size_t>(it->position(0) + it->length(0)) - 1, '(', ')') + 1;
        while (i < code.size() && code[i] != ';') {
            if (code[i] == '(') {
                i = skip(i, '(', ')') + 1;
                continue;
            }
            if (code[i] == '{') {
                std::size_t p = i;
                while (p > 0 && std::isspace(static_cast<unsigned char>(code[p - 1]))) {
                    --p;
                }
                std::size_t w = p;
                while (w > 0 && isWord(code[w - 1])) {
                    --w;
                }
                static const std::set<std::string> qualifiers = {"const", "override", "final",
                                                                 "noexcept", "mutable"};
                const std::string word = code.substr(w, p - w);
                // A member's initialiser (`value_{1}`) comes before the body.
                const bool initialiser =
                    (!word.empty() && qualifiers.count(word) == 0) || (p > 0 && code[p - 1] == '>');
                const std::size_t end = skip(i, '{', '}');
                if (!initialiser) {
                    bodies.emplace_back(i, end);
                    break;
                }
                i = end + 1;
                continue;
            }
            ++i;
        }
    }
    for (const auto& [from, to] : bodies) {
        for (std::size_t i = from; i <= to && i < code.size(); ++i) {
            if (code[i] != '\n') {
                code[i] = ' ';
            }
        }
    }
    return code;
}

/// Whether code of a method's own file calls it from outside its own type: from a function, or
/// from another type declared in the file. The bodies of the type's members, defined in its
/// class or outside it, are taken out first; for a free function, its own bodies.
inline bool calledFromOutsideItsType(const std::string& code, const Method& method) {
    if (method.isFree()) {
        const std::regex start("^[A-Za-z_][^=;\\n]*?\\b" + method.name + "\\s*\\(",
                               std::regex::multiline);
        return callsIn(withoutBodies(code, start)).any.count(method.name) > 0;
    }
    const std::regex start("^[A-Za-z_][^=;\\n]*?\\b" + method.type + "::~?\\w+\\s*\\(",
                           std::regex::multiline);
    std::string rest = withoutBodies(code, start);
    const std::regex head("\\b(?:class|struct)\\s+" + method.type + "\\b[^;{]*\\{");
    std::smatch match;
    for (std::size_t from = 0;
         std::regex_search(rest.cbegin() + static_cast<long>(from), rest.cend(), match, head);) {
        std::size_t i = from + static_cast<std::size_t>(match.position(0) + match.length(0)) - 1;
        int depth = 0;
        for (; i < rest.size(); ++i) {
            depth += rest[i] == '{' ? 1 : rest[i] == '}' ? -1 : 0;
            if (rest[i] != '\n') {
                rest[i] = ' ';
            }
            if (depth == 0) {
                break;
            }
        }
        from = i;
    }
    return callsIn(rest).any.count(method.name) > 0;
}

}  // namespace viewmethods
