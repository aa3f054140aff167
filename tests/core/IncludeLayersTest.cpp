// The folders depend one way: views on the kit and the core, the core on its platform layers,
// never the other way round, and no view reaches a network client or a platform layer. This
// test reads the include lines of the sources, follows them through every header of the
// repository they name, and names every file whose includes break a rule, with the chain of
// headers that leads there. It also holds the sources to a size a reader can take in.

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

fs::path layersRoot() {
    return fs::weakly_canonical(fs::path(CORVANE_TEST_DATA) / ".." / "..");
}

struct LayersInclude {
    std::string file;    // relative to the root
    std::string header;  // a header the file reaches
    std::string chain;   // how: "a.h -> b.h -> header"
};

/// The quoted includes of one file, as written (paths from the root).
const std::vector<std::string>& layersDirectIncludes(const std::string& file) {
    static std::map<std::string, std::vector<std::string>> cache;
    auto found = cache.find(file);
    if (found != cache.end()) {
        return found->second;
    }
    static const std::regex line(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<std::string> headers;
    std::ifstream in(layersRoot() / file);
    std::string text;
    std::smatch match;
    while (std::getline(in, text)) {
        if (std::regex_search(text, match, line)) {
            headers.push_back(match[1]);
        }
    }
    return cache.emplace(file, std::move(headers)).first->second;
}

/// Every header `file` reaches through quoted includes, each once, with the shortest chain that
/// leads to it. Headers that are not in the repository (generated ones) end a chain.
std::vector<LayersInclude> layersReach(const std::string& file) {
    std::vector<LayersInclude> out;
    std::set<std::string> seen;
    std::vector<std::pair<std::string, std::string>> frontier = {{file, ""}};
    while (!frontier.empty()) {
        std::vector<std::pair<std::string, std::string>> next;
        for (const auto& [from, chain] : frontier) {
            for (const std::string& header : layersDirectIncludes(from)) {
                if (!seen.insert(header).second) {
                    continue;
                }
                const std::string through = chain.empty() ? header : chain + " -> " + header;
                out.push_back({file, header, through});
                if (fs::exists(layersRoot() / header)) {
                    next.emplace_back(header, through);
                }
            }
        }
        frontier = std::move(next);
    }
    return out;
}

/// The .h and .cpp files under `folder`, relative to the root.
std::vector<std::string> layersSources(const std::string& folder) {
    std::vector<std::string> out;
    const fs::path root = layersRoot();
    const fs::path base = root / folder;
    if (!fs::exists(base)) {
        return out;
    }
    for (const auto& entry : fs::recursive_directory_iterator(base)) {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp")) {
            out.push_back(fs::relative(entry.path(), root).generic_string());
        }
    }
    return out;
}

/// Every header the .h and .cpp files under `folder` reach, directly or through other headers.
std::vector<LayersInclude> layersIncludes(const std::string& folder) {
    std::vector<LayersInclude> out;
    for (const std::string& file : layersSources(folder)) {
        std::vector<LayersInclude> reach = layersReach(file);
        out.insert(out.end(), reach.begin(), reach.end());
    }
    return out;
}

/// Only the includes the .h and .cpp files under `folder` write themselves.
std::vector<LayersInclude> layersDirectIncludesUnder(const std::string& folder) {
    std::vector<LayersInclude> out;
    for (const std::string& file : layersSources(folder)) {
        for (const std::string& header : layersDirectIncludes(file)) {
            out.push_back({file, header, header});
        }
    }
    return out;
}

bool layersStartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

/// The headers of the library that talk to the network: the clients and the transports.
/// (`HetznerAPI.h` is not one of them: it names the two API bases and splits addresses.)
bool isClientHeader(const std::string& header) {
    static const std::vector<std::string> clients = {
        "fernhold/client/HetznerClient.h",      "fernhold/client/HTTPTransport.h",
        "fernhold/client/CurlTransport.h",      "fernhold/client/TokenVerifier.h",
        "fernhold/agent/AgentClient.h",         "fernhold/agent/AgentExchange.h",
        "fernhold/agent/AgentExchangeSocket.h", "fernhold/agent/AgentExchangeTls.h",
    };
    for (const std::string& client : clients) {
        if (header == client) {
            return true;
        }
    }
    return false;
}

