// The real marrowby-dump.exe writing to a console: the test makes a console of
// its own (under Wine conhost, which needs the X display the Windows tests
// run on), sets its output code page, runs the program on it and reads the
// screen back. Chinese must read right whatever the code page, which the
// program leaves as it was; a file beside the console still gets UTF-8 bytes.
// The messages speak the user's display language: CTest runs this program
// once as an English user and once as a Chinese one (Wine takes the display
// language from the locale, LANG=zh_CN.UTF-8), where
// MARROWBY_CONSOLE_LANGUAGE=zh asks that the language be Chinese. And what
// the guide tells a reader of piped or saved UTF-8 output in cmd.exe
// (chcp 65001 first) is tried on the console as a reader would.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "support/import_fixture.h"
#include "support/pe_builder.h"

namespace {

std::wstring WidePathOf(const std::string& path) {
    return std::wstring(path.begin(), path.end());
}

// marrowby-dump.exe of the same build: app/marrowby-dump/ beside tests/.
std::wstring DumpProgram() {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring folder(self);
    folder.resize(folder.find_last_of(L'\\') + 1);
    return folder + L"..\\app\\marrowby-dump\\marrowby-dump.exe";
}

// What a run left on the console's screen, row by row with trailing blanks
// cut, and how it ended.
struct ConsoleRun {
    bool consoleMade = false;
    DWORD exitCode = 0;
    UINT codePageAfter = 0;
    std::wstring screen;
};

// Runs `program` with `arguments` on a new console whose code page (output
// and input, as chcp sets them) is `codePage`; its standard output goes to
// `outputFile` instead when one is given.
ConsoleRun RunProgramOnConsole(UINT codePage, const std::wstring& program,
                               const std::wstring& arguments, const std::wstring& outputFile) {
    ConsoleRun run;
    HANDLE savedOut = GetStdHandle(STD_OUTPUT_HANDLE);
    HANDLE savedErr = GetStdHandle(STD_ERROR_HANDLE);
    HANDLE savedIn = GetStdHandle(STD_INPUT_HANDLE);
    FreeConsole();
    if (!AllocConsole()) return run;
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, share, &inherited,
                                OPEN_EXISTING, 0, nullptr);
    // Without an X display Wine's AllocConsole succeeds, yet no console host
    // runs: the screen answers no console call.
    DWORD mode = 0;
    run.consoleMade = GetConsoleMode(screen, &mode) != 0;
    if (!run.consoleMade) {
        CloseHandle(screen);
        FreeConsole();
        return run;
    }
    EXPECT_TRUE(SetConsoleOutputCP(codePage));
    EXPECT_TRUE(SetConsoleCP(codePage));
    HANDLE keys = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, share, &inherited,
                              OPEN_EXISTING, 0, nullptr);
    // Rows enough that nothing scrolls away.
    SetConsoleScreenBufferSize(screen, COORD{160, 2000});
    HANDLE output = screen;
    if (!outputFile.empty())
        output = CreateFileW(outputFile.c_str(), GENERIC_WRITE, share, &inherited, CREATE_ALWAYS, 0,
                             nullptr);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = keys;
    startup.hStdOutput = output;
    startup.hStdError = screen;
    PROCESS_INFORMATION process = {};
    std::wstring commandLine = L"\"" + program + L"\" " + arguments;
    if (CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                       nullptr, &startup, &process)) {
        WaitForSingleObject(process.hProcess, 60000);
        GetExitCodeProcess(process.hProcess, &run.exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    } else {
        ADD_FAILURE() << "cannot start " << std::string(program.begin(), program.end())
                      << ": error " << GetLastError();
    }
    run.codePageAfter = GetConsoleOutputCP();
    CONSOLE_SCREEN_BUFFER_INFO info = {};
    GetConsoleScreenBufferInfo(screen, &info);
    for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
        std::wstring row(info.dwSize.X, L' ');
        DWORD read = 0;
        ReadConsoleOutputCharacterW(screen, row.data(), info.dwSize.X, COORD{0, y}, &read);
        row.resize(read);
        row.erase(row.find_last_not_of(L' ') + 1);
        run.screen += row + L'\n';
    }
    if (output != screen) CloseHandle(output);
    CloseHandle(screen);
    CloseHandle(keys);
    FreeConsole();
    SetStdHandle(STD_OUTPUT_HANDLE, savedOut);
    SetStdHandle(STD_ERROR_HANDLE, savedErr);
    SetStdHandle(STD_INPUT_HANDLE, savedIn);
    return run;
}

