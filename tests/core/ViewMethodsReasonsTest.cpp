// The check of view methods on scratch trees, one way of failing each: an entry whose heading's
// reason does not hold, the free functions of view headers, nested types of one name, and a
// protected method that a test's subclass calls.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/ViewMethodsCheck.h"

namespace viewmethods {
namespace {

/// The faults of a scratch tree and list that hold the expected subjects and advice, and no
/// others.
struct ExpectedFault {
    const char* what;  // the fault's subject
    const char* todo;  // what it says to do
};

void expectFaults(const Tree& tree, const std::string& list,
                  const std::vector<ExpectedFault>& expected) {
    const std::vector<std::string> faults = faultsOf(find(tree), list);
    for (const ExpectedFault& e : expected) {
        const auto fault = std::find_if(faults.begin(), faults.end(), [&](const std::string& f) {
            return f.find(e.what) != std::string::npos;
        });
        ASSERT_NE(fault, faults.end()) << "no fault: " << e.what << "\n"
                                       << ::testing::PrintToString(faults);
        EXPECT_NE(fault->find(e.todo), std::string::npos) << *fault;
    }
    EXPECT_EQ(faults.size(), expected.size()) << ::testing::PrintToString(faults);
}

// The one heading whose reason the check reads: another type or a function of the method's own
// files calls it, not the type's own members.
TEST(ViewMethodsReasons, AnEntryUnderTheOwnFileHeadingNeedsACallerOutsideItsType) {
    const Tree tree = {
        {"corvane/kit/Tile.h", R"src(
class Tile : public QWidget {
public:
    void set(int);
    void mark();
    int spin() const;
};
class TileList : public QWidget {
public:
    void fill() { tile_->set(1); }
};
)src"},
        {"corvane/kit/Tile.cpp", R"src(
#include "corvane/kit/Tile.h"
void Tile::set(int value) {
    mark();
}
int Tile::spin() const {
    return 1;
}
void spinAll(Tile& tile) {
    tile.spin();
}
)src"},
        {"corvane/shell/Use.cpp", R"src(
#include "corvane/kit/Tile.h"
void use(TileList& list) {
    list.fill();
}
)src"},
        {"tests/kit/TileTest.cpp", R"src(
#include "corvane/kit/Tile.h"
TEST(TileTest, Marks) {
    Tile tile;
    tile.mark();
}
)src"},
    };
    const std::string list = R"md(
## Called by another type or function of their own file
- `Tile::set`
- `Tile::mark`
- `Tile::spin`
)md";
    expectFaults(tree, list,
                 {{"`Tile::mark` stands under \"Called by another type or function of their own "
                   "file\", but no other type or function of its own files calls it",
                   "reach the view in its tests as the user does and make it private"}});
}

// Every heading but the own-file one keeps a method for the tests that call it: an entry none
// calls any more fails, and what only its own file calls is told to go private (a function: into
// its source) or under the own-file heading. A benchmark tests nothing: its call holds an entry
// only under a heading that names a benchmark, and holds no method the list does not name.
TEST(ViewMethodsReasons, AnEntryKeptForTestsNeedsATestThatCallsIt) {
    const Tree tree = {
        {"corvane/kit/Meter.h", R"src(
#pragma once
namespace corvane {
class Meter : public QWidget {
public:
    int fill() const;
    int mark() const;
    int drawn() const;
    int tick() const;
    int timed() const;
};
int scale(int value);
int offset(int value);
int warm(int value);
}
)src"},
        {"corvane/kit/Meter.cpp", R"src(
#include "corvane/kit/Meter.h"
namespace corvane {
int scale(int value) {
    return value;
}
int offset(int value) {
    return scale(value);
}
void Meter::paintEvent(QPaintEvent*) {
    fill();
    mark();
    drawn();
    tick();
}
}
)src"},
        {"tests/kit/MeterTest.cpp", R"src(
#include "corvane/kit/Meter.h"
TEST(MeterTest, Fills) {
    Meter meter;
    EXPECT_EQ(meter.fill(), 1);
    EXPECT_EQ(offset(1), 1);
}
)src"},
        {"bench/kit/MeterBench.cpp", R"src(
#include "corvane/kit/Meter.h"
void drawAll(Meter& meter) {
    meter.drawn();
    meter.timed();
    warm(1);
}
)src"},
    };
    const std::string list = R"md(
## Painted, read by tests
- `Meter::fill`, `Meter::mark`, `Meter::drawn`, `scale()`, `offset()`

## Called by another type or function of their own file
- `Meter::tick`

## Drawn whole by a benchmark
- `Meter::timed`
)md";
    expectFaults(
        tree, list,
        {{"`Meter::mark` stands under \"Painted, read by tests\", which keeps it for tests, but no "
          "test calls it",
          "make it private and take it off the list; where another type or function of its own "
          "file calls it, list it under \"Called by another type or function of their own file\""},
         {"`scale()` stands under \"Painted, read by tests\", which keeps it for tests, but no "
          "test",
          "move it into its source (in an unnamed namespace)"},
         {"`Meter::drawn` stands under \"Painted, read by tests\", which keeps it for tests, but "
          "only a benchmark calls it (bench/kit/MeterBench.cpp), and a benchmark is no test",
          "give it a test where what it does deserves one, have the benchmark reach the view as "
          "the application does, or list it under a heading that names the benchmark"},
         {"`warm()` is a function of a view header, but outside its own files only a benchmark "
          "calls it (bench/kit/MeterBench.cpp), and a benchmark is no test",
          "have the benchmark reach the view as the application does and move it into its "
          "source, or name it in docs/methods-for-tests.md under a heading that names the "
          "benchmark"},
         // The own-file heading holds by its own reason, which its members alone do not meet.
         {"`Meter::tick` stands under \"Called by another type or function of their own file\", "
          "but "
          "no other type or function of its own files calls it",
          "make it private"}});
}