const std::vector<std::string> viewFolders = {"corvane/kit",      "corvane/shell",
                                              "corvane/detail",   "corvane/agentui",
                                              "corvane/settings", "corvane/snapshots"};

// The composition root builds the system's platform layers for the core; no other view may.
const std::string compositionRoot = "corvane/shell/app/CorvaneApp.cpp";

// The settings store, apart from the settings record that many views read.
const std::string settingsStoreHeader = "corvane/core/SettingsStore.h";

TEST(IncludeLayersTest, TheSourcesAreThere) {
    // A wrong root would make every rule below pass on nothing.
    EXPECT_FALSE(layersIncludes("corvane/core").empty());
    EXPECT_FALSE(layersIncludes("corvane/platform").empty());
    EXPECT_FALSE(layersIncludes("corvane/shell").empty());
    EXPECT_TRUE(fs::exists(layersRoot() / settingsStoreHeader));
}

// The adapters beside the composition root implement the pages' models over the core, so they
// reach the platform layers the core's own headers name; they write no such include themselves.
const std::string adapters = "corvane/shell/app/";

TEST(IncludeLayersTest, NoViewReachesAClientATransportOrAPlatformLayer) {
    for (const std::string& folder : viewFolders) {
        for (const LayersInclude& include : layersIncludes(folder)) {
            if (include.file == compositionRoot) {
                continue;
            }
            EXPECT_FALSE(isClientHeader(include.header))
                << include.file << " reaches " << include.chain;
            if (!layersStartsWith(include.file, adapters)) {
                EXPECT_FALSE(layersStartsWith(include.header, "corvane/platform/"))
                    << include.file << " reaches " << include.chain;
            }
        }
    }
    for (const LayersInclude& include : layersDirectIncludesUnder(adapters)) {
        if (include.file != compositionRoot) {
            EXPECT_FALSE(layersStartsWith(include.header, "corvane/platform/"))
                << include.file << " includes " << include.header;
        }
    }
}

TEST(IncludeLayersTest, PlatformLayersIncludeNothingOfTheCore) {
    for (const LayersInclude& include : layersIncludes("corvane/platform")) {
        EXPECT_FALSE(layersStartsWith(include.header, "corvane/core/"))
            << include.file << " reaches " << include.chain;
    }
}

TEST(IncludeLayersTest, TheLibraryIncludesNoQtHeader) {
    // The library knows nothing of Qt: its headers are angle-bracketed, so read those lines.
    static const std::regex line(R"re(^\s*#\s*include\s*<(Q[^>]*)>)re");
    for (const std::string& file : layersSources("fernhold")) {
        std::ifstream in(layersRoot() / file);
        std::string text;
        std::smatch match;
        while (std::getline(in, text)) {
            EXPECT_FALSE(std::regex_search(text, match, line)) << file << " includes " << match[1];
        }
    }
}

TEST(IncludeLayersTest, ViewsApplyAnswersWithoutThePool) {
    // A view applies a model's answer with thenOn; the pool and Qt Concurrent behind runBlocking
    // are the core's. The adapters reach them through the core's headers, never by themselves.
    const std::string blocking = "corvane/core/Blocking.h";
    for (const std::string& folder : viewFolders) {
        for (const LayersInclude& include : layersIncludes(folder)) {
            if (!layersStartsWith(include.file, adapters)) {
                EXPECT_NE(include.header, blocking) << include.file << " reaches " << include.chain;
            }
        }
    }
    for (const LayersInclude& include : layersDirectIncludesUnder(adapters)) {
        EXPECT_NE(include.header, blocking) << include.file << " includes " << include.header;
    }
}

