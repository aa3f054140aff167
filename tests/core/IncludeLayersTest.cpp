// The folders depend one way: views on the kit and the core, the core on its platform layers,
// never the other way round, and no view reaches a network client or a platform layer. This
// test reads the include lines of the sources and names every one that breaks a rule.

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

fs::path layersRoot() {
    return fs::weakly_canonical(fs::path(CORVANE_TEST_DATA) / ".." / "..");
}

struct LayersInclude {
    std::string file;  // relative to the root
    std::string header;
};

/// Every quoted include of the .h and .cpp files under `folder`.
std::vector<LayersInclude> layersIncludes(const std::string& folder) {
    std::vector<LayersInclude> out;
    const fs::path root = layersRoot();
    const fs::path base = root / folder;
    if (!fs::exists(base)) {
        return out;
    }
    static const std::regex line(R"re(^\s*#\s*include\s*"([^"]+)")re");
    for (const auto& entry : fs::recursive_directory_iterator(base)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) {
            continue;
        }
        std::ifstream in(entry.path());
        std::string text;
        std::smatch match;
        while (std::getline(in, text)) {
            if (std::regex_search(text, match, line)) {
                out.push_back({fs::relative(entry.path(), root).generic_string(), match[1]});
            }
        }
    }
    return out;
}

bool layersStartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

/// The headers of the library that talk to the network: the clients and the transports.
bool isClientHeader(const std::string& header) {
    static const std::vector<std::string> clients = {
        "fernhold/client/HetznerClient.h",   "fernhold/client/HTTPTransport.h",
        "fernhold/client/CurlTransport.h",   "fernhold/client/HetznerAPI.h",
        "fernhold/client/TokenCheck.h",      "fernhold/agent/AgentClient.h",
        "fernhold/agent/AgentExchange.h",    "fernhold/agent/AgentExchangeSocket.h",
        "fernhold/agent/AgentExchangeTls.h",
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

TEST(IncludeLayersTest, TheSourcesAreThere) {
    // A wrong root would make every rule below pass on nothing.
    EXPECT_FALSE(layersIncludes("corvane/core").empty());
    EXPECT_FALSE(layersIncludes("corvane/platform").empty());
    EXPECT_FALSE(layersIncludes("corvane/shell").empty());
}

TEST(IncludeLayersTest, NoViewIncludesAClientATransportOrAPlatformLayer) {
    for (const std::string& folder : viewFolders) {
        for (const LayersInclude& include : layersIncludes(folder)) {
            EXPECT_FALSE(isClientHeader(include.header))
                << include.file << " includes " << include.header;
            if (include.file != compositionRoot) {
                EXPECT_FALSE(layersStartsWith(include.header, "corvane/platform/"))
                    << include.file << " includes " << include.header;
            }
        }
    }
}

TEST(IncludeLayersTest, PlatformLayersIncludeNothingOfTheCore) {
    for (const LayersInclude& include : layersIncludes("corvane/platform")) {
        EXPECT_FALSE(layersStartsWith(include.header, "corvane/core/"))
            << include.file << " includes " << include.header;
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
                    << include.file << " includes " << include.header;
            }
        }
    }
}

TEST(IncludeLayersTest, ViewsReadTheCoreThroughTheirModels) {
    // The objects that run the system are the implementations' business: a view reads values
    // from its page's model and calls its operations.
    const std::vector<std::string> engines = {
        "corvane/core/Monitor.h", "corvane/core/ProjectPoller.h", "corvane/core/AgentStore.h"};
    for (const std::string& folder : viewFolders) {
        for (const LayersInclude& include : layersIncludes(folder)) {
            if (layersStartsWith(include.file, "corvane/shell/app/")) {
                continue;
            }
            for (const std::string& engine : engines) {
                EXPECT_NE(include.header, engine) << include.file << " includes " << include.header;
            }
        }
    }
}

TEST(IncludeLayersTest, PagesStandApart) {
    // A page builds on the kit and the core; the shell composes pages, pages do not reach into
    // one another. The server page shows the agent's pages inside its own.
    const std::vector<std::string> pages = {"corvane/shell/servers", "corvane/shell/costs",
                                            "corvane/detail", "corvane/agentui",
                                            "corvane/settings"};
    for (const std::string& page : pages) {
        for (const LayersInclude& include : layersIncludes(page)) {
            for (const std::string& other : pages) {
                if (other == page || (page == "corvane/detail" && other == "corvane/agentui")) {
                    continue;
                }
                EXPECT_FALSE(layersStartsWith(include.header, other + "/"))
                    << include.file << " includes " << include.header;
            }
        }
    }
}

}  // namespace
