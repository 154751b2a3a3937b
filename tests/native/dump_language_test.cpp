// marrowby-dump in the user's language: which language the locale variables
// (or Windows' display language) choose, that a run speaks it wholly while
// its output stays the same, the system's reasons in it, and names quoted in
// messages as GNU tools quote them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dump_command.h"
#include "dump_notes.h"
#include "failure_reason.h"
#include "messages.h"
#include "native/dump_runner.h"
#include "quoted_name.h"
#include "support/import_fixture.h"
#include "support/pe_builder.h"
#include "user_language.h"

namespace {

// ---- Which language ---------------------------------------------------------

struct LocaleCase {
    const char* language;  // LANGUAGE; null: unset
    // Null here means the variable is unset; the empty string is a separate value, so that a row
    // can show that "" is passed over like an unset one.
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    Language chosen;
};

// The four values go straight into LanguageOfLocaleVariables, so the test neither reads nor
// changes the environment of the process. The order of the arguments matters: LANGUAGE, LC_ALL,
// LC_MESSAGES, LANG.
TEST(DumpLanguage, TheLocaleVariablesChooseAsGettextDoes) {
    const Language en = Language::kEnglish, zh = Language::kChinese;
    // LANGUAGE counts only when the locale itself is not the plain C one: with "zh_CN" in it, LANG
    // "C.UTF-8" still gives Chinese, while no locale at all, or LC_ALL "C" or "POSIX", gives
    // English. Once LANGUAGE counts, LANG no longer chooses: "fr" with LANG "zh_CN.UTF-8" ends in
    // English, not in LANG's Chinese. In a list the first language the program has wins, so
    // "en_US:zh_CN" is English. "zhx_YY" shows that beginning with "zh" is not enough.
    const LocaleCase cases[] = {
        {nullptr, nullptr, nullptr, nullptr, en},
        {nullptr, nullptr, nullptr, "zh_CN.UTF-8", zh},
        {nullptr, nullptr, nullptr, "zh_TW.Big5", zh},
        {nullptr, nullptr, nullptr, "zh", zh},
        {nullptr, nullptr, nullptr, "zhx_YY.UTF-8", en},
        {nullptr, nullptr, nullptr, "en_US.UTF-8", en},
        {nullptr, nullptr, nullptr, "C.UTF-8", en},
        // LC_ALL before LC_MESSAGES before LANG; an empty one counts as unset.
        {nullptr, "C", nullptr, "zh_CN.UTF-8", en},
        {nullptr, "en_GB.UTF-8", "zh_CN.UTF-8", nullptr, en},
        {nullptr, "", "zh_CN.UTF-8", "en_US.UTF-8", zh},
        {nullptr, nullptr, "", "zh_CN.GB18030", zh},
        // LANGUAGE comes first, but not in the C locale.
        {"zh_CN", nullptr, nullptr, "en_US.UTF-8", zh},
        {"zh_CN", nullptr, nullptr, "C.UTF-8", zh},
        {"zh_CN", nullptr, nullptr, nullptr, en},
        {"zh_CN", "C", nullptr, "zh_CN.UTF-8", en},
        {"zh_CN", "POSIX", nullptr, nullptr, en},
        {"en", nullptr, nullptr, "zh_CN.UTF-8", en},
        {"en_US:zh_CN", nullptr, nullptr, "zh_CN.UTF-8", en},
        // Languages the program does not have are passed over.
        {"fr:de:zh_CN", nullptr, nullptr, "en_US.UTF-8", zh},
        {"fr", nullptr, nullptr, "zh_CN.UTF-8", en},
        {"", nullptr, nullptr, "zh_CN.UTF-8", zh},
    };
    for (const LocaleCase& c : cases) {
        // Writes null as - and a value in quotes, so a failed row tells an unset variable from an
        // empty one. Streaming a null pointer as text would be undefined.
        auto shown = [](const char* value) { return value ? "'" + std::string(value) + "'" : "-"; };
        EXPECT_EQ(LanguageOfLocaleVariables(c.language, c.lcAll, c.lcMessages, c.lang), c.chosen)
            << "LANGUAGE " << shown(c.language) << " LC_ALL " << shown(c.lcAll) << " LC_MESSAGES "
            << shown(c.lcMessages) << " LANG " << shown(c.lang);
    }
}

// A Windows language number holds the language in its low ten bits and the region above them:
// 0x0804 and 0x0C04 both leave 0x04, while 0x0403 leaves 0x03. The region must not matter, so
// traditional and simplified Chinese regions give the same answer. The function takes a plain
// number, so this runs on every platform.
TEST(DumpLanguage, EveryChineseDisplayLanguageOfWindowsIsChinese) {
    // zh-CN, zh-TW, zh-HK, zh-SG, zh-MO and the neutral zh-Hans.
    for (uint16_t id : {0x0804, 0x0404, 0x0C04, 0x1004, 0x1404, 0x0004})
        EXPECT_EQ(LanguageOfWindowsLanguage(id), Language::kChinese) << std::hex << id;
    // en-US, ja-JP, ko-KR, zh's neighbours 0x03 (ca) and 0x05 (cs), none.
    for (uint16_t id : {0x0409, 0x0411, 0x0412, 0x0403, 0x0405, 0x0000})
        EXPECT_EQ(LanguageOfWindowsLanguage(id), Language::kEnglish) << std::hex << id;
}

// ---- The texts --------------------------------------------------------------

// The words of Latin letters in `text` that are neither an option (-q,
// --json) or a value in quotes, nor a name the program keeps in every language (its own, formats,
// JSON members, placeholders, the locale variables): in a Chinese text,
// English left untranslated.
std::vector<std::string> EnglishWords(const std::string& text) {
    // Words are compared whole and by case, which is why "FILE" and "file" are both listed. Digits
    // and hyphens end a word, so "UTF-8" is looked up as "UTF"; an underscore does not, so
    // "LC_ALL" is one entry. A word added here is no longer reported in any Chinese text, messages
    // and notes alike.
    static const std::set<std::string> kKept = {
        "marrowby", "dump",   "Marrowby", "PE",       "JSON",   "Lines",       "UTF",  "FILE",
        "ROW",      "N",      "Windows",  "ANSI",     "FIFO",   "GiB",         "file", "status",
        "code",     "detail", "notes",    "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::string> words;
    // A byte position, not a character position. Each pass of the loop moves it forward past a
    // quoted value, one other byte or a whole word.
    size_t at = 0;
    while (at < text.size()) {
        // Tests for ASCII letters by hand, so the locale has no say. The bytes of a Chinese
        // character in UTF-8 are all 0x80 or above and so never pass as letters, which makes it
        // sound to walk the text byte by byte.
        auto letter = [&](size_t i) {
            char c = text[i];
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        };
        // A value the user gave, or a name from the file, quoted.
        bool quoted = false;
        // Both the straight quote and the Chinese one open a value. The Chinese quotes are three
        // bytes each and differ at the two ends, so sizes are taken from the strings and the
        // closing one is chosen separately.
        for (const std::string& quote : {std::string("'"), std::string("“")}) {
            if (text.compare(at, quote.size(), quote) != 0) continue;
            std::string closing = quote == "'" ? "'" : "”";
            // The search starts after the opening quote, or a straight quote would find itself as
            // its own end. With no closing quote the rest of the text counts as quoted.
            size_t close = text.find(closing, at + quote.size());
            at = close == std::string::npos ? text.size() : close + closing.size();
            quoted = true;
            break;
        }
        // The break above leaves only the loop over the quotes; this starts the next pass, since
        // `at` may now be at the end of the text or at another quote.
        if (quoted) continue;
        if (!letter(at)) {
            ++at;
            continue;
        }
        size_t end = at;
        while (end < text.size() && letter(end)) ++end;
        // Looking one byte back is enough: in "--json" the byte before "json" is a hyphen. The
        // test on `at` keeps a word at the very start from reading before the text.
        bool option = at > 0 && text[at - 1] == '-';
        std::string word = text.substr(at, end - at);
        if (!option && !kKept.count(word)) words.push_back(word);
        at = end;
    }
    return words;
}

// Looks for the first byte of a three-byte UTF-8 character from U+4000 to U+9FFF, the range that
// holds the common Chinese characters: 中 is E4 B8 AD. Chinese punctuation does not count, as the
// wide colon begins with EF and the curly quotes with E2, so a text with nothing but such marks is
// not Chinese.
bool HasChinese(const std::string& text) {
    // Written as i + 2 < size rather than i < size - 2, which would wrap round to a huge number
    // for a text shorter than two bytes.
    for (size_t i = 0; i + 2 < text.size(); ++i)
        if (static_cast<uint8_t>(text[i]) >= 0xE4 && static_cast<uint8_t>(text[i]) <= 0xE9)
            return true;
    return false;
}

TEST(DumpLanguage, EveryMessageHasBothTextsAndTheChineseNoEnglishWord) {
    // Walks the enumeration by number up to kCount, so a message added before kCount is checked
    // with no change here. The values must run from 0 without gaps.
    for (int i = 0; i < static_cast<int>(Message::kCount); ++i) {
        Message message = static_cast<Message>(i);
        // The fillers hold no letters, so EnglishWords does not report them, and they are odd
        // enough not to occur in a message by themselves. That lets the loop below see which
        // places a text really fills.
        std::string english = MessageText(Language::kEnglish, message, {"@1@", "@2@"});
        std::string chinese = MessageText(Language::kChinese, message, {"@1@", "@2@"});
        EXPECT_FALSE(english.empty()) << i;
        EXPECT_FALSE(HasChinese(english)) << english;
        EXPECT_TRUE(EnglishWords(chinese).empty())
            << chinese << "\nholds: " << ::testing::PrintToString(EnglishWords(chinese));
        // Every place that English fills, Chinese fills too.
        for (const char* place : {"@1@", "@2@"})
            EXPECT_EQ(english.find(place) != std::string::npos,
                      chinese.find(place) != std::string::npos)
                << english << " / " << chinese;
    }
    // The loop shows only that both languages fill the same places; these two show which value
    // lands where: 5 is the row asked for, 3 the number of rows.
    EXPECT_EQ(MessageText(Language::kEnglish, Message::kNoModuleRow, {"5", "3"}),
              "no module row 5: the import table has 3 module rows");
    EXPECT_EQ(MessageText(Language::kChinese, Message::kNoModuleRow, {"5", "3"}),
              "没有第 5 行库：导入表共有 3 行库");
}

// Every note in Chinese: one of each code and shape, from numbers.
TEST(DumpLanguage, EveryNoteHasItsChineseDetailWhileTheJsonKeepsTheEnglish) {
    // The first loop puts one note of each listed code here, in the order of the list. Later lines
    // copy notes[2], notes[4] and notes[6] by position, so a code inserted in the middle of the
    // list would change which shapes they vary.
    std::vector<DumpNote> notes;
    for (FindingCode code : {FindingCode::kPe32Plus, FindingCode::kSectionTableCut,
                             FindingCode::kSectionDataCut, FindingCode::kExportTableOutside,
                             FindingCode::kExportTableCut, FindingCode::kImportTableOutside,
                             FindingCode::kImportTableCut, FindingCode::kThunksTruncated}) {
        // Every code gets the same full set of numbers, whether its text uses them or not. The
        // comparison at the end then finds out for itself which of them the English mentions.
        DumpNote note;
        note.code = code;
        note.fileLength = 1024;
        note.sectionsInFile = 2;
        note.numberOfSections = 11;
        note.sectionsCut = 1;
        note.section = 3;
        // The three bytes not given are zero, as in a section name shorter than its eight-byte
        // field.
        const uint8_t name[8] = {'.', 't', 'e', 'x', 't'};
        std::copy(name, name + 8, note.sectionName);
        note.pointerToRawData = 0x400;
        note.sizeOfRawData = 0x18000;
        note.rva = 0x24000;
        // Looked for below as " 7" with the space in front, so that a 7 inside some longer number
        // does not count. The Chinese text must therefore have a space there too.
        note.listEntries = 7;
        note.rowLimit = 1048576;
        notes.push_back(note);
    }
    for (ExportPart part :
         {ExportPart::kAddressTable, ExportPart::kNameTable, ExportPart::kOrdinalTable}) {
        // Position 4 is kExportTableCut. It is copied into a variable of its own before being
        // changed and added, so the note without a chosen part stays in the list beside the three
        // with one.
        DumpNote list = notes[4];
        list.exportPart = part;
        notes.push_back(list);
    }
    // Position 2 is kSectionDataCut, made above with one section cut; ten give the plural shape of
    // the text.
    DumpNote several = notes[2];
    several.sectionsCut = 10;
    // Position 6 is kImportTableCut; this copy differs only in having 2 descriptors in the file,
    // which is a shape of its own.
    DumpNote descriptors = notes[6];
    descriptors.descriptorsInFile = 2;
    notes.push_back(several);
    notes.push_back(descriptors);
    std::set<std::string> details;
    for (const DumpNote& note : notes) {
        std::string chinese = NoteMessage(note, Language::kChinese);
        EXPECT_TRUE(chinese.rfind("提示：", 0) == 0 || chinese.rfind("警告：", 0) == 0) << chinese;
        EXPECT_TRUE(HasChinese(NoteDetail(note, Language::kChinese))) << chinese;
        EXPECT_TRUE(EnglishWords(chinese).empty())
            << chinese << "\nholds: " << ::testing::PrintToString(EnglishWords(chinese));
        // The forms without a language must stay the English ones; the number check below relies
        // on that when it reads NoteDetail(note) as the English text.
        EXPECT_EQ(NoteDetail(note, Language::kEnglish), NoteDetail(note));
        EXPECT_EQ(NoteMessage(note, Language::kEnglish), NoteMessage(note));
        // A set drops repeats, so two notes with the same Chinese detail leave it shorter than the
        // list.
        details.insert(NoteDetail(note, Language::kChinese));
        // The numbers the English gives are in the Chinese too.
        for (const char* number : {"1024", "00024000", "1048576", " 7", "11", "00018000"})
            EXPECT_EQ(NoteDetail(note).find(number) != std::string::npos,
                      chinese.find(number) != std::string::npos)
                << number << ": " << NoteDetail(note) << " / " << chinese;
    }
    // 8 codes, 3 export parts and 2 further shapes make 13 notes, so 13 different details are
    // wanted.
    EXPECT_EQ(details.size(), notes.size());  // no two shapes say the same
}

// ---- A run in each language ---------------------------------------------------

RunResult RunIn(Language language, const std::vector<std::string>& args,
                std::istream* input = nullptr) {
    std::vector<PathString> wide;
    // Each char becomes one PathString character with no decoding, so where that type is wider
    // than a byte the arguments should be ASCII.
    for (const std::string& arg : args) wide.emplace_back(arg.begin(), arg.end());
    std::ostringstream out, err;
    ByteTarget outTarget = StreamTarget(out);
    ByteTarget errTarget = StreamTarget(err);
    // Declared outside the condition because settings.in keeps a pointer to it that must hold
    // until RunDump returns.
    ByteSource source;
    if (input != nullptr) source = StreamSource(*input);
    DumpSettings settings;
    settings.language = language;
    settings.in = input != nullptr ? &source : nullptr;
    RunResult result;
    result.status = RunDump(wide, outTarget, errTarget, settings);
    result.out = out.str();
    result.err = err.str();
    return result;
}

// Each line of standard error without "marrowby-dump: " and the file's name.
std::vector<std::string> MessageLines(const std::string& err, const std::string& path) {
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);) {
        // 15 is the length of "marrowby-dump: " with its colon and space. This goes first, since
        // the file's name is looked for at the start of what is left. A line without the prefix,
        // such as the hint to try --help, is kept whole.
        if (line.rfind("marrowby-dump: ", 0) == 0) line.erase(0, 15);
        // Without the test for an empty path, a line that merely began with ": " would lose it.
        // The 2 is for the colon and the space after the name.
        if (!path.empty() && line.rfind(path + ": ", 0) == 0) line.erase(0, path.size() + 2);
        lines.push_back(line);
    }
    return lines;
}

