#include "image/data_directory.h"

#include <gtest/gtest.h>

#include "image/pe_format.h"
#include "support/hostile_fixtures.h"
#include "support/pe_builder.h"

namespace {

size_t OffsetOf(const PeBuilder& pe, const uint8_t* at) {
    return static_cast<size_t>(at - pe.bytes.data());
}

TEST(GetDirectoryData, NullForAnImageThatIsNotPe) {
    EXPECT_EQ(GetDirectoryData(MakePeImage(ImageBytes{}), 0), nullptr);
    PeBuilder pe = MakePe();
    AddDataSection(pe, 0x1000, 0x400, 0x1000);
    SetDirectory(pe, 0, 0x1010, 0);
    EXPECT_NE(GetExportDirectory(MakePeImage(ImageOf(pe))), nullptr);
    Put8(pe, offsetof(pe::IMAGE_DOS_HEADER, e_magic), 'Z');
    EXPECT_EQ(GetExportDirectory(MakePeImage(ImageOf(pe))), nullptr);
}

TEST(GetDirectoryData, UsesVirtualAddressAloneAndFixedPlaces) {
    PeBuilder pe = MakePe();
    AddDataSection(pe, 0x1000, 0x400, 0x1000);
    EditOptionalHeader(pe, [](pe::IMAGE_OPTIONAL_HEADER32& h) { h.NumberOfRvaAndSizes = 0; });
    SetDirectory(pe, 0, 0x1010, 0);     // Size 0 still leads to the table
    SetDirectory(pe, 1, 0, 0x100);      // VirtualAddress 0 is missing
    SetDirectory(pe, 2, 0x9000, 0x10);  // in no section
    ImageBytes image = ImageOf(pe);
    EXPECT_EQ(OffsetOf(pe, GetExportDirectory(MakePeImage(image))), 0x410u);
    EXPECT_EQ(GetImportDescriptors(MakePeImage(image)), nullptr);
    EXPECT_EQ(GetDirectoryData(MakePeImage(image), 2), nullptr);
}

TEST(GetDirectoryData, Pe32PlusIsReadAtPe32Offsets) {
    PeBuilder pe = MakePe();
    SetMagic(pe, pe::kPe32PlusMagic);
    AddDataSection(pe, 0x1000, 0x400, 0x1000);
    SetDirectory(pe, 0, 0x1020, 0);  // entry 0 at its PE32 place
    SetDirectory(pe, 1, 0x1040, 0);
    ImageBytes image = ImageOf(pe);
    EXPECT_EQ(OffsetOf(pe, GetExportDirectory(MakePeImage(image))), 0x420u);
    EXPECT_EQ(OffsetOf(pe, GetImportDescriptors(MakePeImage(image))), 0x440u);
}

TEST(GetDirectoryData, EntryFieldMustLieWhollyInTheFile) {
    // SizeOfOptionalHeader 0 puts the one section header over the optional
    // header: VirtualAddress 0, SizeOfRawData 0x10000, PointerToRawData 0, so
    // every RVA is its own file offset and the headers need nothing beyond.
    PeBuilder pe = MakePe(0x40);
    SetSizeOfOptionalHeader(pe, 0);
    SetNumberOfSections(pe, 1);
    using SH = pe::IMAGE_SECTION_HEADER;
    uint64_t header = SectionTableOffset(pe);
    Put32(pe, header + offsetof(SH, VirtualAddress), 0);
    Put32(pe, header + offsetof(SH, SizeOfRawData), 0x10000);
    Put32(pe, header + offsetof(SH, PointerToRawData), 0);
    uint64_t entry1 = DirectoryEntryOffset(pe, 1);
    Put32(pe, entry1, 0x10);
    Resize(pe, entry1 + 4);  // entry 1's VirtualAddress ends at the end of the file
    EXPECT_EQ(OffsetOf(pe, GetImportDescriptors(MakePeImage(ImageOf(pe)))), 0x10u);
    EXPECT_EQ(GetDirectoryData(MakePeImage(ImageBytes{pe.bytes.data(), entry1 + 3}), 1), nullptr);
}

// VirtualAddress 0 means "no table", even when a section begins at RVA 0 and
// would translate it: the windows report the table missing.
TEST(GetDirectoryData, VirtualAddressZeroIsNoTableEvenWhenASectionHoldsRvaZero) {
    PeBuilder pe = MakePe();
    AddSection(pe, {".low", 0x1000, 0, 0x1000, 0x400, 0x40000040});
    Resize(pe, 0x1400);
    SetDirectory(pe, pe::kDirectoryExport, 0, 0x28);
    SetDirectory(pe, pe::kDirectoryImport, 0, 0x14);
    SetDirectory(pe, 2, 0x10, 0x10);  // the same section does lead RVA 0x10 to its data
    PeImage image = MakePeImage(ImageOf(pe));
    EXPECT_EQ(OffsetOf(pe, GetDirectoryData(image, 2)), 0x410u);
    EXPECT_EQ(GetDirectoryData(image, pe::kDirectoryExport), nullptr);
    EXPECT_EQ(GetDirectoryData(image, pe::kDirectoryImport), nullptr);
    EXPECT_FALSE(HasExportTable(image));
    EXPECT_FALSE(HasImportTable(image));
}

// The windows ask the data directory where the two tables lie, the rows and
// the notes take the places the value found while it read the file: on every
// fixture, damaged or not, the two must be the same places.
TEST(GetDirectoryData, TheTwoTablesAreWhereTheValueFoundThem) {
    for (const NamedFixture& fixture : SeedFixtures()) {
        FileBytes bytes = fixture.build();
        PeImage image = MakePeImage(ImageBytes{bytes.data(), bytes.size()});
        EXPECT_EQ(GetExportDirectory(image), image.exports.directory) << fixture.name;
        EXPECT_EQ(GetImportDescriptors(image), image.imports.descriptors) << fixture.name;
    }
}

}  // namespace
