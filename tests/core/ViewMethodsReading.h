// The reading behind the check of view methods (tests/core/ViewMethodsCheck.h): what a header
// declares and what a source calls, read from the text by name. Its limits are set out at the top
// of that check.

#pragma once

#include <algorithm>
#include <cctype>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace viewmethods {

/// The source without comments, string and character literals (left as empty quotes) and
/// preprocessor lines, so that what remains is declarations and code.
inline std::string codeOnly(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    bool lineStart = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (lineStart && c == '#') {
            while (i < text.size() && text[i] != '\n') {
                // A directive continued on the next line ends with a backslash.
                if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\n') {
                    ++i;
                }
                ++i;
            }
            out += '\n';
            continue;
        }
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') {
                ++i;
            }
            out += '\n';
            lineStart = true;
            continue;
        }
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const std::size_t end = text.find("*/", i + 2);
            i = end == std::string::npos ? text.size() : end + 1;
            out += ' ';
            continue;
        }
        // A quote after a digit separates the digits of a number (`25'000`).
        const bool separator =
            c == '\'' && i > 0 && std::isdigit(static_cast<unsigned char>(text[i - 1]));
        if ((c == '"' || c == '\'') && !separator) {
            const bool raw = c == '"' && i > 0 && text[i - 1] == 'R';
            if (raw) {
                const std::size_t open = text.find('(', i);
                const std::string close = ")" + text.substr(i + 1, open - i - 1) + "\"";
                const std::size_t end = text.find(close, open);
                i = end == std::string::npos ? text.size() : end + close.size() - 1;
            } else {
                ++i;
                while (i < text.size() && text[i] != c) {
                    i += text[i] == '\\' ? 2 : 1;
                }
            }
            out += c;
            out += c;
            continue;
        }
        out += c;
        if (c == '\n') {
            lineStart = true;
        } else if (c != ' ' && c != '\t') {
            lineStart = false;
        }
    }
    return out;
}

struct Method {
    /// "Type::name", nested types and namespaces other than corvane included; for a free
    /// function, "name()" after its namespaces other than corvane.
    std::string key;
    std::string type;  // the innermost class's name; empty for a free function
    std::string name;
    std::string header;
    bool isProtected = false;
    /// A public slot, a Q_INVOKABLE or Q_SCRIPTABLE method, or a property's accessor of a type
    /// that declares a D-Bus interface: the bus calls it by name.
    bool busCalls = false;
    /// The classes it is declared in, outermost first and without namespaces
    /// ("ServerRow::Look"), which tell apart nested types of the same name; empty for a free
    /// function.
    std::string owner;

    bool isFree() const { return type.empty(); }
};

inline std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\n");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\n") - first + 1);
}

/// The name a member declaration declares when it is a method the check holds: not a
/// constructor, destructor, operator, override, deleted or defaulted member, nor a friend.
inline std::string declaredMethod(std::string declaration, const std::string& className) {
    static const std::regex attributes(R"(\[\[[^\]]*\]\]|\bQ_INVOKABLE\b)");
    static const std::regex templatePrefix(R"(^\s*template\s*<[^{;]*?>\s*(?=[A-Za-z_]))");
    declaration = std::regex_replace(declaration, attributes, " ");
    declaration = std::regex_replace(declaration, templatePrefix, "");
    static const std::regex skipped(R"(^\s*(friend|using|typedef|static_assert)\b|\boperator\b)");
    if (std::regex_search(declaration, skipped)) {
        return {};
    }
    int angles = 0;
    std::size_t open = std::string::npos;
    for (std::size_t i = 0; i < declaration.size() && open == std::string::npos; ++i) {
        const char c = declaration[i];
        if (c == '<') {
            ++angles;
        } else if (c == '>') {
            --angles;
        } else if (angles == 0 && c == '=') {
            return {};  // a data member with its value
        } else if (angles == 0 && c == '(') {
            open = i;
        }
    }
    if (open == std::string::npos) {
        return {};
    }
    static const std::regex nameBefore(R"((~?)([A-Za-z_]\w*)\s*$)");
    std::smatch match;
    const std::string head = declaration.substr(0, open);
    if (!std::regex_search(head, match, nameBefore) || match[1].length() > 0 ||
        match[2] == className) {
        return {};
    }
    int depth = 0;
    std::size_t close = open;
    for (; close < declaration.size(); ++close) {
        depth += declaration[close] == '(' ? 1 : declaration[close] == ')' ? -1 : 0;
        if (depth == 0) {
            break;
        }
    }
    static const std::regex notHeld(R"(\b(override|final)\b|=\s*(delete|default)\b)");
    if (std::regex_search(declaration.substr(close), notHeld)) {
        return {};
    }
    return match[2];
}

