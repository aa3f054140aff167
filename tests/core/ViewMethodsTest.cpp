// A public method of a view is there for the application: some other source of the application
// calls it. This test reads the class declarations of the view headers (corvane/kit, shell,
// detail, agentui, settings, snapshots), their public and protected methods, and finds who calls
// each: the application outside the type's own files, a test, the type's own files, or nobody.
// It holds them to the one list of methods kept for tests, docs/methods-for-tests.md, which gives
// each one's reason. A method fails, with a message that says what to do, when
// - nothing calls it (no application source, no test or benchmark, not its own files, not the
//   bus): remove it;
// - outside its own files only tests or benchmarks call it, and the list does not name it: make
//   it private and reach the view in its tests as the user does, or list it under a heading
//   whose reason holds;
// - only its own files call it, and the list does not name it: make it private, or list it where
//   another type or function of its file calls it;
// - the list names it, but the application calls it outside its own files: take it off the list.
// A protected method is held the same way; a call from a subclass counts as its caller's.
// An entry of the list that is no such method fails too.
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
//   Tests and benchmarks (tests/, bench/) are read the same way.
// - In the type's own files, any call of the name counts as the own files', on whatever object;
//   a call there never counts as the application's, even from another type of that file.
// - Another type's method of the same name counts too, so a name shared by several types, or
//   the overloads of one name, can hide an unused one among them.
// - A call is told from a declaration by what stands before the name: a type (`bool name(`,
//   `Type* name(`) declares, an operator, a bracket or `return` calls.
// - Constructors, destructors, operators, overrides, deleted or defaulted members, signals and
//   protected pure virtual methods (hooks a subclass defines and the base calls) are left out;
//   so are the members of namespaces, which are free functions.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/ViewMethodsReading.h"

