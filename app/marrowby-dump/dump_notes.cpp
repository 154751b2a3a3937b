/*
 * Turns the findings about one PE file into codes for scripts and sentences for people, in English
 * or Chinese. FileNotes first merges the findings stored in the image with those of the row walks
 * into one list; each note is then worded on its own. NoteCode, NoteDetail and ChineseNoteDetail
 * each switch on the note's code, so a new code needs a case in all three. The helpers above them
 * build the longer sentences, and NoteMessage puts the prefix for standard error in front. No
 * state is kept between calls: a sentence depends only on the fields of its note and the language.
 */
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
    // Without a zero byte the loop takes the whole array, so a name that fills its field needs no
    // terminator.
    for (uint8_t c : note.sectionName) {
        if (c == 0) break;
        // A space (0x20) counts as printable and stays, so the name itself may hold spaces.
        name += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    }
    // Appended piece by piece: GCC 12 at -O3 warns (-Wrestrict) about
    // "#" + std::to_string(...), a known false alarm.
    std::string text = "#";
    // The number comes first and one space always follows it, even before an empty name: section 2
    // named ".text" gives "#2 .text". ChineseSection splits the text at that space.
    text += std::to_string(note.section);
    text += ' ';
    text += name;
    return text;
}

std::string SectionDataCutDetail(const DumpNote& note) {
    std::string where = "section " + SectionName(note) + " (PointerToRawData " +
                        Hex(note.pointerToRawData) + ", SizeOfRawData " + Hex(note.sizeOfRawData) +
                        ")";
    // The note carries the name and numbers of the first cut section only, plus the count. With
    // sectionsCut 3 the sentence therefore gives the count and then describes that first one.
    if (note.sectionsCut == 1) return "the raw data of " + where + " runs past " + FileEnd(note);
    return "the raw data of " + std::to_string(note.sectionsCut) + " sections runs past " +
           FileEnd(note) + ", the first being " + where;
}

std::string ExportTableCutDetail(const DumpNote& note) {
    // Every case that leaves the switch by break must set this, since making a std::string from a
    // null pointer below is undefined.
    const char* list = nullptr;
    // The name table and the ordinal table are both measured by NumberOfNames; only the address
    // table replaces it.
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
    // The first literal is made a std::string because two char pointers cannot be joined with +.
    return std::string("the export ") + list + " at RVA " + Hex(note.rva) + " (" + countField +
           " " + std::to_string(note.listEntries) + ") is cut by " + FileEnd(note);
}

std::string ImportTableCutDetail(const DumpNote& note) {
    std::string detail = "the import table at RVA " + Hex(note.rva) + " is cut by " + FileEnd(note);
    // With no whole descriptor in the file there is no count to give, so the sentence ends at the
    // file's length.
    if (note.descriptorsInFile == 0) return detail;
    return detail + " after " + std::to_string(note.descriptorsInFile) +
           (note.descriptorsInFile == 1 ? " descriptor" : " descriptors") +
           ", before the one whose FirstThunk is 0";
}

// The same sentences in Chinese, in the words of the windows (文件偏移,
// 段"扇区取整"大小, 地址表中的条目数, IAT的RVA) where a field is named.

std::string ChineseFileEnd(const DumpNote& note) {
    return "文件末尾（文件长 " + std::to_string(note.fileLength) + " 字节）";
}

std::string ChineseSection(const DumpNote& note) {
    std::string name = SectionName(note);
    // The first space ends the number, whatever spaces the name holds: "#2 my sec" splits into
    // "#2" and "my sec". For an empty name the second substr starts exactly at the end of the
    // text, which is allowed and gives an empty string.
    std::string number = name.substr(0, name.find(' '));
    return "段 " + number + " “" + name.substr(name.find(' ') + 1) + "”（文件偏移 " +
           Hex(note.pointerToRawData) + "，段\"扇区取整\"大小 " + Hex(note.sizeOfRawData) + "）";
}

