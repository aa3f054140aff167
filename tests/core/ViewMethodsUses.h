// What one source writes, for the check of view methods (tests/core/ViewMethodsCheck.h): the names
// it calls, the types it names, declares or defines, its includes, and the calls its default
// arguments make for their callers. Its limits are set out at the top of that check.

#pragma once

#include <cctype>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/ViewMethodsReading.h"

namespace viewmethods {

/// The default arguments of the functions a source declares, taken out of its code: a call
/// written in a default argument is made where the function is called, not where it is declared.
/// A parenthesis after a name counts as a parameter list when what stands before the name is a
/// type (`bool name(`, `Type* name(`, `Type<T> name(`), or nothing but the statement's start
/// (a constructor); a `=` inside it, outside any nested bracket, starts a default argument that
/// runs to the next `,` or `)`. Keywords that take a condition (`if (auto x = f())`) are left.
struct DefaultArguments {
    std::string code;  // the code with every default argument blanked out
    /// The names the default arguments of each function (by name) call.
    std::map<std::string, std::set<std::string>> calls;
};

inline DefaultArguments defaultArguments(const std::string& code) {
    DefaultArguments out{code, {}};
    std::string& blanked = out.code;
    static const std::set<std::string> notFunctions = {
        "if",       "while",     "for",      "switch",  "catch",    "return",  "sizeof",
        "decltype", "alignof",   "noexcept", "alignas", "co_await", "throw",   "static_assert",
        "else",     "co_return", "case",     "do",      "operator", "requires"};
    forEachName(code, [&](const NameInCode& found) {
        const std::string& name = found.text;
        if (!found.opens || notFunctions.count(name) > 0) {
            return;
        }
        const std::size_t i = found.start;
        const std::size_t open = found.next;
        // What stands before the name says whether it is declared here.
        std::size_t p = i;
        while (p > 0 && std::isspace(static_cast<unsigned char>(code[p - 1]))) {
            --p;
        }
        bool declared = p == 0;
        if (p > 0) {
            const char c = code[p - 1];
            if (isWordChar(c)) {
                std::size_t w = p - 1;
                while (w > 0 && isWordChar(code[w - 1])) {
                    --w;
                }
                static const std::set<std::string> leading = {
                    "return", "co_return", "co_await", "co_yield", "else", "case",
                    "throw",  "and",       "or",       "not",      "new",  "delete"};
                declared = leading.count(code.substr(w, p - w)) == 0;
            } else if (c == '>') {
                declared = !(p >= 2 && code[p - 2] == '-');
            } else if (c == '*' || c == '&') {
                declared = p != i;  // `Type* name(`, not `*name(`
            } else {
                declared = c == ';' || c == '{' || c == '}' ||
                           (c == ':' && !(p >= 2 && code[p - 2] == ':'));
            }
        }
        if (!declared) {
            return;
        }
        // Through the parameter list, noting each default argument.
        int depth = 0;
        std::size_t from = std::string::npos;
        std::size_t k = open;
        const auto closeDefault = [&](std::size_t to) {
            if (from == std::string::npos) {
                return;
            }
            const Calls called = callsIn(code.substr(from, to - from));
            out.calls[name].insert(called.any.begin(), called.any.end());
            for (std::size_t b = from; b < to; ++b) {
                if (blanked[b] != '\n') {
                    blanked[b] = ' ';
                }
            }
            from = std::string::npos;
        };
        for (; k < code.size(); ++k) {
            const char c = code[k];
            if (c == '(' || c == '[' || c == '{') {
                ++depth;
            } else if (c == ')' || c == ']' || c == '}') {
                if (--depth == 0) {
                    closeDefault(k);
                    break;
                }
            } else if (c == ';' && depth == 1) {
                break;  // a `for` head or broken code: no parameter list
            } else if (depth == 1 && c == ',') {
                closeDefault(k);
            } else if (depth == 1 && c == '=' && from == std::string::npos) {
                const char before = code[k - 1];
                const char after = k + 1 < code.size() ? code[k + 1] : ' ';
                static const std::string compound = "=!<>+-*/%&|^";
                if (compound.find(before) == std::string::npos && after != '=') {
                    from = k + 1;
                }
            }
        }
    });
    return out;
}

/// What one source writes: the names it calls, through an object and otherwise, the
/// `Type::name` it names, and the types it declares or whose members it defines.
struct SourceUses {
    std::set<std::string> memberCalls;  // through an object other than `this`
    std::set<std::string> qualified;    // "Type::name", the innermost type only
    Calls calls;
    std::set<std::string> defines;  // types with a member defined here
    std::set<std::string>
        definesPath;  // the same as written, with their outer types and namespaces
    std::map<std::string, std::set<std::string>> classes;  // declared here, with their bases
    std::set<std::string> words;                           // every identifier it writes
    std::vector<std::string> includes;
    /// The names each function it declares calls in its default arguments, which count as
    /// called where that function is called.
    std::map<std::string, std::set<std::string>> defaultCalls;
};

inline SourceUses usesOf(const std::string& source) {
    const std::string code = codeOnly(source);
    SourceUses uses;
    DefaultArguments defaults = defaultArguments(code);
    uses.defaultCalls = std::move(defaults.calls);
    // Calls are read without the default arguments: those are made by the function's callers.
    const std::string& callCode = defaults.code;
    static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re", std::regex::multiline);
    for (auto it = std::sregex_iterator(source.begin(), source.end(), include);
         it != std::sregex_iterator(); ++it) {
        uses.includes.push_back((*it)[1]);
    }
    static const std::regex memberCall(
        R"((\bthis\s*)?(?:\.|->)\s*(?:template\s+)?([A-Za-z_]\w*)\s*[(<])");
    // The name after the `::` may be a type itself: `corvane::CorvaneApp::main` names both.
    static const std::regex qualified(R"(\b([A-Za-z_]\w*)\s*::(?=\s*~?([A-Za-z_]\w*)))");
    for (auto it = std::sregex_iterator(callCode.begin(), callCode.end(), memberCall);
         it != std::sregex_iterator(); ++it) {
        if (!(*it)[1].matched) {  // a call on `this` is the type's own
            uses.memberCalls.insert((*it)[2]);
        }
    }
    for (auto it = std::sregex_iterator(callCode.begin(), callCode.end(), qualified);
         it != std::sregex_iterator(); ++it) {
        uses.qualified.insert((*it)[1].str() + "::" + (*it)[2].str());
    }
    uses.calls = callsIn(callCode);
    for (std::size_t i = 0; i < code.size();) {
        if (std::isalpha(static_cast<unsigned char>(code[i])) || code[i] == '_') {
            std::size_t end = i;
            while (end < code.size() &&
                   (std::isalnum(static_cast<unsigned char>(code[end])) || code[end] == '_')) {
                ++end;
            }
            uses.words.insert(code.substr(i, end - i));
            i = end;
        } else {
            const bool number = std::isdigit(static_cast<unsigned char>(code[i]));
            ++i;
            while (number && i < code.size() &&
                   (std::isalnum(static_cast<unsigned char>(code[i])) || code[i] == '_')) {
                ++i;
            }
        }
    }
    // A definition starts at the line's start: `Type Class::name(`, never after an `=`.
    static const std::regex definitionPath(
        R"(^[A-Za-z_][^=;\n]*?\b((?:[A-Za-z_]\w*::)*[A-Za-z_]\w*)::~?\w+\s*\([^;\n]*$)",
        std::regex::multiline);
    for (auto it = std::sregex_iterator(code.begin(), code.end(), definitionPath);
         it != std::sregex_iterator(); ++it) {
        const std::string path = (*it)[1];
        uses.definesPath.insert(path);
        const std::size_t last = path.rfind("::");
        uses.defines.insert(last == std::string::npos ? path : path.substr(last + 2));
    }
    static const std::regex classHead(
        R"(\b(?:class|struct)\s+([A-Za-z_]\w*)\s*(?:final\s*)?(?::([^{;]*))?\{)");
    static const std::regex baseName(R"(([A-Za-z_]\w*)\s*(?:<[^,{]*>)?\s*(?:,|$))");
    for (auto it = std::sregex_iterator(code.begin(), code.end(), classHead);
         it != std::sregex_iterator(); ++it) {
        std::set<std::string>& bases = uses.classes[(*it)[1]];
        const std::string baseList = trimmed((*it)[2]);
        for (auto b = std::sregex_iterator(baseList.begin(), baseList.end(), baseName);
             b != std::sregex_iterator(); ++b) {
            bases.insert((*b)[1]);
        }
    }
    return uses;
}

}  // namespace viewmethods