namespace viewmethods {

namespace fs = std::filesystem;

fs::path root() {
    return fs::weakly_canonical(fs::path(CORVANE_TEST_DATA) / ".." / "..");
}

const char* const listFile = "docs/methods-for-tests.md";

const std::vector<std::string> viewFolders = {"corvane/kit",      "corvane/shell",
                                              "corvane/detail",   "corvane/agentui",
                                              "corvane/settings", "corvane/snapshots"};

/// The sources the check reads, by their path from the repository's root: the application's
/// under corvane/, the tests' and benchmarks' under tests/ and bench/.
using Tree = std::map<std::string, std::string>;

bool startsWith(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

bool isApplication(const std::string& file) {
    return startsWith(file, "corvane/");
}

bool isViewHeader(const std::string& file) {
    return fs::path(file).extension() == ".h" &&
           std::any_of(viewFolders.begin(), viewFolders.end(),
                       [&](const std::string& folder) { return startsWith(file, folder + "/"); });
}

std::string readText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

Tree repository() {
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

struct Listed {
    std::string key;
    int line = 0;
};

/// The methods the list names: every `Type::name` (or `Type::*`, what the bus calls by name of
/// the type) in backticks on a bullet line below a `## ` heading, which gives their reason.
std::vector<Listed> listedMethods(const std::string& text, std::vector<std::string>& faults) {
    std::vector<Listed> out;
    static const std::regex entry(R"(`([A-Za-z_]\w*(?:::[A-Za-z_]\w*)*::(?:[A-Za-z_]\w*|\*))`)");
    std::istringstream lines(text);
    std::string line;
    bool underHeading = false;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (line.rfind("## ", 0) == 0) {
            underHeading = !trimmed(line.substr(3)).empty();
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
            out.push_back({(*it)[1], number});
        }
    }
    return out;
}

/// Who calls a method, by name; empty when no source of that kind does.
struct Callers {
    std::string application;  // an application source outside the type's own files
    std::string test;         // a test or benchmark
    bool own = false;         // the type's own files
};

struct Findings {
    std::vector<Method> methods;  // one for each key, in the headers' order
    std::map<std::string, Callers> callers;
};

Findings find(const Tree& tree) {
    Findings findings;
    std::map<std::string, SourceUses> uses;
    std::map<std::string, std::set<std::string>> bases;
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
    const auto included = [&](const std::string& file,
                              const std::string& include) -> const SourceUses* {
        for (const std::string& path :
             {include, "tests/" + include,
              fs::path(file).parent_path().generic_string() + "/" + include}) {
            const auto found = uses.find(path);
            if (found != uses.end()) {
                return &found->second;
            }
        }
        return nullptr;
    };
    for (const Method& method : findings.methods) {
        const std::set<std::string>& below = derived(method.type);
        const auto namesType = [&](const SourceUses& source) {
            return source.words.count(method.type) > 0 ||
                   std::any_of(below.begin(), below.end(),
                               [&](const std::string& name) { return source.words.count(name); });
        };
        Callers& callers = findings.callers[method.key];
        for (const auto& [file, source] : uses) {
            const bool application = isApplication(file);
            if (application && (file == method.header || source.defines.count(method.type) > 0)) {
                callers.own = callers.own || source.calls.any.count(method.name) > 0;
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
                               source.qualified.count(method.type + "::" + method.name) > 0 ||
                               (inSubclass && source.calls.bare.count(method.name) > 0);
            if (!calls) {
                continue;
            }
            std::string& caller = application ? callers.application : callers.test;
            if (caller.empty()) {
                caller = file;
            }
        }
    }
    return findings;
}

/// A `Type::*` entry covers what the bus calls by name of that type; any other entry, the one
/// method it names.
bool covers(const std::string& listed, const Method& method) {
    if (listed.size() > 3 && listed.compare(listed.size() - 3, 3, "::*") == 0) {
        return method.busCalls &&
               method.key.compare(0, listed.size() - 1, listed, 0, listed.size() - 1) == 0 &&
               method.key.find("::", listed.size() - 1) == std::string::npos;
    }
    return listed == method.key;
}

/// What the check finds wrong, each with what to do about it.
std::vector<std::string> faultsOf(const Findings& findings, const std::string& list) {
    std::vector<std::string> faults;
    const std::vector<Listed> listed = listedMethods(list, faults);
    for (const Method& method : findings.methods) {
        const Callers& callers = findings.callers.at(method.key);
        const bool isListed = std::any_of(listed.begin(), listed.end(), [&](const Listed& entry) {
            return covers(entry.key, method);
        });
        const std::string what = method.header + ": `" + method.key + "` is " +
                                 (method.isProtected ? "protected" : "public") + ", but ";
        const std::string listIt = std::string(" or name it in ") + listFile +
                                   " under a heading whose reason holds for it.";
        if (callers.application.empty() && callers.test.empty() && !callers.own &&
            !method.busCalls) {
            faults.push_back(what +
                             "nothing calls it: no application source, no test, not its own "
                             "files: remove it.");
        } else if (!callers.application.empty() || isListed) {
            continue;
        } else if (!callers.test.empty()) {
            faults.push_back(what + "outside its own files only tests call it (" + callers.test +
                             "): make it private and reach the view in its tests as the user does "
                             "(keys, clicks, the model, a part's object name, what it paints)," +
                             listIt);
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
            const std::string& caller = findings.callers.at(method.key).application;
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
                             "is no public or protected method of a view header (gone, renamed or "
                             "private): take it off the list.");
        }
    }
    return faults;
}

// A small application, its tests and its list, written to meet each rule once.
TEST(ViewMethodsTest, HoldsEachMethodToItsRule) {
    const Tree tree = {
        {"corvane/kit/Gauge.h", R"src(
#pragma once
namespace corvane {
class Gauge : public QWidget {
public:
    void show(int);
    int level() const;
    void reset();
    int spare() const;
protected:
    int margin() const;
    int inset() const;
};
class Dial {
public:
    int read(const Gauge& gauge) const { return gauge.level(); }
};
}
)src"},
        {"corvane/kit/Gauge.cpp", R"src(
#include "corvane/kit/Gauge.h"
namespace corvane {
int Gauge::level() const {
    return spare();
}
}
)src"},
        {"corvane/kit/WideGauge.h", R"src(
#include "corvane/kit/Gauge.h"
class WideGauge : public Gauge {
public:
    int width() const { return inset() * 2; }
};
)src"},
        {"corvane/shell/Bus.h", R"src(
class Adaptor : public QObject {
    Q_CLASSINFO("D-Bus Interface", "app.example")
    Q_PROPERTY(int Count READ count)
public:
    int count() const;
    void attach();
public slots:
    void Open();
};
class Remote : public QObject {
    Q_CLASSINFO("D-Bus Interface", "app.remote")
public slots:
    void Ping();
};
)src"},
        {"corvane/shell/Uses.cpp", R"src(
#include "corvane/kit/WideGauge.h"
#include "corvane/shell/Bus.h"
void use() {
    Gauge gauge;
    gauge.show(1);
    Dial dial;
    dial.read(gauge);
    WideGauge wide;
    wide.width();
    Remote remote;
    remote.Ping();
}
)src"},
        {"tests/kit/GaugeTest.cpp", R"src(
#include "corvane/kit/Gauge.h"
class Probe : public Gauge {
public:
    int edge() const { return margin(); }
};
TEST(GaugeTest, Level) {
    Gauge gauge;
    EXPECT_EQ(gauge.level(), 0);
}
)src"},
        {"tests/shell/BusTest.cpp", R"src(
#include "corvane/shell/Bus.h"
TEST(BusTest, Attaches) {
    Adaptor adaptor;
    adaptor.attach();
}
)src"},
    };
    const std::string list = R"md(
## The bus calls them by name
- `Adaptor::*`
- `Gauge::*`
- `Remote::*`

## Kept for a reason
- `Gauge::show`
- `Gauge::gone`
)md";
    struct Expected {
        const char* what;  // the fault's subject
        const char* todo;  // what it says to do
    };
    const std::vector<Expected> expected = {
        // Called by another type of its header, which is not the application, and by a test.
        {"`Gauge::level` is public, but outside its own files only tests call it",
         "make it private and reach the view in its tests as the user does"},
        {"`Gauge::reset` is public, but nothing calls it", "remove it."},
        {"`Gauge::spare` is public, but only its own files call it", "make it private"},
        // A test's subclass is no application caller.
        {"`Gauge::margin` is protected, but outside its own files only tests call it",
         "make it private"},
        // A type listed whole covers only what the bus calls.
        {"`Adaptor::attach` is public, but outside its own files only tests call it",
         "under a heading whose reason holds"},
        {"`Gauge::*` covers no slot", "list the methods one by one"},
        {"`Remote::*` covers `Remote::Ping`, which corvane/shell/Uses.cpp calls",
         "name the type's other methods one by one"},
        {"`Gauge::show` is called by corvane/shell/Uses.cpp", "take it off the list"},
        {"`Gauge::gone` is no public or protected method", "take it off the list"},
    };
    const std::vector<std::string> faults = faultsOf(find(tree), list);
    for (const Expected& e : expected) {
        const auto fault = std::find_if(faults.begin(), faults.end(), [&](const std::string& f) {
            return f.find(e.what) != std::string::npos;
        });
        ASSERT_NE(fault, faults.end()) << "no fault: " << e.what;
        EXPECT_NE(fault->find(e.todo), std::string::npos) << *fault;
    }
    // The bus's slot and property, a method of another type of the header that the application
    // calls, a protected method a subclass of the application calls: none of them is a fault.
    EXPECT_EQ(faults.size(), expected.size()) << ::testing::PrintToString(faults);
}

TEST(ViewMethodsTest, EveryViewMethodHasAnApplicationCallerOrIsListedWithItsReason) {
    const Findings findings = find(repository());
    // A wrong root or a parser that reads nothing would pass on nothing.
    ASSERT_GT(findings.methods.size(), 200U);
    const std::string list = readText(root() / listFile);
    ASSERT_NE(list.find("- `"), std::string::npos) << listFile << " holds no entry";
    for (const std::string& fault : faultsOf(findings, list)) {
        ADD_FAILURE() << fault;
    }
}

}  // namespace viewmethods
