// Natively: converts every input of code_page_inputs.h in every code page
// that --codepage accepts, chosen through SetAnsiCodePage as --codepage
// chooses it, and compares each result with the one Wine's
// MultiByteToWideChar gave (FOLDER/cp<N>.bin, from record_code_pages).
// Prints the inputs compared per code page and the code pages not compared
// (no record: Wine cannot convert them); exits 1 on any difference.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "codepage/code_page_inputs.h"
#include "views/ansi_text.h"

namespace {

std::string Hex(const std::string& bytes) {
    std::string text;
    char digits[4];
    // Taken as unsigned char, so that byte 0xFF prints as FF and is not sign-extended to FFFFFFFF.
    for (unsigned char byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02X ", byte);
        text += digits;
    }
    return text;
}

std::string Hex(const std::u16string& units) {
    std::string text;
    char digits[8];
    for (char16_t unit : units) {
        std::snprintf(digits, sizeof digits, "%04X ", static_cast<unsigned>(unit));
        text += digits;
    }
    return text;
}

// A cursor over one record file. `at` never passes the end of `bytes`, because Next asks Take
// before each step forward; the subtraction in Take relies on that, as it would wrap otherwise.
struct Reader {
    std::vector<unsigned char> bytes;
    size_t at = 0;
    bool Take(size_t count) { return count <= bytes.size() - at; }
    // The next record: false when the file ends or is cut.
    bool Next(std::string* input, std::u16string* units) {
        // The bytes 01 41 01 00 41 00 are one record: input "A", one unit, U+0041, and `at` moves
        // on by 6. A cut record leaves `at` partway through it, so the caller must stop at the
        // first false.
        if (!Take(1)) return false;
        size_t count = bytes[at++];
        if (!Take(count)) return false;
        input->assign(bytes.begin() + long(at), bytes.begin() + long(at + count));
        at += count;
        if (!Take(2)) return false;
        size_t unitCount = bytes[at] | (bytes[at + 1] << 8);
        at += 2;
        if (!Take(2 * unitCount)) return false;
        units->clear();
        for (size_t i = 0; i < unitCount; ++i, at += 2)
            *units += static_cast<char16_t>(bytes[at] | (bytes[at + 1] << 8));
        return true;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: compare_code_pages FOLDER\n");
        return 2;
    }
    std::string folder = argv[1];
    int failures = 0;
    long total = 0;
    std::string notCompared;
    ForEachListedCodePage(CodePageCharset, [&](uint32_t codePage) {
        std::ifstream file(folder + "/cp" + std::to_string(codePage) + ".bin", std::ios::binary);
        if (!file) {
            // A missing record file is listed at the end but is not a failure.
            notCompared += " " + std::to_string(codePage);
            return;
        }
        // AnsiToUtf16 takes no code page, so the choice has to be made here before any input is
        // converted.
        if (!SetAnsiCodePage(codePage)) {
            std::printf("code page %u: --codepage cannot choose it natively\n", codePage);
            ++failures;
            return;
        }
        Reader reader;
        reader.bytes.assign(std::istreambuf_iterator<char>(file), {});
        long compared = 0, differing = 0;
        std::string input;
        std::u16string windows;
        bool complete = true;
        ForEachInput(codePage, [&](const std::string& expected) {
            // ForEachInput cannot be stopped from inside the visitor, so after a bad record the
            // remaining visits return at once.
            if (!complete) return;
            // The stored input must equal the generated one; otherwise the units would be compared
            // with the conversion of some other string.
            if (!reader.Next(&input, &windows) || input != expected) {
                complete = false;
                return;
            }
            std::u16string native =
                AnsiToUtf16(reinterpret_cast<const uint8_t*>(input.data()), input.size());
            ++compared;
            if (native == windows) return;
            // Only the first five differences of a code page are printed, but all are counted.
            if (++differing <= 5)
                std::printf("code page %u: bytes %s: Windows %s, native %s\n", codePage,
                            Hex(input).c_str(), Hex(windows).c_str(), Hex(native).c_str());
        });
        // Bytes left over after the last input also fail the code page: the record then holds more
        // than ForEachInput generates.
        if (!complete || reader.at != reader.bytes.size()) {
            std::printf("code page %u: the record does not hold the inputs in order\n", codePage);
            ++failures;
        }
        std::printf("code page %u: %ld inputs compared, %ld differ\n", codePage, compared,
                    differing);
        if (differing != 0) ++failures;
        total += compared;
    });
    SetAnsiCodePage(0);
    std::printf("%ld inputs compared in all\n", total);
    if (!notCompared.empty())
        std::printf("not compared (Wine cannot convert them):%s\n", notCompared.c_str());
    // A wrong or empty folder opens no record and so adds no failure; without this check the run
    // would exit 0.
    if (total == 0) {
        std::printf("nothing compared: no records in %s\n", folder.c_str());
        return 1;
    }
    return failures == 0 ? 0 : 1;
}
