// Damaged and hostile files through every row builder of every window. Each
// file is copied against a page that cannot be read (once ending at it, once
// starting after it), so that any read outside the file faults in every build;
// the row counts are checked against what the bytes say and against the
// file's length, which bounds the work.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "image/pe_image.h"
#include "support/every_row_builder.h"
#include "support/guarded_bytes.h"
#include "support/hostile_fixtures.h"
#include "support/row_lists.h"
#include "views/data_directory_rows.h"
#include "views/export_rows.h"
#include "views/main_rows.h"
#include "views/hex_text.h"
#include "views/import_rows.h"
#include "views/section_rows.h"

namespace {

// What the windows show of a file, by the names of the walk (RowCounts):
// the blocks shown and the rows of each list. A block not named is not shown
// and a list not named has no rows, so that a new window's block needs naming
// only where it shows something.
struct Outcome {
    bool peImage = false;  // false: "无效的PE文件!"
    std::map<std::string, bool> shown;
    std::map<std::string, size_t> rows;
};

template <typename Value>
std::map<std::string, Value> WithoutEmpty(const std::map<std::string, Value>& counts) {
    std::map<std::string, Value> named;
    for (const auto& [name, value] : counts)
        if (value != Value{}) named[name] = value;
    return named;
}

bool operator==(const Outcome& a, const Outcome& b) {
    return a.peImage == b.peImage && WithoutEmpty(a.shown) == WithoutEmpty(b.shown) &&
           WithoutEmpty(a.rows) == WithoutEmpty(b.rows);
}

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    out << "{pe " << o.peImage << ", shown";
    for (const auto& [name, shown] : WithoutEmpty(o.shown)) out << " " << name;
    out << ", rows";
    for (const auto& [name, rows] : WithoutEmpty(o.rows)) out << " " << name << " " << rows;
    return out << "}";
}

size_t RowsOf(const Outcome& o, const std::string& list) {
    auto found = o.rows.find(list);
    return found == o.rows.end() ? 0 : found->second;
}

// Every list is bounded by the bytes that hold it: a row needs at least this
// many bytes of its own in the file.
void ExpectRowsBoundedByTheFile(const Outcome& o, size_t length, size_t mostThunksOfOneModule) {
    EXPECT_LE(RowsOf(o, "sections") * 40, length);
    EXPECT_LE(RowsOf(o, "exports.functions") * 4, length);
    EXPECT_LE(RowsOf(o, "imports.modules") * 20, length);
    EXPECT_LE(mostThunksOfOneModule * 4, length);
}

// Runs every row builder (the shared walk), and lists each module row's thunks
// again the way the import window does, from the row number alone: both ways
// must give the same thunk rows.
Outcome RunEveryWindow(const ImageBytes& image) {
    RowCounts counts = RunEveryRowBuilder(image);
    Outcome o{counts.peImage, counts.shown, counts.rows};
    PeImage value = MakePeImage(image);
    size_t most = 0, thunks = 0;
    for (size_t m = 0; m < RowsOf(o, "imports.modules"); ++m) {
        size_t rows = BuildThunkRows(value, static_cast<uint32_t>(m)).size();
        thunks += rows;
        most = std::max(most, rows);
    }
    EXPECT_FALSE(counts.subListsTruncated);
    EXPECT_EQ(RowsOf(o, "imports.thunks"), thunks);
    ExpectRowsBoundedByTheFile(o, image.length, most);
    return o;
}

// For many cut files: the thunk rows stop after a few, which still reaches
// every cut point of the tables at little cost.
void RunEveryBuilderBriefly(const ImageBytes& image) {
    RowCounts counts = RunEveryRowBuilder(image, 64);
    EXPECT_LE(counts.rows["exports.functions"] * 4, image.length);
    EXPECT_LE(counts.rows["imports.modules"] * 20, image.length);
}

// Extra checks of the texts a case shows, run on the guarded copy.
using TextCheck = void (*)(const ImageBytes& image);

struct HostileCase {
    const char* name;
    FileBytes (*build)();
    Outcome expected;
    TextCheck check = nullptr;
};

void SizeOfOptionalHeaderIsShownAndTheDirectoryStays(const ImageBytes& image) {
    EXPECT_EQ(FileHeaderTexts(MakePeImage(image)).at(5), u"FFFF");
    EXPECT_EQ(DataDirectoryEntryTexts(MakePeImage(image)).at(0).rva, u"00001000");
}

