// A public method of a view is there for the application: some other source of the application
// calls it. This test reads the class declarations of the view headers, finds the public methods
// that no application source outside the type's own files calls, and holds them to the one list
// of methods kept public for tests, docs/methods-for-tests.md, which gives each one's reason.
//
// The matching is by name, and so has limits a reader should know:
// - A method counts as called when an application source (under corvane/) other than the type's
//   own header and the sources that define its members writes `.name(`, `->name(` or
//   `Type::name`. Another type's method of the same name counts too, so a name shared by several
//   types hides an unused one among them; a bare call from a subclass in another file is not
//   seen, and reads as unused.
// - A call in the type's own files never counts, even from another type of that file: such a
//   method is listed with that reason.
// - Constructors, destructors, operators, overrides, deleted or defaulted members and signals
//   are left out; so are the members of namespaces, which are free functions.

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

namespace viewmethods {

namespace fs = std::filesystem;

fs::path root() {
    return fs::weakly_canonical(fs::path(CORVANE_TEST_DATA) / ".." / "..");
}

const char* const listFile = "docs/methods-for-tests.md";

const std::vector<std::string> viewFolders = {"corvane/kit",      "corvane/shell",
                                              "corvane/detail",   "corvane/agentui",
                                              "corvane/settings", "corvane/snapshots"};

std::string readText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The source without comments, string and character literals (left as empty quotes) and
/// preprocessor lines, so that what remains is declarations and code.
std::string codeOnly(const std::string& text) {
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
    std::string key;   // "Type::name", nested types and namespaces other than corvane included
    std::string type;  // the innermost class's name
    std::string name;
    std::string header;
};

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\n");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\n") - first + 1);
}

