/*
 * Builds small PE images in memory and checks how they are dumped as JSON, as text, and by the
 * whole command with its options, statuses and messages. JsonTextOf and TextOf call the writers
 * directly, and the command tests compare RunCommand's output with theirs, so a difference there
 * points at the command's own framing. Expected rows come from the row builders and window
 * descriptions, with fixed strings beside them to pin the result where both sides could change
 * together. The main fixture has modules of 2, 0 and 3 thunks, and the cap tests depend on that
 * total of five.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "dump_command.h"
#include "dump_output.h"
#include "image/pe_format.h"
#include "marrowby_version.h"
#include "native/dump_runner.h"
#include "support/export_fixture.h"
#include "support/import_fixture.h"
#include "support/pe_builder.h"
#include "support/row_lists.h"
#include "views/export_rows.h"
#include "views/main_rows.h"
#include "views/hex_text.h"
#include "views/import_rows.h"
#include "views/section_rows.h"
#include "views/window_list.h"
#include "views/window_texts.h"

namespace {

using Json = nlohmann::ordered_json;

// Runs the JSON writer alone, with no file name, no options and no standard error; the command
// tests use this text as the expected output byte for byte.
std::string JsonTextOf(const PeBuilder& pe, size_t limit = kThunkRowLimit) {
    std::ostringstream out;
    WriteJsonDump(MakePeImage(ImageOf(pe)), limit, out);
    return out.str();
}

// Throws if the dump is not valid JSON, which fails the calling test. Member order survives the
// parse because Json is ordered_json.
Json JsonOf(const PeBuilder& pe, size_t limit = kThunkRowLimit) {
    return Json::parse(JsonTextOf(pe, limit));
}

std::string TextOf(const PeBuilder& pe, size_t limit = kThunkRowLimit) {
    std::ostringstream out;
    WriteTextDump(MakePeImage(ImageOf(pe)), limit, out);
    return out.str();
}

// Gives the keys in the order in which they stand in the text, so comparing two such lists checks
// order as well as presence.
std::vector<std::string> KeysOf(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& item : object.items()) keys.push_back(item.key());
    return keys;
}

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A final newline gives no extra empty line, but empty lines in between are kept: "a\n\nb\n"
    // becomes "a", "", "b".
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The whole line has to match, tabs and empty cells included; part of a line is not enough.
bool HasLine(const std::string& text, const std::string& line) {
    for (const std::string& each : LinesOf(text))
        if (each == line) return true;
    return false;
}

std::string U8(const std::u16string& text) {
    return Utf8Of(text);
}

// Builds the JSON form of a table row, an array of strings in column order, from the texts a row
// builder made.
Json JsonRowOf(const std::u16string* texts, size_t count) {
    Json row = Json::array();
    for (size_t i = 0; i < count; ++i) row.push_back(U8(texts[i]));
    return row;
}

// Three imported modules (2, 0 and 3 functions) and an export table of two
// functions, one named, in a second section.
constexpr uint32_t kExportRva = 0x8000;

PeBuilder ImportsAndExports() {
    // The modules have 2, 0 and 3 thunks. The empty one in the middle shows that a module without
    // thunks still takes its place in the lists, and the last one sets the optional values that
    // the tests look for in its row.
    PeBuilder pe = MakeImportPe({
        {"KERNEL32.dll", {ByName(0x1A3, "ExitProcess"), ByOrdinal(0x10)}},
        {"EMPTY.dll", {}},
        {"USER32.dll",
         {ByName(1, "MessageBoxW"), ByName(2, "GetDC"), ByName(3, "ReleaseDC")},
         false,
         0x5EED,
         0xFFFFFFFF},
    });
    // Rounds up to a multiple of 0x200, so the new section's raw data starts behind what the file
    // already holds: 0x601 would give 0x800.
    uint32_t fileOffset = static_cast<uint32_t>((pe.bytes.size() + 0x1FF) / 0x200 * 0x200);
    AddDataSection(pe, kExportRva, fileOffset, 0x200);
    using ED = pe::IMAGE_EXPORT_DIRECTORY;
    Put32AtRva(pe, kExportRva + offsetof(ED, TimeDateStamp), 0x11223344);
    Put32AtRva(pe, kExportRva + offsetof(ED, Name), kExportRva + 0x40);
    // A starting ordinal other than 0 or 1 shows that Base is really added: the two functions must
    // come out as 0005 and 0006.
    Put32AtRva(pe, kExportRva + offsetof(ED, Base), 5);
    Put32AtRva(pe, kExportRva + offsetof(ED, NumberOfFunctions), 2);
    Put32AtRva(pe, kExportRva + offsetof(ED, NumberOfNames), 1);
    Put32AtRva(pe, kExportRva + offsetof(ED, AddressOfFunctions), kExportRva + 0x60);
    Put32AtRva(pe, kExportRva + offsetof(ED, AddressOfNames), kExportRva + 0x70);
    Put32AtRva(pe, kExportRva + offsetof(ED, AddressOfNameOrdinals), kExportRva + 0x80);
    PutTextAtRva(pe, kExportRva + 0x40, "mini.dll");
    Put32AtRva(pe, kExportRva + 0x60, 0x1234);
    Put32AtRva(pe, kExportRva + 0x64, 0x5678);
    Put32AtRva(pe, kExportRva + 0x70, kExportRva + 0x90);
    // The single name belongs to index 1 of the address table, so "second" goes with 0x5678 and
    // ordinal 5 + 1 = 6, while the first function has no name and shows "-".
    Put16AtRva(pe, kExportRva + 0x80, 1);
    PutTextAtRva(pe, kExportRva + 0x90, "second");
    SetDirectory(pe, pe::kDirectoryExport, kExportRva, 0x100);
    return pe;
}

// ---- JSON -------------------------------------------------------------------

// One member per described block, in the descriptions' order; a block of
// named parts is an object of them, in their order.
TEST(DumpJson, MembersInTheirFixedOrder) {
    // The expected members are gathered from the same descriptions that the windows use, so a
    // block added there has to appear in the dump at the same place.
    Json dump = JsonOf(ImportsAndExports());
    std::vector<std::string> members;
    for (const WindowDescription* window : WindowDescriptions()) {
        for (size_t b = 0; b < window->blockCount; ++b) {
            const WindowBlock& block = window->blocks[b];
            members.push_back(block.jsonMember);
            std::vector<std::string> parts;
            for (size_t p = 0; p < block.partCount; ++p)
                if (block.parts[p].jsonName != nullptr) parts.push_back(block.parts[p].jsonName);
            if (!parts.empty()) {
                EXPECT_EQ(KeysOf(dump[block.jsonMember]), parts);
            }
        }
    }
    // An exact match also rules out extra members: this sound file may have neither
    // "thunks_truncated" nor "notes".
    EXPECT_EQ(KeysOf(dump), members);
    // Spelled out by hand, because the loop above follows the descriptions and would accept a
    // renamed or reordered field.
    EXPECT_EQ(KeysOf(dump["file_header"]),
              (std::vector<std::string>{"Machine", "NumberOfSections", "TimeDateStamp",
                                        "PointerToSymbolTable", "NumberOfSymbols",
                                        "SizeOfOptionalHeader", "Characteristics"}));
    EXPECT_EQ(
        KeysOf(dump["optional_header"]),
        (std::vector<std::string>{"AddressOfEntryPoint", "ImageBase", "BaseOfCode", "BaseOfData",
                                  "SizeOfImage", "SizeOfHeaders", "SectionAlignment",
                                  "FileAlignment", "Subsystem", "CheckSum", "DllCharacteristics"}));
    // The names a structure leads to follow its numbers.
    EXPECT_EQ(KeysOf(dump["exports"]["header"]),
              (std::vector<std::string>{"Characteristics", "TimeDateStamp", "Base", "Name",
                                        "NumberOfFunctions", "NumberOfNames", "AddressOfFunctions",
                                        "AddressOfNames", "AddressOfNameOrdinals", "ModuleName"}));
}

TEST(DumpJson, EveryValueIsTheTextTheWindowShows) {
    PeBuilder pe = ImportsAndExports();
    // Machine is the first field of the file header, so the header's own offset is the place to
    // write it.
    Put16(pe, FileHeaderOffset(pe), 0x8664);
    // Five hex digits on purpose: the checksum is padded to four digits at least (0 shows as
    // 0000), and a longer value must come out whole, as 2D6EF.
    Put32(pe, OptionalHeaderOffset(pe) + offsetof(pe::IMAGE_OPTIONAL_HEADER32, CheckSum), 0x2D6EF);
    Json dump = JsonOf(pe);
    ImageBytes image = ImageOf(pe);

    EXPECT_EQ(dump["file_header"]["Machine"], "8664");
    EXPECT_EQ(dump["file_header"]["NumberOfSections"], "0002");
    EXPECT_EQ(dump["optional_header"]["CheckSum"], "2D6EF");
    // Subsystem is a 16-bit field in the file, yet it is shown with eight digits.
    EXPECT_EQ(dump["optional_header"]["Subsystem"], "00000000");
    std::vector<std::u16string> fileTexts = FileHeaderTexts(MakePeImage(image));
    // The loop uses one index for the texts and the field table, so their lengths have to agree
    // before it runs.
    ASSERT_EQ(fileTexts.size(), kFileHeaderFields.size());
    for (size_t i = 0; i < fileTexts.size(); ++i)
        EXPECT_EQ(dump["file_header"][kFileHeaderFields[i].jsonName], U8(fileTexts[i]))
            << kFileHeaderFields[i].jsonName;
    std::vector<std::u16string> optionalTexts = OptionalHeaderTexts(MakePeImage(image));
    ASSERT_EQ(optionalTexts.size(), kOptionalHeaderFields.size());
    for (size_t i = 0; i < optionalTexts.size(); ++i)
        EXPECT_EQ(dump["optional_header"][kOptionalHeaderFields[i].jsonName], U8(optionalTexts[i]))
            << kOptionalHeaderFields[i].jsonName;

    std::vector<SectionRow> sections = BuildSectionRows(MakePeImage(image));
    ASSERT_EQ(dump["sections"].size(), 2u);
    EXPECT_EQ(dump["sections"][1][0], ".data");
    EXPECT_EQ(dump["sections"][1][1], "00008000");
    // Column 4 is the raw size and column 3 the file offset, the order in which the section list
    // shows them.
    EXPECT_EQ(dump["sections"][1][4], "00000200");
    for (size_t i = 0; i < sections.size(); ++i)
        EXPECT_EQ(dump["sections"][i], JsonRowOf(sections[i].texts.data(), kSectionColumnCount));

    ASSERT_EQ(dump["data_directory"].size(), 16u);
    EXPECT_EQ(dump["data_directory"][0], Json::array({"00008000", "00000100"}));
    // The import entry has an RVA but a size of 0, and its table is still dumped, as the module
    // checks below show: the size does not decide whether the table is there.
    EXPECT_EQ(dump["data_directory"][1], Json::array({"00001000", "00000000"}));
    EXPECT_EQ(dump["data_directory"][15], Json::array({"00000000", "00000000"}));

    EXPECT_EQ(dump["exports"]["header"]["TimeDateStamp"], "11223344");
    EXPECT_EQ(dump["exports"]["header"]["Base"], "00000005");
    EXPECT_EQ(dump["exports"]["header"]["ModuleName"], "mini.dll");
    // Each row is ordinal, address and name. The ordinals already include Base, and the function
    // without a name gets "-" instead of an empty text.
    EXPECT_EQ(dump["exports"]["functions"],
              Json::parse(R"([["0005","00001234","-"],["0006","00005678","second"]])"));

    std::vector<ImportModuleRow> modules = BuildImportModuleRows(MakePeImage(image));
    ASSERT_EQ(dump["imports"]["modules"].size(), 3u);
    EXPECT_EQ(dump["imports"]["modules"][2][0], "USER32.dll");
    EXPECT_EQ(dump["imports"]["modules"][2][2], "00005EED");
    // The INT's RVA is 0 for this module although its three thunks are listed, so the rows do not
    // depend on that table being present.
    EXPECT_EQ(dump["imports"]["modules"][2][3], "00000000");
    EXPECT_EQ(dump["imports"]["modules"][2][5], "FFFFFFFF");
    ASSERT_EQ(dump["imports"]["thunks"].size(), 3u);
    for (uint32_t m = 0; m < modules.size(); ++m) {
        EXPECT_EQ(dump["imports"]["modules"][m],
                  JsonRowOf(modules[m].texts.data(), kImportModuleColumnCount));
        std::vector<ThunkRow> thunks = BuildThunkRows(MakePeImage(image), m);
        // Ends the test on a different length, so the loop below does not compare rows that one
        // side lacks.
        ASSERT_EQ(dump["imports"]["thunks"][m].size(), thunks.size()) << "module " << m;
        for (size_t t = 0; t < thunks.size(); ++t)
            EXPECT_EQ(dump["imports"]["thunks"][m][t],
                      JsonRowOf(thunks[t].texts.data(), kThunkColumnCount));
    }
    // A thunk that imports by name has a hint; one that imports by ordinal has "-" there and its
    // number in the name column, so 0x10 reads Ord:00000010.
    EXPECT_EQ(dump["imports"]["thunks"][0][0][2], "01A3");
    EXPECT_EQ(dump["imports"]["thunks"][0][0][3], "ExitProcess");
    EXPECT_EQ(dump["imports"]["thunks"][0][1][2], "-");
    EXPECT_EQ(dump["imports"]["thunks"][0][1][3], "Ord:00000010");
    EXPECT_FALSE(dump.contains("thunks_truncated"));
}

// The two headers are there and the section list is an empty array, while a table that the file
// does not have is null: a reader can tell "none listed" from "no such table".
TEST(DumpJson, MissingTablesAreNull) {
    Json dump = JsonOf(MakePe());
    EXPECT_TRUE(dump["file_header"].is_object());
    EXPECT_TRUE(dump["optional_header"].is_object());
    EXPECT_EQ(dump["sections"], Json::array());
    EXPECT_TRUE(dump["exports"].is_null());
    EXPECT_TRUE(dump["imports"].is_null());
}

// A table whose entry points at no section is missing, as the data directory
// window's buttons say, even with a non-zero RVA and size.
TEST(DumpJson, TableOutsideEverySectionIsNull) {
    PeBuilder pe = MakeImportPe({{"A.dll", {ByName(1, "f")}}});
    // 0x90000 lies beyond the file's one section. The data directory must still show the entry as
    // the file gives it, although both tables are null.
    SetDirectory(pe, pe::kDirectoryImport, 0x90000, 0x40);
    SetDirectory(pe, pe::kDirectoryExport, 0x90000, 0x40);
    Json dump = JsonOf(pe);
    EXPECT_TRUE(dump["exports"].is_null());
    EXPECT_TRUE(dump["imports"].is_null());
    EXPECT_EQ(dump["data_directory"][1], Json::array({"00090000", "00000040"}));
}

struct CutCase {
    const char* what;
    uint64_t length;  // from the start of the file
    bool fileHeader;
    bool optionalHeader;
};

TEST(DumpJson, HeadersCutByTheEndOfTheFileAreNullAndTheirListsEmpty) {
    PeBuilder whole = MakePe();
    // Each length is one byte short of what the structure needs, the closest cut that still makes
    // it unreadable. Losing the file header loses the optional header too, since that one lies
    // behind it.
    const CutCase cases[] = {
        {"ends inside the file header", FileHeaderOffset(whole) + sizeof(pe::IMAGE_FILE_HEADER) - 1,
         false, false},
        {"ends inside the optional header",
         OptionalHeaderOffset(whole) + pe::kOptionalHeaderFixedPart - 1, true, false},
    };
    for (const CutCase& c : cases) {
        PeBuilder pe = whole;
        // Cuts a fresh copy each time, so the cases do not build on one another.
        Resize(pe, c.length);
        Json dump = JsonOf(pe);
        EXPECT_EQ(dump["file_header"].is_object(), c.fileHeader) << c.what;
        EXPECT_EQ(dump["file_header"].is_null(), !c.fileHeader) << c.what;
        EXPECT_TRUE(dump["optional_header"].is_null()) << c.what;
        EXPECT_EQ(dump["sections"], Json::array()) << c.what;
        // The list keeps its 16 entries even with no byte of the directory in the file; each entry
        // is then a pair of empty strings, so an index keeps its meaning.
        ASSERT_EQ(dump["data_directory"].size(), 16u) << c.what;
        for (const Json& pair : dump["data_directory"])
            EXPECT_EQ(pair, Json::array({"", ""})) << c.what;
        EXPECT_TRUE(dump["exports"].is_null()) << c.what;
        EXPECT_TRUE(dump["imports"].is_null()) << c.what;
    }
}

TEST(DumpJson, DirectoryEntriesCutByTheEndOfTheFileAreEmptyTexts) {
    PeBuilder pe = MakePe();
    SetDirectory(pe, 0, 0x11111111, 0x22222222);
    SetDirectory(pe, 1, 0x33333333, 0x44444444);
    SetDirectory(pe, 2, 0x55555555, 0x66666666);
    // An entry is a 4-byte RVA followed by a 4-byte Size. Cutting at +6 leaves two bytes of the
    // Size, and these must not be shown as a shorter number.
    Resize(pe, DirectoryEntryOffset(pe, 2) + 6);  // entry 2's RVA whole, its Size not
    Json dump = JsonOf(pe);
    ASSERT_EQ(dump["data_directory"].size(), 16u);
    EXPECT_EQ(dump["data_directory"][0], Json::array({"11111111", "22222222"}));
    EXPECT_EQ(dump["data_directory"][1], Json::array({"33333333", "44444444"}));
    EXPECT_EQ(dump["data_directory"][2], Json::array({"55555555", ""}));
    for (size_t i = 3; i < 16; ++i)
        EXPECT_EQ(dump["data_directory"][i], Json::array({"", ""})) << "entry " << i;
}

TEST(DumpJson, NamesKeepTheirExactTextsAndOnlyJsonEscapes) {
    PeBuilder pe = MakePe();
    // A tab, a quote and a backslash: JSON has to escape all three, and the parse must give back
    // the same five characters. The text form replaces the tab instead.
    AddSection(pe, {"a\t\"b\\", 0x10, 0x1000, 0, 0, 0});
    Json dump = JsonOf(pe);
    EXPECT_EQ(dump["sections"][0][0], "a\t\"b\\");
}

// ---- Thunk-row cap ----------------------------------------------------------

struct CapCase {
    // The greatest number of thunk rows over all modules together, not for each one.
    size_t limit;
    std::vector<size_t> sizes;  // per module, in order
    // True when a row was really left out; a limit that is reached exactly does not count.
    bool truncated;
};

// Each module row's thunk rows (their texts) and whether its list is whole,
// as the import window's described walk over every module (which the dump
// writes) hands them out; checks that every list is begun and ended in turn,
// with the module row the import window lists at that place, and that the
// walk over a list of module rows gives the same.
using RowTexts = std::vector<std::u16string>;

// The entries of rows and whole belong to the module row of the same index, modules without thunks
// included.
struct ThunkLists {
    std::vector<std::vector<RowTexts>> rows;
    std::vector<bool> whole;
    bool truncated = false;
};

// Copies the texts out of the pointer and count, so they can still be compared after the walk has
// ended.
RowTexts TextsOf(const TextRow& row) {
    return RowTexts(row.texts, row.texts + row.count);
}

template <size_t N>
RowTexts TextsOf(const std::array<std::u16string, N>& texts) {
    return RowTexts(texts.begin(), texts.end());
}

const WindowPart& ThunkListsPart() {
    const WindowPart& part = kImportWindowDescription.blocks[0].parts[1];
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a function
    // that returns one.
    EXPECT_EQ(part.shape, PartShape::kSubLists);
    return part;
}

// Walks the thunk lists in two ways, through the window description and through ForEachThunkList,
// checks that both agree, and returns the first result. The cap tests call this, so each limit
// they try also checks the two walks against each other.
ThunkLists ThunkListsOf(const PeImage& value, size_t limit) {
    std::vector<ImportModuleRow> modules = BuildImportModuleRows(value);
    ThunkLists lists;
    // Set between begin and end. With it the callbacks notice a list begun inside another one, a
    // row outside any list, and an end without a begin.
    bool open = false;
    SubListCalls calls;
    calls.begin = [&](size_t module, const TextRow& row) {
        EXPECT_FALSE(open);
        // As one list is added per begin, this holds only if the modules come as 0, 1, 2 and so
        // on, with none skipped or repeated.
        EXPECT_EQ(module, lists.rows.size());
        EXPECT_EQ(TextsOf(row), TextsOf(modules.at(module).texts));
        open = true;
        lists.rows.emplace_back();
    };
    calls.row = [&](const TextRow& row) {
        EXPECT_TRUE(open);
        lists.rows.back().push_back(TextsOf(row));
    };
    calls.end = [&](bool whole) {
        EXPECT_TRUE(open);
        open = false;
        lists.whole.push_back(whole);
    };
    Findings found;
    ThunkListsPart().subLists(value, limit, calls, &found);
    // The described walk reports the cut as a finding, while ForEachThunkList returns it; both end
    // up in the truncated member so that they can be compared.
    lists.truncated = HasFinding(found, FindingCode::kThunksTruncated);
    EXPECT_FALSE(open);
    // Modules reached after the limit still get their list, even if it is empty.
    EXPECT_EQ(lists.rows.size(), modules.size());

    ThunkLists held;
    held.truncated = ForEachThunkList(
        value, modules, limit, [&](size_t module, const std::vector<ThunkRow>& rows, bool whole) {
            // The rows arrive here as one vector per module and not one by one, so this size check
            // takes the place of the begin and end bookkeeping above.
            EXPECT_EQ(module, held.rows.size());
            held.rows.emplace_back();
            for (const ThunkRow& row : rows) held.rows.back().push_back(TextsOf(row.texts));
            held.whole.push_back(whole);
        });
    EXPECT_EQ(held.truncated, lists.truncated) << "limit " << limit;
    EXPECT_EQ(held.whole, lists.whole) << "limit " << limit;
    EXPECT_EQ(held.rows, lists.rows) << "limit " << limit;
    return lists;
}

TEST(ThunkCap, ModulesGetTheirRowsUntilTheLimitThenNone) {
    // Five rows in all, so 5 is the smallest limit that leaves nothing out.
    PeBuilder pe = ImportsAndExports();  // modules of 2, 0 and 3 thunks
    ImageBytes image = ImageOf(pe);
    PeImage value = MakePeImage(image);
    const CapCase cases[] = {
        {kThunkRowLimit, {2, 0, 3}, false},
        {5, {2, 0, 3}, false},  // reached exactly at the last row
        {4, {2, 0, 2}, true},   // reached during the last module
        {2, {2, 0, 0}, true},   // reached at the end of the first module
        {1, {1, 0, 0}, true},
        {0, {0, 0, 0}, true},
    };
    // For a limit of 4 the first module uses 2 rows, the empty one 0, and 2 remain for the last
    // module, which gives {2, 0, 2} and a cut.
    for (const CapCase& c : cases) {
        ThunkLists lists = ThunkListsOf(value, c.limit);
        std::vector<size_t> sizes;
        for (size_t module = 0; module < lists.rows.size(); ++module) {
            // The module's rows without a cap; the capped list must be the beginning of this one.
            std::vector<ThunkRow> all = BuildThunkRows(value, static_cast<uint32_t>(module));
            const std::vector<RowTexts>& rows = lists.rows[module];
            for (size_t t = 0; t < rows.size() && t < all.size(); ++t)
                EXPECT_EQ(rows[t], TextsOf(all[t].texts)) << "limit " << c.limit;
            // The empty module counts as whole at every limit, even 0, because 0 rows of 0 are all
            // there are.
            EXPECT_EQ(lists.whole[module], rows.size() == all.size()) << "limit " << c.limit;
            sizes.push_back(rows.size());
        }
        EXPECT_EQ(sizes, c.sizes) << "limit " << c.limit;
        EXPECT_EQ(lists.truncated, c.truncated) << "limit " << c.limit;
    }
}

TEST(ThunkCap, ReachingTheLimitBeforeModulesWithoutThunksCutsNothing) {
    PeBuilder pe = MakeImportPe({{"A.dll", {ByName(1, "f"), ByName(2, "g")}}, {"B.dll", {}}});
    PeImage value = MakePeImage(ImageOf(pe));
    ASSERT_EQ(BuildImportModuleRows(value).size(), 2u);
    // Both rows of A.dll use up the limit, and B.dll has none to lose, so reaching the limit is
    // not yet a cut. With a limit of 1 the row for "g" is left out.
    EXPECT_FALSE(ThunkListsOf(value, 2).truncated);
    EXPECT_TRUE(ThunkListsOf(value, 1).truncated);
}

TEST(ThunkCap, JsonSaysSoInItsLastMemberAndKeepsEveryModuleList) {
    PeBuilder pe = ImportsAndExports();
    // Two rows for the first module, none for the second and one of three for the last, which
    // makes up the limit of 3.
    Json cut = JsonOf(pe, 3);
    // The last members: the cut, then the notes, whose last says the same.
    std::vector<std::string> keys = KeysOf(cut);
    ASSERT_GE(keys.size(), 2u);
    EXPECT_EQ(keys[keys.size() - 2], "thunks_truncated");
    EXPECT_EQ(keys.back(), "notes");
    EXPECT_EQ(cut["thunks_truncated"], true);
    // dump() puts the note in quotes and escapes it, so the pieces join into valid JSON whatever
    // the note's text contains.
    EXPECT_EQ(cut["notes"], Json::parse(R"([{"code":"thunks_truncated","detail":)" +
                                        Json(ThunkLimitNote(3)).dump() + "}]"));
    ASSERT_EQ(cut["imports"]["thunks"].size(), 3u);
    EXPECT_EQ(cut["imports"]["thunks"][0].size(), 2u);
    EXPECT_EQ(cut["imports"]["thunks"][1].size(), 0u);
    EXPECT_EQ(cut["imports"]["thunks"][2].size(), 1u);
    EXPECT_FALSE(JsonOf(pe, 5).contains("thunks_truncated"));
}

TEST(ThunkCap, TextEndsWithANoteOnlyWhenRowsWereLeftOut) {
    PeBuilder pe = ImportsAndExports();
    std::vector<std::string> cut = LinesOf(TextOf(pe, 4));
    ASSERT_FALSE(cut.empty());
    EXPECT_EQ(cut.back(), "# " + ThunkLimitNote(4));
    // Compares a piece of the wording as well, since the line above takes its expected text from
    // ThunkLimitNote itself and would accept any number in it.
    EXPECT_NE(cut.back().find("after 4 in all"), std::string::npos);
    std::string whole = TextOf(pe, 5);
    EXPECT_EQ(whole.find(ThunkLimitNote(5)), std::string::npos);
    // ReleaseDC is the fifth and last row overall: present with a limit of 5, and the one row
    // missing with a limit of 4.
    ThunkRow last = BuildThunkRows(MakePeImage(ImageOf(pe)), 2).back();
    std::string lastLine =
        U8(last.texts[0] + u"\t" + last.texts[1] + u"\t" + last.texts[2] + u"\t" + last.texts[3]);
    EXPECT_NE(lastLine.find("\t0003\tReleaseDC"), std::string::npos);
    EXPECT_TRUE(HasLine(whole, lastLine));
    EXPECT_FALSE(HasLine(TextOf(pe, 4), lastLine));
}

// ---- Text -------------------------------------------------------------------

TEST(DumpText, OneBlockPerWindowWithItsHeadingsAndLabels) {
    std::string text = TextOf(ImportsAndExports());
    // One heading per described block, in order; the lists of each module row
    // follow with headings of their own.
    std::vector<std::string> headings, subListHeadings, titles;
    for (const std::string& line : LinesOf(text)) {
        if (line.empty() || line[0] != '[') continue;
        (line.find(" #") == std::string::npos ? headings : subListHeadings).push_back(line);
    }
    for (const WindowDescription* window : WindowDescriptions())
        for (size_t b = 0; b < window->blockCount; ++b)
            titles.push_back("[" + U8(window->blocks[b].title) + "]");
    EXPECT_EQ(headings, titles);
    EXPECT_EQ(subListHeadings,
              (std::vector<std::string>{"[导入符号表 #0] KERNEL32.dll", "[导入符号表 #1] EMPTY.dll",
                                        "[导入符号表 #2] USER32.dll"}));
    // A fixed text, because the titles themselves come from the descriptions that the dump also
    // uses.
    EXPECT_EQ(titles.at(0), "[\"文件头\"信息]");
    const char* lines[] = {
        "运行平台(CPU)\t014C",
        "\"选项头\"大小\t00E0",
        "文件中段的个数\t0002",
        "程序入口\t00000000",
        "\"头部+段表\"大小\t00000000",
        "子系统\t00000000",
        "校验码\t0000",
        "段名\t相对虚址\t段\"实际大小\"\t文件偏移\t段\"扇区取整\"大小\t段属性",
        "\t相对虚址\t数据长度",
        "导出符号表\t00008000\t00000100",
        "导入符号表\t00001000\t00000000",
        "未使用\t00000000\t00000000",
        "序号表中的起始序号\t00000005",
        "模块名\tmini.dll",
        "序号\t相对虚址\t函数名",
        "0006\t00005678\tsecond",
        "DLL名\tDLL名的RVA\t时间戳\tINT的RVA\tIAT的RVA\tForwarderChin",
        "ThunkRVA\tThunkValue\tHint\t函数名",
    };
    // These lines pin labels, column headings and digit counts by hand. A field takes one tab
    // between label and value, a directory entry takes two cells, and its column heading starts
    // with a tab because the label column has no name.
    for (const char* line : lines) EXPECT_TRUE(HasLine(text, line)) << line;
}

TEST(DumpText, ExportFieldsInTheWindowsReadingOrder) {
    std::vector<std::string> lines = LinesOf(TextOf(ImportsAndExports()));
    std::vector<std::string> labels;
    bool inExports = false;
    for (const std::string& line : lines) {
        if (line == "[导出符号表]") inExports = true;
        // The tab matters: two field labels also begin with 序号, and without it the loop would stop
        // at the first of them instead of at the heading row of the function list.
        if (inExports && line.rfind("序号\t", 0) == 0) break;
        // Keeps the text in front of the first tab and skips the block's heading. An empty line
        // would be added as an empty label and fail the comparison, so the fields must follow one
        // another without a gap.
        if (inExports && line[0] != '[') labels.push_back(line.substr(0, line.find('\t')));
    }
    // The left column from the top, the module name last; then the right one.
    const std::vector<std::string> expected = {
        "段属性",           "创建时间",         "序号表中的起始序号", "模块名的相对虚址",
        "模块名",           "地址表中的条目数", "名称表中的条目数",   "地址表的相对虚址",
        "名称表的相对虚址", "序号表的相对虚址"};
    EXPECT_EQ(labels, expected);
}

TEST(DumpText, MissingHeadersAndTablesShowTheWindowsMessages) {
    PeBuilder pe = MakePe();
    // One byte less than a whole file header, which takes the optional header and both tables away
    // with it, so the four messages are expected in a single dump.
    Resize(pe, FileHeaderOffset(pe) + sizeof(pe::IMAGE_FILE_HEADER) - 1);
    std::string text = TextOf(pe);
    for (const char16_t* message : {kNoFileHeaderMessage, kNoOptionalHeaderMessage,
                                    kNoExportTableMessage, kNoImportTableMessage})
        EXPECT_TRUE(HasLine(text, U8(message))) << U8(message);
    EXPECT_FALSE(HasLine(text, "运行平台(CPU)\t014C"));
    EXPECT_TRUE(HasLine(text, "导出符号表\t\t")) << "a cut entry keeps its label and empty cells";
}

TEST(DumpText, ControlCharactersInNamesShowAsControlPictures) {
    PeBuilder pe = MakePe();
    // In the text form a tab would start a new cell and a newline a new row, and an escape
    // sequence could act on the terminal. Each is replaced by one visible character, so the row
    // keeps its six columns.
    AddSection(pe, {"a\tb\x1B[2J", 0x10, 0x1000, 0, 0, 0});
    AddSection(pe, {"x\x7Fy\n", 0x10, 0x2000, 0, 0, 0});
    std::string text = TextOf(pe);
    EXPECT_TRUE(HasLine(text, "a␉b␛[2J\t00001000\t00000010\t00000000\t00000000\t00000000"));
    EXPECT_TRUE(HasLine(text, "x␡y␊\t00002000\t00000010\t00000000\t00000000\t00000000"));
}

// A described field and the text a row builder made for it.
struct FieldText {
    WindowField field;
    std::u16string text;
};

TEST(DumpText, EveryFieldOfTheMainAndExportWindowsHasItsOwnLabel) {
    PeBuilder pe = ImportsAndExports();
    PeImage image = MakePeImage(ImageOf(pe));
    std::vector<FieldText> fields;
    // The ASSERT inside leaves just this lambda. After a mismatch the test goes on without those
    // fields, and the count of labels at the end fails as well.
    auto add = [&fields](const auto& described, const std::vector<std::u16string>& texts) {
        ASSERT_EQ(described.size(), texts.size());
        for (size_t i = 0; i < texts.size(); ++i) fields.push_back({described[i], texts[i]});
    };
    add(kFileHeaderFields, FileHeaderTexts(image));
    add(kOptionalHeaderFields, OptionalHeaderTexts(image));
    add(kExportFields, ExportFieldTexts(image));
    std::string text = TextOf(pe);
    std::set<std::u16string> labels;
    for (const FieldText& field : fields) {
        ASSERT_NE(field.field.label, nullptr) << field.field.controlId;
        // insert reports false for a label already in the set, so two fields sharing a label are
        // caught, even across the two windows.
        EXPECT_TRUE(labels.insert(field.field.label).second) << field.field.controlId;
        EXPECT_TRUE(HasLine(text, U8(field.field.label) + "\t" + U8(field.text)))
            << field.field.controlId;
    }
    // 7 fields of the file header, 11 of the optional header and 10 of the export table. Change
    // this number when a field is added or removed.
    EXPECT_EQ(labels.size(), 28u);
}

// ---- The command ------------------------------------------------------------

PathString Arg(const std::string& ascii) {
    // Copies character by character into the platform's path type, which gives the same text for
    // ASCII alone.
    return PathString(ascii.begin(), ascii.end());
}

struct StatusCase {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::string err;  // all of standard error
};

// Bad usage: one line that says what is wrong, one that says where to look.
std::string Usage(const std::string& problem) {
    // Bad usage is the one kind of failure whose message has the second line; failures of a file
    // give a single line that names the file.
    return "marrowby-dump: " + problem + "\nTry 'marrowby-dump --help' for more information.\n";
}

TEST(DumpCommand, FailuresGiveTheirStatusAndMessageAndNoOutput) {
    TempFile peFile(ImportsAndExports().bytes, "dump_command_pe.dll");
    std::string pe = peFile.path;
    TempFile noImportsFile(MakePe().bytes, "dump_command_no_imports.dll");
    std::string noImports = noImportsFile.path;
    TempFile emptyFile({}, "dump_command_empty.bin");
    std::string empty = emptyFile.path;
    TempFile textFile({'h', 'e', 'l', 'l', 'o'}, "dump_command_text.txt");
    std::string text = textFile.path;
    PeBuilder badSignature = MakePe();
    // Changes the second byte of the signature and nothing else, so the file loads and is turned
    // down for its signature alone.
    Put8(badSignature, badSignature.ntOffset + 1, 'X');  // "PX\0\0"
    TempFile notPeFile(badSignature.bytes, "dump_command_not_pe.dll");
    std::string notPe = notPeFile.path;
    std::string missing = (std::filesystem::temp_directory_path() / "dump_no_such_file").string();
    std::string folder = std::filesystem::temp_directory_path().string();
    // Starts with the quote that closes the rejected value, so a message is the opening words, the
    // value and then this text. The upper end is the largest 32-bit number, and the case below
    // uses the next one, 4294967296.
    std::string rowRange = "' (a row number from 0 to 4294967295)";
    // For one file the order of checks can be read here: arguments first, then loading, then the
    // PE signature, then the module row. Giving --module twice is refused even when both values
    // are the same, and row 3 fails because three rows are numbered 0 to 2.
    const StatusCase cases[] = {
        {"no arguments", {}, kExitUsage, Usage("missing file operand")},
        {"no file", {"--json"}, kExitUsage, Usage("missing file operand")},
        {"unknown option", {"--yaml", pe}, kExitUsage, Usage("unrecognized option '--yaml'")},
        {"--module without a row",
         {pe, "--module"},
         kExitUsage,
         Usage("option '--module' requires an argument")},
        {"--module with a word",
         {"--module", "one", pe},
         kExitUsage,
         Usage("invalid module row 'one" + rowRange)},
        {"--module negative",
         {"--module", "-1", pe},
         kExitUsage,
         Usage("invalid module row '-1" + rowRange)},
        {"--module past 32 bits",
         {"--module", "4294967296", pe},
         kExitUsage,
         Usage("invalid module row '4294967296" + rowRange)},
        {"--module twice",
         {"--module", "0", "--module", "0", pe},
         kExitUsage,
         Usage("option '--module' given twice")},
        {"missing file",
         {missing},
         kExitLoadFailed,
         "marrowby-dump: " + missing + ": cannot load the file (No such file or directory)\n"},
        {"empty file",
         {"--json", empty},
         kExitLoadFailed,
         "marrowby-dump: " + empty + ": cannot load the file (empty file)\n"},
        {"a folder",
         {folder},
         kExitLoadFailed,
         "marrowby-dump: " + folder + ": cannot load the file (Is a directory)\n"},
        {"text file", {text}, kExitNotPe, "marrowby-dump: " + text + ": not a PE file\n"},
        {"no PE signature",
         {"--json", notPe},
         kExitNotPe,
         "marrowby-dump: " + notPe + ": not a PE file\n"},
        {"no such module row",
         {"--module", "3", pe},
         kExitNoModuleRow,
         "marrowby-dump: " + pe + ": no module row 3: the import table has 3 module rows\n"},
        {"no import table",
         {"--module", "0", noImports},
         kExitNoModuleRow,
         "marrowby-dump: " + noImports + ": no import table\n"},
    };
    for (const StatusCase& c : cases) {
        RunResult result = RunCommand(c.args);
        EXPECT_EQ(result.status, c.status) << c.what;
        // A single file that fails leaves standard output empty even with --json, unlike several
        // files, where an empty array is written.
        EXPECT_EQ(result.out, "") << c.what;
        EXPECT_EQ(result.err, c.err) << c.what;
    }
}

TEST(DumpCommand, SuccessWritesOnlyToStandardOutput) {
    TempFile peFile(ImportsAndExports().bytes, "dump_command_ok.dll");
    std::string pe = peFile.path;
    // The option may stand before or after the file, and "--" may stand between them; none of
    // these forms may add anything to standard error.
    const std::vector<std::string> argLists[] = {
        {pe}, {"--json", pe}, {pe, "--json"}, {"--module", "2", pe}, {"--json", "--", pe}};
    for (const std::vector<std::string>& args : argLists) {
        RunResult result = RunCommand(args);
        EXPECT_EQ(result.status, kExitDone) << args[0];
        EXPECT_EQ(result.err, "") << args[0];
        EXPECT_FALSE(result.out.empty()) << args[0];
    }
    // For a single file the command adds nothing around the writer's output: no file name, no
    // array and no heading.
    EXPECT_EQ(RunCommand({"--json", pe}).out, JsonTextOf(ImportsAndExports()));
    EXPECT_EQ(RunCommand({pe}).out, TextOf(ImportsAndExports()));
    RunResult help = RunCommand({"--help"});
    EXPECT_EQ(help.status, kExitDone);
    EXPECT_EQ(help.out.rfind("usage: marrowby-dump", 0), 0u);
}

// Several files: each one that loads is dumped in turn, framed so that the
// dumps can be told apart; each one that fails is named in its message.
TEST(DumpCommand, SeveralFilesAreDumpedInTurnAndEachFailureIsNamed) {
    TempFile peFile(ImportsAndExports().bytes, "dump_several_pe.dll");
    std::string pe = peFile.path;
    TempFile noImportsFile(MakePe().bytes, "dump_several_no_imports.dll");
    std::string noImports = noImportsFile.path;
    TempFile textFile({'h', 'i'}, "dump_several_text.txt");
    std::string text = textFile.path;
    std::string missing = (std::filesystem::temp_directory_path() / "dump_no_such_file").string();
    const std::string failures = "marrowby-dump: " + missing +
                                 ": cannot load the file (No such file or directory)\n" +
                                 "marrowby-dump: " + text + ": not a PE file\n";

    RunResult json = RunCommand({"--json", pe, missing, text, noImports, pe});
    // A missing file comes before the text file here, so its status wins. The call below turns the
    // two around and gets kExitNotPe.
    EXPECT_EQ(json.status, kExitLoadFailed);  // the first failure's
    EXPECT_EQ(json.err, failures);
    Json dumps = Json::parse(json.out);
    ASSERT_TRUE(dumps.is_array());
    ASSERT_EQ(dumps.size(), 3u);
    const std::string names[] = {pe, noImports, pe};
    const PeBuilder images[] = {ImportsAndExports(), MakePe(), ImportsAndExports()};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(KeysOf(dumps[i]).front(), "file");
        EXPECT_EQ(dumps[i]["file"], names[i]);
        // Apart from the "file" member at its front, an entry of the array must equal the dump of
        // that file on its own.
        Json alone = dumps[i];
        alone.erase("file");
        EXPECT_EQ(alone, Json::parse(JsonTextOf(images[i]))) << names[i];
    }

    RunResult plain = RunCommand({text, pe, missing, noImports});
    EXPECT_EQ(plain.status, kExitNotPe);
    EXPECT_EQ(plain.err, "marrowby-dump: " + text + ": not a PE file\n" + "marrowby-dump: " +
                             missing + ": cannot load the file (No such file or directory)\n");
    // An empty line stands between two dumps but not before the first one. The failed files leave
    // no trace here, since the first argument and the one between the two dumps are both missing
    // from the output.
    EXPECT_EQ(plain.out, "==> " + pe + " <==\n" + TextOf(ImportsAndExports()) + "\n==> " +
                             noImports + " <==\n" + TextOf(MakePe()));

    RunResult none = RunCommand({"--json", missing, text});
    EXPECT_EQ(none.status, kExitLoadFailed);
    EXPECT_EQ(Json::parse(none.out), Json::array());  // still one JSON value

    // Two files were named, so the result is an array even though only one of them has the row.
    RunResult modules = RunCommand({"--json", "--module", "2", noImports, pe});
    EXPECT_EQ(modules.status, kExitNoModuleRow);
    EXPECT_EQ(modules.err, "marrowby-dump: " + noImports + ": no import table\n");
    Json moduleDumps = Json::parse(modules.out);
    ASSERT_EQ(moduleDumps.size(), 1u);
    EXPECT_EQ(KeysOf(moduleDumps[0]), (std::vector<std::string>{"file", "module", "thunks"}));
    EXPECT_EQ(moduleDumps[0]["thunks"].size(), 3u);

    // The same file given twice is dumped twice and warns twice: neither the dump nor the warning
    // is merged by name.
    RunResult cut = RunCommand({"--json", pe, pe}, 3);
    EXPECT_EQ(cut.status, kExitDone);
    std::string warning = "marrowby-dump: " + pe + ": warning: " + ThunkLimitNote(3) + "\n";
    EXPECT_EQ(cut.err, warning + warning);
}

TEST(DumpCommand, CutThunkRowsWarnOnStandardErrorAndStillSucceed) {
    TempFile peFile(ImportsAndExports().bytes, "dump_command_cut.dll");
    std::string pe = peFile.path;
    // "--" stands for the text form, so both forms run with the same number of arguments.
    for (const char* form : {"--json", "--"}) {
        RunResult result = RunCommand({form, pe}, 3);
        EXPECT_EQ(result.status, kExitDone) << form;
        EXPECT_EQ(result.err, "marrowby-dump: " + pe + ": warning: " + ThunkLimitNote(3) + "\n")
            << form;
    }
}

TEST(DumpCommand, ModuleRowGivesThatRowAndItsWholeThunkListWhateverTheCap) {
    PeBuilder image = ImportsAndExports();
    TempFile peFile(image.bytes, "dump_command_module.dll");
    std::string pe = peFile.path;
    std::vector<ThunkRow> thunks = BuildThunkRows(MakePeImage(ImageOf(image)), 2);
    ASSERT_EQ(thunks.size(), 3u);

    // Row 2 has three thunks and the cap is 1: all three must appear, and there must be no
    // warning, because asking for one module is not subject to the cap.
    RunResult json = RunCommand({"--json", "--module", "2", pe}, 1);
    ASSERT_EQ(json.status, kExitDone);
    EXPECT_EQ(json.err, "");
    Json dump = Json::parse(json.out);
    EXPECT_EQ(KeysOf(dump), (std::vector<std::string>{"module", "thunks"}));
    std::vector<ImportModuleRow> modules = BuildImportModuleRows(MakePeImage(ImageOf(image)));
    EXPECT_EQ(dump["module"], JsonRowOf(modules[2].texts.data(), kImportModuleColumnCount));
    ASSERT_EQ(dump["thunks"].size(), 3u);
    for (size_t t = 0; t < thunks.size(); ++t)
        EXPECT_EQ(dump["thunks"][t], JsonRowOf(thunks[t].texts.data(), kThunkColumnCount));

    RunResult text = RunCommand({"--module", "2", pe}, 1);
    ASSERT_EQ(text.status, kExitDone);
    std::vector<std::string> lines = LinesOf(text.out);
    // The text form repeats the heading of the import window with the one row asked for, then an
    // empty line and that module's thunks. The heading says #2, the row's number in the file,
    // although it is the first one shown here.
    std::vector<std::string> expected = {
        "[导入符号表]",
        "DLL名\tDLL名的RVA\t时间戳\tINT的RVA\tIAT的RVA\tForwarderChin",
        U8(modules[2].texts[0] + u"\t" + modules[2].texts[1] + u"\t" + modules[2].texts[2] + u"\t" +
           modules[2].texts[3] + u"\t" + modules[2].texts[4] + u"\t" + modules[2].texts[5]),
        "",
        "[导入符号表 #2] USER32.dll",
        "ThunkRVA\tThunkValue\tHint\t函数名",
    };
    for (const ThunkRow& thunk : thunks)
        expected.push_back(U8(thunk.texts[0] + u"\t" + thunk.texts[1] + u"\t" + thunk.texts[2] +
                              u"\t" + thunk.texts[3]));
    EXPECT_EQ(lines, expected);

    RunResult empty = RunCommand({"--json", "--module", "1", pe});
    // A module without thunks gives an empty array and not null, because the module row itself
    // exists.
    EXPECT_EQ(Json::parse(empty.out)["thunks"], Json::array());
}

TEST(DumpCommand, VersionGivesTheNameAndVersionOnStandardOutputAlone) {
    TempFile peFile(ImportsAndExports().bytes, "dump_command_version.dll");
    std::string pe = peFile.path;
    std::string version = std::to_string(MARROWBY_VERSION_MAJOR) + "." +
                          std::to_string(MARROWBY_VERSION_MINOR) + "." +
                          std::to_string(MARROWBY_VERSION_PATCH);
    // The version exists as three numbers and as one text; this catches a change made to one and
    // not the other.
    ASSERT_EQ(version, MARROWBY_VERSION_TEXT);
    // --version takes effect wherever it stands, and the file named beside it is not dumped.
    const std::vector<std::string> argLists[] = {
        {"--version"}, {"--version", pe}, {pe, "--json", "--version"}};
    for (const std::vector<std::string>& args : argLists) {
        RunResult result = RunCommand(args);
        EXPECT_EQ(result.status, kExitDone) << args.size();
        EXPECT_EQ(result.out, "marrowby-dump " + version + "\n") << args.size();
        EXPECT_EQ(result.err, "") << args.size();
    }
    // With both options given, the help is what gets printed.
    EXPECT_EQ(RunCommand({"--version", "--help"}).out.rfind("usage: marrowby-dump", 0), 0u);
    // Behind "--" the word is a file name. The test expects a load failure, so it needs a working
    // directory without a file called --version.
    EXPECT_EQ(RunCommand({"--", "--version"}).status, kExitLoadFailed);  // a file of that name
}

// The optional header's Magic of a ROM image (IMAGE_ROM_OPTIONAL_HDR_MAGIC),
// which the program reads in the PE32 layout like any other.
constexpr uint16_t kRomImageMagic = 0x107;

// The same file as a PE32 and as a PE32+ image: only the optional header's
// Magic differs, and the windows show no Magic, so their dumps are the same.
PeBuilder WithMagic(PeBuilder pe, uint16_t magic) {
    // The image was passed by value, so the caller's own builder keeps its Magic.
    SetMagic(pe, magic);
    return pe;
}

const std::string kPe32PlusNote =
    "note: a PE32+ (64-bit) file: its fields are shown at the PE32 offsets, as the windows "
    "show them\n";

TEST(DumpCommand, APe32PlusFileGetsOneNoteOnStandardErrorAndInJsonAndTheSameRows) {
    PeBuilder pe32 = WithMagic(ImportsAndExports(), pe::kPe32Magic);
    PeBuilder pe32Plus = WithMagic(ImportsAndExports(), pe::kPe32PlusMagic);
    TempFile pe32File(pe32.bytes, "dump_magic_10b.dll");
    TempFile pe32PlusFile(pe32Plus.bytes, "dump_magic_20b.dll");
    // Makes sure that Magic was changed at all; two equal files would make the comparisons below
    // meaningless.
    ASSERT_NE(pe32.bytes, pe32Plus.bytes);
    struct Form {
        const char* what;
        std::vector<std::string> options;
        // Left empty for the --module forms, since the helpers here write whole dumps only; those
        // forms are still compared with the PE32 file's output.
        std::string expectedOut;  // what the formatting alone writes, or "" to skip
    };
    const Form forms[] = {
        {"text", {}, TextOf(pe32Plus)},
        {"json", {"--json"}, JsonTextOf(pe32Plus)},
        {"one module", {"--module", "2"}, ""},
        {"one module, json", {"--json", "--module", "0"}, ""},
    };
    for (const Form& form : forms) {
        std::vector<std::string> args32 = form.options, args32Plus = form.options;
        args32.push_back(pe32File.path);
        args32Plus.push_back(pe32PlusFile.path);
        RunResult plain = RunCommand(args32);
        RunResult noted = RunCommand(args32Plus);
        EXPECT_EQ(plain.status, kExitDone) << form.what;
        EXPECT_EQ(noted.status, kExitDone) << form.what;
        EXPECT_EQ(plain.err, "") << form.what;
        EXPECT_EQ(noted.err, "marrowby-dump: " + pe32PlusFile.path + ": " + kPe32PlusNote)
            << form.what;
        EXPECT_FALSE(noted.out.empty()) << form.what;
        // JSON says so in its last member, "notes"; all before it is the same.
        bool json = !form.options.empty() && form.options[0] == "--json";
        // The constant begins with "note: " (6 characters) and ends with a newline (1), so
        // starting at 6 and taking size - 7 characters leaves the bare detail that JSON holds.
        std::string notesMember = ",\n\"notes\":[\n{\"code\":\"pe32_plus\",\"detail\":\"" +
                                  kPe32PlusNote.substr(6, kPe32PlusNote.size() - 7) + "\"}\n]}\n";
        // The PE32 output ends in "}" and a newline. Dropping these two characters reopens the
        // object, so the notes can be appended as its last member; the text form must be the same
        // for both files.
        EXPECT_EQ(noted.out,
                  json ? plain.out.substr(0, plain.out.size() - 2) + notesMember : plain.out)
            << form.what;
        if (!form.expectedOut.empty()) {
            EXPECT_EQ(noted.out, form.expectedOut) << form.what;
        }
    }

    // With several files too the note names its file; a thunk-row warning follows it.
    RunResult several = RunCommand({"--json", pe32File.path, pe32PlusFile.path}, 3);
    EXPECT_EQ(several.status, kExitDone);
    std::string warning = "warning: " + ThunkLimitNote(3) + "\n";
    EXPECT_EQ(several.err, "marrowby-dump: " + pe32File.path + ": " + warning +
                               "marrowby-dump: " + pe32PlusFile.path + ": " + kPe32PlusNote +
                               "marrowby-dump: " + pe32PlusFile.path + ": " + warning);
}

TEST(DumpCommand, NoNoteWithoutAPe32PlusOptionalHeader) {
    struct Case {
        const char* what;
        PeBuilder pe;
    };
    // Magic in the file, the part in front of the data directory not.
    PeBuilder cut = WithMagic(MakePe(), pe::kPe32PlusMagic);
    // Magic is the header's first two bytes and survives the cut, but one byte of the fixed part
    // is gone. The header then counts as missing, and no fields are shown that the note could
    // speak of.
    Resize(cut, OptionalHeaderOffset(cut) + pe::kOptionalHeaderFixedPart - 1);
    const Case cases[] = {
        {"PE32 Magic", WithMagic(MakePe(), pe::kPe32Magic)},
        {"ROM image Magic", WithMagic(MakePe(), kRomImageMagic)},
        {"PE32+ Magic, optional header cut", cut},
    };
    for (const Case& c : cases) {
        TempFile file(c.pe.bytes, "dump_no_note.dll");
        RunResult result = RunCommand({file.path});
        EXPECT_EQ(result.status, kExitDone) << c.what;
        // A ROM image's Magic gives no note: the note depends on the PE32+ value, not on Magic
        // being something other than PE32.
        EXPECT_EQ(result.err, "") << c.what;
        EXPECT_EQ(result.out, TextOf(c.pe)) << c.what;
    }
}

TEST(DumpCommand, OutputThatCannotBeWrittenGivesItsStatusAndMessage) {
    TempFile peFile(ImportsAndExports().bytes, "dump_command_unwritable.dll");
    std::string pe = peFile.path;
    for (const char* first : {"--json", "--help"}) {
        std::ostringstream out, err;
        // The stream refuses output from the start, so the command has to notice this by itself.
        // --help is tried as well because its text is no file's dump but must report the failure
        // in the same way.
        out.setstate(std::ios::badbit);
        EXPECT_EQ(RunDump({Arg(first), Arg(pe)}, out, err), kExitWriteFailed) << first;
        EXPECT_EQ(err.str(), "marrowby-dump: the output cannot be written\n") << first;
    }
}

}  // namespace
