// The includes of views/ run one way: no module (a .h and its .cpp, with the
// platform files *_win32.* and *_posix.* of the same name) reaches itself
// through the views/ headers it includes. The openers include the windows
// they open, and nothing includes back up.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Graph = std::map<std::string, std::set<std::string>>;

std::string ModuleOf(const std::filesystem::path& file) {
    std::string name = file.stem().string();
    for (const char* platform : {"_win32", "_posix"}) {
        std::string suffix = platform;
        if (name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            return name.substr(0, name.size() - suffix.size());
    }
    return name;
}

// Module -> the other modules of views/ whose headers it includes.
Graph IncludesOfViews() {
    Graph graph;
    const std::regex include(R"re(#include "views/([a-z0-9_]+)\.h")re");
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(MARROWBY_SOURCE_DIR) + "/views")) {
        std::string extension = entry.path().extension().string();
        if (extension != ".cpp" && extension != ".h") continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        std::string source = text.str();
        std::string module = ModuleOf(entry.path());
        graph[module];
        for (std::sregex_iterator it(source.begin(), source.end(), include), end; it != end; ++it) {
            std::string included = ModuleOf(std::filesystem::path((*it)[1].str() + ".h"));
            if (included != module) graph[module].insert(included);
        }
    }
    return graph;
}

// The first cycle reachable from `module`, as the modules along it; empty
// when there is none.
std::vector<std::string> CycleFrom(const Graph& graph, const std::string& module,
                                   std::vector<std::string>* path, std::set<std::string>* done) {
    for (size_t i = 0; i < path->size(); ++i)
        if ((*path)[i] == module) {
            std::vector<std::string> cycle(path->begin() + static_cast<long>(i), path->end());
            cycle.push_back(module);
            return cycle;
        }
    if (done->count(module)) return {};
    path->push_back(module);
    auto found = graph.find(module);
    if (found != graph.end())
        for (const std::string& next : found->second) {
            std::vector<std::string> cycle = CycleFrom(graph, next, path, done);
            if (!cycle.empty()) return cycle;
        }
    path->pop_back();
    done->insert(module);
    return {};
}

std::string Joined(const std::vector<std::string>& modules) {
    std::string text;
    for (const std::string& module : modules) text += (text.empty() ? "" : " -> ") + module;
    return text;
}

TEST(ViewsIncludes, NoModuleReachesItselfThroughItsIncludes) {
    Graph graph = IncludesOfViews();
    ASSERT_GE(graph.size(), 20u) << "views/ not found under " << MARROWBY_SOURCE_DIR;
    // The openers include what they open.
    EXPECT_TRUE(graph["main_window"].count("data_directory_window"));
    EXPECT_TRUE(graph["data_directory_window"].count("import_window"));
    std::set<std::string> done;
    for (const auto& [module, includes] : graph) {
        std::vector<std::string> path;
        std::vector<std::string> cycle = CycleFrom(graph, module, &path, &done);
        EXPECT_TRUE(cycle.empty()) << Joined(cycle);
    }
}

}  // namespace