void FarSectionTableIsRead(const ImageBytes& image) {
    std::vector<SectionRow> rows = BuildSectionRows(MakePeImage(image));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].texts[0], u"far");
    EXPECT_EQ(ExportFieldText(MakePeImage(image), IDC_EXPORT_MODULE_NAME), u"far.dll");
}

void AddressTableRunsOverTheFillerToTheEnd(const ImageBytes& image) {
    std::vector<ExportRow> rows = BuildExportRows(MakePeImage(image));
    ASSERT_EQ(rows.size(), 1003u);
    EXPECT_EQ(rows[2].texts[2], u"gamma");
    EXPECT_EQ(rows.back().texts[0], u"03EB");
    EXPECT_EQ(rows.back().texts[1], u"41414141");
    EXPECT_EQ(rows.back().texts[2], u"-");
}

void EveryFunctionKeepsItsName(const ImageBytes& image) {
    std::vector<ExportRow> rows = BuildExportRows(MakePeImage(image));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].texts[2], u"alpha");
    EXPECT_EQ(rows[1].texts[2], u"beta");
    EXPECT_EQ(rows[2].texts[2], u"gamma");
}

std::u16string Alphabet(size_t count) {
    std::u16string text;
    for (size_t i = 0; i < count; ++i) text += static_cast<char16_t>(u'a' + i % 26);
    return text;
}

void NamesRunToTheEndAndAreCutToTheirFields(const ImageBytes& image) {
    EXPECT_EQ(ExportFieldText(MakePeImage(image), IDC_EXPORT_MODULE_NAME),
              Alphabet(14) + u"\u2026");
    std::vector<ExportRow> rows = BuildExportRows(MakePeImage(image));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2].texts[2], Alphabet(98) + u"\u2026");
}

void ImportNamesRunToTheEnd(const ImageBytes& image) {
    std::vector<ImportModuleRow> modules = BuildImportModuleRows(MakePeImage(image));
    ASSERT_EQ(modules.size(), 1u);
    EXPECT_EQ(modules[0].texts[0], u"ABCDEFGHIJKLMNOP");
    std::vector<ThunkRow> rows = BuildThunkRows(MakePeImage(image), 0);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].texts[2], u"4241");  // "AB"
    EXPECT_EQ(rows[0].texts[3], u"CDEFGHIJKLMNOP");
    EXPECT_EQ(rows[1].texts[2], u"504F");  // "OP", the last two bytes
    EXPECT_EQ(rows[1].texts[3], u"-");
    EXPECT_EQ(rows[2].kind, ThunkKind::kHintOutside);
}

// The lookup table starts 4 bytes into the descriptor table and runs through
// it to the end of the file.
void ThunksRunThroughTheDescriptorsToTheEnd(const ImageBytes& image) {
    std::vector<ThunkRow> rows = BuildThunkRows(MakePeImage(image), 203);
    ASSERT_EQ(rows.size(), 1023u);
    EXPECT_EQ(rows[0].texts,
              (std::array<std::u16string, 4>{u"00001004", u"80000001", u"-", u"Ord:00000001"}));
    EXPECT_EQ(rows[2].texts[1], u"00001000");  // Name: an RVA into the table itself
    EXPECT_EQ(rows[2].texts[2], u"1004");
    EXPECT_EQ(rows.back().texts[0], u"00001FFC");
    EXPECT_EQ(rows.back().texts[3], u"Ord:00000003");
}

void TablesAtTheTopOfTheAddressSpace(const ImageBytes& image) {
    EXPECT_EQ(ExportFieldText(MakePeImage(image), IDC_EXPORT_MODULE_NAME), u"top.dll");
    std::vector<ExportRow> rows = BuildExportRows(MakePeImage(image));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].texts[2], u"wrapped");
    EXPECT_EQ(rows[1].texts[1], u"22222222");
    EXPECT_EQ(rows[2].texts[1], u"33333333");
    EXPECT_EQ(rows[2].texts[0], u"0003");
}

