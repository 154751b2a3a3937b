#include "dump_notes.h"

#include <cstdint>

#include "dump_output.h"
#include "views/hex_text.h"

namespace {

// An RVA or offset as the windows write it: eight upper-case hex digits.
std::string Hex(uint32_t value) {
    return Utf8Of(Hex8(value));
}

std::string FileEnd(const DumpNote& note) {
    return "the end of the file (" + std::to_string(note.fileLength) + " bytes)";
}

// A section's name for a note: its printable ASCII bytes up to the first
// zero, others as "?"; a note is plain text whatever the code page.
std::string SectionName(const DumpNote& note) {
    std::string name;
    for (uint8_t c : note.sectionName) {
        if (c == 0) break;
        name += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    }
    // Appended piece by piece: GCC 12 at -O3 warns (-Wrestrict) about
    // "#" + std::to_string(...), a known false alarm.
    std::string text = "#";
    text += std::to_string(note.section);
    text += ' ';
    text += name;
    return text;
}

std::string SectionDataCutDetail(const DumpNote& note) {
    std::string where = "section " + SectionName(note) + " (PointerToRawData " +
                        Hex(note.pointerToRawData) + ", SizeOfRawData " + Hex(note.sizeOfRawData) +
                        ")";
    if (note.sectionsCut == 1) return "the raw data of " + where + " runs past " + FileEnd(note);
    return "the raw data of " + std::to_string(note.sectionsCut) + " sections runs past " +
           FileEnd(note) + ", the first being " + where;
}

std::string ExportTableCutDetail(const DumpNote& note) {
    const char* list = nullptr;
    const char* countField = "NumberOfNames";
    switch (note.exportPart) {
        case ExportPart::kDirectory:
            return "the export table at RVA " + Hex(note.rva) + " is cut by " + FileEnd(note);
        case ExportPart::kAddressTable:
            list = "address table";
            countField = "NumberOfFunctions";
            break;
        case ExportPart::kNameTable:
            list = "name table";
            break;
        case ExportPart::kOrdinalTable:
            list = "ordinal table";
            break;
    }
    return std::string("the export ") + list + " at RVA " + Hex(note.rva) + " (" + countField +
           " " + std::to_string(note.listEntries) + ") is cut by " + FileEnd(note);
}

std::string ImportTableCutDetail(const DumpNote& note) {
    std::string detail = "the import table at RVA " + Hex(note.rva) + " is cut by " + FileEnd(note);
    if (note.descriptorsInFile == 0) return detail;
    return detail + " after " + std::to_string(note.descriptorsInFile) +
           (note.descriptorsInFile == 1 ? " descriptor" : " descriptors") +
           ", before the one whose FirstThunk is 0";
}

}  // namespace

std::vector<DumpNote> FileNotes(const PeImage& image, const Findings& walked) {
    std::vector<DumpNote> notes = image.findings;
    for (const Finding& finding : walked)
        if (!HasFinding(notes, finding.code)) notes.push_back(finding);
    return notes;
}

std::string NoteCode(const DumpNote& note) {
    switch (note.code) {
        case FindingCode::kPe32Plus:
            return "pe32_plus";
        case FindingCode::kSectionTableCut:
            return "section_table_cut";
        case FindingCode::kSectionDataCut:
            return "section_data_cut";
        case FindingCode::kExportTableOutside:
            return "export_table_outside";
        case FindingCode::kExportTableCut:
            return "export_table_cut";
        case FindingCode::kImportTableOutside:
            return "import_table_outside";
        case FindingCode::kImportTableCut:
            return "import_table_cut";
        case FindingCode::kThunksTruncated:
            return "thunks_truncated";
    }
    return "";
}

std::string NoteDetail(const DumpNote& note) {
    switch (note.code) {
        case FindingCode::kPe32Plus:
            return "a PE32+ (64-bit) file: its fields are shown at the PE32 offsets, as the "
                   "windows show them";
        case FindingCode::kSectionTableCut:
            return "the file holds " + std::to_string(note.sectionsInFile) + " of the " +
                   std::to_string(note.numberOfSections) +
                   " section headers that NumberOfSections gives; the section list stops there";
        case FindingCode::kSectionDataCut:
            return SectionDataCutDetail(note);
        case FindingCode::kExportTableOutside:
            return "the export table's RVA " + Hex(note.rva) + " lies in no section";
        case FindingCode::kExportTableCut:
            return ExportTableCutDetail(note);
        case FindingCode::kImportTableOutside:
            return "the import table's RVA " + Hex(note.rva) + " lies in no section";
        case FindingCode::kImportTableCut:
            return ImportTableCutDetail(note);
        case FindingCode::kThunksTruncated:
            return "thunk rows stop after " + std::to_string(note.rowLimit) +
                   " in all; later modules show none. marrowby-dump --module ROW FILE lists the "
                   "whole thunk list of one module row.";
    }
    return "";
}

std::string NoteMessage(const DumpNote& note) {
    return (note.code == FindingCode::kThunksTruncated ? "warning: " : "note: ") + NoteDetail(note);
}

std::string ThunkLimitNote(size_t limit) {
    return NoteDetail({.code = FindingCode::kThunksTruncated, .rowLimit = limit});
}