// A free function is listed under the own-file heading for a caller in its header (an inline
// function, a type of the header): one that only its own source calls needs no declaration in the
// header, whether or not a test calls it too.
TEST(ViewMethodsReasons, AFreeFunctionOnlyItsOwnSourceCallsBelongsInThatSource) {
    const Tree tree = {
        {"corvane/kit/Dial.h", R"src(
#pragma once
namespace corvane {
class Dial : public QWidget {
public:
    int value() const;
};
int helper(int value);
int tested(int value);
int shared(int value);
inline int twice(int value) { return shared(value) * 2; }
}
)src"},
        {"corvane/kit/Dial.cpp", R"src(
#include "corvane/kit/Dial.h"
namespace corvane {
int helper(int value) {
    return value;
}
int tested(int value) {
    return value + 1;
}
int shared(int value) {
    return value;
}
int Dial::value() const {
    return helper(1) + tested(2) + shared(3);
}
}
)src"},
        {"corvane/shell/Use.cpp", R"src(
#include "corvane/kit/Dial.h"
int use(const Dial& dial) {
    return dial.value() + twice(2);
}
)src"},
        {"tests/kit/DialTest.cpp", R"src(
#include "corvane/kit/Dial.h"
TEST(DialTest, Tested) {
    EXPECT_EQ(tested(1), 2);
}
)src"},
    };
    const std::string list = R"md(
## Called by another type or function of their own file
- `helper()`, `tested()`, `shared()`
)md";
    expectFaults(
        tree, list,
        {{"`helper()` stands under \"Called by another type or function of their own file\", but "
          "only its own source (corvane/kit/Dial.cpp) calls it, which needs no declaration in the "
          "header",
          "move it into an unnamed namespace in that source and take it off the list."},
         {"`tested()` stands under \"Called by another type or function of their own file\", but "
          "only its own source (corvane/kit/Dial.cpp) calls it",
          "its tests and benchmarks (tests/kit/DialTest.cpp) then reach it through the view as "
          "the user does, or, where what it derives deserves tests of its own, list it under "
          "\"Pure functions beside a view, tested where they are\" instead."}});
}