void FirstSectionInTableOrderWins(const ImageBytes& image) {
    EXPECT_EQ(ExportFieldText(MakePeImage(image), IDC_EXPORT_MODULE_NAME), u"hdr.dll");
    std::vector<ExportRow> exports = BuildExportRows(MakePeImage(image));
    ASSERT_EQ(exports.size(), 2u);
    EXPECT_EQ(exports[0].texts[1], u"00001111");
    EXPECT_EQ(exports[1].texts[0], u"0011");
    std::vector<ImportModuleRow> modules = BuildImportModuleRows(MakePeImage(image));
    ASSERT_EQ(modules.size(), 1u);
    EXPECT_EQ(modules[0].texts[0], u"A.dll");
    EXPECT_EQ(BuildThunkRows(MakePeImage(image), 0).at(0).texts[3], u"Ord:00000001");
}

void TinySectionCoversTheFile(const ImageBytes& image) {
    std::vector<SectionRow> rows = BuildSectionRows(MakePeImage(image));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].texts[0], u".tiny");
    EXPECT_EQ(rows[0].texts[4], u"00000061");
    EXPECT_FALSE((MakePeImage(image).optionalHeader != nullptr));
}

void BothTablesListed(const ImageBytes& image) {
    std::vector<ImportModuleRow> modules = BuildImportModuleRows(MakePeImage(image));
    ASSERT_EQ(modules.size(), 2u);
    EXPECT_EQ(modules[0].texts[0], u"KERNEL32.dll");
    EXPECT_EQ(BuildThunkRows(MakePeImage(image), 0).at(0).texts[3], u"ExitProcess");
    EXPECT_EQ(BuildThunkRows(MakePeImage(image), 1).at(0).texts[3], u"MessageBoxW");
    EXPECT_EQ(ExportFieldText(MakePeImage(image), IDC_EXPORT_MODULE_NAME), u"fixture.dll");
}

const Outcome kNotPe = {};
Outcome Headers(bool optional, size_t sections) {
    Outcome o;
    o.peImage = true;
    o.shown = {{"file_header", true},
               {"optional_header", optional},
               {"sections", true},
               {"data_directory", true}};
    o.rows = {{"sections", sections}, {"data_directory", 16}};
    return o;
}
Outcome WithExports(Outcome o, size_t rows) {
    o.shown["exports"] = true;
    o.rows["exports.functions"] = rows;
    return o;
}
Outcome WithImports(Outcome o, size_t modules, size_t thunks) {
    o.shown["imports"] = true;
    o.rows["imports.modules"] = modules;
    o.rows["imports.thunks"] = thunks;
    return o;
}

const HostileCase kCases[] = {
    {"empty file", EmptyFile, kNotPe},
    {"64 bytes, e_lfanew at the end", SixtyFourBytesWithoutSignature, kNotPe},
    {"e_lfanew at the end", LfanewAtTheEnd, kNotPe},
    {"e_lfanew with its top bit set", LfanewWithTopBitSet, kNotPe},
    {"e_lfanew wrapping below the file", LfanewWrappingBelowTheFile, kNotPe},
    {"64 bytes, headers overlapping", SixtyFourBytesOverlappingHeaders, Headers(false, 0)},
    {"97 bytes", NinetySevenBytes, Headers(false, 1), TinySectionCoversTheFile},
    {"section table at the end", SectionTableAtTheEnd, Headers(true, 0)},
    {"SizeOfOptionalHeader 0xFFFF", OptionalHeaderSizeFfff, Headers(true, 0),
     SizeOfOptionalHeaderIsShownAndTheDirectoryStays},
    {"SizeOfOptionalHeader 0xFFFF, table far on", OptionalHeaderSizeFfffWithFarTable,
     WithExports(Headers(true, 1), 1), FarSectionTableIsRead},
    {"NumberOfFunctions 0xFFFFFFFF", ExportFunctionCountMax, WithExports(Headers(true, 1), 1003),
     AddressTableRunsOverTheFillerToTheEnd},
    {"NumberOfNames 0xFFFFFFFF", ExportNameCountMax, WithExports(Headers(true, 1), 3),
     EveryFunctionKeepsItsName},
    {"export names without terminators", ExportNamesRunningToTheEnd,
     WithExports(Headers(true, 1), 3), NamesRunToTheEndAndAreCutToTheirFields},
    {"import names without terminators", ImportNamesRunningToTheEnd,
     WithImports(Headers(true, 1), 1, 3), ImportNamesRunToTheEnd},
    {"no zero FirstThunk and no zero thunk", ImportTableWithoutAnyTerminator,
     WithImports(Headers(true, 1), 204, 204 * 1023), ThunksRunThroughTheDescriptorsToTheEnd},
    {"section end past 4 GiB", SectionEndPastFourGigabytes, WithExports(Headers(true, 1), 3),
     TablesAtTheTopOfTheAddressSpace},
    {"overlapping sections", OverlappingSections,
     WithImports(WithExports(Headers(true, 3), 2), 1, 1), FirstSectionInTableOrderWins},
    {"well-formed exports and imports", ExportsAndImports,
     WithImports(WithExports(Headers(true, 1), 3), 2, 4), BothTablesListed},
};