TEST(DumpLanguage, ARunSpeaksOneLanguageWhileItsOutputStaysTheSame) {
    TempFile pe(MakeImportPe({{"KERNEL32.dll", {ByName(1, "ExitProcess")}}}).bytes,
                "dump_language.dll");
    TempFile text({'h', 'i', '\n'}, "dump_language.txt");
    std::string missing = pe.path + ".gone";
    // Cut inside its import section: notes on standard error.
    std::vector<uint8_t> cutBytes =
        MakeImportPe({{"KERNEL32.dll", {ByName(1, "ExitProcess")}}}).bytes;
    // Only the end of the file goes. The headers at its front still describe the whole section,
    // and that mismatch is what the notes report.
    cutBytes.resize(cutBytes.size() - 64);
    TempFile cut(cutBytes, "dump_language_cut.dll");
    const std::vector<std::string> runs[] = {
        {missing},
        {text.path},
        {cut.path},
        {"--module", "4", pe.path},
        {"--bogus"},
        {"-x", pe.path},
        {"--codepage=0", pe.path},
        {"--json", "--jsonl", pe.path},
        {},
        {"--help"},
    };
    for (const std::vector<std::string>& args : runs) {
        std::string shown = args.empty() ? "(none)" : args[0];
        // The last argument is taken as the file. For a run such as --bogus it is the option
        // itself, which is harmless: no line starts with "--bogus: ", so MessageLines removes
        // nothing.
        std::string path = args.empty() ? "" : args.back();
        RunResult english = RunIn(Language::kEnglish, args);
        RunResult chinese = RunIn(Language::kChinese, args);
        EXPECT_EQ(english.status, chinese.status) << shown;
        EXPECT_FALSE(HasChinese(english.err)) << english.err;
        // Each run has to say something somewhere: --help on standard output, the others on
        // standard error. Without this, a silent run would pass the loop below with no line to
        // check.
        EXPECT_FALSE(chinese.err.empty() && chinese.out.empty()) << shown;
        for (const std::string& line : MessageLines(chinese.err, path)) {
            EXPECT_TRUE(HasChinese(line)) << shown << ": " << line;
            // The system's reason may be English where no translation is installed.
            std::string ours = line.substr(0, line.find(" ("));
            // `ours` stops before " (", where the reason in brackets starts; a line with no
            // bracket is taken whole, because find then gives npos.
            EXPECT_TRUE(EnglishWords(ours).empty()) << shown << ": " << line;
        }
        // The help goes to standard output, which the loop over standard error does not see, so
        // its text is checked here.
        if (args == std::vector<std::string>{"--help"}) {
            EXPECT_EQ(chinese.out.rfind("用法：marrowby-dump ", 0), 0u) << chinese.out;
            EXPECT_TRUE(EnglishWords(chinese.out).empty()) << chinese.out;
            EXPECT_FALSE(HasChinese(english.out)) << english.out;
        }
    }
    RunResult cutNotes = RunIn(Language::kChinese, {cut.path});
    EXPECT_NE(cutNotes.err.find(": 提示："), std::string::npos) << cutNotes.err;
    EXPECT_NE(RunIn(Language::kEnglish, {cut.path}).err.find(": note: "), std::string::npos);
    EXPECT_EQ(RunIn(Language::kChinese, {text.path}).err,
              "marrowby-dump: " + text.path + ": 无效的PE文件!\n");
    EXPECT_EQ(RunIn(Language::kEnglish, {text.path}).err,
              "marrowby-dump: " + text.path + ": not a PE file\n");
    EXPECT_EQ(RunIn(Language::kChinese, {"--bogus"}).err,
              "marrowby-dump: 无法识别的选项 '--bogus'\n"
              "请执行 'marrowby-dump --help' 获取更多信息。\n");

    // The dump and the JSON records are the same in both languages.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{pe.path},
                                               {"--json", pe.path},
                                               {"--jsonl", pe.path, missing, text.path},
                                               {"--json", cut.path},
                                               {"--jsonl", "--module", "4", pe.path}}) {
        RunResult english = RunIn(Language::kEnglish, args);
        RunResult chinese = RunIn(Language::kChinese, args);
        // Two empty outputs would be equal as well, so the comparison below means something only
        // once this holds.
        EXPECT_FALSE(english.out.empty()) << args[0];
        EXPECT_EQ(english.out, chinese.out) << args[0];
    }
}

