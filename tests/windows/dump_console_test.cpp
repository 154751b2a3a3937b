// The real marrowby-dump.exe writing to a console: the test makes a console of
// its own (under Wine conhost, which needs the X display the Windows tests
// run on), sets its output code page, runs the program on it and reads the
// screen back. Chinese must read right whatever the code page, which the
// program leaves as it was; a file beside the console still gets UTF-8 bytes.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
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

// Runs marrowby-dump.exe with `arguments` on a new console whose output code
// page is `codePage`; its standard output goes to `outputFile` instead when
// one is given.
ConsoleRun RunOnConsole(UINT codePage, const std::wstring& arguments,
                        const std::wstring& outputFile = L"") {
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
    std::wstring program = DumpProgram();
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

TEST_P(DumpOnConsole, TheLoadFailureReadsInChinese) {
    std::wstring missing = WidePathOf(WriteTempFile(PeBuilder{}, "console_gone.dll"));
    DeleteFileW(missing.c_str());
    ConsoleRun run = RunOnConsole(GetParam(), L"\"" + missing + L"\"");
    ASSERT_TRUE(run.consoleMade) << kNoConsole;
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_NE(run.screen.find(L"marrowby-dump: " + missing + L": 载入文件失败!"),
              std::wstring::npos)
        << Utf8(run.screen);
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
    EXPECT_NE(run.screen.find(L"载入文件失败!"), std::wstring::npos) << Utf8(run.screen);
    std::ifstream file(std::string(lines.begin(), lines.end()), std::ios::binary);
    std::string written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(
        written.find("\"error\":\"\xE8\xBD\xBD\xE5\x85\xA5\xE6\x96\x87\xE4\xBB\xB6\xE5\xA4\xB1"
                     "\xE8\xB4\xA5!\""),
        std::string::npos)
        << written;
}

}  // namespace
