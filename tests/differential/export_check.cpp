// Prints what the export window shows for each file named on the command
// line, as tab-separated UTF-8 lines:
//   FILE <path> <exports | no-exports | not-pe | unreadable> <PE32 | PE32+ | ->
//   FIELD <field name> <text>     (the ten fields, in the window's reading order)
//   ROW <ordinal> <rva> <name>    (one per list row, in list order)
// The directory is the one the file's own Magic places: the window always
// reads the PE32 layout, which for a PE32+ file finds its heap-commit size
// where the data directory would be; the check wants the real table, whose
// rows the window forms the same way.
// --charset NAME reads names in that character set (an iconv name) instead
// of the locale's.
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "image/data_directory.h"
#include "image/mapped_image.h"
#include "image/pe_format.h"
#include "image/pe_headers.h"
#include "image/pe_image.h"
#include "support/row_lists.h"
#include "views/ansi_text.h"
#include "views/export_rows.h"
#include "views/hex_text.h"

namespace {

constexpr uint64_t kPe32PlusDataDirectory = offsetof(pe::IMAGE_OPTIONAL_HEADER64, DataDirectory);

// Takes a PE32+ file's optional header as far on as its layout moves the data
// directory, and finds the export table through it: the entries are then read
// where the file's own Magic places them, and every other reading is the
// window's.
void UseThePe32PlusDataDirectory(PeImage* image) {
    image->optionalHeader = PlaceAt(image->bytes, image->optionalHeader,
                                    kPe32PlusDataDirectory - pe::kOptionalHeaderFixedPart, 0);
    image->exports = FindExportTable(image->bytes, image->optionalHeader, image->rvaIndex, nullptr);
}

void PrintFile(const char* path) {
    MappedImage image;
    if (!OpenMappedImage(path, &image)) {
        std::printf("FILE\t%s\tunreadable\t-\n", path);
        return;
    }
    ImageBytes bytes = ImageOf(image);
    PeImage value = MakePeImage(bytes);
    bool pe32Plus = HasFinding(value.findings, FindingCode::kPe32Plus);
    if (pe32Plus) UseThePe32PlusDataDirectory(&value);
    bool available = HasExportTable(value);
    const char* state = !IsPeImage(bytes) ? "not-pe" : available ? "exports" : "no-exports";
    const char* layout = !IsPeImage(bytes) ? "-" : pe32Plus ? "PE32+" : "PE32";
    std::printf("FILE\t%s\t%s\t%s\n", path, state, layout);
    if (available) {
        std::vector<std::u16string> texts = ExportFieldTexts(value);
        for (size_t i = 0; i < texts.size(); ++i)
            std::printf("FIELD\t%s\t%s\n", kExportFields[i].jsonName, Utf8Of(texts[i]).c_str());
        ForEachExportRow(value, [](const ExportRow& row) {
            std::printf("ROW\t%s\t%s\t%s\n", Utf8Of(row.texts[0]).c_str(),
                        Utf8Of(row.texts[1]).c_str(), Utf8Of(row.texts[2]).c_str());
        });
    }
    CloseMappedImage(&image);
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--charset") == 0) {
        if (!SetAnsiCharset(argv[2])) {
            std::fprintf(stderr, "export_check: unknown character set %s\n", argv[2]);
            return 2;
        }
        first = 3;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: export_check [--charset NAME] FILE...\n");
        return 2;
    }
    for (int i = first; i < argc; ++i) PrintFile(argv[i]);
    return 0;
}