/// What a header declares: its classes' public and protected methods, nested classes included,
/// and the classes each class derives from.
struct Declarations {
    std::vector<Method> methods;
    std::map<std::string, std::set<std::string>> bases;
};

inline Declarations declarationsOf(const std::string& header, const std::string& source) {
    const std::string code = codeOnly(source);
    Declarations out;
    enum class Access { hidden, shown, forSubclasses };
    struct Scope {
        std::string prefix;     // "followfocus::" or "FleetHeadline::"
        std::string className;  // empty for a namespace or the file
        std::string classPath;  // the enclosing classes, outermost first: "FleetHeadline::State"
        Access access = Access::hidden;
        bool signals = false;
        bool slots = false;
        bool busInterface = false;          // the class carries a Q_CLASSINFO
        std::set<std::string> accessors;    // the READ, WRITE and RESET of its Q_PROPERTY lines
        std::set<std::size_t> slotMethods;  // indexes into out.methods
        std::size_t firstMethod = 0;
    };
    std::vector<Scope> scopes = {{}};
    std::string statement;
    static const std::regex namespaceOpen(R"(^\s*(inline\s+)?namespace\s*([\w:]*)\s*$)");
    static const std::regex enumOpen(R"(\benum\b)");
    static const std::regex classOpen(
        R"(^\s*(template\s*<.*>\s*)?(class|struct|union)\s+(?:alignas\s*\([^)]*\)\s*)?([A-Za-z_]\w*)\s*(final)?\s*(:.*)?$)");
    static const std::regex access(
        R"((^|\s)(public|protected|private)(\s+(slots|Q_SLOTS))?\s*$|(^|\s)(signals|Q_SIGNALS)\s*$)");
    static const std::regex macro(
        R"(\b(Q_PROPERTY|Q_CLASSINFO)\s*\(([^()]*(\([^()]*\))?[^()]*)\))");
    static const std::regex accessor(R"(\b(?:READ|WRITE|RESET)\s+([A-Za-z_]\w*))");
    static const std::regex invokable(R"(\b(Q_INVOKABLE|Q_SCRIPTABLE)\b)");
    // Takes the class's macros out of the statement, noting what they say.
    const auto takeMacros = [&]() {
        Scope& scope = scopes.back();
        std::smatch match;
        while (std::regex_search(statement, match, macro)) {
            if (match[1] == "Q_CLASSINFO") {
                scope.busInterface = true;
            }
            const std::string inside = match[2];
            for (auto it = std::sregex_iterator(inside.begin(), inside.end(), accessor);
                 it != std::sregex_iterator(); ++it) {
                scope.accessors.insert((*it)[1]);
            }
            statement = match.prefix().str() + " " + match.suffix().str();
        }
    };
    const auto record = [&]() {
        takeMacros();
        Scope& scope = scopes.back();
        if (scope.className.empty()) {
            // A free function of a namespace or of the file; a macro's use is none.
            static const std::regex macroName(R"(^[A-Z][A-Z0-9_]*$)");
            const std::string name = declaredMethod(statement, {});
            if (!name.empty() && !std::regex_match(name, macroName)) {
                out.methods.push_back(
                    {scope.prefix + name + "()", {}, name, header, false, false, {}});
            }
            return;
        }
        if (scope.access == Access::hidden || scope.signals) {
            return;
        }
        // A hook a subclass must define, which the base calls.
        static const std::regex pure(R"(=\s*0\s*$)");
        if (scope.access == Access::forSubclasses && std::regex_search(statement, pure)) {
            return;
        }
        const std::string name = declaredMethod(statement, scope.className);
        if (!name.empty()) {
            if (scope.slots || std::regex_search(statement, invokable)) {
                scope.slotMethods.insert(out.methods.size());
            }
            out.methods.push_back({scope.prefix + name, scope.className, name, header,
                                   scope.access == Access::forSubclasses, false, scope.classPath});
        }
    };
    const auto skipBraces = [&](std::size_t& i) {
        int depth = 0;
        for (; i < code.size(); ++i) {
            depth += code[i] == '{' ? 1 : code[i] == '}' ? -1 : 0;
            if (depth == 0) {
                return;
            }
        }
    };
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        std::smatch match;
        if (c == '{') {
            takeMacros();
            if (std::regex_search(statement, match, namespaceOpen)) {
                std::string name = match[2];
                if (name.rfind("corvane::", 0) == 0) {
                    name = name.substr(std::string("corvane::").size());
                }
                const std::string prefix = name.empty() || name == "corvane" ? "" : name + "::";
                Scope scope;
                scope.prefix = scopes.back().prefix + prefix;
                scopes.push_back(scope);
            } else if (std::regex_search(statement, enumOpen)) {
                skipBraces(i);
            } else if (std::regex_search(statement, match, classOpen)) {
                const std::string name = match[3];
                const std::string baseList = match[5];
                static const std::regex baseName(R"(([A-Za-z_]\w*)\s*(?:<[^,]*>)?\s*(?:,|$))");
                for (auto it = std::sregex_iterator(baseList.begin(), baseList.end(), baseName);
                     it != std::sregex_iterator(); ++it) {
                    out.bases[name].insert((*it)[1]);
                }
                Scope scope;
                scope.prefix = scopes.back().prefix + name + "::";
                scope.className = name;
                scope.classPath =
                    scopes.back().classPath.empty() ? name : scopes.back().classPath + "::" + name;
                scope.access = match[2] == "class" ? Access::hidden : Access::shown;
                scope.firstMethod = out.methods.size();
                scopes.push_back(scope);
            } else {
                record();  // a method defined in the class, or a brace initialiser
                skipBraces(i);
            }
            statement.clear();
        } else if (c == '}') {
            takeMacros();
            if (scopes.size() > 1) {
                const Scope& closing = scopes.back();
                // The methods of the class itself (a nested class's are past its own end).
                for (std::size_t m = closing.firstMethod; m < out.methods.size(); ++m) {
                    Method& method = out.methods[m];
                    if (method.type == closing.className && closing.busInterface &&
                        !method.isProtected &&
                        (closing.slotMethods.count(m) > 0 ||
                         closing.accessors.count(method.name))) {
                        method.busCalls = true;
                    }
                }
                scopes.pop_back();
            }
            statement.clear();
        } else if (c == ';') {
            record();
            statement.clear();
        } else if (c == ':' && !scopes.back().className.empty() &&
                   (i + 1 >= code.size() || code[i + 1] != ':') && (i == 0 || code[i - 1] != ':') &&
                   std::regex_search(statement, match, access)) {
            // Read before the macros go: taking them rewrites the statement the match points into.
            const bool signals = match[6].matched;
            const bool slots = match[4].matched;
            const std::string level = match[2];
            takeMacros();
            Scope& scope = scopes.back();
            scope.signals = signals;
            scope.slots = slots;
            if (!scope.signals) {
                scope.access = level == "public"      ? Access::shown
                               : level == "protected" ? Access::forSubclasses
                                                      : Access::hidden;
            }
            statement.clear();
        } else {
            statement += c;
        }
    }
    return out;
}

