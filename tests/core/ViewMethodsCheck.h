// A public method of a view is there for the application: some other source of the application
// calls it. This check (run by tests/core/ViewMethodsTest.cpp) reads the view headers
// (corvane/kit, shell, detail, agentui, settings, snapshots): their classes' public and
// protected methods, and their free functions. It finds who calls each: the application outside
// its own files, a test, its own files, or nobody. It holds them to the one list of methods kept
// for tests, docs/methods-for-tests.md, which gives each one's reason. A method fails, with a
// message that says what to do, when
// - nothing calls it (no application source, no test or benchmark, not its own files, not the
//   bus): remove it;
// - outside its own files only tests or benchmarks call it, and the list does not name it: make
//   it private and reach the view in its tests as the user does, or list it under a heading
//   whose reason holds. A protected method that a test's subclass calls is first freed of that
//   test (made private at once, it would break the test's build), or listed;
// - only its own files call it, and the list does not name it: make it private, or list it where
//   another type or function of its file calls it;
// - the list names it, but the application calls it outside its own files: take it off the list;
// - the list names it under "Called by another type or function of their own file", but only
//   its type's own members call it there (or, for a free function, only itself); or, for a free
//   function, only its own source calls it, which needs no declaration in the header: it goes
//   into an unnamed namespace there;
// - the list names it under "Pure functions beside a view, tested where they are", whose reason
//   is that the view calls it from its own source, but no application source calls it (for a
//   free function, not even its own files outside its own body): its tests test code the
//   application does not run; have the view call it where it makes the same choice, or remove it;
// - the list names it under any other heading, all of which keep a method for tests, but no
//   test calls it: make it private, or list it under the heading above where another type or
//   function of its file calls it. A benchmark measures a view and tests nothing: its call holds
//   an entry only under a heading that names a benchmark ("Drawn whole by a benchmark").
// A protected method is held the same way; a call from a subclass counts as its caller's.
// A free function is held the same way; its own files are its header and the source of the same
// name, and the list names it as `name()`. An entry of the list that is no such method fails too.
//
// `Type::*` on the list covers only what the session bus calls by name: the public slots, the
// Q_INVOKABLE and Q_SCRIPTABLE methods and the Q_PROPERTY accessors of a type that declares a
// Q_CLASSINFO. Any other public method of such a type is held one by one; a `Type::*` that
// covers nothing fails, and so does one that covers a method the application calls (the type's
// other methods are then named one by one).
//
// The matching is by name, and so has limits a reader should know:
// - A method counts as called by an application source other than the type's own files (its
//   header and the sources that define its members) when that source writes `Type::name`, or
//   `.name(` or `->name(` where it (or a header it includes) names the type or a type derived
//   from it, or `name(` or `this->name(` where it declares or defines a type derived from it.
//   A nested type is named only with the classes around it (`ServerRow` and `Look` both), so
//   nested types of one name are told apart. Tests and benchmarks (tests/, bench/) are read the
//   same way.
// - A free function counts as called by a source that writes its name in the place of a call
//   and includes its header, or a header that includes it.
// - A call written in a default argument (`int wait = patience()`) is its caller's: it counts as
//   made by every source that calls the function the argument belongs to (by name, reaching the
//   header that declares it), whether or not that call passes the argument, and not by the
//   declaring header. A declaration is told from a call by what stands before the name (a type,
//   or the statement's start for a constructor).
// - In the type's own files, any call of the name counts as the own files', on whatever object;
//   a call there never counts as the application's, even from another type of that file. For the
//   heading's reason, the bodies of the type's members are taken out first, so what is left is
//   another type's or a function's call.
// - Another type's method of the same name counts too, so a name shared by several types, or
//   the overloads of one name, can hide an unused one among them.
// - A call is told from a declaration by what stands before the name: a type (`bool name(`,
//   `Type* name(`) declares, an operator, a bracket or `return` calls.
// - Constructors, destructors, operators, overrides, deleted or defaulted members, signals,
//   protected pure virtual methods (hooks a subclass defines and the base calls) and the uses of
//   macros at namespace scope are left out. Of all the headings' reasons, only the own-file one is
//   read whole, and of the pure functions' one that the application calls them; of the others
//   only that a test or benchmark calls the method, and the rest is the reader's to judge.

#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/ViewMethodsListed.h"
#include "core/ViewMethodsOwnFiles.h"
#include "core/ViewMethodsReading.h"
#include "core/ViewMethodsUses.h"

