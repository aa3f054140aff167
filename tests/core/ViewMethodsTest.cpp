// The check of view methods (tests/core/ViewMethodsCheck.h, whose opening comment gives its
// rule and its limits) on a small application written to meet each rule once, and on the
// repository with its list, docs/methods-for-tests.md.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/ViewMethodsCheck.h"

namespace viewmethods {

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
        {"`Gauge::margin` is protected, but outside its own files only a test's subclass calls "
         "it",
         "first change that test to reach the view as the user does"},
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