std::string ChineseExportTableCut(const DumpNote& note) {
    std::string list;
    switch (note.exportPart) {
        case ExportPart::kDirectory:
            return "相对虚址 " + Hex(note.rva) + " 处的导出表被" + ChineseFileEnd(note) + "截断";
        case ExportPart::kAddressTable:
            list = "导出地址表（地址表中的条目数 ";
            break;
        case ExportPart::kNameTable:
            list = "导出名称表（名称表中的条目数 ";
            break;
        case ExportPart::kOrdinalTable:
            // The label is that of the name table on purpose: the ordinal table's entry count is
            // NumberOfNames too.
            list = "导出序号表（名称表中的条目数 ";
            break;
    }
    return "相对虚址 " + Hex(note.rva) + " 处的" + list + std::to_string(note.listEntries) +
           "）被" + ChineseFileEnd(note) + "截断";
}

std::string ChineseImportTableCut(const DumpNote& note) {
    std::string detail =
        "相对虚址 " + Hex(note.rva) + " 处的导入表被" + ChineseFileEnd(note) + "截断";
    if (note.descriptorsInFile == 0) return detail;
    return detail + "：文件中只有 " + std::to_string(note.descriptorsInFile) +
           " 个完整的导入描述符，不到“IAT的RVA”为 0 的那一个";
}

std::string ChineseNoteDetail(const DumpNote& note) {
    switch (note.code) {
        case FindingCode::kPe32Plus:
            return "PE32+（64 位）文件：各字段按 PE32 的位置显示，与窗口中相同";
        case FindingCode::kSectionTableCut:
            // The declared count comes first here and the count found second, the reverse of the
            // English sentence.
            return "“文件中段的个数”为 " + std::to_string(note.numberOfSections) +
                   "，文件中却只有 " + std::to_string(note.sectionsInFile) +
                   " 个段头；段表到此为止";
        case FindingCode::kSectionDataCut:
            if (note.sectionsCut == 1)
                return ChineseSection(note) + "的数据超出了" + ChineseFileEnd(note);
            return std::to_string(note.sectionsCut) + " 个段的数据超出了" + ChineseFileEnd(note) +
                   "，第一个是" + ChineseSection(note);
        case FindingCode::kExportTableOutside:
            return "导出表的相对虚址 " + Hex(note.rva) + " 不在任何段中";
        case FindingCode::kExportTableCut:
            return ChineseExportTableCut(note);
        case FindingCode::kImportTableOutside:
            return "导入表的相对虚址 " + Hex(note.rva) + " 不在任何段中";
        case FindingCode::kImportTableCut:
            return ChineseImportTableCut(note);
        case FindingCode::kThunksTruncated:
            return "导入函数共输出 " + std::to_string(note.rowLimit) +
                   " 行后停止，其后的库不再列出导入函数。marrowby-dump --module ROW FILE "
                   "可以列出一行库的全部导入函数。";
    }
    // Reached only for a code without a case. Having no default lets a compiler that checks enum
    // switches report a missing one.
    return "";
}

}  // namespace

std::vector<DumpNote> FileNotes(const PeImage& image, const Findings& walked) {
    std::vector<DumpNote> notes = image.findings;
    // The check runs against the growing list, so a code repeated within `walked` is also added
    // once, and the image's own finding wins over a later one with the same code.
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
            // WriteJsonDump spells its top-level member of the same name in a literal of its own;
            // changing one leaves the other as it was.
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
            // With 3 headers present and NumberOfSections 5 this reads "the file holds 3 of the 5
            // section headers".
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

std::string NoteDetail(const DumpNote& note, Language language) {
    // Any language other than Chinese gets the English sentence.
    return language == Language::kChinese ? ChineseNoteDetail(note) : NoteDetail(note);
}

std::string NoteMessage(const DumpNote& note, Language language) {
    bool warning = note.code == FindingCode::kThunksTruncated;
    if (language == Language::kChinese)
        return (warning ? "警告：" : "提示：") + ChineseNoteDetail(note);
    // The parentheses are needed: + binds tighter than ?:, so without them the detail would join
    // "note: " alone and a warning would lose its text.
    return (warning ? "warning: " : "note: ") + NoteDetail(note);
}

std::string ThunkLimitNote(size_t limit) {
    // Only the two fields this sentence reads are set; the rest keep their defaults. Going through
    // NoteDetail keeps this line and the note's English wording identical.
    return NoteDetail({.code = FindingCode::kThunksTruncated, .rowLimit = limit});
}
