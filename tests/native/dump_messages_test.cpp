// marrowby-dump as a command-line user meets it: what bad usage says, why a
// file could not be loaded, JSON Lines (--jsonl), names in a chosen code page
// (--codepage) and, on Windows, wildcards the program expands itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "dump_command.h"
#include "dump_output.h"
#include "native/dump_runner.h"
#include "support/export_fixture.h"
#include "support/import_fixture.h"
#include "support/pe_builder.h"
#include "views/ansi_text.h"

#ifdef _WIN32
#include <windows.h>

#include "wildcards.h"
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using Json = nlohmann::ordered_json;

// The second line of each usage error. Tests compare the whole of standard error, so the newline
// at the end counts.
const std::string kTryHelp = "Try 'marrowby-dump --help' for more information.\n";

// Only makes the name and creates nothing, so tests also use it for files that must not exist.
std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

// Two module rows, counted from 0: KERNEL32.dll is row 0 and USER32.dll row 1. Tests rely on that:
// --module 1 is the last row there is and --module 2 the first that is not.
PeBuilder WithImports() {
    return MakeImportPe({{"KERNEL32.dll", {ByName(1, "ExitProcess"), ByOrdinal(9)}},
                         {"USER32.dll", {ByName(2, "MessageBoxW")}}});
}

// A DLL whose module name and first function name are the bytes given.
PeBuilder NamedDll(const std::string& moduleName, const std::string& function) {
    // Starts from the fixture's table and changes just the two names; the bytes go in as they are,
    // with no conversion, so they may be in any code page.
    ExportTableSpec spec = ThreeNamedFunctions();
    spec.moduleName = moduleName;
    spec.names[0] = function;
    return MakeExportImage(spec).pe;
}

struct UsageCase {
    // Arguments as typed after the program's name; an empty list is a call with none.
    std::vector<std::string> args;
    std::string problem;  // the first line, after "marrowby-dump: "
};

TEST(DumpUsage, EachProblemIsNamedOnOneLineFollowedByWhereToLook) {
    TempFile pe(WithImports().bytes, "dump_usage.dll");
    // Where a row names a file it is a good one, so nothing but the usage can make the run fail.
    // In the second row "1" is taken as the value of --module, which leaves no file. "--json=yes"
    // is refused whole, since --json takes no value, whereas "--codepage=" has a value that is
    // empty and is reported as ''. The largest row number, 4294967295, is the largest 32-bit one.
    const UsageCase cases[] = {
        {{}, "missing file operand"},
        {{"--jsonl", "--module", "1"}, "missing file operand"},
        {{"--bogus", pe.path}, "unrecognized option '--bogus'"},
        {{"--json=yes", pe.path}, "unrecognized option '--json=yes'"},
        {{"-x", pe.path}, "invalid option -- 'x'"},
        {{pe.path, "--codepage"}, "option '--codepage' requires an argument"},
        {{"--codepage", "gbk", pe.path}, "unknown code page 'gbk'"},
        {{"--codepage", "12345", pe.path}, "unknown code page '12345'"},
        {{"--codepage=0", pe.path}, "unknown code page '0'"},
        {{"--codepage=", pe.path}, "unknown code page ''"},
        {{"--codepage", "1200", pe.path}, "unknown code page '1200'"},  // UTF-16: not ASCII
        {{"--codepage", "936", "--codepage", "950", pe.path}, "option '--codepage' given twice"},
        {{"--module=x", pe.path}, "invalid module row 'x' (a row number from 0 to 4294967295)"},
        {{"--json", "--jsonl", pe.path}, "options '--json' and '--jsonl' cannot be used together"},
    };
    for (const UsageCase& c : cases) {
        RunResult result = RunCommand(c.args);
        std::string what = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(result.status, kExitUsage) << what;
        // The good file must not be dumped before the problem is found, so standard output has to
        // stay empty.
        EXPECT_EQ(result.out, "") << what;
        // Compares all of standard error, so a second complaint about the same call would fail
        // too.
        EXPECT_EQ(result.err, "marrowby-dump: " + c.problem + "\n" + kTryHelp) << what;
    }
}