// marrowby-dump.exe with `arguments` on such a console.
ConsoleRun RunOnConsole(UINT codePage, const std::wstring& arguments,
                        const std::wstring& outputFile = L"") {
    return RunProgramOnConsole(codePage, DumpProgram(), arguments, outputFile);
}

// A command line typed into cmd.exe on such a console.
ConsoleRun RunInCmd(UINT codePage, const std::wstring& command) {
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    return RunProgramOnConsole(codePage, std::wstring(system) + L"\\cmd.exe",
                               L"/c \"" + command + L"\"", L"");
}

bool ChineseUser() {
    return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_CHINESE;
}

// Whether the run must be a Chinese user's: CTest's second run of this
// program says so, and then a display language that is not Chinese (a
// machine without the zh_CN.UTF-8 locale) is a failure, not a skip.
bool ChineseAskedFor() {
    const char* asked = std::getenv("MARROWBY_CONSOLE_LANGUAGE");
    return asked != nullptr && std::string(asked) == "zh";
}

// The start of the message about a file that cannot be found, in the
// user's language.
std::wstring MissingFileMessage(const std::wstring& path) {
    return L"marrowby-dump: " + path +
           (ChineseUser() ? L": 载入文件失败! ("
                          : L": cannot load the file (No such file or directory)");
}

// The screen's rows that hold an English word: Latin letters outside the
// file's name, the program's name, an option, a value in quotes and the
// names the messages keep in every language.
std::vector<std::wstring> RowsWithEnglish(const std::wstring& screen, const std::wstring& path) {
    static const std::set<std::wstring> kKept = {
        L"marrowby", L"dump", L"Marrowby", L"PE",   L"JSON",    L"Lines",
        L"UTF",      L"FILE", L"ROW",      L"N",    L"Windows", L"ANSI",
        L"GiB",      L"file", L"status",   L"code", L"detail",  L"notes"};
    std::vector<std::wstring> rows;
    size_t start = 0;
    while (start < screen.size()) {
        size_t end = screen.find(L'\n', start);
        std::wstring row = screen.substr(start, end - start);
        start = end == std::wstring::npos ? screen.size() : end + 1;
        std::wstring rest = row;
        for (size_t at; !path.empty() && (at = rest.find(path)) != std::wstring::npos;)
            rest.erase(at, path.size());
        auto letter = [](wchar_t c) {
            return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'_';
        };
        bool english = false;
        for (size_t at = 0; at < rest.size();) {
            if (rest[at] == L'\'' || rest[at] == L'“') {  // a value or a name, quoted
                size_t close = rest.find(rest[at] == L'\'' ? L'\'' : L'”', at + 1);
                at = close == std::wstring::npos ? rest.size() : close + 1;
            } else if (!letter(rest[at])) {
                ++at;
            } else {
                size_t wordEnd = at;
                while (wordEnd < rest.size() && letter(rest[wordEnd])) ++wordEnd;
                bool option = at > 0 && rest[at - 1] == L'-';
                english = english || (!option && !kKept.count(rest.substr(at, wordEnd - at)));
                at = wordEnd;
            }
        }
        if (english) rows.push_back(row);
    }
    return rows;
}

std::string Utf8(const std::wstring& text) {
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                   0, nullptr, nullptr);
    std::string bytes(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
    return bytes;
}

// A small DLL with one imported module, built byte by byte.
std::wstring WriteImportingDll(const std::string& name) {
    PeBuilder pe = MakeImportPe({{"KERNEL32.dll", {ByName(0x15, "ExitProcess")}}});
    return WidePathOf(WriteTempFile(pe, name));
}

