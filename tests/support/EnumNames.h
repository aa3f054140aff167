#pragma once

// The values an enumeration declares and the names of types, read from the compiler's own
// spelling of a template's arguments: for a test that must meet every kind the code has, and say
// by name which one it missed.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace corvane::testing {

namespace enumnames {

/// The compiler's spelling of this function, which names its argument after "= ".
template <auto V>
constexpr std::string_view spelledValue() {
    return __PRETTY_FUNCTION__;
}

template <class T>
constexpr std::string_view spelledType() {
    return __PRETTY_FUNCTION__;
}

/// What a spelling names after `V = ` (or `T = `), up to the end of the argument.
constexpr std::string_view argumentOf(std::string_view spelled) {
    const std::size_t start = spelled.find(" = ");
    if (start == std::string_view::npos) {
        return {};
    }
    std::string_view rest = spelled.substr(start + 3);
    const std::size_t end = rest.find_first_of(";]");
    return rest.substr(0, end);
}

/// The value's name without its namespaces ("PanelPage::lock"), or empty when the enumeration
/// declares no value of that number (the compiler spells it as a cast, "(PanelPage)4").
template <auto V>
std::string declaredName() {
    const std::string_view argument = argumentOf(spelledValue<V>());
    if (argument.empty() || argument.front() == '(') {
        return {};
    }
    std::string name(argument);
    const std::size_t lastScope = name.rfind("::");
    const std::size_t typeScope = lastScope == std::string::npos || lastScope == 0
                                      ? std::string::npos
                                      : name.rfind("::", lastScope - 1);
    return typeScope == std::string::npos ? name : name.substr(typeScope + 2);
}

template <class E, std::size_t... I>
std::vector<std::pair<E, std::string>> declared(std::index_sequence<I...>) {
    std::vector<std::pair<E, std::string>> out;
    (
        [&] {
            std::string name = declaredName<static_cast<E>(I)>();
            if (!name.empty()) {
                out.emplace_back(static_cast<E>(I), std::move(name));
            }
        }(),
        ...);
    return out;
}

}  // namespace enumnames

/// Every value the enumeration declares among the numbers 0 to 63, with its name
/// ("PanelPage::lock").
template <class E>
std::vector<std::pair<E, std::string>> declaredValues() {
    return enumnames::declared<E>(std::make_index_sequence<64>());
}

/// The type's name as written in the code, its namespaces left out where they are the
/// application's ("PanelRoute::Server").
template <class T>
std::string typeName() {
    std::string name(enumnames::argumentOf(enumnames::spelledType<T>()));
    for (const std::string_view own : {"corvane::", "fernhold::"}) {
        if (name.rfind(own, 0) == 0) {
            name.erase(0, own.size());
        }
    }
    return name;
}

/// The names of a variant's alternatives, in their order.
template <class Variant>
struct AlternativeNames;

template <class... Alternative>
struct AlternativeNames<std::variant<Alternative...>> {
    static std::vector<std::string> get() { return {typeName<Alternative>()...}; }
};

}  // namespace corvane::testing