TEST(DumpLanguage, TheSystemsReasonComesInTheLanguageOfTheRun) {
#ifndef _WIN32
    // A Chinese user of any locale that has the C library's catalogue:
    // C.UTF-8 exists on every glibc system, and gettext follows LANGUAGE there.
    const char* saved[] = {getenv("LANGUAGE"), getenv("LC_ALL")};
    // Copies the texts, because setenv may invalidate what getenv returned. After this the saved
    // pointers are used only to tell a variable that was unset from one that was empty.
    std::string keep[] = {saved[0] ? saved[0] : "", saved[1] ? saved[1] : ""};
    setenv("LANGUAGE", "zh_CN", 1);
    // LC_ALL outranks the other locale variables, so whatever locale the tests are started in has
    // no effect here.
    setenv("LC_ALL", "C.UTF-8", 1);
    const uint32_t missing = ENOENT, full = ENOSPC;
#else
    // The same two conditions under Windows' own error numbers, so the checks below serve both
    // platforms.
    const uint32_t missing = 2, full = 112;  // ERROR_FILE_NOT_FOUND, ERROR_DISK_FULL
#endif
    // The English words are the same on both platforms, though the numbers differ and Windows
    // words its own messages otherwise. Messages and JSON records can then be compared exactly
    // everywhere.
    EXPECT_EQ(SystemErrorText(missing, Language::kEnglish), "No such file or directory");
    EXPECT_EQ(SystemErrorText(full, Language::kEnglish), "No space left on device");
    for (uint32_t error : {missing, full}) {
        std::string chinese = SystemErrorText(error, Language::kChinese);
        EXPECT_TRUE(HasChinese(chinese)) << chinese;
        EXPECT_TRUE(EnglishWords(chinese).empty()) << chinese;
        // The JSON records the English words whatever the language.
        EXPECT_EQ(RecordedSystemError(error), SystemErrorText(error, Language::kEnglish));
    }
    TempFile pe(MakePe().bytes, "dump_language_reason.dll");
    RunResult gone = RunIn(Language::kChinese, {"--jsonl", pe.path + ".gone"});
    // The expected reason is asked of SystemErrorText rather than written out, as the Chinese
    // wording belongs to the system and may vary. What is fixed is the program's own sentence and
    // the brackets.
    EXPECT_EQ(gone.err, "marrowby-dump: " + pe.path + ".gone: 载入文件失败! (" +
                            SystemErrorText(missing, Language::kChinese) + ")\n");
    EXPECT_NE(gone.out.find("\"reason\":\"No such file or directory\""), std::string::npos)
        << gone.out;
#ifndef _WIN32
    // Puts both variables back, removing one that was unset instead of leaving it empty, so later
    // tests in this process see the environment they would have had. The checks above are EXPECTs,
    // which carry on after a failure; an ASSERT there would return before this point.
    for (int i = 0; i < 2; ++i) {
        const char* name = i == 0 ? "LANGUAGE" : "LC_ALL";
        if (saved[i] != nullptr)
            setenv(name, keep[i].c_str(), 1);
        else
            unsetenv(name);
    }
#endif
}

