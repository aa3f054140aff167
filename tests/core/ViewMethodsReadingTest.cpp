// The reading behind the check of view methods (tests/core/ViewMethodsTest.cpp): declarations
// read as the compiler would, the bus's methods told apart, calls told from declarations.

#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/ViewMethodsReading.h"
#include "core/ViewMethodsUses.h"

namespace viewmethods {

// declaredMethod turns members away on different grounds here: compute(3) stands after an =, the
// parentheses of onChange lie inside angle brackets, copy is deleted, and event and paintEvent are
// overrides. The quoted brace in text() needs codeOnly to empty literals first, or skipBraces
// would count it and run past the end of that body.
TEST(ViewMethodsReadingTest, ReadsDeclarationsAsTheCompilerWould) {
    // Row and Plain open without an access label, so height and ok are kept only because a struct
    // starts as shown, where a class starts as hidden.
    std::string header = R"src(
namespace corvane {
namespace followfocus {
class Watch final : public QObject {
    QT_OBJECT_MACRO
    Q_PROPERTY(QString text READ text)
public:
    explicit Watch(QObject* parent = nullptr);
    ~Watch() override;
    static void reveal(QWidget* widget);
    [[nodiscard]] QString text() const { return text_ + "{"; }
    std::function<void(int)> onChange;
    int limit = compute(3);
    Watch& operator=(const Watch&) = delete;
    void copy(const Watch&) = delete;
    bool event(QEvent* e) override;
    template <typename T> T as() const;
    enum class Kind { a, b };
    struct Row {
        int height() const;
    };
signals:
    void changed();
public slots:
    void refresh();
protected:
    void paintEvent(QPaintEvent*) override;
    int margin() const;
    virtual void place() = 0;
private:
    QString text_;
};
}
struct Plain {
    bool ok() const;
  private:
    bool hidden() const;
};
}
)src";
    // Written here under another name, so that the build's moc does not take this file for a
    // class of its own.
    header.replace(header.find("QT_OBJECT_MACRO"), 15, std::string("Q_") + "OBJECT");
    std::vector<std::string> keys;
    // The loop binds to a member of the returned temporary, which keeps the whole Declarations
    // alive until the loop ends.
    for (const Method& method : declarationsOf("x.h", header).methods) {
        keys.push_back(method.key);
    }
    // Methods are recorded as they are met, so the order counts as well as the names. The corvane
    // namespace is dropped from a key, while followfocus and the outer class of Row stay.
    const std::vector<std::string> expected = {"followfocus::Watch::reveal",
                                               "followfocus::Watch::text",
                                               "followfocus::Watch::as",
                                               "followfocus::Watch::Row::height",
                                               "followfocus::Watch::refresh",
                                               "followfocus::Watch::margin",
                                               "Plain::ok"};
    EXPECT_EQ(keys, expected);
    for (const Method& method : declarationsOf("x.h", header).methods) {
        EXPECT_EQ(method.isProtected, method.name == "margin") << method.key;
        // text is a property's accessor and refresh a public slot, yet neither is marked, because
        // the flag also needs a Q_CLASSINFO in the same class.
        EXPECT_FALSE(method.busCalls) << method.key << ": the class declares no bus interface";
    }
}

TEST(ViewMethodsReadingTest, CountsCallsThroughAnObjectAndByTheTypesName) {
    // The apostrophe in 25'000 comes before the call to afterTheNumber on purpose: taken for the
    // start of a character literal, it would swallow that call.
    const SourceUses uses = usesOf(R"src(
QRect Other::place(int a) {
    chart->plotRect();
    row.sparkRect( );
    connect(timer, &QTimer::timeout, this, &FleetHeadline::refresh);
    return corvane::CorvaneApp::main(argc, argv);
    const auto side = PanelPlacement::anchor(screen);
    // comment.hidden();
    const int limit = 25'000;
    panel->afterTheNumber();
    log("text.quoted()");
    return rect;
}
)src");
    for (const char* name : {"plotRect", "sparkRect", "afterTheNumber"}) {
        EXPECT_TRUE(uses.memberCalls.count(name)) << name;
    }
    // One name stands in a comment, one inside a string, and place follows a return type and its
    // own class, so it is a definition.
    for (const char* name : {"hidden", "quoted", "place"}) {
        EXPECT_FALSE(uses.memberCalls.count(name)) << name;
    }
    // A pointer to a member counts without parentheses, and corvane::CorvaneApp::main is looked up
    // by its last two parts.
    for (const char* name : {"FleetHeadline::refresh", "PanelPlacement::anchor", "QTimer::timeout",
                             "CorvaneApp::main"}) {
        EXPECT_TRUE(uses.qualified.count(name)) << name;
    }
    // Only the type whose member is defined here belongs in the set; types merely named in calls
    // or pointers must not join it.
    EXPECT_EQ(uses.defines, std::set<std::string>{"Other"});
}