TEST(IncludeLayersTest, NoArrowRunsUpwards) {
    struct Rule {
        std::string folder;
        std::vector<std::string> forbidden;
    };
    const std::vector<std::string> views = {"corvane/kit/",      "corvane/shell/",
                                            "corvane/detail/",   "corvane/agentui/",
                                            "corvane/settings/", "corvane/snapshots/"};
    std::vector<Rule> rules = {
        {"fernhold", {"corvane/"}},
        {"corvane/core", views},
        {"corvane/platform", views},
        {"corvane/kit",
         {"corvane/shell/", "corvane/detail/", "corvane/agentui/", "corvane/settings/",
          "corvane/snapshots/"}},
    };
    // The later page folders build on the kit and the core, never on the shell's insides.
    for (const char* page :
         {"corvane/detail", "corvane/agentui", "corvane/settings", "corvane/snapshots"}) {
        rules.push_back({page, {"corvane/shell/"}});
    }
    for (const Rule& rule : rules) {
        for (const LayersInclude& include : layersIncludes(rule.folder)) {
            for (const std::string& prefix : rule.forbidden) {
                EXPECT_FALSE(layersStartsWith(include.header, prefix))
                    << include.file << " reaches " << include.chain;
            }
        }
    }
}

TEST(IncludeLayersTest, ViewsReadTheCoreThroughTheirModels) {
    // The objects that run the system and keep its state are the implementations' business: a
    // view reads values from its page's model and calls its operations. (The settings store has a
    // rule of its own below.)
    const std::vector<std::string> engines = {
        "corvane/core/Monitor.h",        "corvane/core/ProjectPoller.h",
        "corvane/core/AgentStore.h",     "corvane/core/Projects.h",
        "corvane/core/UptimeStore.h",    "corvane/core/Notifier.h",
        "corvane/core/PanelLock.h",      "corvane/core/UpdateChecker.h",
        "corvane/core/ReleaseFeed.h",    "corvane/core/TokenChecker.h",
        "corvane/core/AgentConnector.h", "corvane/core/AgentKeyring.h",
        "corvane/core/Keychain.h"};
    for (const std::string& folder : viewFolders) {
        for (const LayersInclude& include : layersIncludes(folder)) {
            if (layersStartsWith(include.file, "corvane/shell/app/")) {
                continue;
            }
            for (const std::string& engine : engines) {
                EXPECT_NE(include.header, engine) << include.file << " reaches " << include.chain;
            }
        }
    }
}

TEST(IncludeLayersTest, PagesStandApart) {
    // A page builds on the kit and the core; the shell composes pages, pages do not reach into
    // one another. The server page shows the agent's pages inside its own. The screenshot run
    // drives the pages through the shell and stands apart from them too.
    const std::vector<std::string> pages = {"corvane/shell/servers", "corvane/shell/costs",
                                            "corvane/detail",        "corvane/agentui",
                                            "corvane/settings",      "corvane/snapshots"};
    for (const std::string& page : pages) {
        for (const LayersInclude& include : layersIncludes(page)) {
            for (const std::string& other : pages) {
                if (other == page || (page == "corvane/detail" && other == "corvane/agentui")) {
                    continue;
                }
                EXPECT_FALSE(layersStartsWith(include.header, other + "/"))
                    << include.file << " reaches " << include.chain;
            }
        }
    }
}

TEST(IncludeLayersTest, OnlyTheSettingsPagesTakeTheSettingsStore) {
    // The settings window's pages and the environment picker edit the user's settings through
    // the store; the screenshot run puts them back at its end. Every other view reads settings
    // through its model.
    const std::vector<std::string> allowed = {"corvane/settings/", "corvane/snapshots/",
                                              "corvane/shell/app/",
                                              "corvane/kit/EnvironmentPicker."};
    for (const std::string& folder : viewFolders) {
        for (const LayersInclude& include : layersIncludes(folder)) {
            bool mayTake = false;
            for (const std::string& prefix : allowed) {
                mayTake = mayTake || layersStartsWith(include.file, prefix);
            }
            if (!mayTake) {
                EXPECT_NE(include.header, settingsStoreHeader)
                    << include.file << " reaches " << include.chain;
            }
        }
    }
}

TEST(IncludeLayersTest, NoSourceIsLongerThanAReaderTakesIn) {
    // A source past this length is split along a seam a reader would name.
    constexpr int longest = 600;
    for (const char* folder : {"fernhold", "corvane", "tests", "bench"}) {
        for (const std::string& file : layersSources(folder)) {
            std::ifstream in(layersRoot() / file);
            std::string text;
            int lines = 0;
            while (std::getline(in, text)) {
                ++lines;
            }
            EXPECT_LE(lines, longest) << file;
        }
    }
}

}  // namespace