/// Whether `c` may stand in a name.
inline bool isWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

/// A name written in code (a word that begins with a letter or `_`) and what follows it.
struct NameInCode {
    std::string text;
    std::size_t start = 0;  // its first character
    std::size_t end = 0;    // just past its last
    std::size_t next = 0;   // the first character after it that is not a space; the code's size
    bool opens = false;     // `(` stands at `next`: a call or a parameter list
};

/// Hands each name in `code` to `take`, in order. A word that begins with a digit holds none.
template <typename Take>
void forEachName(const std::string& code, Take&& take) {
    for (std::size_t i = 0; i < code.size();) {
        if (!(std::isalpha(static_cast<unsigned char>(code[i])) || code[i] == '_') ||
            (i > 0 && isWordChar(code[i - 1]))) {
            ++i;
            continue;
        }
        NameInCode name;
        name.start = i;
        name.end = i;
        while (name.end < code.size() && isWordChar(code[name.end])) {
            ++name.end;
        }
        name.text = code.substr(i, name.end - i);
        name.next = name.end;
        while (name.next < code.size() &&
               std::isspace(static_cast<unsigned char>(code[name.next]))) {
            ++name.next;
        }
        name.opens = name.next < code.size() && code[name.next] == '(';
        take(name);
        i = name.end;
    }
}