namespace viewmethods {

namespace fs = std::filesystem;

inline fs::path root() {
    return fs::weakly_canonical(fs::path(CORVANE_TEST_DATA) / ".." / "..");
}

inline const std::vector<std::string> viewFolders = {"corvane/kit",      "corvane/shell",
                                                     "corvane/detail",   "corvane/agentui",
                                                     "corvane/settings", "corvane/snapshots"};

/// The sources the check reads, by their path from the repository's root: the application's
/// under corvane/, the tests' and benchmarks' under tests/ and bench/.
using Tree = std::map<std::string, std::string>;

inline bool startsWith(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

inline bool isApplication(const std::string& file) {
    return startsWith(file, "corvane/");
}

inline bool isViewHeader(const std::string& file) {
    return fs::path(file).extension() == ".h" &&
           std::any_of(viewFolders.begin(), viewFolders.end(),
                       [&](const std::string& folder) { return startsWith(file, folder + "/"); });
}

inline std::string readText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline Tree repository() {
    Tree tree;
    for (const char* folder : {"corvane", "tests", "bench"}) {
        for (const auto& entry : fs::recursive_directory_iterator(root() / folder)) {
            const std::string ext = entry.path().extension().string();
            if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp")) {
                tree.emplace(fs::relative(entry.path(), root()).generic_string(),
                             readText(entry.path()));
            }
        }
    }
    return tree;
}

/// Who calls a method, by name; empty when no source of that kind does.
struct Callers {
    std::string application;  // an application source outside the type's own files
    std::string test;         // a test
    std::string benchmark;    // a benchmark
    bool own = false;         // the type's own files
    /// The own files outside the type's members (the function's own body, for a free function):
    /// another type or a function of those files.
    bool ownOutsideType = false;
    /// For a free function: its own header outside its own body (an inline function or a type of
    /// the header), the one caller that needs it declared there.
    bool ownHeaderOutsideBody = false;
};

inline bool isBenchmark(const std::string& file) {
    return startsWith(file, "bench/");
}

/// The caller that a source outside the type's own files is: the application's, a benchmark's or
/// a test's.
inline std::string& callerOf(Callers& callers, const std::string& file) {
    return isApplication(file) ? callers.application
           : isBenchmark(file) ? callers.benchmark
                               : callers.test;
}

struct Findings {
    std::vector<Method> methods;  // one for each key, in the headers' order
    std::map<std::string, Callers> callers;
};

inline Findings find(const Tree& tree) {
    Findings findings;
    std::map<std::string, SourceUses> uses;
    std::map<std::string, std::set<std::string>> bases;
    std::map<std::string, std::string> code;  // read when an own file is looked at
    const auto codeOf = [&](const std::string& file) -> const std::string& {
        auto found = code.find(file);
        if (found == code.end()) {
            found = code.emplace(file, defaultArguments(codeOnly(tree.at(file))).code).first;
        }
        return found->second;
    };
    for (const auto& [file, text] : tree) {
        const SourceUses& read = uses.emplace(file, usesOf(text)).first->second;
        for (const auto& [name, itsBases] : read.classes) {
            bases[name].insert(itsBases.begin(), itsBases.end());
        }
    }
    std::set<std::string> keys;
    for (const auto& [file, text] : tree) {
        if (!isViewHeader(file)) {
            continue;
        }
        Declarations found = declarationsOf(file, text);
        for (const Method& method : found.methods) {
            if (keys.insert(method.key).second) {
                findings.methods.push_back(method);
            }
        }
        for (auto& [name, itsBases] : found.bases) {
            bases[name].insert(itsBases.begin(), itsBases.end());
        }
    }
    // The types derived from a type, however far down.
    std::map<std::string, std::set<std::string>> derivedOf;
    const auto derived = [&](const std::string& type) -> const std::set<std::string>& {
        const auto known = derivedOf.find(type);
        if (known != derivedOf.end()) {
            return known->second;
        }
        std::set<std::string> names;
        for (bool grew = true; grew;) {
            grew = false;
            for (const auto& [name, itsBases] : bases) {
                const bool reaches = std::any_of(
                    itsBases.begin(), itsBases.end(),
                    [&](const std::string& b) { return b == type || names.count(b) > 0; });
                if (reaches && name != type && names.insert(name).second) {
                    grew = true;
                }
            }
        }
        return derivedOf.emplace(type, std::move(names)).first->second;
    };
    // A source names a header it includes by its path from the root, from tests/, or from the
    // source's own folder.
    // Where `file`'s include of `include` leads: as written from the repository's root, from
    // tests/, or beside `file`; empty when it names no file read.
    const auto resolved = [&](const std::string& file, const std::string& include) -> std::string {
        for (const std::string& path :
             {include, "tests/" + include,
              fs::path(file).parent_path().generic_string() + "/" + include}) {
            if (uses.count(path) > 0) {
                return path;
            }
        }
        return {};
    };
    const auto included = [&](const std::string& file,
                              const std::string& include) -> const SourceUses* {
        const std::string path = resolved(file, include);
        return path.empty() ? nullptr : &uses.at(path);
    };
    // Whether `file` is `header`, or includes it, or a header that includes it.
    const auto reaches = [&](const std::string& file, const std::string& header) {
        if (file == header) {
            return true;
        }
        for (const std::string& include : uses.at(file).includes) {
            const std::string first = resolved(file, include);
            if (first.empty()) {
                continue;
            }
            if (first == header) {
                return true;
            }
            for (const std::string& further : uses.at(first).includes) {
                if (resolved(first, further) == header) {
                    return true;
                }
            }
        }
        return false;
    };
    // A call written in a default argument is made by whoever calls the function it belongs to:
    // for each name called so, the files that declare such a function and the function's name.
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> throughDefaults;
    for (const auto& [file, read] : uses) {
        for (const auto& [function, called] : read.defaultCalls) {
            for (const std::string& name : called) {
                throughDefaults[name].emplace_back(file, function);
            }
        }
    }
    // Whether `file` calls a function whose default argument calls `name`, reaching the header
    // that declares it.
    const auto callsThroughDefault = [&](const std::string& file, const SourceUses& read,
                                         const std::string& name) {
        const auto carriers = throughDefaults.find(name);
        if (carriers == throughDefaults.end()) {
            return false;
        }
        return std::any_of(carriers->second.begin(), carriers->second.end(),
                           [&](const std::pair<std::string, std::string>& carrier) {
                               return read.calls.any.count(carrier.second) > 0 &&
                                      reaches(file, carrier.first);
                           });
    };
    // A free function's own files are its header and the source of the same name; any other
    // source calls it when it writes its name in the place of a call and includes its header, or
    // a header that includes it.
    const auto freeCallers = [&](const Method& method, Callers& callers) {
        const std::string source =
            method.header.substr(0, method.header.size() - std::string(".h").size()) + ".cpp";
        for (const auto& [file, read] : uses) {
            const bool through = callsThroughDefault(file, read, method.name);
            if (read.calls.any.count(method.name) == 0 && !through) {
                continue;
            }
            if (isApplication(file) && (file == method.header || file == source)) {
                const bool outside = through || calledFromOutsideItsType(codeOf(file), method);
                callers.own = true;
                callers.ownOutsideType = callers.ownOutsideType || outside;
                callers.ownHeaderOutsideBody =
                    callers.ownHeaderOutsideBody || (outside && file == method.header);
                continue;
            }
            if (!through && !reaches(file, method.header)) {
                continue;
            }
            std::string& caller = callerOf(callers, file);
            if (caller.empty()) {
                caller = file;
            }
        }
    };
    for (const Method& method : findings.methods) {
        if (method.isFree()) {
            freeCallers(method, findings.callers[method.key]);
            continue;
        }
        const std::set<std::string>& below = derived(method.type);
        // A nested type is named with every class around it (`ServerRow` and `Look`), so that
        // nested types of one name are told apart.
        std::vector<std::string> path;
        for (std::size_t at = 0, next = 0; next != std::string::npos; at = next + 2) {
            next = method.owner.find("::", at);
            path.push_back(method.owner.substr(at, next - at));
        }
        const auto namesType = [&](const SourceUses& source) {
            return std::all_of(path.begin(), path.end(),
                               [&](const std::string& name) { return source.words.count(name); }) ||
                   std::any_of(below.begin(), below.end(),
                               [&](const std::string& name) { return source.words.count(name); });
        };
        const auto definesType = [&](const SourceUses& source) {
            return std::any_of(
                source.definesPath.begin(), source.definesPath.end(),
                [&](const std::string& written) { return sameType(written, method.owner); });
        };
        Callers& callers = findings.callers[method.key];
        for (const auto& [file, source] : uses) {
            const bool application = isApplication(file);
            const bool through = callsThroughDefault(file, source, method.name);
            if (application && (file == method.header || definesType(source))) {
                if (source.calls.any.count(method.name) > 0 || through) {
                    callers.own = true;
                    callers.ownOutsideType = callers.ownOutsideType || through ||
                                             calledFromOutsideItsType(codeOf(file), method);
                }
                continue;
            }
            // The names of a source's own includes count: a member's type is often named only in
            // the header that declares the member.
            bool knowsType = namesType(source);
            for (const std::string& header : source.includes) {
                const SourceUses* other = knowsType ? nullptr : included(file, header);
                knowsType = knowsType || (other != nullptr && namesType(*other));
            }
            const bool inSubclass =
                std::any_of(below.begin(), below.end(), [&](const std::string& name) {
                    return source.classes.count(name) > 0 || source.defines.count(name) > 0;
                });
            const bool calls = (knowsType && source.memberCalls.count(method.name) > 0) ||
                               (source.qualified.count(method.type + "::" + method.name) > 0 &&
                                (path.size() == 1 || knowsType)) ||
                               (inSubclass && source.calls.bare.count(method.name) > 0) || through;
            if (!calls) {
                continue;
            }
            std::string& caller = callerOf(callers, file);
            if (caller.empty()) {
                caller = file;
            }
        }
    }
    return findings;
}

/// What the check finds wrong, each with what to do about it.
inline std::vector<std::string> faultsOf(const Findings& findings, const std::string& list) {
    std::vector<std::string> faults;
    const std::vector<Listed> listed = listedMethods(list, faults);
    for (const Method& method : findings.methods) {
        const Callers& callers = findings.callers.at(method.key);
        const bool isListed = std::any_of(listed.begin(), listed.end(), [&](const Listed& entry) {
            return covers(entry.key, method);
        });
        const std::string what = method.header + ": `" + method.key + "` is " +
                                 (method.isFree()      ? "a function of a view header"
                                  : method.isProtected ? "protected"
                                                       : "public") +
                                 ", but ";
        const std::string listIt = std::string(" or name it in ") + listFile +
                                   " under a heading whose reason holds for it.";
        if (callers.application.empty() && callers.test.empty() && callers.benchmark.empty() &&
            !callers.own && !method.busCalls) {
            faults.push_back(what +
                             "nothing calls it: no application source, no test, not its own "
                             "files: remove it.");
        } else if (!callers.application.empty() || isListed) {
            continue;
        } else if (callers.test.empty() && !callers.benchmark.empty()) {
            faults.push_back(what + "outside its own files only a benchmark calls it (" +
                             callers.benchmark +
                             "), and a benchmark is no test: have the benchmark reach the view as "
                             "the application does and " +
                             (method.isFree() ? "move it into its source" : "make it private") +
                             ", or name it in " + listFile +
                             " under a heading that names the benchmark and says why it needs "
                             "it.");
        } else if (!callers.test.empty() && method.isProtected) {
            // Made private at once, it would break the test's subclass.
            faults.push_back(what + "outside its own files only a test's subclass calls it (" +
                             callers.test +
                             "): first change that test to reach the view as the user does (keys, "
                             "clicks, the model, a part's object name, what it paints) so that no "
                             "subclass of a test calls it, and only then make it private; or "
                             "keep it protected and name it in " +
                             listFile + " under a heading whose reason holds for it.");
        } else if (!callers.test.empty() && method.isFree()) {
            faults.push_back(what + "outside its own files only tests call it (" + callers.test +
                             "): move it out of the header into its source and reach the view in "
                             "its tests as the user does," +
                             listIt);
        } else if (!callers.test.empty()) {
            faults.push_back(what + "outside its own files only tests call it (" + callers.test +
                             "): make it private and reach the view in its tests as the user does "
                             "(keys, clicks, the model, a part's object name, what it paints)," +
                             listIt);
        } else if (method.isFree()) {
            faults.push_back(what +
                             "only its own files call it: move it into its source (in an unnamed "
                             "namespace); where another type or function of its header calls it," +
                             listIt.substr(std::string(" or").size()));
        } else {
            faults.push_back(what +
                             "only its own files call it: make it private; where another type or "
                             "function of its file calls it," +
                             listIt.substr(std::string(" or").size()));
        }
    }
    for (const Listed& entry : listed) {
        const std::string where =
            std::string(listFile) + ":" + std::to_string(entry.line) + ": `" + entry.key + "` ";
        bool found = false;
        for (const Method& method : findings.methods) {
            if (!covers(entry.key, method)) {
                continue;
            }
            found = true;
            const Callers& callers = findings.callers.at(method.key);
            // Every other heading keeps a method for the tests that call it, or, where it names a
            // benchmark, for the benchmarks too; one that none calls is held by nothing but the
            // list. A benchmark measures the view: it tests nothing.
            const bool forBenchmark = namesBenchmark(entry.heading);
            const bool kept = !callers.test.empty() || (forBenchmark && !callers.benchmark.empty());
            if (entry.heading != ownFileHeading && !method.busCalls && !kept &&
                callers.application.empty() && !callers.benchmark.empty()) {
                faults.push_back(
                    where + "stands under \"" + entry.heading +
                    "\", which keeps it for tests, but only a benchmark calls it (" +
                    callers.benchmark +
                    "), and a benchmark is no test: give it a test where what it does deserves "
                    "one, have the benchmark reach the view as the application does, or list it "
                    "under a heading that names the benchmark and says why it needs it.");
            } else if (entry.heading != ownFileHeading && !method.busCalls && !kept &&
                       callers.own && callers.application.empty()) {
                faults.push_back(
                    where + "stands under \"" + entry.heading + "\", which keeps it for " +
                    (forBenchmark ? "a benchmark, but no benchmark or test calls it: "
                                  : "tests, but no test calls it: ") +
                    (method.isFree() ? "move it into its source (in an unnamed namespace)"
                                     : "make it private") +
                    " and take it off the list; where another type or function of its own file "
                    "calls it, list it under \"" +
                    ownFileHeading + "\" instead.");
            }
            const bool calledByItsView = method.isFree() ? callers.ownOutsideType : callers.own;
            if (entry.heading == pureFunctionsHeading && callers.application.empty() &&
                !calledByItsView) {
                faults.push_back(
                    where + "stands under \"" + pureFunctionsHeading +
                    "\", whose reason is that the view calls it from its own source, but no "
                    "source of the application calls it: its tests test code the application does "
                    "not run. Where the view makes the same choice in lines of its own, have it "
                    "call this function instead (one source for both); else remove the function "
                    "and its tests.");
            }
            // A free function that only its own source calls needs no declaration in a header.
            if (entry.heading == ownFileHeading && method.isFree() && callers.ownOutsideType &&
                !callers.ownHeaderOutsideBody && callers.application.empty()) {
                const std::string source =
                    method.header.substr(0, method.header.size() - std::string(".h").size()) +
                    ".cpp";
                faults.push_back(
                    where + "stands under \"" + ownFileHeading + "\", but only its own source (" +
                    source +
                    ") calls it, which needs no declaration in the header: move it into an "
                    "unnamed namespace in that source and take it off the list" +
                    (callers.test.empty() && callers.benchmark.empty()
                         ? std::string(".")
                         : "; its tests and benchmarks (" +
                               (callers.test.empty() ? callers.benchmark : callers.test) +
                               ") then reach it through the view as the user does, or, where "
                               "what it derives deserves tests of its own, list it under \"" +
                               pureFunctionsHeading + "\" instead."));
            }
            if (entry.heading == ownFileHeading && !callers.ownOutsideType) {
                faults.push_back(where + "stands under \"" + ownFileHeading +
                                 "\", but no other type or function of its own files calls it: " +
                                 (callers.test.empty() ? "make it private"
                                                       : "reach the view in its tests as the user "
                                                         "does and make it private") +
                                 ", or list it under a heading whose reason holds for it.");
            }
            const std::string& caller = callers.application;
            if (caller.empty()) {
                continue;
            }
            if (entry.key == method.key) {
                faults.push_back(where + "is called by " + caller +
                                 ": it is the application's, take it off the list.");
            } else {
                faults.push_back(where + "covers `" + method.key + "`, which " + caller +
                                 " calls: the list holds only what no application source calls; "
                                 "name the type's other methods one by one instead.");
            }
        }
        if (found) {
            continue;
        }
        if (entry.key.size() > 3 && entry.key.compare(entry.key.size() - 3, 3, "::*") == 0) {
            faults.push_back(where +
                             "covers no slot, Q_INVOKABLE or property accessor of a type with a "
                             "Q_CLASSINFO, which the bus calls by name: list the methods one by "
                             "one under headings whose reasons hold for them.");
        } else {
            faults.push_back(where +
                             "is no public or protected method nor function of a view header "
                             "(gone, renamed or private): take it off the list.");
        }
    }
    return faults;
}

}  // namespace viewmethods
