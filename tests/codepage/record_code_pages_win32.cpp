// Under Wine: converts every input of code_page_inputs.h in every code page
// that --codepage accepts, through the program's own AnsiToUtf16 (so with the
// flags it passes MultiByteToWideChar), and writes the results to
// FOLDER/cp<N>.bin. A code page the system cannot convert is named on
// standard output as "missing <N>" and gets no file.
#include <cstdio>
#include <fstream>
#include <string>

#include "codepage/code_page_inputs.h"
#include "views/ansi_text.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: record_code_pages FOLDER\n");
        return 2;
    }
    std::string folder = argv[1];
    int failures = 0;
    ForEachListedCodePage(CodePageCharset, [&](uint32_t codePage) {
        if (!SetAnsiCodePage(codePage)) {
            std::printf("missing %u\n", codePage);
            return;
        }
        std::string path = folder + "/cp" + std::to_string(codePage) + ".bin";
        std::ofstream out(path, std::ios::binary);
        std::string record;
        ForEachInput(codePage, [&](const std::string& input) {
            std::u16string units =
                AnsiToUtf16(reinterpret_cast<const uint8_t*>(input.data()), input.size());
            record.clear();
            record += static_cast<char>(input.size());
            record += input;
            record += static_cast<char>(units.size() & 0xFF);
            record += static_cast<char>(units.size() >> 8);
            for (char16_t unit : units) {
                record += static_cast<char>(unit & 0xFF);
                record += static_cast<char>(unit >> 8);
            }
            out.write(record.data(), static_cast<std::streamsize>(record.size()));
        });
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            ++failures;
            return;
        }
        std::printf("recorded %u\n", codePage);
    });
    SetAnsiCodePage(0);
    return failures == 0 ? 0 : 1;
}