TEST(ViewMethodsReadingTest, MarksWhatTheBusCallsByName) {
    const std::string header = R"src(
class Adaptor final : public QObject {
    Q_CLASSINFO("D-Bus Interface", "app.example")
    Q_PROPERTY(int Count READ count WRITE setCount)
    Q_PROPERTY(bool Open READ isOpen)
public:
    int count() const;
    void setCount(int count);
    bool isOpen() const { return true; }
    void attach();
    Q_SCRIPTABLE void Raise();
    Q_INVOKABLE void Lower();
public Q_SLOTS:
    void Activate(int x, int y);
protected Q_SLOTS:
    void Hidden();
};
class Local : public QObject {
public slots:
    void refresh();
};
)src";
    // Hidden is a slot but protected, attach is public but neither slot nor accessor, and refresh
    // belongs to a class without Q_CLASSINFO, so each lacks one condition for the mark.
    const std::map<std::string, bool> expected = {
        {"Adaptor::count", true},    {"Adaptor::setCount", true}, {"Adaptor::isOpen", true},
        {"Adaptor::attach", false},  {"Adaptor::Raise", true},    {"Adaptor::Lower", true},
        {"Adaptor::Activate", true}, {"Adaptor::Hidden", false},  {"Local::refresh", false}};
    std::map<std::string, bool> read;
    for (const Method& method : declarationsOf("x.h", header).methods) {
        read[method.key] = method.busCalls;
    }
    // Comparing whole maps also fails on a method that was missed or wrongly added.
    EXPECT_EQ(read, expected);
}

TEST(ViewMethodsReadingTest, TellsACallFromADeclaration) {
    struct Case {
        const char* code;
        bool call;
        bool bare;
    };
    // Spacing decides the pointer rows: in "QWidget* name(" the star stands apart from the name
    // and declares, while in "= *name()" it touches the name and dereferences a call's result.
    // After a word, only those such as return leave room for a call, so "bool name(" is none.
    const std::vector<Case> cases = {
        {"bool name() const;", false, false},
        {"QWidget* name(int a);", false, false},
        {"const Row& name() const { return row_; }", false, false},
        {"std::vector<int> name() const;", false, false},
        {"bool Type::name() const {", false, false},
        {"std::vector<int> Type::name() {", false, false},
        {"return name();", true, true},
        {"const int a = name() + 1;", true, true},
        {"if (!name()) {", true, true},
        {"f(a, name());", true, true},
        {"ready && name();", true, true},
        {"const auto p = *name();", true, true},
        {"row.name();", true, false},
        {"this->name();", true, true},
        {"other->name();", true, false},
        {"return Type::name(a);", true, false},
        {"connect(a, &A::b, this, &Type::name);", true, false},
        {"auto x = Outer::Type::name();", true, false},
    };
    for (const Case& c : cases) {
        // The snippets go to callsIn as they are, without codeOnly, so they must hold no comments
        // or literals that look like calls.
        const Calls calls = callsIn(c.code);
        EXPECT_EQ(calls.any.count("name") > 0, c.call) << c.code;
        EXPECT_EQ(calls.bare.count("name") > 0, c.bare) << c.code;
    }
}

// A call in a default argument is the caller's: it is taken out of the declaring source's calls and
// noted under the function it belongs to, and a condition's `=` is no default argument.
TEST(ViewMethodsReadingTest, NotesTheCallsOfDefaultArgumentsUnderTheirFunction) {
    struct Case {
        const char* code;
        std::map<std::string, std::set<std::string>> defaults;
        bool stillCalled;  // whether the source itself still calls `wait`
    };
    // The rows with an = inside parentheses that is no default are the telling ones: a condition,
    // a loop's start, a comparison and a lambda's capture must all leave wait among the source's
    // own calls.
    const std::vector<Case> cases = {
        {"QFuture<bool> open(const QUrl& url, int patience = wait());",
         {{"open", {"wait"}}},
         false},
        {"explicit Opener(QObject* parent = nullptr, int patience = Clock::wait(1, 2));",
         {{"Opener", {"wait"}}},
         false},
        {"public:\n Opener(int a, QSize s = {}, int p = wait());", {{"Opener", {"wait"}}}, false},
        {"void open(int patience = 3) const;", {}, false},
        {"if (auto w = wait()) {", {}, true},
        {"for (int i = wait(); i < 3; ++i) {", {}, true},
        {"f(a, b == wait());", {}, true},
        {"const int a = wait() + 1;", {}, true},
        {"connect(a, &A::b, this, [x = wait()] {});", {}, true},
    };
    for (const Case& c : cases) {
        const SourceUses uses = usesOf(c.code);
        std::map<std::string, std::set<std::string>> defaults;
        // Functions noted with an empty set are left out, so a default such as 3, which calls
        // nothing, compares equal to no entry at all.
        for (const auto& [function, called] : uses.defaultCalls) {
            if (!called.empty()) {
                defaults.emplace(function, called);
            }
        }
        EXPECT_EQ(defaults, c.defaults) << c.code;
        EXPECT_EQ(uses.calls.any.count("wait") > 0, c.stillCalled) << c.code;
    }
}

}  // namespace viewmethods
