/*
 * Holds the program's messages in English and Chinese and fills in their arguments. A message's
 * number is its row in one constant table, so looking it up is plain indexing, and a check at
 * compile time keeps table and enumeration in step. MessageText picks the row, then the language,
 * and copies the pattern with %1, %2 and so on replaced by the caller's arguments. Nothing here
 * changes at run time, so calls share no state and may come in any order.
 */
#include "messages.h"

#include <iterator>

namespace {

// One message in both languages. The two texts must give each placeholder the same meaning, since
// the caller passes the same arguments whatever the language; their order within a sentence may
// differ. Neighbouring literals join into one, so the comma between the languages matters: without
// it `chinese` would be left null, and the order check does not look at the texts. kUsage carries
// its own line breaks, the last one included, while the other texts have none.
struct MessageTexts {
    Message message;
    const char* english;
    const char* chinese;
};

// In the order of Message, which the check below holds.
constexpr MessageTexts kTexts[] = {
    {Message::kUsage,
     "usage: marrowby-dump [--json | --jsonl] [--module ROW] [--codepage N] [-q]\n"
     "                     FILE...\n"
     "       marrowby-dump --version\n"
     "Writes what the Marrowby windows show for a PE file (file and optional\n"
     "header, section table, data directory, exports, imports and every\n"
     "module's thunks) to standard output, in UTF-8 (a Windows console is\n"
     "given characters).\n"
     "  --json        one JSON object whose values are the windows' texts\n"
     "  --jsonl       JSON Lines: one line per FILE, in order, failed ones too,\n"
     "                each with a \"status\" member (the exit status for that file)\n"
     "  --module ROW  only import module row ROW (from 0) and its whole thunk list\n"
     "  --codepage N  names read in Windows code page N (936, 950, 932, 949,\n"
     "                1250-1258, 65001, ...) instead of the "
#ifdef _WIN32
     "system's ANSI code page\n"
#else
     "locale's character set\n"
#endif
     "  -q, --quiet   no notes on standard error (failures are still reported)\n"
     "  --version     the program's name and version\n"
     "  -h, --help    this text\n"
     "With several files, each dump is headed by a line \"==> FILE <==\", or in\n"
     "JSON the objects, each with a \"file\" member first, form one array; a file\n"
     "that fails is named in its message and the others are still dumped.\n"
#ifdef _WIN32
     "\"*\" and \"?\" in a FILE's last part name every file that matches.\n"
#endif
     "A PE32+ (64-bit) file is read as the windows read it, at the PE32 offsets,\n"
     "and a damaged file as they show it: a note on standard error says what is\n"
     "unusual, cut or out of place (\"marrowby-dump: FILE: note: ...\"), and JSON\n"
     "has a \"notes\" member of {\"code\", \"detail\"} objects; the status stays 0.\n"
#ifdef _WIN32
     "FILE - reads a PE file from standard input, whole, up to 1 GiB.\n"
     "Messages are in Chinese where the user's display language is Chinese, else\n"
     "in English; the dump is the same in every language.\n"
#else
     "FILE - reads a PE file from standard input. Standard input, and a FILE that\n"
     "is a pipe, a FIFO or a device, is read whole into memory, up to 1 GiB.\n"
     "Messages are in Chinese where LANGUAGE, LC_ALL, LC_MESSAGES or LANG choose\n"
     "it, else in English; the dump is the same in every language.\n"
#endif
     "Exit status: 0 done, 1 the file cannot be loaded, 2 not a PE file,\n"
     "3 no such import module row, 64 bad usage, 74 the output cannot be written,\n"
     "75 the file changed while it was being read (its dump is left out);\n"
     "with several files, that of the first file that failed.\n",

     "用法：marrowby-dump [--json | --jsonl] [--module ROW] [--codepage N] [-q]\n"
     "                    FILE...\n"
     "      marrowby-dump --version\n"
     "把 Marrowby 的窗口为 PE 文件显示的内容（文件头和选项头、段表、数据目录、\n"
     "导出表、导入表以及每个库的导入函数）以 UTF-8 写到标准输出（命令行窗口直接\n"
     "得到字符）。\n"
     "  --json        输出一个 JSON 对象，其中的值就是窗口中的文字\n"
     "  --jsonl       JSON Lines：每个 FILE 一行，按给出的顺序，失败的文件也有一行，\n"
     "                每行都有成员 \"status\"（该文件的退出状态）\n"
     "  --module ROW  只输出导入表中第 ROW 行库（从 0 开始数）及其全部导入函数\n"
     "  --codepage N  按 Windows 代码页 N（936、950、932、949、1250～1258、65001\n"
#ifdef _WIN32
     "                等）读取名字，而不按系统的 ANSI 代码页\n"
#else
     "                等）读取名字，而不按区域设置的字符集\n"
#endif
     "  -q, --quiet   不在标准错误中显示提示（失败照常报告）\n"
     "  --version     显示程序名称和版本\n"
     "  -h, --help    显示本说明\n"
     "处理多个文件时，每个文件的输出以一行 \"==> FILE <==\" 开头；JSON 形式下各个\n"
     "对象组成一个数组，每个对象的第一个成员是 \"file\"。失败的文件在消息中指明，\n"
     "其他文件照常输出。\n"
#ifdef _WIN32
     "FILE 最后一部分中的 \"*\" 和 \"?\" 表示所有与之匹配的文件。\n"
#endif
     "PE32+（64 位）文件像窗口中一样按 PE32 的位置读取，损坏的文件也按窗口显示的\n"
     "样子输出：标准错误中的提示（\"marrowby-dump: FILE: 提示：...\"）说明哪里\n"
     "不寻常、被截断或位置不对，JSON 中则有由 {\"code\", \"detail\"} 对象组成的\n"
     "成员 \"notes\"；退出状态仍为 0。\n"
#ifdef _WIN32
     "FILE 为 - 时从标准输入读取 PE 文件，整个读入内存，最多 1 GiB。\n"
     "用户的显示语言为中文时消息为中文，否则为英文；输出的内容与语言无关。\n"
#else
     "FILE 为 - 时从标准输入读取 PE 文件。标准输入，以及作为管道、FIFO 或设备的\n"
     "FILE，整个读入内存，最多 1 GiB。\n"
     "LANGUAGE、LC_ALL、LC_MESSAGES 或 LANG 选择中文时消息为中文，否则为英文；\n"
     "输出的内容与语言无关。\n"
#endif
     "退出状态：0 完成，1 无法载入文件，2 不是 PE 文件，3 没有这一行导入库，\n"
     "64 用法错误，74 无法写出输出，75 读取期间文件被改动（该文件的输出被略去）；\n"
     "处理多个文件时，取第一个失败的文件的状态。\n"},
    {Message::kTryHelp, "Try 'marrowby-dump --help' for more information.",
     "请执行 'marrowby-dump --help' 获取更多信息。"},
    {Message::kMissingOperand, "missing file operand", "缺少文件名"},
    {Message::kUnrecognizedOption, "unrecognized option %1", "无法识别的选项 %1"},
    {Message::kInvalidOption, "invalid option -- %1", "无效的选项 -- %1"},
    {Message::kRequiresArgument, "option %1 requires an argument", "选项 %1 需要一个参数"},
    {Message::kGivenTwice, "option %1 given twice", "选项 %1 给出了两次"},
    {Message::kInvalidModuleRow, "invalid module row %1 (a row number from 0 to 4294967295)",
     "无效的库行号 %1（应为 0 到 4294967295 之间的行号）"},
    {Message::kUnknownCodePage, "unknown code page %1", "未知的代码页 %1"},
    {Message::kJsonWithJsonLines, "options '--json' and '--jsonl' cannot be used together",
     "选项 '--json' 和 '--jsonl' 不能同时使用"},
    {Message::kCodePageUnreadable, "code page %1 cannot be read on this system",
     "本系统无法读取代码页 %1"},
    {Message::kLoadFailed, "cannot load the file", "载入文件失败!"},
    {Message::kWithReason, "%1 (%2)", "%1 (%2)"},
    {Message::kNotPe, "not a PE file", "无效的PE文件!"},
    {Message::kNoImportTable, "no import table", "没有导入符号表!"},
    {Message::kNoModuleRow, "no module row %1: the import table has %2 module rows",
     "没有第 %1 行库：导入表共有 %2 行库"},
    {Message::kFileChanged, "the file changed while it was being read; its dump is left out",
     "读取期间文件被改动，略去该文件的输出"},
    {Message::kNotHeldBack, "its dump could not be held back in a temporary file: %1",
     "无法把该文件的输出暂存到临时文件中：%1"},
    {Message::kOutputNotWritten, "the output cannot be written", "无法写出输出"},
    {Message::kOutputNotWrittenBecause, "the output cannot be written: %1", "无法写出输出：%1"},
    {Message::kReasonNotRegular, "not a regular file", "不是普通文件"},
    {Message::kReasonEmpty, "empty file", "空文件"},
    {Message::kReasonTooLong, "more than %1, the most that is read from a pipe or a device",
     "超过 %1，即从管道或设备读取的上限"},
    {Message::kReasonFolder, "Is a directory", "是一个目录"},
};

// Compares each row's message with its index, so that two swapped rows, or one left out in the
// middle, stop the build instead of giving wrong words at run time.
constexpr bool InMessageOrder() {
    for (size_t i = 0; i < std::size(kTexts); ++i)
        if (kTexts[i].message != static_cast<Message>(i)) return false;
    // Catches what the loop cannot: a message added at the end of the enumeration without a text
    // leaves every existing row in its place, but makes the table one shorter than kCount.
    return std::size(kTexts) == static_cast<size_t>(Message::kCount);
}
static_assert(InMessageOrder(), "one text per message, in the order of Message");

}  // namespace