TEST(DumpUsage, OptionValuesMayFollowAnEqualsSign) {
    TempFile pe(WithImports().bytes, "dump_usage_equals.dll");
    // Both spellings must select the same row; the outputs are compared with each other, so this
    // does not depend on the dump's layout.
    EXPECT_EQ(RunCommand({"--module=1", pe.path}).out, RunCommand({"--module", "1", pe.path}).out);
    RunResult withCodePage = RunCommand({"--codepage=1252", pe.path});
    EXPECT_EQ(withCodePage.status, kExitDone);
    EXPECT_EQ(withCodePage.out, RunCommand({pe.path}).out);  // ASCII names read alike
    // After "--" a word that looks like an option is a file's name.
    RunResult named = RunCommand({"--", "--bogus"});
    // A load failure rather than a usage error shows that the word was taken as a name. The
    // message also gives it without quotes, as it does for names, while an option in a usage
    // message is quoted.
    EXPECT_EQ(named.status, kExitLoadFailed);
    EXPECT_EQ(named.err,
              "marrowby-dump: --bogus: cannot load the file (No such file or directory)\n");
}

// The same message for a file alone and among others: only the order of
// the messages tells them apart.
TEST(DumpLoadFailure, TheReasonIsTheSameAloneAndAmongOtherFiles) {
    TempFile pe(WithImports().bytes, "dump_reason_good.dll");
    TempFile empty({}, "dump_reason_empty.dll");
    // Begins with the letters MZ but is only four bytes long, far too short for the headers of a
    // PE file. It loads without trouble, so it gets the status for "not a PE file" and no reason
    // in brackets.
    TempFile notPe({'M', 'Z', 0, 0}, "dump_reason_mz.dll");
    std::string missing = TempPath("dump_reason_missing.dll");
    std::string folder = std::filesystem::temp_directory_path().string();
    // A file's name used as a folder: no such file inside it.
    std::string underAFile = pe.path + "/x.dll";
    struct Case {
        std::string path;
        int status;
        std::string message;
    };
    // Each row gives the status and the text after the file's name. The last two are left out on
    // Windows, which has no /dev/null and reports a path through a file differently.
    const Case cases[] = {
        {missing, kExitLoadFailed, "cannot load the file (No such file or directory)"},
        {folder, kExitLoadFailed, "cannot load the file (Is a directory)"},
        {empty.path, kExitLoadFailed, "cannot load the file (empty file)"},
        {notPe.path, kExitNotPe, "not a PE file"},
#ifndef _WIN32
        {underAFile, kExitLoadFailed, "cannot load the file (Not a directory)"},
        {"/dev/null", kExitLoadFailed, "cannot load the file (empty file)"},
#endif
    };
    for (const Case& c : cases) {
        std::string line = "marrowby-dump: " + c.path + ": " + c.message + "\n";
        RunResult alone = RunCommand({c.path});
        EXPECT_EQ(alone.status, c.status) << c.path;
        EXPECT_EQ(alone.err, line) << c.path;
        // The bad file stands between two good ones, so the run must go on after the failure and
        // still end with its status, although the last file succeeded.
        RunResult among = RunCommand({pe.path, c.path, pe.path});
        EXPECT_EQ(among.status, c.status) << c.path;
        EXPECT_EQ(among.err, line) << c.path;
        // The failed file leaves no trace in the dump: the output is byte for byte that of the two
        // good files by themselves.
        EXPECT_EQ(among.out, RunCommand({pe.path, pe.path}).out) << c.path;
    }
}