TEST(ViewMethodsReasons, HoldsTheFreeFunctionsOfViewHeaders) {
    const Tree tree = {
        {"corvane/kit/Opener.h", R"src(
#pragma once
namespace corvane {
void setPatience(int ms);
int patience();
void openNow();
void forgotten();
namespace opening {
inline void reset() {}
}
}
)src"},
        {"corvane/kit/Opener.cpp", R"src(
#include "corvane/kit/Opener.h"
namespace corvane {
int patience() {
    return 1;
}
void openNow() {
    patience();
}
}
)src"},
        {"corvane/shell/Use.cpp", R"src(
#include "corvane/kit/Opener.h"
void use() {
    openNow();
}
)src"},
        {"tests/kit/OpenerTest.cpp", R"src(
#include "corvane/kit/Opener.h"
TEST(OpenerTest, Waits) {
    setPatience(5);
    opening::reset();
}
)src"},
    };
    const std::string list = R"md(
## Kept for a reason
- `opening::reset()`
- `openNow()`
)md";
    expectFaults(
        tree, list,
        {{"`setPatience()` is a function of a view header, but outside its own files only tests "
          "call it",
          "reach the view in its tests as the user does"},
         {"`forgotten()` is a function of a view header, but nothing calls it", "remove it."},
         {"`patience()` is a function of a view header, but only its own files call it",
          "move it into its source"},
         {"`openNow()` is called by corvane/shell/Use.cpp", "take it off the list"}});
}

// Two types each with a nested `Look`: the application's use of one is not the other's.
TEST(ViewMethodsReasons, TellsNestedTypesOfOneNameApart) {
    const Tree tree = {
        {"corvane/shell/Row.h", R"src(
class Row : public QWidget {
public:
    struct Look {
        int tone() const;
    };
    Look look() const;
};
)src"},
        {"corvane/shell/Row.cpp", R"src(
#include "corvane/shell/Row.h"
int Row::Look::tone() const {
    return 1;
}
Row::Look Row::look() const {
    return {};
}
)src"},
        {"corvane/shell/Card.h", R"src(
class Card : public QWidget {
public:
    struct Look {
        int tone() const;
    };
    Look look() const;
};
)src"},
        {"corvane/shell/Card.cpp", R"src(
#include "corvane/shell/Card.h"
int Card::Look::tone() const {
    return 2;
}
Card::Look Card::look() const {
    return {};
}
)src"},
        {"corvane/shell/Use.cpp", R"src(
#include "corvane/shell/Row.h"
int use(const Row& row) {
    const Row::Look look = row.look();
    return look.tone() + Look::tone();
}
)src"},
        {"tests/shell/CardTest.cpp", R"src(
#include "corvane/shell/Card.h"
TEST(CardTest, Tone) {
    Card card;
    EXPECT_EQ(card.look().tone(), 2);
}
)src"},
    };
    expectFaults(tree, "## Kept for a reason\n",
                 {{"`Card::Look::tone` is public, but outside its own files only tests call it",
                   "make it private"},
                  {"`Card::look` is public, but outside its own files only tests call it",
                   "make it private"}});
}

// Made private at once, a protected method would break the test's subclass that calls it.
TEST(ViewMethodsReasons, AProtectedMethodOnlyATestsSubclassCallsIsFirstFreedOfTheTest) {
    const Tree tree = {
        {"corvane/kit/Frame.h", R"src(
class Frame : public QWidget {
protected:
    int inset() const;
};
)src"},
        {"tests/kit/FrameTest.cpp", R"src(
#include "corvane/kit/Frame.h"
class Probe : public Frame {
public:
    int edge() const { return inset(); }
};
)src"},
    };
    const std::vector<std::string> faults = faultsOf(find(tree), "## Kept\n");
    ASSERT_EQ(faults.size(), 1U) << ::testing::PrintToString(faults);
    EXPECT_NE(faults[0].find("only a test's subclass calls it (tests/kit/FrameTest.cpp)"),
              std::string::npos)
        << faults[0];
    // What to do first keeps the test building; making it private comes only after.
    EXPECT_LT(faults[0].find("change that test"), faults[0].find("make it private")) << faults[0];
    EXPECT_NE(faults[0].find("keep it protected and name it in"), std::string::npos) << faults[0];
}