/// The name a member declaration declares when it is a method the check holds: not a
/// constructor, destructor, operator, override, deleted or defaulted member, nor a friend.
std::string declaredMethod(std::string declaration, const std::string& className) {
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

/// What a header declares: its classes' public methods, nested classes included, and the
/// classes each class derives from.
struct Declarations {
    std::vector<Method> methods;
    std::map<std::string, std::set<std::string>> bases;
};

Declarations declarationsOf(const std::string& header, const std::string& source) {
    const std::string code = codeOnly(source);
    Declarations out;
    struct Scope {
        std::string prefix;     // "followfocus::" or "FleetHeadline::"
        std::string className;  // empty for a namespace or the file
        bool isPublic = false;
        bool signals = false;
    };
    std::vector<Scope> scopes = {{}};
    std::string statement;
    static const std::regex namespaceOpen(R"(^\s*(inline\s+)?namespace\s*([\w:]*)\s*$)");
    static const std::regex enumOpen(R"(\benum\b)");
    static const std::regex classOpen(
        R"(^\s*(template\s*<.*>\s*)?(class|struct|union)\s+(?:alignas\s*\([^)]*\)\s*)?([A-Za-z_]\w*)\s*(final)?\s*(:.*)?$)");
    static const std::regex access(
        R"((^|\s)(public|protected|private)(\s+(slots|Q_SLOTS))?\s*$|(^|\s)(signals|Q_SIGNALS)\s*$)");
    const auto record = [&](const std::string& declaration) {
        const Scope& scope = scopes.back();
        if (scope.className.empty() || !scope.isPublic || scope.signals) {
            return;
        }
        const std::string name = declaredMethod(declaration, scope.className);
        if (!name.empty()) {
            out.methods.push_back({scope.prefix + name, scope.className, name, header});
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
            if (std::regex_search(statement, match, namespaceOpen)) {
                const std::string name = match[2];
                const std::string prefix = name.empty() || name == "corvane" ? "" : name + "::";
                scopes.push_back({scopes.back().prefix + prefix, {}, false, false});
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
                scopes.push_back(
                    {scopes.back().prefix + name + "::", name, match[2] != "class", false});
            } else {
                record(statement);  // a method defined in the class, or a brace initialiser
                skipBraces(i);
            }
            statement.clear();
        } else if (c == '}') {
            if (scopes.size() > 1) {
                scopes.pop_back();
            }
            statement.clear();
        } else if (c == ';') {
            record(statement);
            statement.clear();
        } else if (c == ':' && !scopes.back().className.empty() &&
                   (i + 1 >= code.size() || code[i + 1] != ':') && (i == 0 || code[i - 1] != ':') &&
                   std::regex_search(statement, match, access)) {
            scopes.back().signals = match[6].matched;
            scopes.back().isPublic = match[2] == "public";
            statement.clear();
        } else {
            statement += c;
        }
    }
    return out;
}

std::vector<std::string> sourcesUnder(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(root() / folder)) {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp")) {
            out.push_back(fs::relative(entry.path(), root()).generic_string());
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

/// What one application source writes: the names it calls through an object and the
/// `Type::name` it names, and the types whose members it defines.
struct SourceUses {
    std::set<std::string> memberCalls;
    std::set<std::string> qualified;  // "Type::name", the innermost type only
    std::set<std::string> defines;    // types with a member defined here
    std::set<std::string> words;      // every identifier it writes
    std::vector<std::string> includes;
};

SourceUses usesOf(const std::string& source) {
    const std::string code = codeOnly(source);
    SourceUses uses;
    static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re", std::regex::multiline);
    for (auto it = std::sregex_iterator(source.begin(), source.end(), include);
         it != std::sregex_iterator(); ++it) {
        uses.includes.push_back((*it)[1]);
    }
    static const std::regex memberCall(
        R"((\bthis\s*)?(?:\.|->)\s*(?:template\s+)?([A-Za-z_]\w*)\s*[(<])");
    // The name after the `::` may be a type itself: `corvane::CorvaneApp::main` names both.
    static const std::regex qualified(R"(\b([A-Za-z_]\w*)\s*::(?=\s*~?([A-Za-z_]\w*)))");
    for (auto it = std::sregex_iterator(code.begin(), code.end(), memberCall);
         it != std::sregex_iterator(); ++it) {
        if (!(*it)[1].matched) {  // a call on `this` is the type's own
            uses.memberCalls.insert((*it)[2]);
        }
    }
    for (auto it = std::sregex_iterator(code.begin(), code.end(), qualified);
         it != std::sregex_iterator(); ++it) {
        uses.qualified.insert((*it)[1].str() + "::" + (*it)[2].str());
    }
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
    static const std::regex definition(R"(^[A-Za-z_][^=;\n]*?\b([A-Za-z_]\w*)::~?\w+\s*\([^;\n]*$)",
                                       std::regex::multiline);
    for (auto it = std::sregex_iterator(code.begin(), code.end(), definition);
         it != std::sregex_iterator(); ++it) {
        uses.defines.insert((*it)[1]);
    }
    return uses;
}

struct Listed {
    std::string key;
    int line = 0;
};

/// The methods the list names: every `Type::name` (or `Type::*`, every public method of the
/// type) in backticks on a bullet line below a `## ` heading, which gives their reason.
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

struct Findings {
    std::vector<Method> methods;
    /// For each method's key, an application source that calls it; absent when none does.
    std::map<std::string, std::string> callers;
};

Findings find() {
    Findings findings;
    std::map<std::string, SourceUses> uses;
    for (const std::string& file : sourcesUnder("corvane")) {
        uses.emplace(file, usesOf(readText(root() / file)));
    }
    std::map<std::string, std::set<std::string>> bases;
    for (const std::string& folder : viewFolders) {
        for (const std::string& file : sourcesUnder(folder)) {
            if (fs::path(file).extension() == ".h") {
                Declarations found = declarationsOf(file, readText(root() / file));
                findings.methods.insert(findings.methods.end(), found.methods.begin(),
                                        found.methods.end());
                bases.merge(found.bases);
            }
        }
    }
    // A type's name, or the name of a type derived from it, tells that a source may hold one.
    std::map<std::string, std::set<std::string>> namesOf;
    for (const Method& method : findings.methods) {
        std::set<std::string>& names = namesOf[method.type];
        if (!names.empty()) {
            continue;
        }
        names.insert(method.type);
        for (bool grew = true; grew;) {
            grew = false;
            for (const auto& [derived, itsBases] : bases) {
                const bool reaches =
                    std::any_of(itsBases.begin(), itsBases.end(),
                                [&](const std::string& b) { return names.count(b); });
                if (reaches && names.insert(derived).second) {
                    grew = true;
                }
            }
        }
    }
    for (const Method& method : findings.methods) {
        const std::set<std::string>& typeNames = namesOf[method.type];
        for (const auto& [file, source] : uses) {
            const bool own = file == method.header || source.defines.count(method.type) > 0;
            // The names of a source's own includes count: a member's type is often named only
            // in the header that declares the member.
            const auto names = [&](const SourceUses& text) {
                return std::any_of(typeNames.begin(), typeNames.end(),
                                   [&](const std::string& name) { return text.words.count(name); });
            };
            bool knowsType = names(source);
            for (const std::string& header : source.includes) {
                const auto included = uses.find(header);
                knowsType = knowsType || (included != uses.end() && names(included->second));
            }
            if ((knowsType && source.memberCalls.count(method.name) > 0) ||
                (!own && source.qualified.count(method.type + "::" + method.name) > 0)) {
                findings.callers.emplace(method.key, file);
                break;
            }
        }
    }
    return findings;
}

bool covers(const std::string& listed, const Method& method) {
    if (listed.size() > 3 && listed.compare(listed.size() - 3, 3, "::*") == 0) {
        return method.key.compare(0, listed.size() - 1, listed, 0, listed.size() - 1) == 0 &&
               method.key.find("::", listed.size() - 1) == std::string::npos;
    }
    return listed == method.key;
}

TEST(ViewMethodsTest, ReadsDeclarationsAsTheCompilerWould) {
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
    for (const Method& method : declarationsOf("x.h", header).methods) {
        keys.push_back(method.key);
    }
    const std::vector<std::string> expected = {
        "followfocus::Watch::reveal",      "followfocus::Watch::text",    "followfocus::Watch::as",
        "followfocus::Watch::Row::height", "followfocus::Watch::refresh", "Plain::ok"};
    EXPECT_EQ(keys, expected);
}

TEST(ViewMethodsTest, CountsCallsThroughAnObjectAndByTheTypesName) {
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
    for (const char* name : {"hidden", "quoted", "place"}) {
        EXPECT_FALSE(uses.memberCalls.count(name)) << name;
    }
    for (const char* name : {"FleetHeadline::refresh", "PanelPlacement::anchor", "QTimer::timeout",
                             "CorvaneApp::main"}) {
        EXPECT_TRUE(uses.qualified.count(name)) << name;
    }
    EXPECT_EQ(uses.defines, std::set<std::string>{"Other"});
}

TEST(ViewMethodsTest, EveryPublicViewMethodHasAnApplicationCallerOrIsListedWithItsReason) {
    const Findings findings = find();
    // A wrong root or a parser that reads nothing would pass on nothing.
    ASSERT_GT(findings.methods.size(), 200U);
    std::vector<std::string> faults;
    const std::vector<Listed> listed = listedMethods(readText(root() / listFile), faults);
    ASSERT_FALSE(listed.empty()) << listFile << " holds no entry";
    std::set<std::string> reported;
    for (const Method& method : findings.methods) {
        if (findings.callers.count(method.key) > 0 || !reported.insert(method.key).second) {
            continue;
        }
        const bool isListed = std::any_of(listed.begin(), listed.end(), [&](const Listed& entry) {
            return covers(entry.key, method);
        });
        if (!isListed) {
            faults.push_back(method.header + ": `" + method.key +
                             "` is public, but no application source outside its own files calls "
                             "it. Remove it if nothing calls it, make it private if only its own "
                             "file does, reach it in its tests as the user does (keys, clicks, "
                             "the model, a part's object name), or name it in " +
                             listFile + " under the heading that gives its reason.");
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
            const auto caller = findings.callers.find(method.key);
            if (caller != findings.callers.end() && entry.key == method.key) {
                faults.push_back(where + "is called by " + caller->second +
                                 ": it is the application's, take it off the list.");
                break;
            }
        }
        if (!found) {
            faults.push_back(where +
                             "is no public method of a view header (gone, renamed or private): "
                             "take it off the list.");
        }
    }
    for (const std::string& fault : faults) {
        ADD_FAILURE() << fault;
    }
}

}  // namespace viewmethods