// Builds the text in one pass over the pattern. With the arguments "7" and "3", "no module row %1:
// the import table has %2 module rows" becomes "no module row 7: the import table has 3 module
// rows". Arguments without a placeholder are ignored, which lets ReasonText pass its argument even
// when the reason takes none. The result owns its characters, so the views need to last only for
// the call.
std::string MessageText(Language language, Message message,
                        std::initializer_list<std::string_view> arguments) {
    // `message` must be a real message: kCount would index just past the table, which is why
    // ReasonText tests for it first.
    const MessageTexts& texts = kTexts[static_cast<size_t>(message)];
    std::string_view pattern = language == Language::kChinese ? texts.chinese : texts.english;
    std::string text;
    // Going byte by byte is fine for the Chinese texts too: in UTF-8 the bytes of a longer
    // character are all 0x80 or above, so none is mistaken for '%' or a digit.
    for (size_t i = 0; i < pattern.size(); ++i) {
        // The digit after a '%' becomes an index from 0: '1' gives 0 and '2' gives 1. A character
        // below '1' wraps round to a huge value and so matches no argument. The last character has
        // none after it and gets 9, which is out of range as long as at most nine arguments are
        // passed.
        size_t number = i + 1 < pattern.size() ? static_cast<size_t>(pattern[i + 1] - '1') : 9;
        // A placeholder without an argument stays as written: "%2" with one argument is copied as
        // "%2".
        if (pattern[i] == '%' && number < arguments.size()) {
            // The argument is not searched for placeholders itself, so a file name or option that
            // contains "%1" comes out unchanged.
            text += arguments.begin()[number];
            // Steps over the digit; the loop's own step then passes the other of the two
            // characters.
            ++i;
        } else {
            text += pattern[i];
        }
    }
    return text;
}
