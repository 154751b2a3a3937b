/*
 * Checks the sixteen address and size texts of a PE file's data directory, and whether its export
 * and import tables can be opened. The tests build a small PE32 image in memory, edit its headers,
 * take it as bytes with ImageOf, parse it with MakePeImage and compare the texts with the stored
 * numbers. A text has eight hex digits when its four bytes lie in the file and is empty when they
 * do not, so a stored zero and a missing value stay distinct. Some tests shorten the image's
 * length after building it, to stand for a file cut short.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/data_directory.h"
#include "views/data_directory_rows.h"
#include "views/hex_text.h"
#include "support/pe_builder.h"
#include "support/row_lists.h"

namespace {

TEST(DataDirectoryTexts, SixteenPairsInEntryOrderFromOffset96) {
    PeBuilder pe = MakePe();
    // All 32 numbers differ, so a swapped pair or a shifted entry cannot pass.
    for (int i = 0; i < 16; ++i) SetDirectory(pe, i, 0xA0000000 + 0x1000 * i, 0x10 + i);
    std::vector<EntryTexts> texts = DataDirectoryEntryTexts(MakePeImage(ImageOf(pe)));
    ASSERT_EQ(texts.size(), 16u);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(texts[i].rva, Hex8(0xA0000000 + 0x1000 * i)) << i;
        EXPECT_EQ(texts[i].size, Hex8(0x10 + i)) << i;
    }
    // The loop forms its expected texts with Hex8; these literals also pin the digits themselves:
    // 0xA0000000 + 3 * 0x1000, and 0x10 + 15 = 0x1F.
    EXPECT_EQ(texts[3].rva, u"A0003000");
    EXPECT_EQ(texts[15].size, u"0000001F");
}

TEST(DataDirectoryTexts, ZeroEntryShowsEightZerosInBothFields) {
    std::vector<EntryTexts> texts = DataDirectoryEntryTexts(MakePeImage(ImageOf(MakePe())));
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(texts[i].rva, u"00000000") << i;
        EXPECT_EQ(texts[i].size, u"00000000") << i;
    }
}

// NumberOfRvaAndSizes 2 with a 112-byte optional header: the section table
// starts where entry 2 would be, and entries 2 to 6 show its bytes.
TEST(DataDirectoryTexts, AllSixteenShownWhateverNumberOfRvaAndSizesSays) {
    PeBuilder pe = MakePe();
    EditOptionalHeader(pe, [](pe::IMAGE_OPTIONAL_HEADER32& h) { h.NumberOfRvaAndSizes = 2; });
    // The section table follows the optional header, so a size of 96 + 2 * 8 = 112 puts the first
    // section header on top of entry 2.
    SetSizeOfOptionalHeader(pe, pe::DataDirectoryEntryOffset(2));
    SetDirectory(pe, 0, 0x4000, 0x50);
    AddSection(pe, {".text", 0x1234, 0x1000, 0x200, 0x400, 0x60000020});
    std::vector<EntryTexts> texts = DataDirectoryEntryTexts(MakePeImage(ImageOf(pe)));
    EXPECT_EQ(texts[0].rva, u"00004000");
    EXPECT_EQ(texts[0].size, u"00000050");
    // The bytes 2E 74 65 78 read as a little-endian number give 7865742E.
    EXPECT_EQ(texts[2].rva, u"7865742E");   // ".tex"
    EXPECT_EQ(texts[2].size, u"00000074");  // "t\0\0\0"
    EXPECT_EQ(texts[3].rva, u"00001234");   // VirtualSize
    EXPECT_EQ(texts[3].size, u"00001000");  // VirtualAddress
    EXPECT_EQ(texts[4].rva, u"00000200");   // SizeOfRawData
    EXPECT_EQ(texts[4].size, u"00000400");  // PointerToRawData
    // Characteristics is at byte 36 of the section header: 112 + 36 - 96 = 52, which is entry 6
    // (48) plus 4, its size half.
    EXPECT_EQ(texts[6].size, u"60000020");  // Characteristics
    EXPECT_EQ(texts[15].rva, u"00000000");
}

// PE32+ keeps 16 more bytes in front of its directory; they are shown as the
// first two entries, and the real entry 0 as entry 2.
TEST(DataDirectoryTexts, Pe32PlusIsReadAtPe32Offsets) {
    PeBuilder pe = MakePe();
    SetSizeOfOptionalHeader(pe, sizeof(pe::IMAGE_OPTIONAL_HEADER64));
    SetMagic(pe, pe::kPe32PlusMagic);
    EditOptionalHeader64(pe, [](pe::IMAGE_OPTIONAL_HEADER64& h) {
        h.SizeOfHeapReserve = 0;  // its high half is PE32's NumberOfRvaAndSizes
        // This field lies at offset 96, where PE32 has entry 0: the low half comes first and shows
        // as the rva, the high half as the size.
        h.SizeOfHeapCommit = 0x00000001'00002000;
        h.LoaderFlags = 0;
        h.NumberOfRvaAndSizes = pe::kDirectoryEntryCount;
        h.DataDirectory[0] = {0x5000, 0x80};
        h.DataDirectory[15].VirtualAddress = 0x9ABC;  // past the PE32 directory
    });
    std::vector<EntryTexts> texts = DataDirectoryEntryTexts(MakePeImage(ImageOf(pe)));
    EXPECT_EQ(texts[0].rva, u"00002000");
    EXPECT_EQ(texts[0].size, u"00000001");
    // Entry 1 covers LoaderFlags (offset 104) and NumberOfRvaAndSizes (offset 108), hence 0 and
    // 16.
    EXPECT_EQ(texts[1].rva, u"00000000");
    EXPECT_EQ(texts[1].size, u"00000010");
    EXPECT_EQ(texts[2].rva, u"00005000");
    EXPECT_EQ(texts[2].size, u"00000080");
    // The PE32 reading ends at 96 + 128 = 224, while the real entry 15 starts at 112 + 120 = 232;
    // what shows here is the real entry 13, which is zero.
    EXPECT_EQ(texts[15].rva, u"00000000");
}

struct CutCase {
    uint64_t directoryBytes;  // bytes of the directory that lie in the file
    int wholeValues;          // values (rva, size, rva, ...) wholly in the file
};

TEST(DataDirectoryTexts, ValueNotWhollyInTheFileIsEmpty) {
    // A value takes four bytes, so wholeValues is directoryBytes / 4 rounded down: 63 bytes hold
    // 15 values, 64 hold 16.
    const CutCase cases[] = {
        {0, 0}, {3, 0}, {4, 1}, {7, 1}, {8, 2}, {60, 15}, {63, 15}, {64, 16}, {127, 31}, {128, 32},
    };
    for (const CutCase& c : cases) {
        PeBuilder pe = MakePe();
        for (int i = 0; i < 16; ++i) SetDirectory(pe, i, 0x100 + i, 0x200 + i);
        ImageBytes image = ImageOf(pe);
        // Only the length shrinks; the builder's bytes stay in memory behind it, so a read that
        // ignored the length would show a number instead of an empty text.
        image.length = OptionalHeaderOffset(pe) + pe::kOptionalHeaderFixedPart + c.directoryBytes;
        std::vector<EntryTexts> texts = DataDirectoryEntryTexts(MakePeImage(image));
        // The fixed part alone is enough for an optional header, even with no directory byte after
        // it.
        ASSERT_NE(MakePeImage(image).optionalHeader, nullptr) << c.directoryBytes;
        ASSERT_EQ(texts.size(), 16u) << c.directoryBytes;
        for (int value = 0; value < 32; ++value) {
            // Even values are rvas and odd ones sizes. With 60 bytes, values 0 to 14 are whole, so
            // entry 7 still shows its rva (value 14) but not its size (value 15).
            const std::u16string& text = value % 2 ? texts[value / 2].size : texts[value / 2].rva;
            uint32_t stored = (value % 2 ? 0x200 : 0x100) + value / 2;
            if (value < c.wholeValues)
                EXPECT_EQ(text, Hex8(stored)) << c.directoryBytes << " value " << value;
            else
                EXPECT_EQ(text, u"") << c.directoryBytes << " value " << value;
        }
    }
}

TEST(DataDirectoryTexts, WithoutAnOptionalHeaderEverythingIsEmptyAndNoTableOpens) {
    PeBuilder pe = MakePe();
    AddDataSection(pe, 0x1000, 0x400, 0x1000);
    SetDirectory(pe, 0, 0x1000, 0x40);
    SetDirectory(pe, 1, 0x1100, 0x14);
    ImageBytes image = ImageOf(pe);
    // Both tables open in the whole image, so the refusals below come from the shortened length
    // alone.
    ASSERT_TRUE(HasExportTable(MakePeImage(image)));
    ASSERT_TRUE(HasImportTable(MakePeImage(image)));

    // One byte less than the fixed part is already too short for an optional header.
    image.length = OptionalHeaderOffset(pe) + pe::kOptionalHeaderFixedPart - 1;
    std::vector<EntryTexts> texts = DataDirectoryEntryTexts(MakePeImage(image));
    EXPECT_EQ(MakePeImage(image).optionalHeader, nullptr);
    ASSERT_EQ(texts.size(), 16u);
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(texts[i].rva.empty() && texts[i].size.empty()) << i;
    EXPECT_FALSE(HasExportTable(MakePeImage(image)));
    EXPECT_FALSE(HasImportTable(MakePeImage(image)));
    for (const EntryTexts& entry : DataDirectoryEntryTexts(MakePeImage(ImageBytes{})))
        EXPECT_TRUE(entry.rva.empty() && entry.size.empty());
}

struct TableCase {
    const char* label;
    uint32_t exportRva, exportSize, importRva, importSize;
    bool hasExport, hasImport;
};

// One section holds RVAs 0x1000 to 0x1FFF; only the entry's VirtualAddress
// decides, never its Size.
TEST(DataDirectoryTexts, TableOpensOnlyWhenItsEntryLeadsIntoASection) {
    // 0x1FFF is the section's last RVA and counts as inside, although 0x14 bytes from there would
    // run past its end; 0x0FFF and 0x2000 are the nearest RVAs outside.
    const TableCase cases[] = {
        {"both inside", 0x1000, 0x40, 0x1FFF, 0x14, true, true},
        {"inside with size 0", 0x1800, 0, 0x1800, 0, true, true},
        {"export outside every section", 0x9000, 0x40, 0x1100, 0x14, false, true},
        {"just past the section", 0x2000, 0x40, 0x0FFF, 0x14, false, false},
        {"rva 0 with a size", 0, 0x40, 0, 0x14, false, false},
        {"only import", 0, 0, 0x1200, 0x28, false, true},
    };
    for (const TableCase& c : cases) {
        PeBuilder pe = MakePe();
        AddDataSection(pe, 0x1000, 0x400, 0x1000);
        SetDirectory(pe, 0, c.exportRva, c.exportSize);
        SetDirectory(pe, 1, c.importRva, c.importSize);
        ImageBytes image = ImageOf(pe);
        EXPECT_EQ(HasExportTable(MakePeImage(image)), c.hasExport) << c.label;
        EXPECT_EQ(HasImportTable(MakePeImage(image)), c.hasImport) << c.label;
        std::vector<EntryTexts> texts = DataDirectoryEntryTexts(MakePeImage(image));
        // The texts repeat the stored numbers even where the table does not open.
        EXPECT_EQ(texts[0].rva, Hex8(c.exportRva)) << c.label;
        EXPECT_EQ(texts[0].size, Hex8(c.exportSize)) << c.label;
        EXPECT_EQ(texts[1].rva, Hex8(c.importRva)) << c.label;
    }
}

TEST(DataDirectoryLabels, SixteenLabelsInEntryOrder) {
    EXPECT_EQ(kDataDirectoryLabels.size(), 16u);
    // Labels pair with entries by index, so their order must follow the PE format's directory
    // numbers; the conversion to u16string makes each check compare characters.
    EXPECT_EQ(std::u16string(kDataDirectoryLabels[0]), u"导出符号表");
    EXPECT_EQ(std::u16string(kDataDirectoryLabels[1]), u"导入符号表");
    EXPECT_EQ(std::u16string(kDataDirectoryLabels[11]), u"绑定的导入表");
    EXPECT_EQ(std::u16string(kDataDirectoryLabels[12]), u"IAT");
    EXPECT_EQ(std::u16string(kDataDirectoryLabels[13]), u"延迟加载的导入表");
    EXPECT_EQ(std::u16string(kDataDirectoryLabels[14]), u"COM");
    EXPECT_EQ(std::u16string(kDataDirectoryLabels[15]), u"未使用");
}

}  // namespace
