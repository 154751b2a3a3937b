#include "dump_notes.h"

#include <cstddef>
#include <cstdint>

#include "dump_output.h"
#include "image/pe_format.h"
#include "views/hex_text.h"

namespace {

using ED = pe::IMAGE_EXPORT_DIRECTORY;
using ID = pe::IMAGE_IMPORT_DESCRIPTOR;
using SH = pe::IMAGE_SECTION_HEADER;

// An RVA or offset as the windows write it: eight upper-case hex digits.
std::string Hex(uint64_t value) {
    return Utf8Of(Hex8(static_cast<uint32_t>(value)));
}

std::string FileEnd(const PeImage& image) {
    return "the end of the file (" + std::to_string(image.bytes.length) + " bytes)";
}

// A section's name for a note: its printable ASCII bytes up to the first
// zero, others as "?"; a note is plain text whatever the code page.
std::string SectionName(const PeImage& image, uint32_t index) {
    const uint8_t* header = GetSectionHeader(image.bytes, image.sections, index);
    std::string name;
    for (uint64_t i = 0; i < sizeof(SH::Name); ++i) {
        const uint8_t* c = PlaceAt(image.bytes, header, i, 1);
        if (c == nullptr || *c == 0) break;
        name += *c >= 0x20 && *c < 0x7F ? static_cast<char>(*c) : '?';
    }
    // Appended piece by piece: GCC 12 at -O3 warns (-Wrestrict) about
    // "#" + std::to_string(...), a known false alarm.
    std::string text = "#";
    text += std::to_string(index);
    text += ' ';
    text += name;
    return text;
}

void NoteSectionTable(const PeImage& image, std::vector<DumpNote>& notes) {
    uint16_t declared = 0;
    if (!ReadU16At(image.bytes, image.fileHeader, offsetof(pe::IMAGE_FILE_HEADER, NumberOfSections),
                   &declared) ||
        declared <= image.sections.count)
        return;
    notes.push_back({"section_table_cut", "the file holds " + std::to_string(image.sections.count) +
                                              " of the " + std::to_string(declared) +
                                              " section headers that NumberOfSections gives; the "
                                              "section list stops there"});
}

// A section without raw data (SizeOfRawData 0) has nothing to cut.
bool RawDataCut(const PeImage& image, const SectionRange& range) {
    return range.sizeOfRawData != 0 &&
           range.pointerToRawData + range.sizeOfRawData > image.bytes.length;
}

void NoteSectionData(const PeImage& image, std::vector<DumpNote>& notes) {
    uint32_t cut = 0, first = 0;
    for (uint32_t i = 0; i < image.sections.count; ++i)
        if (RawDataCut(image, ReadSectionRange(image.bytes, image.sections, i)) && cut++ == 0)
            first = i;
    if (cut == 0) return;
    SectionRange range = ReadSectionRange(image.bytes, image.sections, first);
    std::string where = "section " + SectionName(image, first) + " (PointerToRawData " +
                        Hex(range.pointerToRawData) + ", SizeOfRawData " +
                        Hex(range.sizeOfRawData) + ")";
    std::string detail = cut == 1
                             ? "the raw data of " + where + " runs past " + FileEnd(image)
                             : "the raw data of " + std::to_string(cut) + " sections runs past " +
                                   FileEnd(image) + ", the first being " + where;
    notes.push_back({"section_data_cut", detail});
}

// Whether a section header of the table holds `rva` (the rule RVA
// translation uses), whether or not its place lies in the file.
bool SectionHolds(const PeImage& image, uint32_t rva) {
    for (uint32_t i = 0; i < image.sections.count; ++i) {
        SectionRange range = ReadSectionRange(image.bytes, image.sections, i);
        if (range.virtualAddress <= rva && rva < range.virtualAddress + range.sizeOfRawData)
            return true;
    }
    return false;
}

// A list of `count` entries of `entrySize` bytes at `rva`: true when a
// section holds its RVA but the file ends before its last entry.
bool ListCut(const PeImage& image, uint32_t rva, uint64_t count, uint64_t entrySize) {
    if (count == 0 || !SectionHolds(image, rva)) return false;
    return PlaceAt(image.bytes, PlaceOfRva(image, rva), 0, count * entrySize) == nullptr;
}

// A table's codes and its name in the details.
struct TableNames {
    const char* outsideCode;
    const char* cutCode;
    const char* what;  // "export table"
};

// Where a table named by data-directory entry `index` starts: false, with a
// note, when its RVA lies in no section or its first `firstSize` bytes do not
// lie in the file; true, with the place, when there is a table to look into.
bool FindTable(const PeImage& image, uint16_t index, const TableNames& names, uint64_t firstSize,
               const uint8_t** place, uint32_t* rva, std::vector<DumpNote>& notes) {
    if (!ReadU32At(image.bytes, image.optionalHeader, pe::DataDirectoryEntryOffset(index), rva) ||
        *rva == 0)
        return false;
    std::string at = std::string("the ") + names.what + " at RVA " + Hex(*rva);
    if (!SectionHolds(image, *rva)) {
        notes.push_back({names.outsideCode, std::string("the ") + names.what + "'s RVA " +
                                                Hex(*rva) + " lies in no section"});
        return false;
    }
    *place = PlaceOfRva(image, *rva);
    if (PlaceAt(image.bytes, *place, 0, firstSize) == nullptr) {
        notes.push_back({names.cutCode, at + " is cut by " + FileEnd(image)});
        return false;
    }
    return true;
}

void NoteExportTable(const PeImage& image, std::vector<DumpNote>& notes) {
    const TableNames names = {"export_table_outside", "export_table_cut", "export table"};
    const uint8_t* directory = nullptr;
    uint32_t rva = 0;
    if (!FindTable(image, pe::kDirectoryExport, names, sizeof(ED), &directory, &rva, notes)) return;
    uint32_t functions = 0, nameCount = 0, functionsRva = 0, namesRva = 0, ordinalsRva = 0;
    ReadU32At(image.bytes, directory, offsetof(ED, NumberOfFunctions), &functions);
    ReadU32At(image.bytes, directory, offsetof(ED, NumberOfNames), &nameCount);
    ReadU32At(image.bytes, directory, offsetof(ED, AddressOfFunctions), &functionsRva);
    ReadU32At(image.bytes, directory, offsetof(ED, AddressOfNames), &namesRva);
    ReadU32At(image.bytes, directory, offsetof(ED, AddressOfNameOrdinals), &ordinalsRva);
    struct List {
        const char* what;
        const char* countField;
        uint32_t rva;
        uint32_t count;
        uint64_t entrySize;
    };
    const List lists[] = {
        {"address table", "NumberOfFunctions", functionsRva, functions, 4},
        {"name table", "NumberOfNames", namesRva, nameCount, 4},
        {"ordinal table", "NumberOfNames", ordinalsRva, nameCount, 2},
    };
    for (const List& list : lists) {
        if (!ListCut(image, list.rva, list.count, list.entrySize)) continue;
        notes.push_back({names.cutCode, std::string("the export ") + list.what + " at RVA " +
                                            Hex(list.rva) + " (" + list.countField + " " +
                                            std::to_string(list.count) + ") is cut by " +
                                            FileEnd(image)});
        return;
    }
}

// The descriptor list ends at the first zero FirstThunk; a list that the end
// of the file cuts before one shows the descriptors that lie in the file.
void NoteImportTable(const PeImage& image, std::vector<DumpNote>& notes) {
    const TableNames names = {"import_table_outside", "import_table_cut", "import table"};
    const uint8_t* table = nullptr;
    uint32_t rva = 0;
    if (!FindTable(image, pe::kDirectoryImport, names, sizeof(ID), &table, &rva, notes)) return;
    uint64_t whole = EntriesInFile(image.bytes, table, sizeof(ID));
    for (uint64_t i = 0; i < whole; ++i) {
        uint32_t firstThunk = 0;
        ReadU32At(image.bytes, table, sizeof(ID) * i + offsetof(ID, FirstThunk), &firstThunk);
        if (firstThunk == 0) return;
    }
    notes.push_back({names.cutCode, "the import table at RVA " + Hex(rva) + " is cut by " +
                                        FileEnd(image) + " after " + std::to_string(whole) +
                                        (whole == 1 ? " descriptor" : " descriptors") +
                                        ", before the one whose FirstThunk is 0"});
}

}  // namespace

std::vector<DumpNote> FileNotes(const PeImage& image) {
    std::vector<DumpNote> notes;
    if (image.ntHeaders == nullptr) return notes;
    if (HasPe32PlusMagic(image))
        notes.push_back({"pe32_plus",
                         "a PE32+ (64-bit) file: its fields are shown at the PE32 offsets, as "
                         "the windows show them"});
    NoteSectionTable(image, notes);
    NoteSectionData(image, notes);
    NoteExportTable(image, notes);
    NoteImportTable(image, notes);
    return notes;
}

DumpNote ThunksTruncatedNote(size_t limit) {
    return {"thunks_truncated", ThunkLimitNote(limit)};
}

std::string NoteMessage(const DumpNote& note) {
    return (note.code == "thunks_truncated" ? "warning: " : "note: ") + note.detail;
}