const char kNoConsole[] = "no console could be made (under Wine, conhost needs an X display)";

class DumpOnConsole : public ::testing::TestWithParam<UINT> {};

TEST_P(DumpOnConsole, TheLoadFailureReadsInTheUsersLanguage) {
    if (ChineseAskedFor()) {
        ASSERT_TRUE(ChineseUser()) << "the display language is not Chinese";
    }
    std::wstring missing = WidePathOf(WriteTempFile(PeBuilder{}, "console_gone.dll"));
    DeleteFileW(missing.c_str());
    ConsoleRun run = RunOnConsole(GetParam(), L"\"" + missing + L"\"");
    ASSERT_TRUE(run.consoleMade) << kNoConsole;
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_NE(run.screen.find(MissingFileMessage(missing)), std::wstring::npos) << Utf8(run.screen);
    EXPECT_EQ(run.screen.find(L'\xFFFD'), std::wstring::npos) << Utf8(run.screen);
    EXPECT_EQ(run.codePageAfter, GetParam());
}

TEST_P(DumpOnConsole, TheWindowHeadingsReadInChinese) {
    std::wstring dll = WriteImportingDll("console_imports.dll");
    ConsoleRun run = RunOnConsole(GetParam(), L"\"" + dll + L"\"");
    ASSERT_TRUE(run.consoleMade) << kNoConsole;
    EXPECT_EQ(run.exitCode, 0u);
    for (const wchar_t* heading :
         {L"[段表]\n", L"[导入符号表]\n", L"[导入符号表 #0] KERNEL32.dll\n"})
        EXPECT_NE(run.screen.find(heading), std::wstring::npos) << Utf8(run.screen);
    EXPECT_EQ(run.screen.find(L'\xFFFD'), std::wstring::npos) << Utf8(run.screen);
}

INSTANTIATE_TEST_SUITE_P(CodePages, DumpOnConsole, ::testing::Values(936u, 437u, 65001u),
                         [](const ::testing::TestParamInfo<UINT>& info) {
                             return "CodePage" + std::to_string(info.param);
                         });

// Standard output to a file while standard error is the console: the file
// gets the --jsonl line in UTF-8, the console the message in characters.
TEST(DumpBesideConsole, AFileGetsUtf8WhileTheConsoleGetsCharacters) {
    std::wstring missing = WidePathOf(WriteTempFile(PeBuilder{}, "console_gone_too.dll"));
    DeleteFileW(missing.c_str());
    std::wstring lines = WidePathOf(WriteTempFile(PeBuilder{}, "console_lines.jsonl"));
    ConsoleRun run = RunOnConsole(936, L"--jsonl \"" + missing + L"\"", lines);
    ASSERT_TRUE(run.consoleMade) << kNoConsole;
    EXPECT_NE(run.screen.find(MissingFileMessage(missing)), std::wstring::npos) << Utf8(run.screen);
    std::ifstream file(std::string(lines.begin(), lines.end()), std::ios::binary);
    std::string written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(
        written.find("\"error\":\"\xE8\xBD\xBD\xE5\x85\xA5\xE6\x96\x87\xE4\xBB\xB6\xE5\xA4\xB1"
                     "\xE8\xB4\xA5!\""),
        std::string::npos)
        << written;
}

// ---- A Chinese user's console ----------------------------------------------------

// Skips the test in an English user's run; in the Chinese one a display
// language that is not Chinese fails it.
#define REQUIRE_CHINESE_USER()                                                              \
    do {                                                                                    \
        if (!ChineseUser()) {                                                               \
            if (ChineseAskedFor()) FAIL() << "the display language is not Chinese";         \
            GTEST_SKIP() << "an English user's run: CTest runs this as a Chinese user too"; \
        }                                                                                   \
    } while (0)

struct ChineseCase {
    std::wstring arguments;
    std::wstring path;  // the file the message names, or ""
    DWORD status;
    std::wstring shown;
};

