/*
 * Builds small PE images in memory and checks the rows made from their import tables: one row for
 * each imported module, and one for each entry (thunk) of a module's array. A test writes
 * descriptors, thunks and names into a PeBuilder by RVA, turns it into a PeImage through ImageOf
 * and MakePeImage, and compares the texts of the rows. The two lists are joined by the module's
 * row number, from which BuildThunkRows finds the descriptor again; AppendThunkRows takes the
 * descriptor itself. The code page for names is set outside the image, so the test that changes it
 * sets it again at its end.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "image/data_directory.h"
#include "image/pe_format.h"
#include "support/import_fixture.h"
#include "support/pe_builder.h"
#include "support/row_lists.h"
#include "views/ansi_text.h"
#include "views/data_directory_rows.h"
#include "views/hex_text.h"
#include "views/import_rows.h"

namespace {

using Texts4 = std::array<std::u16string, kThunkColumnCount>;

// Makes the image anew on each call, so that a test may change the builder between two calls and
// see the change. Only the texts are kept; tests of the kind or the raw value call BuildThunkRows
// themselves.
std::vector<Texts4> ThunkTexts(const PeBuilder& pe, uint32_t moduleRow) {
    std::vector<Texts4> texts;
    for (const ThunkRow& row : BuildThunkRows(MakePeImage(ImageOf(pe)), moduleRow))
        texts.push_back(row.texts);
    return texts;
}

// Column 0 of each module row, in table order.
std::vector<std::u16string> ModuleNames(const PeBuilder& pe) {
    std::vector<std::u16string> names;
    for (const ImportModuleRow& row : BuildImportModuleRows(MakePeImage(ImageOf(pe))))
        names.push_back(row.texts[0]);
    return names;
}

// Widens byte by byte, which gives the right text for ASCII only.
std::u16string U16(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

// ---- Module rows ------------------------------------------------------------

TEST(ImportModuleRows, NameThenNameRvaStampLookupAddressAndForwarderChain) {
    PeBuilder pe = MakeImportImage();
    PutTextAtRva(pe, 0x1800, "KERNEL32.dll");
    // The fields stand in the file's order: lookup table, stamp, forwarder chain, name, address
    // table. The columns have another order, and the five values differ, so that a swapped column
    // shows.
    PutImportDescriptor(pe, 0x1000, 0, {0x00001111, 0x22222222, 0x33333333, 0x1800, 0x00001444});

    std::vector<ImportModuleRow> rows = BuildImportModuleRows(MakePeImage(ImageOf(pe)));
    ASSERT_EQ(rows.size(), 1u);
    std::array<std::u16string, kImportModuleColumnCount> expected = {
        u"KERNEL32.dll", u"00001800", u"22222222", u"00001111", u"00001444", u"33333333"};
    EXPECT_EQ(rows[0].texts, expected);
    EXPECT_EQ(rows[0].descriptor.forwarderChain, 0x33333333u);
}

TEST(ImportModuleRows, ZeroFirstThunkEndsTheTableWhateverTheOtherFieldsAndTheSize) {
    PeBuilder pe = MakeImportImage();
    PutTextAtRva(pe, 0x1800, "A.dll");
    PutImportDescriptor(pe, 0x1000, 0, {0x1900, 0, 0, 0x1800, 0x1A00});
    PutImportDescriptor(pe, 0x1000, 1, {0x1900, 0x12345678, 0xFFFFFFFF, 0x1800, 0});
    PutImportDescriptor(pe, 0x1000, 2, {0x1900, 0, 0, 0x1800, 0x1A00});
    // The Size claims three descriptors, but the zero FirstThunk of the second ends the list after
    // one row, and the third is not reached.
    SetDirectory(pe, pe::kDirectoryImport, 0x1000, 3 * 20);
    EXPECT_EQ(BuildImportModuleRows(MakePeImage(ImageOf(pe))).size(), 1u);

    // A Size of one descriptor does not cut a longer table either.
    PutImportDescriptor(pe, 0x1000, 1, {0, 0, 0, 0, 0x1A00});
    SetDirectory(pe, pe::kDirectoryImport, 0x1000, 20);
    EXPECT_EQ(BuildImportModuleRows(MakePeImage(ImageOf(pe))).size(), 3u);
}

TEST(ImportModuleRows, FirstDescriptorWithZeroFirstThunkGivesNoRows) {
    PeBuilder pe = MakeImportImage();
    PutImportDescriptor(pe, 0x1000, 0, {0x1900, 1, 2, 0x1800, 0});
    PutImportDescriptor(pe, 0x1000, 1, {0x1900, 0, 0, 0x1800, 0x1A00});
    // Having a table and having rows are separate answers: the directory entry translates, so
    // there is a table, but its first descriptor already ends it.
    EXPECT_TRUE(HasImportTable(MakePeImage(ImageOf(pe))));
    EXPECT_TRUE(BuildImportModuleRows(MakePeImage(ImageOf(pe))).empty());
}

// FirstThunk alone decides whether a descriptor is listed. Name RVA 0 lies in no section, so the
// name shows "-" while the other columns still show their numbers.
TEST(ImportModuleRows, DescriptorWithOnlyFirstThunkIsListedWithUnreadableName) {
    PeBuilder pe = MakeImportImage();
    PutImportDescriptor(pe, 0x1000, 0, {0, 0, 0, 0, 0x00002000});
    std::vector<ImportModuleRow> rows = BuildImportModuleRows(MakePeImage(ImageOf(pe)));
    ASSERT_EQ(rows.size(), 1u);
    std::array<std::u16string, kImportModuleColumnCount> expected = {
        u"-", u"00000000", u"00000000", u"00000000", u"00002000", u"00000000"};
    EXPECT_EQ(rows[0].texts, expected);
}

TEST(ImportModuleRows, NameOfNineteenUnitsIsWholeAndLongerIsCutWithEllipsis) {
    // The field holds 19 units, and the ellipsis takes one of them: 20 letters become 18 and the
    // ellipsis. An empty name stays empty, because "-" is for a name that cannot be read.
    struct Case {
        std::string name;
        std::u16string shown;
    } cases[] = {
        {std::string(19, 'm'), std::u16string(19, u'm')},
        {std::string(20, 'm'), std::u16string(18, u'm') + u"\u2026"},
        {std::string(300, 'm'), std::u16string(18, u'm') + u"\u2026"},
        {"", u""},
    };
    for (const Case& c : cases) {
        PeBuilder pe = MakeImportImage();
        PutTextAtRva(pe, 0x1800, c.name);
        PutImportDescriptor(pe, 0x1000, 0, {0, 0, 0, 0x1800, 0x2000});
        EXPECT_EQ(ModuleNames(pe), std::vector<std::u16string>{c.shown}) << c.name.size();
    }
}

TEST(ImportModuleRows, NameRvaThatDoesNotTranslateShowsDash) {
    PeBuilder pe = MakeImportImage(0x1000, 0x1000);
    PutImportDescriptor(pe, 0x1000, 0, {0, 0, 0, 0x2000, 0x1100});  // one past the section
    PutImportDescriptor(pe, 0x1000, 1, {0, 0, 0, 0x1FFF, 0x1100});  // its last byte
    // This is the last byte of the file as well as of the section, so the name has no zero byte
    // and ends with the file.
    Put8(pe, OffsetOfRva(pe, 0x1FFF), 'Z');
    EXPECT_EQ(ModuleNames(pe), (std::vector<std::u16string>{u"-", u"Z"}));
}

// With no zero FirstThunk, the table ends with the last descriptor that lies
// wholly in the file: one byte short drops it.
TEST(ImportModuleRows, TableWithoutTerminatorStopsAtTheEndOfTheFile) {
    const uint32_t tableRva = 0x1F00;
    constexpr uint32_t kSize = sizeof(pe::IMAGE_IMPORT_DESCRIPTOR);
    // Cutting 1, 19 or 20 bytes costs one descriptor each time, since a descriptor that is not
    // whole is not read.
    for (uint32_t missing : {0u, 1u, kSize - 1, kSize}) {
        PeBuilder pe = MakeImportImage(tableRva, 0x1000);
        uint32_t count = (0x2000 - tableRva) / kSize;  // 12 descriptors fill the section's end
        // Each FirstThunk is nonzero (0x1000 to 0x100B), so only the end of the file can end the
        // table.
        for (uint32_t i = 0; i < count; ++i)
            PutImportDescriptor(pe, tableRva, i, {0, 0, 0, 0, 0x1000 + i});
        // The table takes 12 * 20 = 240 of the 256 bytes left in the section. The cut is measured
        // from the end of the last descriptor, which also drops the 16 spare bytes behind it.
        uint64_t end = OffsetOfRva(pe, tableRva) + kSize * count;
        Resize(pe, end - missing);
        // Rounds the missing bytes up to whole descriptors: for 1 missing, (1 + 19) / 20 = 1 and
        // 11 rows are left; for 0 missing, 19 / 20 = 0 and all 12 stay.
        size_t expected = count - (missing + kSize - 1) / kSize;
        EXPECT_EQ(BuildImportModuleRows(MakePeImage(ImageOf(pe))).size(), expected) << missing;
    }
}

TEST(ImportModuleRows, NoTableWhenTheImportEntryIsZeroOrDoesNotTranslate) {
    // Zero means no entry, 0x0800 lies before the first section and 0x9000 behind the last. The
    // descriptor written at 0x1000 would give a row if the entry were not heeded.
    for (uint32_t rva : {0u, 0x0800u, 0x9000u}) {
        PeBuilder pe = MakeImportImage(rva);
        PutImportDescriptor(pe, 0x1000, 0, {0, 0, 0, 0, 0x2000});
        EXPECT_FALSE(HasImportTable(MakePeImage(ImageOf(pe)))) << rva;
        EXPECT_TRUE(BuildImportModuleRows(MakePeImage(ImageOf(pe))).empty()) << rva;
    }
    EXPECT_FALSE(HasImportTable(MakePeImage(ImageBytes{})));
}

// ---- Thunk rows -------------------------------------------------------------

TEST(ThunkRows, RvaColumnCountsByFourFromTheLookupTable) {
    PeBuilder pe = MakeImportImage();
    PutImportDescriptor(pe, 0x1000, 0, {0x2000, 0, 0, 0, 0x3000});
    PutThunks(pe, 0x2000, {0x80000001, 0x80000002, 0x80000003});
    PutThunks(pe, 0x3000, {0x80000009});
    std::vector<Texts4> rows = ThunkTexts(pe, 0);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0], u"00002000");
    EXPECT_EQ(rows[1][0], u"00002004");
    EXPECT_EQ(rows[2][0], u"00002008");
    EXPECT_EQ(rows[2][1], u"80000003");
}

// When OriginalFirstThunk is 0 the address table takes its place, and the RVA column then counts
// from FirstThunk.
TEST(ThunkRows, ZeroLookupTableShowsTheAddressTableCountedFromFirstThunk) {
    PeBuilder pe = MakeImportImage();
    PutImportDescriptor(pe, 0x1000, 0, {0, 0, 0, 0, 0x3000});
    PutThunks(pe, 0x3000, {0x80000007, 0x80000008});
    std::vector<Texts4> rows = ThunkTexts(pe, 0);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (Texts4{u"00003000", u"80000007", u"-", u"Ord:00000007"}));
    EXPECT_EQ(rows[1], (Texts4{u"00003004", u"80000008", u"-", u"Ord:00000008"}));
}

// The upper half must be exactly 0x8000 for an ordinal; anything else is an
// RVA, shown as hint and name when it translates, else as a memory address.
TEST(ThunkRows, EntryIsOrdinalHintAndNameOrMemoryAddress) {
    PeBuilder pe = MakeImportImage();
    // A second section that holds RVA 0x80010005, so that this non-ordinal
    // value translates.
    AddSection(pe, {".high", 0x100, 0x80010000, 0x100, 0x6000});
    // The section's raw data starts at 0x6000 and is 0x100 long, so the file must reach 0x6100 for
    // its RVAs to have bytes. RVA 0x80010005 is then file offset 0x6005.
    Resize(pe, 0x6100);
    PutHintName(pe, 0x80010005, 0x0042, "High");
    PutHintName(pe, 0x1800, 0x01A3, "ExitProcess");

    // A test of the top bit alone would make ordinals of 0x80010005, 0x80020005 and 0xC0000010,
    // whose upper halves are 0x8001, 0x8002 and 0xC000. Ordinal 0 is a proper row too: its entry
    // 0x80000000 is not the zero that ends the array.
    struct Case {
        uint32_t value;
        ThunkKind kind;
        const char16_t* hint;
        const char16_t* name;
    } cases[] = {
        {0x80000010, ThunkKind::kOrdinal, u"-", u"Ord:00000010"},
        {0x8000FFFF, ThunkKind::kOrdinal, u"-", u"Ord:0000FFFF"},
        {0x80000000, ThunkKind::kOrdinal, u"-", u"Ord:00000000"},
        {0x80010005, ThunkKind::kName, u"0042", u"High"},
        {0x80020005, ThunkKind::kMemoryAddress, u"-", u"MemAddr:80020005"},
        {0xC0000010, ThunkKind::kMemoryAddress, u"-", u"MemAddr:C0000010"},
        {0x00001800, ThunkKind::kName, u"01A3", u"ExitProcess"},
        {0x00000800, ThunkKind::kMemoryAddress, u"-", u"MemAddr:00000800"},
        {0x7FFF0010, ThunkKind::kMemoryAddress, u"-", u"MemAddr:7FFF0010"},
    };
    // The entries are written in the order of the cases, so row i belongs to case i. A case with
    // value 0 would end the array and hide those after it.
    std::vector<uint32_t> entries;
    for (const Case& c : cases) entries.push_back(c.value);
    PutThunks(pe, 0x2000, entries);
    PutImportDescriptor(pe, 0x1000, 0, {0x2000, 0, 0, 0, 0x3000});

    std::vector<ThunkRow> rows = BuildThunkRows(MakePeImage(ImageOf(pe)), 0);
    ASSERT_EQ(rows.size(), std::size(cases));
    for (size_t i = 0; i < rows.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(Utf8Of(Hex8(c.value)));
        EXPECT_EQ(rows[i].value, c.value);
        EXPECT_EQ(rows[i].kind, c.kind);
        EXPECT_EQ(rows[i].texts[1], Hex8(c.value));
        EXPECT_EQ(rows[i].texts[2], c.hint);
        EXPECT_EQ(rows[i].texts[3], c.name);
    }

    // Without the second section the same non-ordinal value is a memory address.
    SetNumberOfSections(pe, 1);
    EXPECT_EQ(ThunkTexts(pe, 0)[3], (Texts4{u"0000200C", u"80010005", u"-", u"MemAddr:80010005"}));
}

// The function field holds 29 units, again with the ellipsis counted: 30 letters become 28 and the
// ellipsis.
TEST(ThunkRows, FunctionNameOfTwentyNineUnitsIsWholeAndLongerIsCutWithEllipsis) {
    struct Case {
        std::string name;
        std::u16string shown;
    } cases[] = {
        {std::string(29, 'f'), std::u16string(29, u'f')},
        {std::string(30, 'f'), std::u16string(28, u'f') + u"\u2026"},
        {std::string(1000, 'f'), std::u16string(28, u'f') + u"\u2026"},
    };
    for (const Case& c : cases) {
        PeBuilder pe = MakeImportPe({{"M.dll", {ByName(7, c.name)}}});
        std::vector<Texts4> rows = ThunkTexts(pe, 0);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][2], u"0007");
        EXPECT_EQ(rows[0][3], c.shown) << c.name.size();
    }
}

// In UTF-8 a unit of the field can take three bytes (U+4E2D) and a pair of
// units four (U+1F600): the name must be read far enough to show them whole.
TEST(ThunkRows, Utf8NameOfThreeAndFourByteCharactersFitsByUnitsNotBytes) {
    const std::string threeBytes = "\xE4\xB8\xAD", fourBytes = "\xF0\x9F\x98\x80";
    auto repeat = [](const std::string& bytes, size_t count) {
        std::string text;
        for (size_t i = 0; i < count; ++i) text += bytes;
        return text;
    };
    auto units = [](const std::u16string& character, size_t count) {
        std::u16string text;
        for (size_t i = 0; i < count; ++i) text += character;
        return text;
    };
    // Fourteen pairs and an "f" are 29 units and fit; fifteen pairs are 30 and are cut to 28,
    // which is fourteen whole pairs. With an "f" in front, 28 units would end in the middle of a
    // pair, so only "f" and thirteen pairs (27 units) stay before the ellipsis.
    struct Case {
        std::string name;
        std::u16string shown;
    } cases[] = {
        {repeat(threeBytes, 25), units(u"\u4E2D", 25)},
        {repeat(threeBytes, 29), units(u"\u4E2D", 29)},
        {repeat(threeBytes, 30), units(u"\u4E2D", 28) + u"\u2026"},
        {repeat(threeBytes, 400), units(u"\u4E2D", 28) + u"\u2026"},
        {repeat(fourBytes, 14) + "f", units(u"\U0001F600", 14) + u"f"},
        {repeat(fourBytes, 15), units(u"\U0001F600", 14) + u"\u2026"},
        {"f" + repeat(fourBytes, 15), u"f" + units(u"\U0001F600", 13) + u"\u2026"},
    };
    // 65001 is the number of the UTF-8 code page. The expected texts hold only when the names'
    // bytes are decoded as UTF-8.
    ASSERT_TRUE(SetAnsiCodePage(65001));
    for (const Case& c : cases) {
        PeBuilder pe = MakeImportPe({{"M.dll", {ByName(7, c.name)}}});
        std::vector<Texts4> rows = ThunkTexts(pe, 0);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][3], c.shown) << c.name.size() << " bytes";
    }
    // The setting outlasts this test, and names in later tests would otherwise be decoded as UTF-8
    // too. 0 is CP_ACP, the system's own ANSI code page.
    SetAnsiCodePage(0);
}

// Only an OriginalFirstThunk of zero leads to the address table. In the first two modules it is
// nonzero but leads nowhere or to an empty array, and the good array at 0x3000 is not shown in its
// place; the last module shows that this array does give a row.
TEST(ThunkRows, UntranslatableArrayOrZeroFirstEntryGivesNoRows) {
    PeBuilder pe = MakeImportImage();
    PutThunks(pe, 0x2000, {0});
    PutThunks(pe, 0x3000, {0x80000001});
    PutImportDescriptor(pe, 0x1000, 0, {0x9000, 0, 0, 0, 0x3000});  // lookup table nowhere
    PutImportDescriptor(pe, 0x1000, 1, {0x2000, 0, 0, 0, 0x3000});  // empty lookup table
    PutImportDescriptor(pe, 0x1000, 2, {0, 0, 0, 0, 0x0100});       // address table in the headers
    PutImportDescriptor(pe, 0x1000, 3, {0, 0, 0, 0, 0x3000});
    // All four modules are listed, because a module row does not depend on whether its thunks can
    // be read.
    ASSERT_EQ(BuildImportModuleRows(MakePeImage(ImageOf(pe))).size(), 4u);
    EXPECT_TRUE(ThunkTexts(pe, 0).empty());
    EXPECT_TRUE(ThunkTexts(pe, 1).empty());
    EXPECT_TRUE(ThunkTexts(pe, 2).empty());
    EXPECT_EQ(ThunkTexts(pe, 3).size(), 1u);
}

TEST(ThunkRows, RowPastTheTableOrWithZeroFirstThunkGivesNoRows) {
    PeBuilder pe =
        MakeImportPe({{"A.dll", {ByOrdinal(1)}}, {"B.dll", {ByOrdinal(2), ByOrdinal(3)}}});
    EXPECT_EQ(ThunkTexts(pe, 0).size(), 1u);
    EXPECT_EQ(ThunkTexts(pe, 1).size(), 2u);
    EXPECT_TRUE(ThunkTexts(pe, 2).empty());           // the terminator
    // The descriptor's offset, 0xFFFFFFFF * 20, is nearly 80 GiB. In 32 bits it would wrap to
    // 0xFFFFFFEC, 20 bytes before the table, and could name a place inside the file.
    EXPECT_TRUE(ThunkTexts(pe, 0xFFFFFFFF).empty());  // far outside the file
}

// An array with no zero entry ends with the last entry wholly in the file.
TEST(ThunkRows, ArrayWithoutTerminatorStopsAtTheEndOfTheFile) {
    for (uint32_t missing : {0u, 1u, 3u, 4u}) {
        PeBuilder pe = MakeImportImage(0x1000, 0x1000);
        PutImportDescriptor(pe, 0x1000, 0, {0, 0, 0, 0, 0x1F00});
        std::vector<uint32_t> entries(0x100 / 4, 0x80000005);
        // The last argument leaves out the zero entry that would otherwise follow the array.
        PutThunks(pe, 0x1F00, entries, false);
        // The array's last byte must be the file's last, or the cut below would take other bytes
        // than those of its entries.
        ASSERT_EQ(pe.bytes.size(), OffsetOfRva(pe, 0x1F00) + 0x100);
        Resize(pe, pe.bytes.size() - missing);
        // Rounds up to whole entries: 1, 3 or 4 missing bytes each cost one of the 64, and the
        // last row left is then at 0x1F00 + 4 * 62 = 0x1FF8.
        size_t expected = entries.size() - (missing + 3) / 4;
        std::vector<Texts4> rows = ThunkTexts(pe, 0);
        ASSERT_EQ(rows.size(), expected) << missing;
        EXPECT_EQ(rows.back()[0], Hex8(uint32_t(0x1F00 + 4 * (expected - 1))));
    }
}

// Nothing but the zero entry or the end of the file ends an array: a list
// larger than any 16-bit count is shown whole.
TEST(ThunkRows, LongArrayIsListedWhole) {
    const uint32_t count = 70000;
    // The array needs 4 * 70000 = 0x445C0 bytes from RVA 0x2000, which the section of 0x50000
    // bytes from 0x1000 holds with room for the zero entry.
    PeBuilder pe = MakeImportImage(0x1000, 0x50000);
    PutImportDescriptor(pe, 0x1000, 0, {0, 0, 0, 0, 0x2000});
    PutThunks(pe, 0x2000, std::vector<uint32_t>(count, 0x80000001));
    std::vector<ThunkRow> rows = BuildThunkRows(MakePeImage(ImageOf(pe)), 0);
    ASSERT_EQ(rows.size(), count);
    EXPECT_EQ(rows.back().texts[0], Hex8(0x2000 + 4 * (count - 1)));
}

// The entries after the first are read on in the file, past the end of the
// section that holds the array; their RVAs wrap as 32-bit values.
TEST(ThunkRows, EntriesFollowTheArrayInTheFileAndTheirRvasWrap) {
    PeBuilder pe = MakeImportImage();
    // The section ends exactly at 4 GiB: 0xFFFFFFF8 + 8 is 0 in 32 bits, so an end worked out in
    // 32 bits would leave even its first byte outside.
    AddSection(pe, {".top", 0x8, 0xFFFFFFF8, 0x8, 0x6000});
    PutImportDescriptor(pe, 0x1000, 0, {0xFFFFFFF8, 0, 0, 0, 0x2000});
    // Written by file offset, because the third entry has no RVA in the section. Only the start of
    // the array is translated; the third entry is simply the next four bytes at 0x6008, and its
    // RVA 0xFFFFFFF8 + 8 shows as 0.
    Put32(pe, 0x6000, 0x80000001);
    Put32(pe, 0x6004, 0x80000002);
    Put32(pe, 0x6008, 0x80000003);  // beyond the section's raw data
    Put32(pe, 0x600C, 0);
    std::vector<Texts4> rows = ThunkTexts(pe, 0);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0], u"FFFFFFF8");
    EXPECT_EQ(rows[1][0], u"FFFFFFFC");
    EXPECT_EQ(rows[2][0], u"00000000");
    EXPECT_EQ(rows[2][3], u"Ord:00000003");
}

// A hint in the last byte of the file is not wholly in it: "-" and "-". In the
// last two bytes it shows, and the name that cannot follow shows "-".
TEST(ThunkRows, HintPartlyOutsideTheFileShowsDashes) {
    PeBuilder pe = MakeImportImage(0x1000, 0x1000);
    PutImportDescriptor(pe, 0x1000, 0, {0, 0, 0, 0, 0x1800});
    // The file ends after RVA 0x1FFF, and its last four bytes will be 02 01 34 12. The first entry
    // has one byte left for its hint, the second two bytes for the hint and none for a name, the
    // third a hint and a name of two bytes.
    PutThunks(pe, 0x1800, {0x1FFF, 0x1FFE, 0x1FFC});
    Put16(pe, OffsetOfRva(pe, 0x1FFC), 0x0102);
    Put8(pe, OffsetOfRva(pe, 0x1FFE), 0x34);
    Put8(pe, OffsetOfRva(pe, 0x1FFF), 0x12);
    std::vector<ThunkRow> rows = BuildThunkRows(MakePeImage(ImageOf(pe)), 0);
    ASSERT_EQ(rows.size(), 3u);
    // Not a memory address: the RVA does translate, but the two bytes of the hint are not both in
    // the file.
    EXPECT_EQ(rows[0].kind, ThunkKind::kHintOutside);
    EXPECT_EQ(rows[0].texts[2], u"-");
    EXPECT_EQ(rows[0].texts[3], u"-");
    // The kind follows the hint, so the row stays a name entry although its name cannot be read.
    EXPECT_EQ(rows[1].kind, ThunkKind::kName);
    EXPECT_EQ(rows[1].texts[2], u"1234");
    EXPECT_EQ(rows[1].texts[3], u"-");
    EXPECT_EQ(rows[2].texts[2], u"0102");
    EXPECT_EQ(rows[2].texts[3], u"4\x12");  // the name runs to the end of the file
}

// Entries that point at the array itself are read as hint/name entries in
// place: the hint is the entry's own low half, and no loop follows.
TEST(ThunkRows, ArrayPointingIntoItselfIsReadInPlace) {
    PeBuilder pe = MakeImportImage();
    PutImportDescriptor(pe, 0x1000, 0, {0x2000, 0, 0, 0, 0x3000});
    // In the file the entries are 00 20 00 00, 04 20 00 00 and 01 20 00 00. The first two point at
    // themselves: hint 2000 or 2004, then a zero byte, so an empty name. The third points one byte
    // into the first entry, where 20 00 gives hint 0020 and the next byte is again zero.
    PutThunks(pe, 0x2000, {0x00002000, 0x00002004, 0x00002001});
    std::vector<Texts4> rows = ThunkTexts(pe, 0);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (Texts4{u"00002000", u"00002000", u"2000", u""}));
    EXPECT_EQ(rows[1], (Texts4{u"00002004", u"00002004", u"2004", u""}));
    EXPECT_EQ(rows[2], (Texts4{u"00002008", u"00002001", u"0020", u""}));
}

// A PE32+ image's 64-bit entries are still read as 32-bit words: the zero high
// half of a name entry ends the array after one row, and an ordinal's halves
// show as two words.
TEST(ThunkRows, PE32PlusMagicStillReadsThirtyTwoBitEntries) {
    for (bool ordinal : {false, true}) {
        PeBuilder pe = MakeImportImage();
        SetMagic(pe, pe::kPe32PlusMagic);
        PutHintName(pe, 0x1800, 0x0011, "Sleep");
        PutImportDescriptor(pe, 0x1000, 0, {0x2000, 0, 0, 0, 0x3000});
        // The ordinal entry is 0x8000000000000005 as two words, low half first: 5 translates to
        // nothing and shows as a memory address, then 0x80000000 shows as ordinal 0. In the name
        // array the second entry is never reached, because the zero high half of the first comes
        // before it.
        if (ordinal)
            PutThunks(pe, 0x2000, {0x00000005, 0x80000000, 0, 0});
        else
            PutThunks(pe, 0x2000, {0x00001800, 0, 0x00001800, 0});
        std::vector<Texts4> rows = ThunkTexts(pe, 0);
        if (ordinal) {
            ASSERT_EQ(rows.size(), 2u);
            EXPECT_EQ(rows[0], (Texts4{u"00002000", u"00000005", u"-", u"MemAddr:00000005"}));
            EXPECT_EQ(rows[1], (Texts4{u"00002004", u"80000000", u"-", u"Ord:00000000"}));
        } else {
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(rows[0], (Texts4{u"00002000", u"00001800", u"0011", u"Sleep"}));
        }
    }
}

TEST(ThunkRows, EachModuleRowShowsItsOwnDescriptorsArray) {
    std::vector<ImportDescriptor> written;
    // The false leaves USER32.dll without a lookup table, so its rows must come from FirstThunk,
    // while those of KERNEL32.dll come from OriginalFirstThunk. The written descriptors tell where
    // the builder put each array.
    PeBuilder pe = MakeImportPe({{"KERNEL32.dll", {ByName(0x1A3, "ExitProcess"), ByOrdinal(17)}},
                                 {"USER32.dll", {ByName(2, "MessageBoxW")}, false}},
                                &written);
    std::vector<ImportModuleRow> modules = BuildImportModuleRows(MakePeImage(ImageOf(pe)));
    ASSERT_EQ(modules.size(), 2u);
    EXPECT_EQ(modules[0].texts[0], u"KERNEL32.dll");
    EXPECT_EQ(modules[1].texts[0], u"USER32.dll");
    EXPECT_EQ(modules[1].texts[3], u"00000000");

    std::vector<Texts4> first = ThunkTexts(pe, 0);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0][0], Hex8(written[0].originalFirstThunk));
    EXPECT_EQ(first[0][2], u"01A3");
    EXPECT_EQ(first[0][3], u"ExitProcess");
    EXPECT_EQ(first[1][3], u"Ord:00000011");
    std::vector<Texts4> second = ThunkTexts(pe, 1);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0][0], Hex8(written[1].firstThunk));
    EXPECT_EQ(second[0][3], u"MessageBoxW");
}

// ---- Many modules: one translator, and a limit on the rows ------------------

TEST(AppendThunkRows, LimitCutsTheArrayAndSaysWhetherRowsWereLeftOut) {
    PeBuilder pe = MakeImportPe({{"A.dll", {ByOrdinal(1), ByOrdinal(2), ByOrdinal(3)}}});
    PeImage image = MakePeImage(ImageOf(pe));
    ImportDescriptor d = BuildImportModuleRows(image).at(0).descriptor;
    // The result is true when the array ended and false when the limit left rows out. A limit
    // equal to the length, here 3, still counts as ended, so the entry behind the last allowed row
    // has to be looked at as well.
    struct Case {
        size_t limit;
        size_t rows;
        bool ended;
    } cases[] = {{0, 0, false}, {2, 2, false}, {3, 3, true}, {4, 3, true}, {SIZE_MAX, 3, true}};
    for (const Case& c : cases) {
        std::vector<ThunkRow> rows(1);  // rows are appended after what is there
        EXPECT_EQ(AppendThunkRows(image, d, c.limit, &rows), c.ended) << c.limit;
        ASSERT_EQ(rows.size(), 1 + c.rows) << c.limit;
        if (c.rows > 0) {
            // The ordinals are 1, 2 and 3, so the last row's ordinal equals the number of rows
            // appended.
            EXPECT_EQ(rows.back().texts[3], PrefixedHex8(u"Ord:", uint32_t(c.rows)));
        }
    }
    std::vector<ThunkRow> none;
    // An array that does not translate has no rows to leave out, so even a limit of 0 reports it
    // as ended, unlike the limit of 0 above.
    EXPECT_TRUE(AppendThunkRows(image, ImportDescriptor{0, 0, 0, 0, 0x9000}, 0, &none));
    EXPECT_TRUE(none.empty());
}

TEST(AppendThunkRows, SameRowsAsTheWindowForEveryModule) {
    std::vector<FixtureModule> modules;
    for (int m = 0; m < 5; ++m) {
        std::string name = std::to_string(m);
        name += ".dll";
        // Modules 0, 2 and 4 get a lookup table and 1 and 3 do not, so both sources of the array
        // are compared. Module m has m + 1 imports, so rows taken from a neighbouring module would
        // show in the count.
        FixtureModule module{name, {}, m % 2 == 0};
        for (int i = 0; i <= m; ++i)
            module.imports.push_back(i % 2 ? ByOrdinal(uint16_t(i)) : ByName(uint16_t(i), "F"));
        modules.push_back(module);
    }
    PeBuilder pe = MakeImportPe(modules);
    PeImage image = MakePeImage(ImageOf(pe));
    std::vector<ImportModuleRow> rows = BuildImportModuleRows(image);
    ASSERT_EQ(rows.size(), modules.size());
    for (uint32_t m = 0; m < rows.size(); ++m) {
        EXPECT_EQ(rows[m].texts[0], U16(modules[m].name));
        std::vector<ThunkRow> appended;
        AppendThunkRows(image, rows[m].descriptor, SIZE_MAX, &appended);
        // The window's way: the descriptor is found again from the row number in a fresh image,
        // where the call above was given the descriptor from the module row. Both must list the
        // same texts.
        std::vector<ThunkRow> direct = BuildThunkRows(MakePeImage(ImageOf(pe)), m);
        ASSERT_EQ(appended.size(), m + 1);
        ASSERT_EQ(direct.size(), appended.size());
        for (size_t i = 0; i < direct.size(); ++i) EXPECT_EQ(direct[i].texts, appended[i].texts);
    }
}

}  // namespace