// The opener's default patience is read at every opening that names none: a call in a default
// argument is the caller's, an application source's here, not the header's own.
TEST(ViewMethodsReasons, ACallInADefaultArgumentIsTheCallers) {
    const Tree tree = {
        {"corvane/kit/Opener.h", R"src(
#pragma once
namespace corvane {
int patience();
void setPatience(int ms);
bool open(const QUrl& address, int wait = patience());
class Lamp : public QWidget {
public:
    static int glow();
    void light(int level = Lamp::glow());
};
}
)src"},
        {"corvane/kit/Opener.cpp", R"src(
#include "corvane/kit/Opener.h"
namespace corvane {
int patience() {
    return 1;
}
void setPatience(int) {}
bool open(const QUrl& address, int wait) {
    return wait > 0;
}
int Lamp::glow() {
    return 2;
}
void Lamp::light(int) {}
}
)src"},
        {"corvane/shell/Use.cpp", R"src(
#include "corvane/kit/Opener.h"
void use(Lamp& lamp) {
    open(QUrl());
    lamp.light();
}
)src"},
        {"tests/kit/OpenerTest.cpp", R"src(
#include "corvane/kit/Opener.h"
TEST(OpenerTest, Waits) {
    setPatience(5);
    EXPECT_EQ(patience(), 5);
    EXPECT_EQ(Lamp::glow(), 2);
}
)src"},
    };
    const std::string list = R"md(
## Kept for tests
- `patience()`, `setPatience()`
- `Lamp::glow`
)md";
    expectFaults(tree, list,
                 {{"`patience()` is called by corvane/shell/Use.cpp", "take it off the list"},
                  {"`Lamp::glow` is called by corvane/shell/Use.cpp", "take it off the list"}});
}

// What a view derives with no widget is listed as a pure function the view calls: one that only
// tests call, while the view makes the same choice in lines of its own, fails.
TEST(ViewMethodsReasons, APureFunctionListedAsTheViewsMustBeCalledByTheView) {
    const Tree tree = {
        {"corvane/shell/Picture.h", R"src(
#pragma once
namespace corvane {
namespace Picture {
QImage glyph(int size);
QImage readout(int size, const QString& text);
QImage forSlot(int size, const QString& text);
inline QImage forSlot(QSize size) { return forSlot(size.width(), QString()); }
int digitHeight(int size);
}
}
)src"},
        {"corvane/shell/Picture.cpp", R"src(
#include "corvane/shell/Picture.h"
namespace corvane::Picture {
QImage glyph(int size) {
    return QImage(size, size);
}
QImage readout(int size, const QString& text) {
    return QImage(digitHeight(size), size);
}
QImage forSlot(int size, const QString& text) {
    return text.isEmpty() ? glyph(size) : readout(size, text);
}
int digitHeight(int size) {
    return size < 2 ? size : digitHeight(size - 1);
}
}
)src"},
        {"corvane/shell/TrayItem.cpp", R"src(
#include "corvane/shell/Picture.h"
QImage draw(int size, const QString& text) {
    return text.isEmpty() ? Picture::glyph(size) : Picture::readout(size, text);
}
)src"},
        {"tests/shell/PictureTest.cpp", R"src(
#include "corvane/shell/Picture.h"
TEST(PictureTest, Slot) {
    EXPECT_EQ(Picture::forSlot(16, QString()), Picture::glyph(16));
    EXPECT_EQ(Picture::forSlot(QSize(16, 16)), Picture::glyph(16));
    EXPECT_EQ(Picture::digitHeight(16), 1);
}
)src"},
    };
    const std::string list = R"md(
## Pure functions beside a view, tested where they are
- `Picture::forSlot()`, `Picture::digitHeight()`
)md";
    // `digitHeight` is called by `readout`, which the view runs; `forSlot` only by itself and the
    // tests, its overload's call in its own header included.
    expectFaults(tree, list,
                 {{"`Picture::forSlot()` stands under \"Pure functions beside a view, tested where "
                   "they are\", whose reason is that the view calls it from its own source, but no "
                   "source of the application calls it",
                   "have it call this function instead (one source for both)"}});
}

}  // namespace
}  // namespace viewmethods
