// rows_check FILE...: for each file, the texts that the section table and data
// directory windows show, one tab-separated line per row:
//
//   file <path>
//   error cannot open                        (instead of the rest)
//   section <index> <name> <column 1> ... <column 5>
//   optional_header 0|1
//   data_directory <index> <rva> <size>     (an empty text stays empty)
//   export_table 0|1
//   import_table 0|1
//
// Names are UTF-8 with '\' and control characters escaped as \\ and \xNN. No
// locale is set, so name bytes of 0x80 and above are not characters (U+FFFD).
#include <cstdio>
#include <string>
#include <vector>

#include "image/data_directory.h"
#include "image/mapped_image.h"
#include "support/row_lists.h"
#include "views/data_directory_rows.h"
#include "views/hex_text.h"
#include "views/section_rows.h"

namespace {

std::string Escaped(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c < 0x20 || c == 0x7F) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
            out += buffer;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

void PrintRows(const ImageBytes& bytes) {
    PeImage image = MakePeImage(bytes);
    std::vector<SectionRow> rows = BuildSectionRows(image);
    for (size_t i = 0; i < rows.size(); ++i) {
        std::printf("section\t%zu\t%s", i, Escaped(Utf8Of(rows[i].texts[0])).c_str());
        for (size_t column = 1; column < kSectionColumnCount; ++column)
            std::printf("\t%s", Utf8Of(rows[i].texts[column]).c_str());
        std::printf("\n");
    }
    std::vector<EntryTexts> texts = DataDirectoryEntryTexts(image);
    std::printf("optional_header\t%d\n", image.optionalHeader != nullptr ? 1 : 0);
    for (size_t i = 0; i < texts.size(); ++i)
        std::printf("data_directory\t%zu\t%s\t%s\n", i, Utf8Of(texts[i].rva).c_str(),
                    Utf8Of(texts[i].size).c_str());
    std::printf("export_table\t%d\n", HasExportTable(image) ? 1 : 0);
    std::printf("import_table\t%d\n", HasImportTable(image) ? 1 : 0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: rows_check FILE...\n");
        return 64;
    }
    for (int i = 1; i < argc; ++i) {
        std::printf("file\t%s\n", argv[i]);
        MappedImage image;
        if (!OpenMappedImage(argv[i], &image)) {
            std::printf("error\tcannot open\n");
            continue;
        }
        PrintRows(ImageOf(image));
        CloseMappedImage(&image);
    }
    return 0;
}