// ---- Names in messages ----------------------------------------------------------

struct QuoteCase {
    // The raw bytes of the name, which need not be valid UTF-8; some rows hold broken sequences on
    // purpose.
    std::string name;
    std::string shown;
};

// Each as coreutils 9.1 shows the name in its diagnostics (cat -- NAME in
// C.UTF-8), which quote with the "shell-escape" style and quote ':'.
TEST(DumpQuotedNames, AsGnuToolsShowThem) {
    // Bytes that cannot be shown go into $'...' pieces that the shell joins to their neighbours:
    // a, newline, b becomes 'a', then $'\n', then 'b', and a name that begins with such a byte
    // begins with ''. Broken UTF-8 is shown byte by byte in octal, E4 B8 as \344\270, and so is a
    // valid but unprintable character such as U+2028. An apostrophe moves the name into double
    // quotes, unless another character forbids that; then each apostrophe is written as '\''.
    const QuoteCase cases[] = {
        {"plain.dll", "plain.dll"},
        {"-", "-"},
        {"", "''"},
        {"a b", "'a b'"},
        {"a\nb", "'a'$'\\n''b'"},
        {"\t", "''$'\\t'"},
        {"a\x1b"
         "b",
         "'a'$'\\033''b'"},
        {"\x7f", "''$'\\177'"},
        {"\xff.dll", "''$'\\377''.dll'"},
        {"\xe4\xb8", "''$'\\344\\270'"},
        {"a\u2028b", "'a'$'\\342\\200\\250''b'"},
        {"a\u0085b", "'a'$'\\302\\205''b'"},
        {"中文.dll", "中文.dll"},
        {"a\u200Bb", "a\u200Bb"},
        {"it's", "\"it's\""},
        {"it's:x", "\"it's:x\""},
        {"a'b c", "\"a'b c\""},
        {"it's中", "\"it's中\""},
        {"#it's", "\"#it's\""},
        {"it's #x", "'it'\\''s #x'"},
        {"it's{", "'it'\\''s{'"},
        {"a'b!", "'a'\\''b!'"},
        {"~x", "'~x'"},
        {"x~", "x~"},
        {"~", "'~'"},
        {"#a", "'#a'"},
        {"a#", "a#"},
        {"{", "'{'"},
        {"}", "'}'"},
        {"a{b", "a{b"},
        {"a$b", "'a$b'"},
        {"a\"b", "'a\"b'"},
        {"a*b", "'a*b'"},
        {"a=b", "'a=b'"},
        {"a:b", "'a:b'"},
        {"a^b", "'a^b'"},
        {"!x", "'!x'"},
        {"a!", "'a!'"},
        {"a\\b", "'a\\b'"},
        {"a[b", "'a[b'"},
        {"a]b", "a]b"},
        {"a,b", "a,b"},
        {"a@b", "a@b"},
        {"a%b", "a%b"},
        {"a+b", "a+b"},
    };
    // Position matters for some characters: # and ~ call for quotes at the start of a name but not
    // at its end, and a brace does when it is the whole name but not inside "a{b".
    for (const QuoteCase& c : cases) EXPECT_EQ(ShellQuotedName(c.name), c.shown) << c.name;
    // An option or its value is always in quotes.
    EXPECT_EQ(ShellQuotedAlways("--bogus"), "'--bogus'");
    EXPECT_EQ(ShellQuotedAlways(""), "''");
    EXPECT_EQ(ShellQuotedAlways("it's"), "\"it's\"");
    // x and y stand in plain quotes and the tab between them in a $'...' piece, as for a file's
    // name.
    EXPECT_EQ(ShellQuotedAlways("x\ty"), "'x'$'\\t''y'");
}

