// The user's documents of marrowby-dump name every JSON member the dump
// writes: each block's member in docs/dump.md and in the man page, and each
// part's member of a block's object in docs/dump.md. The members come from the
// window descriptions, so a new window's block is checked as soon as it is
// described.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "views/window_list.h"

namespace {

std::string SourceFile(const std::string& path) {
    std::ifstream in(std::string(MARROWBY_SOURCE_DIR) + "/" + path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The man page names a member on a line of its own in bold: ".B name" or
// ".BR name ," (bold, then a comma in roman).
bool ManPageNamesInBold(const std::string& page, const std::string& member) {
    std::istringstream lines(page);
    for (std::string line; std::getline(lines, line);)
        for (const char* bold : {".B ", ".BR "})
            if (line.rfind(bold + member, 0) == 0) {
                std::string rest = line.substr(std::string(bold).size() + member.size());
                if (rest.empty() || rest[0] == ' ') return true;
            }
    return false;
}

TEST(DumpDocs, DumpMdAndTheManPageNameEveryBlocksJsonMember) {
    const std::string dumpMd = SourceFile("docs/dump.md");
    const std::string manPage = SourceFile("app/marrowby-dump/marrowby-dump.1");
    ASSERT_FALSE(dumpMd.empty()) << "docs/dump.md not found under " << MARROWBY_SOURCE_DIR;
    ASSERT_FALSE(manPage.empty()) << "the man page not found under " << MARROWBY_SOURCE_DIR;
    size_t checked = 0;
    for (const WindowDescription* window : WindowDescriptions()) {
        for (size_t b = 0; b < window->blockCount; ++b) {
            const WindowBlock& block = window->blocks[b];
            const std::string member = block.jsonMember;
            EXPECT_NE(dumpMd.find("`" + member + "`"), std::string::npos)
                << "docs/dump.md does not name the block member `" << member << "`";
            EXPECT_TRUE(ManPageNamesInBold(manPage, member))
                << "app/marrowby-dump/marrowby-dump.1 does not name the block member " << member;
            for (size_t p = 0; p < block.partCount; ++p) {
                if (block.parts[p].jsonName == nullptr) continue;  // the block's whole value
                const std::string part = block.parts[p].jsonName;
                EXPECT_NE(dumpMd.find("\"" + part + "\":"), std::string::npos)
                    << "docs/dump.md does not show the member \"" << part << "\" of `" << member
                    << "`";
            }
            ++checked;
        }
    }
    EXPECT_GE(checked, 6u);  // the main window's two headers and the four other windows
}

}  // namespace
