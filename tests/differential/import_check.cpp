// Prints the rows that the import window shows for each PE file named on the
// command line (or, for "-", one path per line on standard input):
//
//   file <path>
//   error <why>                       the file could not be read as a PE image
//   table 0|1                         whether there is a descriptor table
//   module <row> <offset> <6 texts>   offset: the descriptor's file offset
//   thunk <row> <4 texts>             the thunk rows of module <row>
//   truncated <row>                   thunk rows left out after the limit
//   end
//
// Fields are separated by tabs; texts are UTF-8 with '\' and control
// characters written as \xNN so that every row stays one line.
#include <array>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "image/data_directory.h"
#include "image/mapped_image.h"
#include "image/pe_format.h"
#include "image/pe_headers.h"
#include "image/rva_translator.h"
#include "support/row_lists.h"
#include "views/ansi_text.h"
#include "views/hex_text.h"
#include "views/import_rows.h"

namespace {

std::string Escaped(const std::u16string& text) {
    std::string utf8 = Utf8Of(text);
    std::string out;
    for (unsigned char c : utf8) {
        if (c < 0x20 || c == '\\') {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02X", c);
            out += code;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

template <size_t N>
void PrintTexts(const std::array<std::u16string, N>& texts) {
    for (const std::u16string& text : texts) std::printf("\t%s", Escaped(text).c_str());
    std::printf("\n");
}

void PrintFile(const std::string& path) {
    std::printf("file\t%s\n", path.c_str());
    MappedImage mapped;
    if (!OpenMappedImage(path.c_str(), &mapped)) {
        std::printf("error\tcannot open\nend\n");
        return;
    }
    ImageBytes image = ImageOf(mapped);
    if (!IsPeImage(image)) {
        std::printf("error\tnot a PE image\nend\n");
        CloseMappedImage(&mapped);
        return;
    }
    PeImage value = MakePeImage(image);
    const uint8_t* table = GetImportDescriptors(value);
    std::printf("table\t%d\n", table != nullptr ? 1 : 0);
    size_t tableOffset = 0;
    OffsetInImage(image, table, &tableOffset);

    std::vector<ImportModuleRow> modules = BuildImportModuleRows(value);
    for (size_t row = 0; row < modules.size(); ++row) {
        std::printf("module\t%zu\t%zu", row,
                    tableOffset + sizeof(pe::IMAGE_IMPORT_DESCRIPTOR) * row);
        PrintTexts(modules[row].texts);
    }
    ForEachThunkList(value, modules, kThunkRowLimit,
                     [](size_t row, const std::vector<ThunkRow>& thunks, bool whole) {
                         for (const ThunkRow& thunk : thunks) {
                             std::printf("thunk\t%zu", row);
                             PrintTexts(thunk.texts);
                         }
                         if (!whole) std::printf("truncated\t%zu\n", row);
                     });
    std::printf("end\n");
    CloseMappedImage(&mapped);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> paths;
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--charset") == 0) {
        if (!SetAnsiCharset(argv[2])) {
            std::fprintf(stderr, "import_check: unknown character set %s\n", argv[2]);
            return 2;
        }
        first = 3;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: import_check [--charset NAME] FILE... | -\n");
        return 2;
    }
    for (int i = first; i < argc; ++i) {
        if (std::strcmp(argv[i], "-") == 0) {
            std::string line;
            while (std::getline(std::cin, line))
                if (!line.empty()) paths.push_back(line);
        } else {
            paths.push_back(argv[i]);
        }
    }
    for (const std::string& path : paths) PrintFile(path);
    return 0;
}