// Every message, usage, failures and notes alike, is in Chinese, with no
// English word but the program's name, options and the file's name.
TEST(DumpInChinese, EveryMessageOnTheConsoleIsChinese) {
    REQUIRE_CHINESE_USER();
    std::wstring missing = WidePathOf(WriteTempFile(PeBuilder{}, "console_zh_gone.dll"));
    DeleteFileW(missing.c_str());
    std::string textPath = WriteTempBytes({'h', 'e', 'l', 'l', 'o', '\n'}, "console_zh_notes.txt");
    std::wstring text = WidePathOf(textPath);
    // A DLL cut inside its import section, as a download that stopped short.
    std::vector<uint8_t> cutBytes =
        MakeImportPe({{"KERNEL32.dll", {ByName(0x15, "ExitProcess")}}}).bytes;
    cutBytes.resize(cutBytes.size() - 64);
    std::wstring cut = WidePathOf(WriteTempBytes(cutBytes, "console_zh_cut.dll"));
    const ChineseCase cases[] = {
        {L"\"" + missing + L"\"", missing, 1, L": 载入文件失败! ("},
        {L"\"" + text + L"\"", text, 2, L": 无效的PE文件!"},
        {L"\"" + cut + L"\"", cut, 0, L": 提示："},
        {L"--bogus", L"", 64, L"marrowby-dump: 无法识别的选项 '--bogus'"},
        {L"--module", L"", 64, L"marrowby-dump: 选项 '--module' 需要一个参数"},
        {L"--help", L"", 0, L"用法：marrowby-dump [--json | --jsonl]"},
    };
    // The dump itself (names from the file, the windows' headings) goes to a
    // file: only the messages stay on the screen.
    std::wstring dumped = WidePathOf(WriteTempBytes({}, "console_zh_dump.txt"));
    for (const ChineseCase& c : cases) {
        ConsoleRun run = RunOnConsole(936, c.arguments, c.path == cut ? dumped : L"");
        ASSERT_TRUE(run.consoleMade) << kNoConsole;
        EXPECT_EQ(run.exitCode, c.status) << Utf8(c.arguments);
        EXPECT_NE(run.screen.find(c.shown), std::wstring::npos) << Utf8(run.screen);
        for (const std::wstring& row : RowsWithEnglish(run.screen, c.path))
            ADD_FAILURE() << Utf8(c.arguments) << ": an English word in: " << Utf8(row);
    }
}

// ---- Piped and saved output in cmd.exe ---------------------------------------------

// What the guide tells a reader of UTF-8 output in cmd.exe: "chcp 65001"
// first, then the pipe into more, or type of a saved file, reads right; on
// the code page a Chinese console starts with (936) the same bytes are
// mojibake.
TEST(PipedOutputInCmd, ReadsRightOnceChcpHasSet65001) {
    std::wstring dll = WriteImportingDll("console_piped.dll");
    std::wstring saved = WidePathOf(WriteTempFile(PeBuilder{}, "console_saved.txt"));
    ConsoleRun save = RunOnConsole(936, L"\"" + dll + L"\"", saved);
    ASSERT_TRUE(save.consoleMade) << kNoConsole;
    ASSERT_EQ(save.exitCode, 0u);
    const std::wstring heading = L"[导入符号表 #0] KERNEL32.dll";
    const std::wstring commands[] = {
        L"\"" + DumpProgram() + L"\" \"" + dll + L"\" | more",
        L"type \"" + saved + L"\"",
    };
    for (const std::wstring& command : commands) {
        ConsoleRun asStarted = RunInCmd(936, command);
        ConsoleRun afterChcp = RunInCmd(936, L"chcp 65001 >nul & " + command);
        ASSERT_TRUE(afterChcp.consoleMade) << kNoConsole;
        EXPECT_NE(afterChcp.screen.find(heading), std::wstring::npos) << Utf8(command) << "\n"
                                                                      << Utf8(afterChcp.screen);
        EXPECT_NE(afterChcp.screen.find(L"[段表]"), std::wstring::npos) << Utf8(command);
        EXPECT_EQ(asStarted.screen.find(heading), std::wstring::npos)
            << Utf8(command) << ": reads right without chcp 65001\n"
            << Utf8(asStarted.screen);
    }
}

}  // namespace
