// marrowby-dump and files that change while they are read: another process
// cuts the file short or rewrites it between the moment it is opened and the
// moment it is read. The dump of such a file is left out whole, a message
// names it, and the other files are dumped as if it had not been given.
// Also standard input, which is read some other way (pipes, FIFOs and
// devices: dump_pipes_test.cpp).
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "dump_command.h"
#include "dump_output.h"
#include "native/dump_runner.h"
#include "support/import_fixture.h"
#include "support/pe_builder.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dump_spool.h"
#endif

namespace {

using Json = nlohmann::ordered_json;

// Two modules of a few imports each: a file of a few pages.
PeBuilder SmallImports() {
    std::vector<FixtureImport> imports;
    for (int i = 0; i < 300; ++i) imports.push_back(ByName(i, "Function" + std::to_string(i)));
    return MakeImportPe({{"KERNEL32.dll", imports}, {"USER32.dll", {ByOrdinal(7)}}});
}

TEST(DumpStandardInput, DashReadsAPeFileFromStandardInput) {
    PeBuilder pe = SmallImports();
    std::string bytes(pe.bytes.begin(), pe.bytes.end());
    TempFile file(pe.bytes, "dump_stdin_same.dll");
    for (const char* form : {"--json", "--"}) {
        std::istringstream in(bytes);
        RunResult fromInput = RunCommand({form, "-"}, kThunkRowLimit, &in);
        RunResult fromFile = RunCommand({form, file.path});
        EXPECT_EQ(fromInput.status, kExitDone) << form;
        EXPECT_EQ(fromInput.err, "") << form;
        EXPECT_FALSE(fromInput.out.empty()) << form;
        EXPECT_EQ(fromInput.out, fromFile.out) << form;
    }
    std::istringstream in(bytes);
    RunResult several = RunCommand({"--json", file.path, "-"}, kThunkRowLimit, &in);
    EXPECT_EQ(several.status, kExitDone);
    Json dumps = Json::parse(several.out);
    ASSERT_EQ(dumps.size(), 2u);
    EXPECT_EQ(dumps[1]["file"], "-");
    dumps[0].erase("file");
    dumps[1].erase("file");
    EXPECT_EQ(dumps[0], dumps[1]);
}

struct InputCase {
    const char* what;
    std::string bytes;
    bool inputGiven;
    int status;
    std::string err;
};

TEST(DumpStandardInput, EmptyOrNonPeInputFailsLikeAFile) {
    const InputCase cases[] = {
        {"empty", "", true, kExitLoadFailed,
         "marrowby-dump: -: cannot load the file (empty file)\n"},
        {"no standard input", "MZ", false, kExitLoadFailed,
         "marrowby-dump: -: cannot load the file\n"},
        {"text", "hello", true, kExitNotPe, "marrowby-dump: -: not a PE file\n"},
    };
    for (const InputCase& c : cases) {
        std::istringstream in(c.bytes);
        RunResult result = RunCommand({"-"}, kThunkRowLimit, c.inputGiven ? &in : nullptr);
        EXPECT_EQ(result.status, c.status) << c.what;
        EXPECT_EQ(result.out, "") << c.what;
        EXPECT_EQ(result.err, c.err) << c.what;
    }
    // "./-" is the file named "-", not standard input.
    RunResult named = RunCommand({"./-"});
    EXPECT_EQ(named.status, kExitLoadFailed);
}

#ifndef _WIN32
// Three descriptors that share one array of 65,535 ordinal thunks: a dump of
// several megabytes from a file of a few hundred kilobytes, more than the
// dump holds in memory before it spills over to its temporary file.
PeBuilder LongDump() {
    constexpr uint32_t kTable = kImportSectionRva;
    constexpr uint32_t kArray = kImportSectionRva + 0x100;
    constexpr uint32_t kEntries = 65535;
    PeBuilder pe = MakeImportImage(kTable, 0x100 + 4 * (kEntries + 1));
    PutText(pe, kImportSectionFileOffset + 0xF0, "SHARED.dll");
    for (uint32_t d = 0; d < 3; ++d)
        PutImportDescriptor(pe, kTable, d, {kArray, 0, 0, kImportSectionRva + 0xF0, kArray});
    std::vector<uint32_t> ordinals;
    for (uint32_t i = 0; i < kEntries; ++i) ordinals.push_back(0x80000000u | (i + 1));
    PutThunks(pe, kArray, ordinals);
    return pe;
}

// What the test hook does to the file named g_ChangedPath once the dump has
// opened it: cut it to g_CutTo bytes, or rewrite one byte in place.
std::string g_ChangedPath;
enum class Change { kNone, kCut, kRewrite } g_Change = Change::kNone;
uint64_t g_CutTo = 0;

void ChangeFileOnceLoaded(const PathString& path) {
    if (path != g_ChangedPath) return;
    if (g_Change == Change::kCut) std::filesystem::resize_file(path, g_CutTo);
    if (g_Change == Change::kRewrite) {
        std::FILE* f = std::fopen(path.c_str(), "r+b");
        std::fseek(f, 0x40, SEEK_SET);
        std::fputc('X', f);
        std::fclose(f);
    }
}

// Sets the hook for one test and removes it afterwards.
struct ChangeHook {
    ChangeHook(const std::string& path, Change change, uint64_t cutTo) {
        g_ChangedPath = path;
        g_Change = change;
        g_CutTo = cutTo;
        g_DumpFileLoaded = ChangeFileOnceLoaded;
    }
    ~ChangeHook() { g_DumpFileLoaded = nullptr; }
};

// The file's times are set back, so that a rewrite shows in them even where
// the clock ticks coarsely.
void WriteWithOldTimes(const PeBuilder& pe, const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(pe.bytes.data(), 1, pe.bytes.size(), f);
    std::fclose(f);
    struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

std::string ChangedMessage(const std::string& path) {
    return "marrowby-dump: " + path +
           ": the file changed while it was being read; its dump is left out\n";
}

struct ChangeCase {
    const char* what;
    Change change;
    double cutAt;  // of the file's length
};

const ChangeCase kChanges[] = {
    {"cut to nothing", Change::kCut, 0.0},
    {"cut after its first page", Change::kCut, 4096},
    {"cut in half", Change::kCut, 0.5},
    {"cut by its last byte", Change::kCut, -1},
    {"one byte rewritten in place", Change::kRewrite, 0},
};

uint64_t CutLength(const ChangeCase& c, uint64_t length) {
    if (c.cutAt < 0) return length - 1;
    if (c.cutAt < 1) return static_cast<uint64_t>(c.cutAt * static_cast<double>(length));
    return static_cast<uint64_t>(c.cutAt);
}

const std::vector<std::string> kForms[] = {
    {}, {"--json"}, {"--module", "0"}, {"--json", "--module", "0"}};

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

std::string FormName(const std::vector<std::string>& form) {
    std::string name;
    for (const std::string& arg : form) name += arg + " ";
    return name;
}

TEST(DumpChangedFile, AloneItsDumpIsLeftOutAndTheMessageNamesIt) {
    for (const PeBuilder& pe : {SmallImports(), LongDump()}) {
        for (const ChangeCase& c : kChanges) {
            for (const std::vector<std::string>& form : kForms) {
                std::string path =
                    (std::filesystem::temp_directory_path() / "dump_changed_alone.dll").string();
                WriteWithOldTimes(pe, path);
                ChangeHook hook(path, c.change, CutLength(c, pe.bytes.size()));
                RunResult result = RunCommand(With(form, {path}), 100000);
                EXPECT_EQ(result.status, kExitFileChanged) << c.what << " " << FormName(form);
                EXPECT_EQ(result.out, "") << c.what << " " << FormName(form);
                EXPECT_EQ(result.err, ChangedMessage(path)) << c.what << " " << FormName(form);
                std::remove(path.c_str());
            }
        }
    }
}

// Among other files, the changed one is as if it had not been given: the
// others' dumps and framing are exactly those of a run without it, and no
// message of its own (a thunk-row warning, "无效的PE文件!") gets out.
TEST(DumpChangedFile, AmongOthersTheOthersAreDumpedAsIfItWereNotThere) {
    PeBuilder small = SmallImports();
    TempFile first(small.bytes, "dump_changed_first.dll");
    TempFile last(MakePe().bytes, "dump_changed_last.dll");
    for (const PeBuilder& pe : {SmallImports(), LongDump()}) {
        for (const ChangeCase& c : kChanges) {
            for (const std::vector<std::string>& form : {kForms[0], kForms[1]}) {
                std::string path =
                    (std::filesystem::temp_directory_path() / "dump_changed_among.dll").string();
                WriteWithOldTimes(pe, path);
                RunResult without = RunCommand(With(form, {first.path, last.path}), 150000);
                ChangeHook hook(path, c.change, CutLength(c, pe.bytes.size()));
                RunResult with = RunCommand(With(form, {first.path, path, last.path}), 150000);
                std::string what = std::string(c.what) + " " + FormName(form);
                EXPECT_EQ(with.status, kExitFileChanged) << what;
                EXPECT_EQ(with.out, without.out) << what;
                EXPECT_EQ(with.err, without.err + ChangedMessage(path)) << what;
                std::remove(path.c_str());
            }
        }
    }
}

// In JSON Lines the changed file keeps its place: a line that says so, with
// status 75 and nothing of its dump; the others' lines are as without it.
TEST(DumpChangedFile, InJsonLinesItsLineSaysSoAndHoldsNoDump) {
    PeBuilder small = SmallImports();
    TempFile first(small.bytes, "dump_changed_lines_first.dll");
    TempFile last(MakePe().bytes, "dump_changed_lines_last.dll");
    for (const PeBuilder& pe : {SmallImports(), LongDump()}) {
        for (const ChangeCase& c : kChanges) {
            for (const std::vector<std::string>& form : {kForms[0], kForms[2]}) {
                std::string path =
                    (std::filesystem::temp_directory_path() / "dump_changed_lines.dll").string();
                WriteWithOldTimes(pe, path);
                std::vector<std::string> options = With({"--jsonl"}, form);
                RunResult without = RunCommand(With(options, {first.path, last.path}), 150000);
                ChangeHook hook(path, c.change, CutLength(c, pe.bytes.size()));
                RunResult with = RunCommand(With(options, {first.path, path, last.path}), 150000);
                std::string what = std::string(c.what) + " " + FormName(form);
                EXPECT_EQ(with.status, kExitFileChanged) << what;
                size_t firstEnd = without.out.find('\n') + 1;
                std::string changedLine = "{\"file\":\"" + path +
                                          "\",\"error\":\"the file changed while it was being "
                                          "read\",\"status\":75}\n";
                EXPECT_EQ(with.out, without.out.substr(0, firstEnd) + changedLine +
                                        without.out.substr(firstEnd))
                    << what;
                // The first file has nothing to say; the last may ("没有导入符号表!").
                EXPECT_EQ(with.err, ChangedMessage(path) + without.err) << what;
                std::remove(path.c_str());
            }
        }
    }
}

// The same files, left alone, dump as they always do: the hook itself
// changes nothing, and a dump larger than the memory the spool holds comes out
// whole and in order.
TEST(DumpChangedFile, UnchangedFilesDumpAsUsual) {
    for (const PeBuilder& pe : {SmallImports(), LongDump()}) {
        TempFile file(pe.bytes, "dump_unchanged.dll");
        ChangeHook hook(file.path, Change::kNone, 0);
        for (bool json : {false, true}) {
            std::ostringstream direct;
            if (json)
                WriteJsonDump(MakePeImage(ImageOf(pe)), kThunkRowLimit, direct);
            else
                WriteTextDump(MakePeImage(ImageOf(pe)), kThunkRowLimit, direct);
            RunResult result = RunCommand(json ? std::vector<std::string>{"--json", file.path}
                                               : std::vector<std::string>{file.path});
            EXPECT_EQ(result.status, kExitDone);
            EXPECT_EQ(result.err, "");
            EXPECT_EQ(result.out, direct.str());
        }
    }
    std::ostringstream longJson;
    WriteJsonDump(MakePeImage(ImageOf(LongDump())), kThunkRowLimit, longJson);
    EXPECT_GT(longJson.str().size(), kSpoolMemoryBytes) << "the spool must spill over";
}

// A spool keeps what it is given in order, through any number of spills, and
// empties itself on Commit and on Discard alike.
TEST(DumpSpool, HandsOnEverythingInOrderOrNothing) {
    DumpSpool spool = MakeDumpSpool(16);
    ByteTarget held = SpoolTarget(spool);
    std::string expected;
    for (int i = 0; i < 40; ++i) {
        std::string piece = std::to_string(i) + (i % 7 == 0 ? std::string(37, 'x') : "-");
        WriteBytes(held, piece);
        expected += piece;
    }
    EXPECT_FALSE(held.failed);
    EXPECT_GT(spool.spilled, 0u);
    std::ostringstream out;
    ByteTarget outTarget = StreamTarget(out);
    EXPECT_EQ(CommitSpool(spool, outTarget), 0);
    EXPECT_EQ(out.str(), expected);
    EXPECT_EQ(spool.spilled, 0u);

    WriteBytes(held, std::string(100, 'a'));
    DiscardSpool(spool);
    WriteBytes(held, "bc");
    std::ostringstream again;
    ByteTarget againTarget = StreamTarget(again);
    EXPECT_EQ(CommitSpool(spool, againTarget), 0);
    EXPECT_EQ(again.str(), "bc");
    CloseDumpSpool(spool);
}

// Written to a file descriptor, the part that went to the temporary file goes
// out with the part held in memory; the result is the same bytes in the same
// order.
TEST(DumpSpool, ToAFileDescriptorTheKernelCopiesTheSpilledPart) {
    std::string path = (std::filesystem::temp_directory_path() / "dump_spool_to_fd.txt").string();
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    DumpSpool spool = MakeDumpSpool(100);
    ByteTarget held = SpoolTarget(spool);
    std::string expected;
    for (int i = 0; i < 3000; ++i) {
        std::string piece = std::to_string(i) + (i % 100 == 0 ? std::string(250, 'y') : ",");
        WriteBytes(held, piece);
        expected += piece;
    }
    ASSERT_GT(spool.spilled, 0u);
    ASSERT_GT(spool.held, 0u);
    ByteTarget out = DescriptorTarget(fd);
    WriteBytes(out, "before;");
    EXPECT_EQ(CommitSpool(spool, out), 0);
    WriteBytes(out, ";after");
    EXPECT_FALSE(out.failed);
    CloseDumpSpool(spool);
    close(fd);
    std::ifstream in(path, std::ios::binary);
    std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, "before;" + expected + ";after");
    std::remove(path.c_str());
}

// Without a folder for its temporary file, a dump too long for memory cannot
// be held back: it is left out, the message says why, and the status is that
// of output that cannot be written. Shorter dumps are unaffected.
TEST(DumpSpool, NoRoomForTheTemporaryFileFailsThatFileAlone) {
    const char* before = std::getenv("TMPDIR");
    std::string saved = before ? before : "";
    TempFile big(LongDump().bytes, "dump_spool_no_room.dll");
    TempFile small(SmallImports().bytes, "dump_spool_small.dll");
    RunResult smallAlone = RunCommand({"--json", small.path, small.path});
    setenv("TMPDIR", "/nonexistent/marrowby", 1);
    RunResult result = RunCommand({"--json", small.path, big.path, small.path});
    if (before)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
    EXPECT_EQ(result.status, kExitWriteFailed);
    EXPECT_EQ(result.out, smallAlone.out);
    EXPECT_EQ(result.err, "marrowby-dump: " + big.path +
                              ": its dump could not be held back in a temporary file: " +
                              std::strerror(ENOENT) + "\n");
}
#endif

}  // namespace