#ifndef _WIN32
TEST(DumpLoadFailure, AFileThatCannotBeReadSaysPermissionDenied) {
    // Root may read a file whatever its permission bits say, so the failure this test needs would
    // not happen.
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    TempFile locked(WithImports().bytes, "dump_reason_locked.dll");
    // The content is a good PE file, so taking away all permissions is the only cause of failure.
    // ASSERT, because without it the rest would test an ordinary dump.
    ASSERT_EQ(chmod(locked.path.c_str(), 0), 0);
    RunResult result = RunCommand({locked.path});
    EXPECT_EQ(result.status, kExitLoadFailed);
    EXPECT_EQ(result.err,
              "marrowby-dump: " + locked.path + ": cannot load the file (Permission denied)\n");
}
#endif

// ---- --jsonl ----------------------------------------------------------------

std::vector<std::string> SplitLines(const std::string& text) {
    // getline drops the newline and accepts a last line without one, so "a" and "a\n" both give
    // one line. A test that cares about the final newline has to check it separately. An empty
    // text gives no lines.
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(DumpJsonLines, OneLinePerFileInOrderWithEveryFailure) {
    PeBuilder image = WithImports();
    TempFile pe(image.bytes, "dump_lines_good.dll");
    TempFile noImports(MakePe().bytes, "dump_lines_no_imports.dll");
    TempFile text({'h', 'i'}, "dump_lines_text.txt");
    TempFile empty({}, "dump_lines_empty.dll");
    std::string missing = TempPath("dump_lines_missing.dll");
    // The good file comes first and again last, after all the failures, to show that a failure
    // neither stops the run nor changes later lines. The order here is the order of `expected`
    // below.
    std::vector<std::string> files = {pe.path,    missing,        text.path,
                                      empty.path, noImports.path, pe.path};

    std::vector<std::string> args = {"--jsonl"};
    args.insert(args.end(), files.begin(), files.end());
    RunResult lines = RunCommand(args);
    EXPECT_EQ(lines.status, kExitLoadFailed);  // the first failure's, as in the other forms
    std::vector<std::string> textArgs(files.begin(), files.end());
    // The second run leaves out --jsonl but takes the same files in the same order.
    EXPECT_EQ(lines.err, RunCommand(textArgs).err);  // the same messages
    // ASSERT, because back() on an empty string is undefined.
    ASSERT_FALSE(lines.out.empty());
    EXPECT_EQ(lines.out.back(), '\n');
    std::vector<std::string> split = SplitLines(lines.out);
    // ASSERT, because the loop below reads split[i] for each file.
    ASSERT_EQ(split.size(), files.size());

    // A dumped file's line holds what --json writes for it among others.
    std::vector<std::string> jsonArgs = {"--json", pe.path, noImports.path};
    // With two files --json writes an array, so dumps[0] is the file with imports and dumps[1] the
    // one without.
    Json dumps = Json::parse(RunCommand(jsonArgs).out);
    // One entry for each file in order. The "error" texts are the same fixed ones whatever
    // language the messages are in, and "reason" is there only when the file could not be loaded,
    // not when it is no PE file. Dumped files have no status yet; the loop adds it.
    const Json expected[] = {
        dumps[0],
        {{"file", missing},
         {"error", "载入文件失败!"},
         {"reason", "No such file or directory"},
         {"status", 1}},
        {{"file", text.path}, {"error", "无效的PE文件!"}, {"status", 2}},
        {{"file", empty.path}, {"error", "载入文件失败!"}, {"reason", "empty file"}, {"status", 1}},
        dumps[1],
        dumps[0],
    };
    for (size_t i = 0; i < files.size(); ++i) {
        Json line = Json::parse(split[i]);
        Json want = expected[i];
        // The failures above carry their status already. This Json type keeps members in the order
        // they were added, so a status added now comes last.
        if (!want.contains("status")) want["status"] = 0;  // last, after the dump's members
        EXPECT_EQ(line, want) << i;
        EXPECT_EQ(line.dump(), want.dump()) << i;  // the members' order too
    }
}

TEST(DumpJsonLines, OneModuleAndItsFailuresAreLinesToo) {
    TempFile pe(WithImports().bytes, "dump_lines_module.dll");
    TempFile noImports(MakePe().bytes, "dump_lines_module_none.dll");
    // The "--" between the files ends the options without being a file itself, so three files give
    // three lines.
    RunResult result =
        RunCommand({"--jsonl", "--module", "1", pe.path, noImports.path, "--", pe.path});
    // The first and third files have row 1; the status comes from the second, which has no import
    // table.
    EXPECT_EQ(result.status, kExitNoModuleRow);
    std::vector<std::string> split = SplitLines(result.out);
    ASSERT_EQ(split.size(), 3u);
    // Naming the file twice makes --json write an array, whose first element is the object wanted
    // here.
    Json module = Json::parse(RunCommand({"--json", "--module", "1", pe.path, pe.path}).out)[0];
    module["status"] = 0;
    EXPECT_EQ(Json::parse(split[0]).dump(), module.dump());
    // The extra brackets round the Json value keep its commas from being read as separate
    // arguments of the macro.
    EXPECT_EQ(Json::parse(split[1]), (Json{{"file", noImports.path},
                                           {"error", "没有导入符号表!"},
                                           {"status", kExitNoModuleRow}}));
    // The fixture has rows 0 and 1, so 2 is the first number past the end: a row number equal to
    // the count is refused.
    RunResult pastTheEnd = RunCommand({"--jsonl", "--module", "2", pe.path});
    // The whole output is parsed as one value, which would fail if a second line followed.
    EXPECT_EQ(Json::parse(pastTheEnd.out),
              (Json{{"file", pe.path},
                    {"error", "no module row 2: the import table has 2 module rows"},
                    {"status", kExitNoModuleRow}}));
    EXPECT_EQ(pastTheEnd.err, "marrowby-dump: " + pe.path +
                                  ": no module row 2: the import table has 2 module rows\n");
}

TEST(DumpJsonLines, ALoneFileThatFailsStillGivesItsLine) {
    std::istringstream nothing("");
    // "-" reads from the stream handed in, here an empty one. The row limit is passed only because
    // the stream comes after it in the parameter list.
    RunResult input = RunCommand({"--jsonl", "-"}, kThunkRowLimit, &nothing);
    EXPECT_EQ(input.status, kExitLoadFailed);
    // Compared as text rather than parsed, which fixes the order of the members, the lack of
    // spaces, Chinese written as itself and not as escapes, and the final newline.
    EXPECT_EQ(
        input.out,
        "{\"file\":\"-\",\"error\":\"载入文件失败!\",\"reason\":\"empty file\",\"status\":1}\n");
    EXPECT_EQ(input.err, "marrowby-dump: -: cannot load the file (empty file)\n");
}

// What reached the output each time it was flushed.
struct FlushLog {
    // Grows with each write and is never cleared, so each entry of atFlush is everything written
    // up to that flush, not just what was new.
    std::string written;
    std::vector<std::string> atFlush;
};

// Has the shape of ByteTarget's write callback; `to` is the FlushLog set beside it. The count is
// used because the bytes need not end in a zero. Returning true reports success.
bool LogWrite(void* to, const char* bytes, size_t count) {
    static_cast<FlushLog*>(to)->written.append(bytes, count);
    return true;
}

bool LogFlush(void* to) {
    FlushLog& log = *static_cast<FlushLog*>(to);
    log.atFlush.push_back(log.written);
    return true;
}

TEST(DumpJsonLines, EachLineIsHandedOnAsSoonAsItsFileIsDone) {
    TempFile pe(WithImports().bytes, "dump_lines_flush.dll");
    std::string missing = TempPath("dump_lines_flush_missing.dll");
    FlushLog log;
    // Built by hand instead of with StreamTarget, so that the flushes can be seen. `out.to` points
    // at a local log, which has to outlive the run.
    ByteTarget out;
    out.write = LogWrite;
    out.flush = LogFlush;
    out.to = &log;
    std::ostringstream errText;
    ByteTarget err = StreamTarget(errText);
    std::vector<PathString> args;
    // The first element is written as a std::string so that all elements of the list have one
    // type, as a range over a braced list requires.
    for (const std::string& arg : {std::string("--jsonl"), pe.path, missing, pe.path})
        args.emplace_back(arg.begin(), arg.end());
    EXPECT_EQ(RunDump(args, out, err, kThunkRowLimit, nullptr), kExitLoadFailed);
    // One flush for each of the three files, the missing one included. ASSERT, because the loop
    // reads the three entries.
    ASSERT_EQ(log.atFlush.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // After file i there are i + 1 complete lines: the first flush holds one, the last three.
        // A program reading through a pipe thus gets each record whole and without waiting for the
        // next file.
        EXPECT_EQ(SplitLines(log.atFlush[i]).size(), i + 1) << i;
        EXPECT_EQ(log.atFlush[i].back(), '\n') << i;
    }
    // Nothing may be written after the last flush, or it would be held back.
    EXPECT_EQ(log.atFlush.back(), log.written);

    // The other forms are written as before, with no flush of their own.
    FlushLog plain;
    out.to = &plain;
    // Built from characters so that it compiles whether PathString holds narrow or wide ones.
    // Replacing --jsonl in place leaves the files as they were.
    args[0] = PathString(1, '-') + PathString(1, '-');  // "--": options end, same files
    RunDump(args, out, err, kThunkRowLimit, nullptr);
    EXPECT_TRUE(plain.atFlush.empty());
}

// ---- --codepage -------------------------------------------------------------

struct CodePageCase {
    // Text and not a number, because it is passed as the option's value.
    const char* codePage;
    std::string module;    // the module's name, in that code page
    std::string function;  // the first function's name, in that code page
    // The same two names in UTF-8, the form in which the dump writes them whatever code page they
    // were read in.
    std::string moduleUtf8, functionUtf8;
};

// 中文 is D6 D0 CE C4 in code page 936 but A4 A4 A4 E5 in 950, so reading one as the other cannot
// give the expected name. 65001 is UTF-8 itself, where the names come out as they went in. In a
// new row take care that no hex digit follows a \x escape directly, as the escape would swallow
// it.
const CodePageCase kCodePageCases[] = {
    {"936", "\xD6\xD0\xCE\xC4.dll", "\xD6\xD0\xCE\xC4\xBA\xAF\xCA\xFD", "中文.dll", "中文函数"},
    {"950", "\xA4\xA4\xA4\xE5.dll", "\xA4\xA4\xA4\xE5\xA8\xE7\xBC\xC6", "中文.dll", "中文函數"},
    {"932", "\x93\xFA\x96\x7B.dll", "\x8A\xD6\x90\x94", "日本.dll", "関数"},
    {"949", "\xC7\xD1\xB1\xB9.dll", "\xC7\xD4\xBC\xF6", "한국.dll", "함수"},
    {"1251", "\xCC\xEE\xE4.dll", "\xD4\xF3\xED\xEA", "Мод.dll", "Функ"},
    {"1252", "Caf\xE9.dll", "\xC9t\xE9", "Café.dll", "Été"},
    {"65001", "中文.dll", "中文函数", "中文.dll", "中文函数"},
};

// The length is checked before the subtraction, which would otherwise wrap round for a line
// shorter than the ending.
bool HasLineEnding(const std::string& text, const std::string& end) {
    for (const std::string& line : SplitLines(text))
        if (line.size() >= end.size() &&
            line.compare(line.size() - end.size(), end.size(), end) == 0)
            return true;
    return false;
}

TEST(DumpCodePage, NamesAreReadInTheCodePageGivenWhateverTheLocale) {
    for (const CodePageCase& c : kCodePageCases) {
        PeBuilder dll = NamedDll(c.module, c.function);
        TempFile file(dll.bytes, "dump_code_page.dll");
        RunResult text = RunCommand({"--codepage", c.codePage, file.path});
        EXPECT_EQ(text.status, kExitDone) << c.codePage;
        EXPECT_EQ(text.err, "") << c.codePage;
        // The tab in front ties the match to the start of the column, so a name with stray
        // characters before it does not pass.
        EXPECT_TRUE(HasLineEnding(text.out, "\t" + c.moduleUtf8)) << c.codePage << "\n" << text.out;
        EXPECT_TRUE(HasLineEnding(text.out, "\t" + c.functionUtf8)) << c.codePage;
        RunResult json = RunCommand({"--json", "--codepage", c.codePage, file.path});
        Json dump = Json::parse(json.out);
        EXPECT_EQ(dump["exports"]["header"]["ModuleName"], c.moduleUtf8) << c.codePage;
        // The name table is sorted: the first function is found by its RVA.
        bool found = false;
        // A function's name is the third element of its row.
        for (const Json& row : dump["exports"]["functions"]) found |= row[2] == c.functionUtf8;
        EXPECT_TRUE(found) << c.codePage;
    }
}

// Without --codepage the names are read as they always were, also right
// after a run that gave one: the choice lasts for its own run only.
TEST(DumpCodePage, WithoutItNothingChanges) {
    PeBuilder dll = NamedDll("\xD6\xD0\xCE\xC4.dll", "\xD6\xD0\xCE\xC4\xBA\xAF\xCA\xFD");
    TempFile file(dll.bytes, "dump_code_page_none.dll");
    std::ostringstream direct;
    // Made by calling the writer directly, past the command line, so the first comparison shows
    // that the command adds nothing when no code page is given.
    WriteTextDump(MakePeImage(ImageOf(dll)), kThunkRowLimit, direct);
    RunResult before = RunCommand({file.path});
    EXPECT_EQ(before.out, direct.str());
    RunResult chosen = RunCommand({"--codepage", "936", file.path});
    // Shows that 936 really changes the output for this file. Otherwise the last comparison would
    // hold even if the choice had leaked into the next run.
    EXPECT_NE(chosen.out, before.out);
    RunResult after = RunCommand({file.path});
    EXPECT_EQ(after.out, before.out);
}

TEST(DumpCodePage, TheListedCodePagesAgreeWithAsciiAndAreKnownHere) {
    std::vector<uint32_t> codePages = {437,  874,  932,  936,  949,  950,  1250, 1251,
                                       1252, 1253, 1254, 1255, 1256, 1257, 1258, 65001};
#ifndef _WIN32
    codePages.push_back(54936);  // GB18030: Wine has no converter for it, Windows has
#endif
    for (uint32_t codePage : codePages) {
        ASSERT_NE(CodePageCharset(codePage), nullptr) << codePage;
        // Sets the code page that AnsiToUtf16 reads by, so the conversion below is done in the
        // page of this pass.
        EXPECT_TRUE(SetAnsiCodePage(codePage)) << codePage;
        // An array of bytes without a closing zero, so `sizeof ascii` is exactly the 12 letters of
        // the name.
        const uint8_t ascii[] = {'K', 'e', 'r', 'n', 'e', 'l', '3', '2', '.', 'd', 'l', 'l'};
        EXPECT_EQ(AnsiToUtf16(ascii, sizeof ascii), u"Kernel32.dll") << codePage;
    }
    // 0 ends the choice made in the loop, so that later tests do not read names in the last page
    // of the list.
    EXPECT_TRUE(SetAnsiCodePage(0));
    // Numbers that must be refused even though some are real code pages: 1200 and 1201 are UTF-16
    // and 12000 is UTF-32, which use more than one byte for an ASCII letter, and 37 is EBCDIC,
    // which gives letters other values.
    for (uint32_t codePage : {0u, 1u, 1200u, 1201u, 12000u, 65000u, 37u})
        EXPECT_EQ(CodePageCharset(codePage), nullptr) << codePage;
}

// ---- Wildcards --------------------------------------------------------------

#ifdef _WIN32
TEST(DumpWildcards, MatchesAreFilesInNameOrderWithTheFolderAsGiven) {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "dump_wildcards";
    // Clears what an earlier run that stopped halfway may have left, as any extra file would
    // change the matches.
    std::filesystem::remove_all(folder);
    // Makes the test folder and, inside it, a folder whose name fits *.dll. It must not show up
    // among the matches, which are files only.
    std::filesystem::create_directories(folder / "sub.dll");
    // Made out of name order, so that the folder's own order cannot pass.
    for (const char* name :
         {"b.dll", "C.dll", "hidden.dll", "system.dll", "a.dll", "ab.dll", "notes.txt"})
        WriteTempBytes({'M', 'Z'}, "dump_wildcards/" + std::string(name));
    // Hidden and system files fit *.dll too, but are expected to be left out. ASSERT, because
    // without the attribute they would be ordinary matches.
    ASSERT_TRUE(
        SetFileAttributesW((folder / "hidden.dll").wstring().c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(
        SetFileAttributesW((folder / "system.dll").wstring().c_str(), FILE_ATTRIBUTE_SYSTEM));
    // The two separators show that the folder part is handed back as typed and not rewritten.
    std::wstring slash = folder.wstring() + L"/";
    std::wstring backslash = folder.wstring() + L"\\";
    // "?" stands for one character, so ?.dll finds a, b and C but not ab.dll. "-" and notes.txt
    // hold no wildcard and pass through, *.none matches nothing and stays as typed, and a wildcard
    // in the folder part is not expanded.
    std::vector<std::wstring> expanded =
        ExpandWildcards({slash + L"*.dll", L"-", backslash + L"?.dll", slash + L"*.none",
                         slash + L"notes.txt", backslash + L"*\\x.dll"});
    // Matches take the place of their pattern, so the order of the arguments is kept. Within one
    // pattern C.dll comes after b.dll, which shows that case is ignored; by character code the
    // capital would come first.
    std::vector<std::wstring> expected = {
        slash + L"a.dll",
        slash + L"ab.dll",
        slash + L"b.dll",
        slash + L"C.dll",
        L"-",
        backslash + L"a.dll",
        backslash + L"b.dll",
        backslash + L"C.dll",
        slash + L"*.none",
        slash + L"notes.txt",
        backslash + L"*\\x.dll",
    };
    EXPECT_EQ(expanded, expected);
    std::filesystem::remove_all(folder);
}

TEST(DumpWildcards, APatternThatMatchesNothingFailsLikeAMissingFile) {
    std::string pattern = TempPath("dump_wildcards_none_*.dll");
    TempFile pe(WithImports().bytes, "dump_wildcards_one.dll");
    // The first pattern fits no file, while "on?" fits the file just made, whose name ends in
    // "one.dll".
    RunResult result = RunCommand({"--jsonl", pattern, TempPath("dump_wildcards_on?.dll")});
    EXPECT_EQ(result.status, kExitLoadFailed);
    // The unmatched pattern is named as typed and gives the only message.
    EXPECT_EQ(result.err,
              "marrowby-dump: " + pattern + ": cannot load the file (No such file or directory)\n");
    std::vector<std::string> split = SplitLines(result.out);
    ASSERT_EQ(split.size(), 2u);
    EXPECT_EQ(Json::parse(split[0])["file"], pattern);
    // The record names the file that was found, not the pattern that found it.
    EXPECT_EQ(Json::parse(split[1])["file"], pe.path);
    EXPECT_EQ(Json::parse(split[1])["status"], 0);
}
#endif

}  // namespace
