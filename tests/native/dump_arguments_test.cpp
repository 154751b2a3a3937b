// marrowby-dump's command line at its edges: a file whose name looks like an
// option, and the largest module row the option takes. Only exit statuses
// and outputs are held here, not the wording of the messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "dump_command.h"
#include "native/dump_runner.h"
#include "support/export_fixture.h"
#include "support/import_fixture.h"
#include "support/pe_builder.h"

namespace {

namespace fs = std::filesystem;

// Runs the test in a folder of its own, in which a file can be named by a
// relative path that starts with '-'.
class DashedFileName : public ::testing::Test {
  protected:
    void SetUp() override {
        before_ = fs::current_path();
        folder_ = fs::temp_directory_path() / "marrowby_dump_arguments";
        fs::create_directories(folder_);
        fs::current_path(folder_);
    }
    void TearDown() override {
        fs::current_path(before_);
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    fs::path before_, folder_;
};

PeBuilder OneModuleImage() {
    return MakeImportPe({{"KERNEL32.dll", {ByName(1, "ExitProcess")}}});
}

TEST_F(DashedFileName, IsAFileAfterDoubleDash) {
    PeBuilder pe = OneModuleImage();
    TempFile byFullPath(pe.bytes, "marrowby_dump_arguments_reference.dll");
    RunResult reference = RunCommand({byFullPath.path});
    ASSERT_EQ(reference.status, kExitDone);
    std::ofstream("-x.dll", std::ios::binary)
        .write(reinterpret_cast<const char*>(pe.bytes.data()), std::streamsize(pe.bytes.size()));
    ASSERT_EQ(fs::file_size("-x.dll"), pe.bytes.size());

    RunResult dumped = RunCommand({"--", "-x.dll"});
    EXPECT_EQ(dumped.status, kExitDone);
    EXPECT_EQ(dumped.out, reference.out);
    EXPECT_EQ(dumped.err, "");

    RunResult json = RunCommand({"--json", "--", "-x.dll"});
    EXPECT_EQ(json.status, kExitDone);
    EXPECT_EQ(json.out, RunCommand({"--json", byFullPath.path}).out);

    // Without "--" the same word is an option the dump does not know.
    RunResult unknown = RunCommand({"-x.dll"});
    EXPECT_EQ(unknown.status, kExitUsage);
    EXPECT_EQ(unknown.out, "");
    // After "--" an option's name is a file's name: here, of no file.
    EXPECT_EQ(RunCommand({"--", "--json"}).status, kExitLoadFailed);
}

// Rows count from 0 up to the largest 32-bit value: 4294967295 is a row the
// one-module table does not have (status 3); one more is not a row (64).
TEST(DumpModuleRow, LargestRowIsNoSuchRowAndOneMoreIsBadUsage) {
    TempFile file(OneModuleImage().bytes, "marrowby_dump_module_row.dll");
    struct Case {
        const char* row;
        int status;
    };
    const Case cases[] = {
        {"0", kExitDone},           {"1", kExitNoModuleRow},     {"4294967295", kExitNoModuleRow},
        {"4294967296", kExitUsage}, {"99999999999", kExitUsage},
    };
    for (const Case& c : cases) {
        RunResult result = RunCommand({"--module", c.row, file.path});
        EXPECT_EQ(result.status, c.status) << "--module " << c.row;
        EXPECT_EQ(result.out.empty(), c.status != kExitDone) << "--module " << c.row;
    }
}

// A line of --jsonl names its file even when it is the only file, whole dump
// or one module alike: lines from separate runs are then told apart.
TEST(DumpJsonLines, TheLineOfALoneFileThatLoadsNamesIt) {
    TempFile file(OneModuleImage().bytes, "marrowby_dump_lone_line.dll");
    const std::vector<std::string> cases[] = {
        {"--jsonl", file.path},
        {"--jsonl", "--module", "0", file.path},
    };
    for (const std::vector<std::string>& args : cases) {
        RunResult result = RunCommand(args);
        EXPECT_EQ(result.status, kExitDone) << args[1];
        ASSERT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 1) << args[1];
        nlohmann::ordered_json line = nlohmann::ordered_json::parse(result.out);
        ASSERT_TRUE(line.is_object()) << args[1];
        EXPECT_EQ(line.begin().key(), "file") << args[1];
        EXPECT_EQ(line.value("file", ""), file.path) << args[1];
        EXPECT_EQ(line.value("status", -1), kExitDone) << args[1];
    }
}

// In a cluster of short options the message names the first letter, alone,
// as getopt does: not the cluster, not a later letter.
TEST(DumpShortOptions, AClusterNamesItsFirstLetterThatIsNoOption) {
    TempFile file(OneModuleImage().bytes, "marrowby_dump_cluster.dll");
    for (const char* cluster : {"-x", "-xy", "-xyz", "-qx", "-hqx", "-qxh"}) {
        RunResult result = RunCommand({cluster, file.path});
        EXPECT_EQ(result.status, kExitUsage) << cluster;
        EXPECT_EQ(result.out, "") << cluster;
        EXPECT_EQ(result.err.substr(0, result.err.find('\n')),
                  "marrowby-dump: invalid option -- 'x'")
            << cluster;
    }
}

// A cluster of options only (-qh, -hq) is each of them.
TEST(DumpShortOptions, AClusterOfOptionsIsEachOfThem) {
    TempFile file(OneModuleImage().bytes, "marrowby_dump_cluster_ok.dll");
    for (const char* cluster : {"-qh", "-hq"}) {
        RunResult result = RunCommand({cluster, file.path});
        EXPECT_EQ(result.status, 0) << cluster;
        EXPECT_EQ(result.out.rfind("usage: marrowby-dump", 0), 0u) << cluster;
        EXPECT_EQ(result.err, "") << cluster;
    }
}

// --codepage N goes from the number to its conversion: a function named in
// bytes that read differently in each code page shows as that code page
// reads it (1252: 0x80 is the Euro sign).
TEST(DumpCodePageOption, TheNumberGivenChoosesHowNamesRead) {
    const std::string name = "\x80\xD6\xD0";
    ExportTableSpec spec = ThreeNamedFunctions();
    spec.names[0] = name;
    TempFile file(MakeExportImage(spec).pe.bytes, "marrowby_dump_code_page.dll");
    struct Case {
        const char* codePage;
        const char* shown;  // UTF-8
    } cases[] = {
        {"1252", "\u20AC\u00D6\u00D0"},
        {"1251", "\u0402\u0426\u0420"},
        {"936", "\u20AC\u4E2D"},
        {"65001", "\uFFFD\uFFFD\uFFFD"},
    };
    for (const Case& c : cases) {
        RunResult result = RunCommand({"--jsonl", "--codepage", c.codePage, file.path});
        ASSERT_EQ(result.status, kExitDone) << c.codePage;
        nlohmann::json line = nlohmann::json::parse(result.out);
        EXPECT_EQ(line["exports"]["functions"][0][2], c.shown) << c.codePage;
    }
}

}  // namespace