TEST(DumpQuotedNames, OnWindowsAsCmdUsersTypeThem) {
    // Only the empty name and names with control characters are put in quotes; spaces and
    // wildcards stay bare. A control character is replaced by its visible symbol, found at U+2400
    // plus its code: newline 0x0A gives U+240A and escape 0x1B gives U+241B. Delete, 0x7F, has
    // U+2421. The function takes UTF-16 text, so this runs on every platform.
    const std::pair<std::u16string, std::string> cases[] = {
        {u"", "\"\""},
        {u"C:\\Users", "C:\\Users"},
        {u"a b.dll", "a b.dll"},
        {u"*.xyz", "*.xyz"},
        {u"中文.dll", "中文.dll"},
        {u"a\nb", "\"a\u240Ab\""},
        {u"\x1b[2J", "\"\u241B[2J\""},
        {u"\x7f", "\"\u2421\""},
    };
    for (const auto& [name, shown] : cases) EXPECT_EQ(WindowsQuotedName(name), shown) << shown;
}

TEST(DumpQuotedNames, EveryMessageQuotesItsFilesName) {
#ifdef _WIN32
    const std::string empty = "\"\"";
#else
    const std::string empty = "''";
    // A newline in a name must not break the message in two: it is written as an escape, and the
    // whole of standard error is still one line.
    RunResult newline = RunCommand({"a\nb.dll"});
    EXPECT_EQ(
        newline.err,
        "marrowby-dump: 'a'$'\\n''b.dll': cannot load the file (No such file or directory)\n");
#endif
    // An empty argument is a file's name that fails to load, not a missing operand, so the status
    // is that of a load failure and not of bad usage.
    RunResult result = RunCommand({"--jsonl", ""});
    EXPECT_EQ(result.status, kExitLoadFailed);
    EXPECT_EQ(result.err,
              "marrowby-dump: " + empty + ": cannot load the file (No such file or directory)\n");
    // The record names the file as given.
    EXPECT_EQ(result.out.rfind("{\"file\":\"\",", 0), 0u) << result.out;
}

}  // namespace
