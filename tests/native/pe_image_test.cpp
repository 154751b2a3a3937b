// The image value: the header places of the accessors, found once, and the one
// index of the section table through which every lookup and row builder
// translates.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dump_runner.h"
#include "image/data_directory.h"
#include "image/pe_format.h"
#include "image/pe_headers.h"
#include "image/pe_image.h"
#include "support/every_row_builder.h"
#include "support/hostile_fixtures.h"
#include "support/one_call_lookups.h"
#include "support/pe_builder.h"
#include "support/product_seams.h"
#include "support/row_lists.h"
#include "views/data_directory_rows.h"
#include "views/export_rows.h"
#include "views/import_rows.h"
#include "views/main_rows.h"
#include "views/section_rows.h"

namespace {

// Whole, cut and foreign files alike: the value holds what the accessors give.
TEST(PeImage, HoldsWhatTheAccessorsGiveForEverySeedAndItsCuts) {
    for (const NamedFixture& fixture : SeedFixtures()) {
        SCOPED_TRACE(fixture.name);
        FileBytes bytes = fixture.build();
        for (size_t length :
             {bytes.size(), bytes.size() / 2, size_t{300}, size_t{100}, size_t{0}}) {
            if (length > bytes.size()) continue;
            ImageBytes image{bytes.data(), length};
            PeImage value = MakePeImage(image);
            EXPECT_EQ(value.ntHeaders, GetNtHeaders(image)) << length;
            EXPECT_EQ(value.fileHeader, GetFileHeader(image)) << length;
            EXPECT_EQ(value.optionalHeader, GetOptionalHeader(image)) << length;
            EXPECT_EQ(value.sections.first, SectionTableOf(image).first) << length;
            EXPECT_EQ(value.sections.count, SectionTableOf(image).count) << length;
        }
    }
}

// The index of the value answers as RvaToPointer does, on both sides of each
// section's ends.
TEST(PeImage, PlaceOfRvaIsRvaToPointer) {
    PeBuilder pe = MakePe();
    AddDataSection(pe, 0x1000, 0x400, 0x100);
    AddDataSection(pe, 0x1080, 0x600, 0x100);  // overlaps the first: the first wins
    PeImage value = MakePeImage(ImageOf(pe));
    const uint8_t* nt = GetNtHeaders(ImageOf(pe));
    for (uint32_t rva : {0x0FFFu, 0x1000u, 0x10FFu, 0x1100u, 0x117Fu, 0x1180u, 0xFFFFFFFFu})
        EXPECT_EQ(PlaceOfRva(value, rva), RvaToPointer(nt, ImageOf(pe), rva)) << rva;
    EXPECT_EQ(PlaceOfRva(MakePeImage(ImageBytes{}), 0x1000), nullptr);
}

TEST(PeImage, Pe32PlusMagicIsTold) {
    struct Case {
        uint16_t magic;
        size_t cut;  // bytes left of the optional header; 0: all of it
        bool pe32Plus;
    };
    const Case cases[] = {
        {pe::kPe32Magic, 0, false},
        {pe::kPe32PlusMagic, 0, true},
        {0x107, 0, false},
        {pe::kPe32PlusMagic, pe::kOptionalHeaderFixedPart - 1, false}};  // no optional header
    for (const Case& c : cases) {
        PeBuilder pe = MakePe();
        Put16(pe, OptionalHeaderOffset(pe), c.magic);
        if (c.cut != 0) Resize(pe, OptionalHeaderOffset(pe) + c.cut);
        EXPECT_EQ(HasFinding(MakePeImage(ImageOf(pe)).findings, FindingCode::kPe32Plus), c.pe32Plus)
            << c.magic << " " << c.cut;
    }
}

// ---- One index per window and per file --------------------------------------

// Every row builder of every window reads through the value it is given and
// indexes nothing itself.
TEST(IndexBuilds, RowBuildersGivenTheValueBuildNoIndex) {
    FileBytes bytes = ExportsAndImports();
    ImageBytes image{bytes.data(), bytes.size()};
    uint64_t before = RvaIndexBuildCount();
    PeImage value = MakePeImage(image);
    EXPECT_EQ(RvaIndexBuildCount() - before, 1u);
    before = RvaIndexBuildCount();
    FileHeaderTexts(value);
    OptionalHeaderTexts(value);
    BuildSectionRows(value);
    DataDirectoryEntryTexts(value);
    EXPECT_TRUE(HasExportTable(value));
    EXPECT_TRUE(HasImportTable(value));
    EXPECT_EQ(ExportFieldText(value, IDC_EXPORT_MODULE_NAME), u"fixture.dll");
    EXPECT_EQ(BuildExportRows(value).size(), 3u);
    std::vector<ImportModuleRow> modules = BuildImportModuleRows(value);
    ASSERT_EQ(modules.size(), 2u);
    for (uint32_t row = 0; row < modules.size(); ++row)
        EXPECT_FALSE(BuildThunkRows(value, row).empty());
    EXPECT_EQ(RvaIndexBuildCount() - before, 0u);
}

// The walk over every window, like the windows themselves, indexes once.
TEST(IndexBuilds, TheWalkOverEveryWindowIndexesOnce) {
    FileBytes bytes = SixtyFiveThousandSections();
    uint64_t before = RvaIndexBuildCount();
    RowCounts counts = RunEveryRowBuilder(ImageBytes{bytes.data(), bytes.size()});
    EXPECT_EQ(counts.rows["sections"], 65535u);
    EXPECT_EQ(RvaIndexBuildCount() - before, 1u);
}

// marrowby-dump indexes each file once, whichever form it writes.
TEST(IndexBuilds, TheDumpIndexesEachFileOnce) {
    TempFile file(ExportsAndImports(), "index_builds.dll");
    struct Case {
        std::vector<std::string> args;
        uint64_t files;
    };
    const Case cases[] = {{{file.path}, 1},
                          {{"--json", file.path}, 1},
                          {{"--module", "1", file.path}, 1},
                          {{"--json", "--module", "0", file.path}, 1},
                          {{file.path, file.path, file.path}, 3},
                          {{"--json", file.path, file.path}, 2}};
    for (const Case& c : cases) {
        uint64_t before = RvaIndexBuildCount();
        RunResult result = RunCommand(c.args);
        EXPECT_EQ(result.status, kExitDone) << result.err;
        EXPECT_EQ(RvaIndexBuildCount() - before, c.files) << c.args.size() << " arguments";
    }
}

}  // namespace