/// The names a source writes in the place of a call: after `.` or `->`, bare, or qualified
/// (`Type::name`), followed by `(`; and `&Type::name`, a pointer to a member. A name after a
/// type, as in a declaration (`bool name(`, `bool Type::name(`), is not a call.
struct Calls {
    std::set<std::string> any;   // every name called, on an object, bare or qualified
    std::set<std::string> bare;  // called on the object itself: with no object, or on `this`
};

inline Calls callsIn(const std::string& code) {
    Calls calls;
    // The position of the last character before `end` that is not a space, or npos.
    const auto before = [&](std::size_t end) {
        while (end > 0 && std::isspace(static_cast<unsigned char>(code[end - 1]))) {
            --end;
        }
        return end == 0 ? std::string::npos : end - 1;
    };
    // Whether what ends just before `start` puts the name at `start` in the place of a call.
    const auto callPlace = [&](std::size_t start) {
        const std::size_t p = before(start);
        if (p == std::string::npos) {
            return true;
        }
        const char c = code[p];
        if (isWordChar(c)) {
            std::size_t w = p;
            while (w > 0 && isWordChar(code[w - 1])) {
                --w;
            }
            static const std::set<std::string> leading = {
                "return", "co_return", "co_await", "co_yield", "else", "case",
                "throw",  "do",        "and",      "or",       "not"};
            return leading.count(code.substr(w, p + 1 - w)) > 0;
        }
        const bool adjacent = p + 1 == start;
        if (c == '>') {
            return false;  // the end of a template type
        }
        if (c == '*' || c == '&') {
            // `*name(` and `&Type::name` take the name; `Type* name(` and `Type& name(` declare.
            return adjacent || (c == '&' && p > 0 && code[p - 1] == '&');
        }
        return true;
    };
    forEachName(code, [&](const NameInCode& found) {
        const std::string& name = found.text;
        const bool opens = found.opens;
        const std::size_t i = found.start;
        const std::size_t p = before(i);
        const bool onObject = p != std::string::npos &&
                              (code[p] == '.' || (code[p] == '>' && p > 0 && code[p - 1] == '-'));
        const bool qualified =
            p != std::string::npos && code[p] == ':' && p > 0 && code[p - 1] == ':';
        if (onObject && opens) {
            calls.any.insert(name);
            // `this->name(` is a call on the object itself, as a bare one is.
            const std::size_t object = before(code[p] == '.' ? p : p - 1);
            if (object != std::string::npos && object >= 3 &&
                code.compare(object - 3, 4, "this") == 0 &&
                (object < 4 || !isWordChar(code[object - 4]))) {
                calls.bare.insert(name);
            }
        } else if (qualified) {
            // Back over `Outer::Type::` to what stands before the qualified name.
            std::size_t start = p - 1;
            for (;;) {
                std::size_t q = before(start);
                std::size_t w = q == std::string::npos ? 0 : q + 1;
                while (w > 0 && isWordChar(code[w - 1])) {
                    --w;
                }
                start = w;
                const std::size_t more = before(start);
                if (more == std::string::npos || more == 0 || code[more] != ':' ||
                    code[more - 1] != ':') {
                    break;
                }
                start = more - 1;
            }
            const std::size_t ahead = before(start);
            const bool pointer =
                ahead != std::string::npos && code[ahead] == '&' && ahead + 1 == start;
            if ((opens || pointer) && callPlace(start)) {
                calls.any.insert(name);
            }
        } else if (opens && !onObject && callPlace(i)) {
            calls.any.insert(name);
            calls.bare.insert(name);
        }
    });
    return calls;
}

}  // namespace viewmethods