TEST(HostileFiles, EachShowsWhatItsBytesSayWithoutReadingOutsideIt) {
    for (const HostileCase& c : kCases) {
        SCOPED_TRACE(c.name);
        FileBytes bytes = c.build();
        for (GuardSide side : {GuardSide::kAfter, GuardSide::kBefore}) {
            GuardedBytes guarded(bytes, side);
            EXPECT_EQ(RunEveryWindow(guarded.Image()), c.expected);
            if (c.check != nullptr) c.check(guarded.Image());
        }
    }
}

TEST(HostileFiles, EveryDamagedSeedFileHasItsCase) {
    const std::vector<FileBytes (*)()> wellFormed = {
        HeadersOnly,          Pe32PlusWithOneSection,         ThreeNamedSections,
        ExportsWithForwarder, ManyExportsBehindOtherSections, ImportsByNameAndOrdinal};
    for (const NamedFixture& fixture : SeedFixtures()) {
        if (std::find(wellFormed.begin(), wellFormed.end(), fixture.build) != wellFormed.end())
            continue;
        EXPECT_TRUE(std::any_of(std::begin(kCases), std::end(kCases), [&](const HostileCase& c) {
            return c.build == fixture.build;
        })) << fixture.name;
    }
}

// Every cut of every seed file, against the guard page: the first 2 KiB (the
// headers and section tables) at every length, then every 61st length and the
// last 128.
TEST(HostileFiles, NoCutOfAFixtureReadsOutsideIt) {
    size_t runs = 0;
    for (const NamedFixture& fixture : SeedFixtures()) {
        SCOPED_TRACE(fixture.name);
        FileBytes bytes = fixture.build();
        for (size_t length = 0; length <= bytes.size(); ++length) {
            bool sampled = length <= 2048 || length % 61 == 0 || bytes.size() - length < 128;
            if (!sampled) continue;
            GuardedBytes guarded(bytes.data(), length, GuardSide::kAfter);
            RunEveryBuilderBriefly(guarded.Image());
            ++runs;
        }
    }
    EXPECT_GT(runs, 20000u);
}

// 65,535 real section headers, with the export and import tables in the last
// section: every RVA is found behind all the others, and every list is whole.
TEST(HostileFiles, SixtyFiveThousandFiveHundredThirtyFiveSectionsAreListedAndTranslated) {
    FileBytes bytes = SixtyFiveThousandSections();
    GuardedBytes guarded(bytes, GuardSide::kAfter);
    ImageBytes image = guarded.Image();
    EXPECT_EQ(RunEveryWindow(image), WithImports(WithExports(Headers(true, 65535), 100), 2, 4));

    std::vector<SectionRow> sections = BuildSectionRows(MakePeImage(image));
    ASSERT_EQ(sections.size(), 65535u);
    EXPECT_EQ(sections[65533].texts[0], u"other");
    EXPECT_EQ(sections[65534].texts[0], u".edata");
    EXPECT_EQ(ExportFieldText(MakePeImage(image), IDC_EXPORT_MODULE_NAME), u"many.dll");
    std::vector<ExportRow> exports = BuildExportRows(MakePeImage(image));
    ASSERT_EQ(exports.size(), 100u);
    EXPECT_EQ(exports.front().texts[2], u"fn00099");
    EXPECT_EQ(exports.back().texts[2], u"fn00000");
    std::vector<ImportModuleRow> modules = BuildImportModuleRows(MakePeImage(image));
    ASSERT_EQ(modules.size(), 2u);
    EXPECT_EQ(modules[1].texts[0], u"USER32.dll");
    std::vector<ThunkRow> thunks = BuildThunkRows(MakePeImage(image), 0);
    ASSERT_EQ(thunks.size(), 3u);
    EXPECT_EQ(thunks[2].texts[2], u"0005");
    EXPECT_EQ(thunks[2].texts[3], u"Sleep");
}

}  // namespace
