// What a read of the file found cut by the end of the file or out of place,
// recorded where the read stopped: a code and the numbers that say where.
// The windows show such a file as it is and say nothing; marrowby-dump prints
// the findings as its notes, each in words of its own made from these
// numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum class FindingCode : uint8_t {
    kPe32Plus,            // Magic says PE32+; the fields are read at the PE32 offsets all the same
    kSectionTableCut,     // fewer section headers lie in the file than NumberOfSections gives
    kSectionDataCut,      // a section's raw data runs past the end of the file
    kExportTableOutside,  // the export table's RVA lies in no section
    kExportTableCut,      // the export directory or one of its three lists is cut by the end
    kImportTableOutside,  // the import table's RVA lies in no section
    kImportTableCut,      // the descriptors are cut by the end before the one whose FirstThunk is 0
    kThunksTruncated,     // a walk over every module's thunk rows stopped at its row limit
};

// What of the export table a kExportTableCut names.
enum class ExportPart : uint8_t {
    kDirectory,     // the IMAGE_EXPORT_DIRECTORY itself
    kAddressTable,  // AddressOfFunctions, NumberOfFunctions entries
    kNameTable,     // AddressOfNames, NumberOfNames entries
    kOrdinalTable,  // AddressOfNameOrdinals, NumberOfNames entries
};

// One finding. Each code fills the members its comment names; the others
// stay 0.
struct Finding {
    FindingCode code = FindingCode::kPe32Plus;
    // Every *Cut: the file's length, where it ends.
    uint64_t fileLength = 0;

    // kSectionTableCut: the headers that lie wholly in the file, and the
    // file header's count.
    uint32_t sectionsInFile = 0;
    uint16_t numberOfSections = 0;

    // kSectionDataCut: how many sections, and the first of them in table
    // order: its index, its Name bytes as the header holds them, and the two
    // fields that place its raw data.
    uint32_t sectionsCut = 0;
    uint32_t section = 0;
    uint8_t sectionName[8] = {};
    uint32_t pointerToRawData = 0;
    uint32_t sizeOfRawData = 0;

    // The tables: the RVA that the data directory gives the table, or, for a
    // cut export list, the RVA of that list.
    uint32_t rva = 0;
    // kExportTableCut: what is cut and, for a list, the count of entries the
    // directory gives it.
    ExportPart exportPart = ExportPart::kDirectory;
    uint32_t listEntries = 0;
    // kImportTableCut: the descriptors that lie wholly in the file before
    // the cut (0: not even the first).
    uint64_t descriptorsInFile = 0;

    // kThunksTruncated: the row limit of the walk.
    uint64_t rowLimit = 0;

    bool operator==(const Finding&) const = default;
};

// Findings in the order the reads meet them, which is the windows' order.
using Findings = std::vector<Finding>;

// Adds `finding` to `findings`, unless that is null (the caller does not ask).
inline void RecordFinding(Findings* findings, const Finding& finding) {
    if (findings != nullptr) findings->push_back(finding);
}

inline bool HasFinding(const Findings& findings, FindingCode code) {
    for (const Finding& finding : findings)
        if (finding.code == code) return true;
    return false;
}
