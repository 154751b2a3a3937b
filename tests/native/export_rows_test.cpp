/*
 * Builds small PE images in memory, sometimes patches or shortens them, and checks the header
 * texts and table rows that the export view makes from them. A test typically fills an
 * ExportTableSpec, turns it into an ExportImage, edits its bytes, and only then makes the PeImage
 * that is read, so the edits must come first. The header tests look at the ten field texts, and
 * the row tests at ordinal, RVA and name, mostly with one table moved, cut or miscounted. Near the
 * end, a slow and literal reading of the same rule serves as a reference for thousands of
 * pseudo-random tables.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "image/data_directory.h"
#include "image/pe_format.h"
#include "image/pe_headers.h"
#include "support/export_fixture.h"
#include "support/one_call_lookups.h"
#include "support/pe_builder.h"
#include "support/row_lists.h"
#include "views/ansi_text.h"
#include "views/export_rows.h"
#include "views/hex_text.h"

namespace {

using ED = pe::IMAGE_EXPORT_DIRECTORY;

// One expected row in column order. The name is a string object and not a literal pointer, so a
// case can also pass text it has computed.
struct Row {
    const char16_t* ordinal;
    const char16_t* rva;
    std::u16string name;
};

// The size check comes first because the loop indexes both vectors by the same k. ASSERT_EQ in a
// helper returns from the helper only, so the calling test runs on after a mismatch.
void ExpectRows(const std::vector<ExportRow>& rows, const std::vector<Row>& expected) {
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t k = 0; k < rows.size(); ++k) {
        EXPECT_EQ(rows[k].texts[0], expected[k].ordinal) << "row " << k;
        EXPECT_EQ(rows[k].texts[1], expected[k].rva) << "row " << k;
        EXPECT_EQ(rows[k].texts[2], expected[k].name) << "row " << k;
    }
}

// Parses the bytes afresh on each call, so patches made to image.pe since the last call show up in
// the rows.
std::vector<ExportRow> RowsOf(const ExportImage& image) {
    return BuildExportRows(MakePeImage(ImageOf(image.pe)));
}

// Keeps only the third column, in row order, for tests where ordinals and RVAs do not matter.
std::vector<std::u16string> NamesOf(const std::vector<ExportRow>& rows) {
    std::vector<std::u16string> names;
    for (const ExportRow& row : rows) names.push_back(row.texts[2]);
    return names;
}

// ---- Header ---------------------------------------------------------------

TEST(ExportHeader, TenFieldsInReadingOrderWithControlsAndEightDigits) {
    ExportTableSpec spec;
    // Six hex digits, to show the zero padding: the text must be 00C0FFEE. Base 0x12 likewise
    // becomes 00000012 here, although ordinals in the rows are padded to four digits only.
    spec.characteristics = 0xC0FFEE;
    spec.timeDateStamp = 0x5F3A2B1C;
    spec.base = 0x12;
    spec.functions = {0x1100, 0x1200};
    spec.names = {"alpha"};
    spec.ordinals = {1};
    ExportImage image = MakeExportImage(spec);

    PeImage exports = MakePeImage(ImageOf(image.pe));
    ASSERT_TRUE(HasExportTable(exports));
    std::vector<std::u16string> texts = ExportFieldTexts(exports);
    struct Field {
        int controlId;
        const char* name;
        std::u16string text;
    };
    // Reading order is not the order of the control IDs: 1034, the module name, stands between
    // 1038 and 1039. The RVAs come from the fixture, which decides where the tables lie.
    const Field expected[] = {
        {1035, "Characteristics", u"00C0FFEE"},
        {1036, "TimeDateStamp", u"5F3A2B1C"},
        {1037, "Base", u"00000012"},
        {1038, "Name", Hex8(image.moduleNameRva)},
        {1034, "ModuleName", u"fixture.dll"},
        {1039, "NumberOfFunctions", u"00000002"},
        {1040, "NumberOfNames", u"00000001"},
        {1041, "AddressOfFunctions", Hex8(image.functionsRva)},
        {1042, "AddressOfNames", Hex8(image.namesRva)},
        {1043, "AddressOfNameOrdinals", Hex8(image.ordinalsRva)},
    };
    // Both lengths must match before the loop, which uses one index for the texts, the field table
    // and the expected list.
    ASSERT_EQ(texts.size(), std::size(expected));
    ASSERT_EQ(kExportFields.size(), std::size(expected));
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(kExportFields[i].controlId, expected[i].controlId);
        EXPECT_STREQ(kExportFields[i].jsonName, expected[i].name);
        EXPECT_EQ(texts[i], expected[i].text) << expected[i].name;
        // Looking a field up by its control ID must give the same text as its position in the
        // list, so the two ways of reading cannot drift apart.
        EXPECT_EQ(ExportFieldText(exports, expected[i].controlId), expected[i].text);
    }
}

// Two ways to have no export table: a directory entry that was not set, and one whose RVA no
// section translates. The list of texts keeps its full length in the first case, so callers can
// still index it by field.
TEST(ExportHeader, NoExportDirectoryMeansUnavailableWithEmptyTextsAndNoRows) {
    PeBuilder pe = MakePe();
    AddDataSection(pe);
    PeImage exports = MakePeImage(ImageOf(pe));
    EXPECT_FALSE(HasExportTable(exports));
    std::vector<std::u16string> texts = ExportFieldTexts(exports);
    EXPECT_EQ(texts.size(), kExportFieldCount);
    for (const std::u16string& text : texts) EXPECT_EQ(text, u"");
    EXPECT_TRUE(BuildExportRows(MakePeImage(ImageOf(pe))).empty());

    SetDirectory(pe, pe::kDirectoryExport, 0x9000, 40);  // an RVA no section holds
    EXPECT_FALSE(HasExportTable(MakePeImage(ImageOf(pe))));
    EXPECT_TRUE(BuildExportRows(MakePeImage(ImageOf(pe))).empty());
}

// The directory lies at the end of the file with only `left` of its bytes
// inside: a field keeps its text exactly when its four bytes lie in the file.
TEST(ExportHeader, FieldOutsideTheFileIsEmptyOnBothSidesOfTheBoundary) {
    // Directory offsets of the ten fields' numbers, in reading order (the
    // module name needs Name).
    const size_t offsets[kExportFieldCount] = {offsetof(ED, Characteristics),
                                               offsetof(ED, TimeDateStamp),
                                               offsetof(ED, Base),
                                               offsetof(ED, Name),
                                               offsetof(ED, Name),
                                               offsetof(ED, NumberOfFunctions),
                                               offsetof(ED, NumberOfNames),
                                               offsetof(ED, AddressOfFunctions),
                                               offsetof(ED, AddressOfNames),
                                               offsetof(ED, AddressOfNameOrdinals)};
    // Each number's end in the file, and one byte short of it.
    std::set<uint32_t> lefts;
    // The set drops the repeated offset of Name. That field lies at 12, so it contributes 15 and
    // 16: one byte short, and just enough.
    for (size_t offset : offsets) {
        lefts.insert(static_cast<uint32_t>(offset + sizeof(uint32_t)) - 1);
        lefts.insert(static_cast<uint32_t>(offset + sizeof(uint32_t)));
    }
    for (uint32_t left : lefts) {
        PeBuilder pe = MakePe();
        // The section covers RVAs 0x1000 to 0x1100 at file offsets 0x400 to 0x500. Starting the
        // directory at 0x1100 - left leaves exactly `left` bytes before the end; with 16 left it
        // starts at RVA 0x10F0, offset 0x4F0. Even with 40 left it starts at 0x10D8, clear of the
        // function entry at 0x1000 and the name at 0x1050.
        AddDataSection(pe, 0x1000, 0x400, 0x100);
        uint32_t directoryRva = 0x1100 - left;
        SetDirectory(pe, pe::kDirectoryExport, directoryRva, sizeof(ED));
        uint64_t at = OffsetOfRva(pe, directoryRva);
        Put32AtRva(pe, 0x1000, 0x1234);  // one function at RVA 0x1000
        // The whole record is written although its tail may lie past the section. The Resize to
        // 0x500 comes afterwards, so that only the first `left` bytes remain in the file.
        EditRecord<ED>(pe, at, [](ED& d) {
            d.Characteristics = 0xAAAA0001;
            d.TimeDateStamp = 0xAAAA0002;
            d.MajorVersion = 3;
            d.Name = 0x1050;
            d.Base = 7;
            d.NumberOfFunctions = 1;
            d.AddressOfFunctions = 0x1000;
            d.AddressOfNames = 0x1000;
            d.AddressOfNameOrdinals = 0x1000;
        });
        Resize(pe, 0x500);

        PeImage exports = MakePeImage(ImageOf(pe));
        ASSERT_TRUE(HasExportTable(exports)) << left;
        std::vector<std::u16string> texts = ExportFieldTexts(exports);
        ASSERT_EQ(texts.size(), kExportFieldCount);
        for (size_t i = 0; i < kExportFieldCount; ++i) {
            // The module name is text and not a number of the directory, and it follows another
            // rule when it cannot be read, so it is checked on its own below.
            if (kExportFields[i].value.name) continue;
            // Base at offset 16 needs 20 bytes: with 19 left its text is empty, with 20 it is
            // present.
            EXPECT_EQ(texts[i].empty(), offsets[i] + sizeof(uint32_t) > left)
                << "left " << left << " field " << kExportFields[i].jsonName;
        }
        // The string at 0x1050 is empty.
        const bool nameInFile = left >= offsetof(ED, Name) + sizeof(uint32_t);
        // An unreadable Name number gives a dash here, where the numeric fields turn empty. That
        // keeps a name that cannot be read apart from one that is read and has no characters.
        EXPECT_EQ(ExportFieldText(exports, IDC_EXPORT_MODULE_NAME), nameInFile ? u"" : u"-")
            << left;
        // Rows need Base, NumberOfFunctions and AddressOfFunctions (the last).
        const bool rowsInFile = left >= offsetof(ED, AddressOfFunctions) + sizeof(uint32_t);
        // AddressOfFunctions ends at byte 32. With exactly 32 left the two name table fields are
        // already outside, and the row must still appear.
        EXPECT_EQ(BuildExportRows(MakePeImage(ImageOf(pe))).size(), rowsInFile ? 1u : 0u) << left;
    }
}

TEST(ExportHeader, ModuleNameFitsFifteenUnitsAndIsCutAtSixteen) {
    struct Case {
        std::string name;
        std::u16string shown;
    };
    // The shown text holds at most 15 units, the ellipsis included: 16 letters become the first 14
    // and one ellipsis.
    const Case cases[] = {
        {"abcdefghijklmno", u"abcdefghijklmno"},
        {"abcdefghijklmnop", u"abcdefghijklmn\u2026"},
        {"", u""},
    };
    for (const Case& c : cases) {
        ExportTableSpec spec;
        spec.moduleName = c.name;
        EXPECT_EQ(
            ExportFieldText(MakePeImage(ImageOf(MakeExportImage(spec).pe)), IDC_EXPORT_MODULE_NAME),
            c.shown)
            << c.name;
    }
}

TEST(ExportHeader, ModuleNameThatCannotBeReadIsADash) {
    ExportTableSpec spec;
    spec.nameRva = 0x7000;  // no section holds it
    ExportImage image = MakeExportImage(spec);
    PeImage exports = MakePeImage(ImageOf(image.pe));
    // The number itself is readable and is shown as it stands; only the string it points to is
    // lost.
    EXPECT_EQ(ExportFieldText(exports, IDC_EXPORT_NAME), u"00007000");
    EXPECT_EQ(ExportFieldText(exports, IDC_EXPORT_MODULE_NAME), u"-");
}

TEST(ExportHeader, ModuleNameRunsToTheEndOfTheFile) {
    ExportImage image = MakeExportImage({});
    // The appended text has no terminating zero, so the end of the file must end the string. Its
    // RVA is known only after the append, which is why Name is patched afterwards.
    uint32_t rva = AppendToExportSection(image, "tail");
    Put32(image.pe, ExportOffsetOfRva(image, image.directoryRva) + offsetof(ED, Name), rva);
    EXPECT_EQ(ExportFieldText(MakePeImage(ImageOf(image.pe)), IDC_EXPORT_MODULE_NAME), u"tail");
}

// ---- Rows -----------------------------------------------------------------

TEST(ExportRows, EmptySlotAddsNoRowAndLeavesNoGap) {
    ExportTableSpec spec;
    spec.base = 1;
    // Index 1 is the empty slot. Its ordinal 2 stays used up, so the next row is 0003; a row's
    // position in the list is therefore not its function index.
    spec.functions = {0x1000, 0, 0x2000};
    ExpectRows(RowsOf(MakeExportImage(spec)),
               {{u"0001", u"00001000", u"-"}, {u"0003", u"00002000", u"-"}});
}

TEST(ExportRows, NamesFollowTheOrdinalTableNotTheNameOrder) {
    ExportTableSpec spec = ThreeNamedFunctions();
    // A rotation of three tells the mapping from its inverse. Reading the table backwards, as row
    // i taking name ordinals[i], would give gamma, alpha, beta; a swap of two gives the same
    // result both ways.
    spec.ordinals = {2, 0, 1};  // alpha names index 2, beta index 0, gamma index 1
    EXPECT_EQ(NamesOf(RowsOf(MakeExportImage(spec))),
              (std::vector<std::u16string>{u"beta", u"gamma", u"alpha"}));

    spec.functions = {0x1100, 0x1200};
    spec.names = {"alpha", "beta"};
    spec.ordinals = {1, 0};
    EXPECT_EQ(NamesOf(RowsOf(MakeExportImage(spec))),
              (std::vector<std::u16string>{u"beta", u"alpha"}));
}

TEST(ExportRows, OrdinalTableIsMatchedAgainstTheIndexNotTheOrdinal) {
    ExportTableSpec spec = ThreeNamedFunctions();
    spec.base = 5;
    // There are three functions, so 5 and 6 lie beyond the last index and their names vanish,
    // while gamma's 0 names the first row. Subtracting the base from the entries would wrongly put
    // alpha on 0005 and beta on 0006.
    spec.ordinals = {5, 6, 0};  // 5 and 6 are ordinals, not indexes
    ExpectRows(RowsOf(MakeExportImage(spec)), {{u"0005", u"00001100", u"gamma"},
                                               {u"0006", u"00001200", u"-"},
                                               {u"0007", u"00001300", u"-"}});
}

TEST(ExportRows, FirstOfSeveralNamesWinsAndTheOthersAreShownNowhere) {
    ExportTableSpec spec;
    spec.functions = {0x1100, 0x1200};
    spec.names = {"alpha", "beta"};
    spec.ordinals = {0, 0};
    EXPECT_EQ(NamesOf(RowsOf(MakeExportImage(spec))),
              (std::vector<std::u16string>{u"alpha", u"-"}));

    spec.names = {"alpha", "beta", "gamma"};
    // Entries 0 and 2 both claim index 1. The earlier one, alpha, wins, and gamma does not move to
    // another row.
    spec.ordinals = {1, 0, 1};
    EXPECT_EQ(NamesOf(RowsOf(MakeExportImage(spec))),
              (std::vector<std::u16string>{u"beta", u"alpha"}));
}

TEST(ExportRows, NameWhoseIndexIsOutOfRangeOrEmptyIsShownNowhere) {
    ExportTableSpec spec;
    spec.functions = {0x1100, 0, 0x1300};
    spec.names = {"beyond", "empty", "last"};
    // 3 is one past the last index and 1 is the empty slot. Neither may stop the matching, so the
    // entry after them still names its function.
    spec.ordinals = {3, 1, 2};
    ExpectRows(RowsOf(MakeExportImage(spec)),
               {{u"0001", u"00001100", u"-"}, {u"0003", u"00001300", u"last"}});
}

TEST(ExportRows, NoNamesWhenNumberOfNamesIsZeroWhateverTheTables) {
    ExportTableSpec spec = ThreeNamedFunctions();
    // Only the count is overridden. The name and ordinal tables stay filled, and the header still
    // shows where the names are.
    spec.numberOfNames = 0;
    ExportImage image = MakeExportImage(spec);
    EXPECT_EQ(ExportFieldText(MakePeImage(ImageOf(image.pe)), IDC_EXPORT_ADDRESS_OF_NAMES),
              Hex8(image.namesRva));
    EXPECT_EQ(NamesOf(RowsOf(image)), (std::vector<std::u16string>{u"-", u"-", u"-"}));
}

TEST(ExportRows, OrdinalWrapsAtTwoToThe32AndKeepsAllItsDigits) {
    struct Case {
        uint32_t base;
        const char16_t* first;
        const char16_t* second;
    };
    // The ordinal is base plus index in 32 bits, with at least four digits: 0xFFFFFFFF + 1 wraps
    // to 0000, and 0xFFFF + 1 grows to 10000.
    const Case cases[] = {{0xFFFFFFFF, u"FFFFFFFF", u"0000"},
                          {0xFFFF, u"FFFF", u"10000"},
                          {0x12345, u"12345", u"12346"},
                          {0, u"0000", u"0001"}};
    for (const Case& c : cases) {
        ExportTableSpec spec;
        spec.base = c.base;
        spec.functions = {0x1100, 0x1200};
        std::vector<ExportRow> rows = RowsOf(MakeExportImage(spec));
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].texts[0], c.first);
        EXPECT_EQ(rows[1].texts[0], c.second);
    }
}

TEST(ExportRows, FunctionNameFitsNinetyNineUnitsAndIsCutAtOneHundred) {
    ExportTableSpec spec;
    spec.functions = {0x1100, 0x1200};
    // The limit for function names is 99 shown units. A name of 100 keeps 98 letters and gains the
    // ellipsis, which makes 99 again.
    spec.names = {std::string(99, 'n'), std::string(100, 'm')};
    spec.ordinals = {0, 1};
    EXPECT_EQ(NamesOf(RowsOf(MakeExportImage(spec))),
              (std::vector<std::u16string>{std::u16string(99, u'n'),
                                           std::u16string(98, u'm') + u"\u2026"}));
}

TEST(ExportRows, ForwarderIsShownAsItsRvaAndNotFollowed) {
    ExportImage image = MakeExportImage(ThreeNamedFunctions());
    // The terminator is added by hand because the helper's other uses here rely on text being
    // appended without one. Offset 4 in the address table is then function index 1, the row that
    // beta names.
    uint32_t forwarder = AppendToExportSection(image, std::string("other.Function") + '\0');
    Put32(image.pe, ExportOffsetOfRva(image, image.functionsRva) + 4, forwarder);
    std::vector<ExportRow> rows = RowsOf(image);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].texts[1], Hex8(forwarder));
    EXPECT_EQ(rows[1].texts[2], u"beta");
}

TEST(ExportRows, UntranslatableAddressTableOrNoFunctionsGivesNoRows) {
    ExportTableSpec spec = ThreeNamedFunctions();
    // First shows that the unchanged spec gives three rows, so the empty results below come from
    // the one value each case changes.
    ASSERT_EQ(RowsOf(MakeExportImage(spec)).size(), 3u);
    spec.addressOfFunctions = 0x7000;
    ExportImage untranslatable = MakeExportImage(spec);
    EXPECT_TRUE(RowsOf(untranslatable).empty());
    EXPECT_EQ(
        ExportFieldText(MakePeImage(ImageOf(untranslatable.pe)), IDC_EXPORT_ADDRESS_OF_FUNCTIONS),
        u"00007000");

    spec = ThreeNamedFunctions();
    spec.numberOfFunctions = 0;
    ExportImage none = MakeExportImage(spec);
    EXPECT_TRUE(RowsOf(none).empty());
    // Having no functions empties the rows only; the header remains readable.
    PeImage exports = MakePeImage(ImageOf(none.pe));
    EXPECT_EQ(ExportFieldText(exports, IDC_EXPORT_NUMBER_OF_FUNCTIONS), u"00000000");
    EXPECT_EQ(ExportFieldText(exports, IDC_EXPORT_MODULE_NAME), u"fixture.dll");
}

TEST(ExportRows, UntranslatableNameOrOrdinalTableLeavesEveryRowUnnamed) {
    ExportTableSpec names = ThreeNamedFunctions();
    names.addressOfNames = 0x7000;
    ExportTableSpec ordinals = ThreeNamedFunctions();
    ordinals.addressOfNameOrdinals = 0x7000;
    // Both tables are needed for a name, so losing either one gives the same result. The number of
    // rows depends on the address table alone.
    for (const ExportTableSpec& spec : {names, ordinals}) {
        std::vector<ExportRow> rows = RowsOf(MakeExportImage(spec));
        ExpectRows(rows, {{u"0001", u"00001100", u"-"},
                          {u"0002", u"00001200", u"-"},
                          {u"0003", u"00001300", u"-"}});
    }
}

TEST(ExportRows, NameWhoseRvaDoesNotTranslateIsADash) {
    ExportImage image = MakeExportImage(ThreeNamedFunctions());
    // Offset 4 is the second name pointer. The ordinal table still leads index 1 to it, but the
    // string cannot be reached, and the names on either side are unaffected.
    Put32(image.pe, ExportOffsetOfRva(image, image.namesRva) + 4, 0x7000);
    EXPECT_EQ(NamesOf(RowsOf(image)), (std::vector<std::u16string>{u"alpha", u"-", u"gamma"}));
}

TEST(ExportRows, NameRunsToTheEndOfTheFile) {
    ExportImage image = MakeExportImage(ThreeNamedFunctions());
    uint32_t rva = AppendToExportSection(image, "unterminated");
    // Offset 8 is the third name pointer, so gamma's place is taken by the string that the end of
    // the file closes.
    Put32(image.pe, ExportOffsetOfRva(image, image.namesRva) + 8, rva);
    EXPECT_EQ(NamesOf(RowsOf(image)),
              (std::vector<std::u16string>{u"alpha", u"beta", u"unterminated"}));
}

// The file ends inside the table that lies last: `cut` bytes of it are
// missing, so the entry ending at the end of the file is the last one used.
TEST(ExportRows, AddressTableEndsAtTheLastEntryWhollyInTheFile) {
    const std::vector<std::u16string> all = {u"alpha", u"beta", u"gamma"};
    for (uint32_t cut : {0u, 1u, 3u, 4u, 5u, 12u}) {
        ExportImage image = MakeExportImage(ThreeNamedFunctions());
        Resize(image.pe, ExportOffsetOfRva(image, image.endRva) - cut);
        // A partly missing entry counts as lost, so the cut is rounded up to whole 4-byte entries:
        // 5 missing bytes cost 2 entries and leave 1 row, and 12 leave none.
        size_t whole = 3 - (cut + 3) / 4;
        EXPECT_EQ(NamesOf(RowsOf(image)),
                  std::vector<std::u16string>(all.begin(), all.begin() + whole))
            << "cut " << cut;
    }
}

TEST(ExportRows, OrdinalEntryPastTheEndOfTheFileMatchesNothing) {
    // Entries are 2 bytes wide: 1 or 2 missing bytes take gamma's entry, and the third reaches
    // into beta's. The address table is whole, so all three rows stay.
    for (uint32_t cut : {0u, 1u, 2u, 3u}) {
        ExportTableSpec spec = ThreeNamedFunctions();
        spec.ordinalsAt = 0x1800;  // last in the section
        ExportImage image = MakeExportImage(spec);
        Resize(image.pe, ExportOffsetOfRva(image, image.endRva) - cut);
        std::vector<std::u16string> expected = {u"alpha", cut >= 3 ? u"-" : u"beta",
                                                cut >= 1 ? u"-" : u"gamma"};
        EXPECT_EQ(NamesOf(RowsOf(image)), expected) << "cut " << cut;
    }
}

TEST(ExportRows, NameEntryPastTheEndOfTheFileIsADash) {
    // Entries are 4 bytes wide: up to 4 missing bytes cost only gamma's pointer, and the fifth
    // cuts beta's. The ordinals still match here; it is the pointer behind the match that is
    // missing.
    for (uint32_t cut : {0u, 1u, 4u, 5u}) {
        ExportTableSpec spec = ThreeNamedFunctions();
        spec.namesAt = 0x1800;  // last in the section
        ExportImage image = MakeExportImage(spec);
        Resize(image.pe, ExportOffsetOfRva(image, image.endRva) - cut);
        std::vector<std::u16string> expected = {u"alpha", cut >= 5 ? u"-" : u"beta",
                                                cut >= 1 ? u"-" : u"gamma"};
        EXPECT_EQ(NamesOf(RowsOf(image)), expected) << "cut " << cut;
    }
}

// Counts far beyond what the file holds: the walk stops at the end of the
// file instead of trusting them.
TEST(ExportRows, HostileCountsStopAtTheEndOfTheFile) {
    ExportTableSpec spec = ThreeNamedFunctions();
    spec.numberOfFunctions = 0xFFFFFFFF;
    spec.numberOfNames = 0xFFFFFFFF;
    ExportImage image = MakeExportImage(spec);
    // The address table ends the file, so there is no fourth entry to read. The name count also
    // carries the ordinal table into the bytes after it, but chance matches there cannot replace
    // names already found by earlier entries.
    EXPECT_EQ(NamesOf(RowsOf(image)), (std::vector<std::u16string>{u"alpha", u"beta", u"gamma"}));

    // Here the ordinal table runs on over padding and the address table, and
    // the file ends inside the address table's second entry.
    ExportImage small = MakeExportImage(spec);
    // Six bytes hold the first entry and half of the second, so one row is left.
    Resize(small.pe, ExportOffsetOfRva(small, small.functionsRva) + 6);
    EXPECT_EQ(NamesOf(RowsOf(small)), (std::vector<std::u16string>{u"alpha"}));
}

TEST(ExportRows, IndexOf65536OrMoreIsNeverNamed) {
    ExportTableSpec spec;
    // Indexes 0x10000 and 0x10001 have the same low 16 bits as 0 and 1. Cutting the index to 16
    // bits before comparing would name those rows "zero" and "one" again.
    spec.functions.assign(0x10002, 0x1100);
    spec.names = {"zero", "one"};
    spec.ordinals = {0, 1};
    std::vector<ExportRow> rows = RowsOf(MakeExportImage(spec));
    ASSERT_EQ(rows.size(), 0x10002u);
    EXPECT_EQ(rows[0].texts[2], u"zero");
    EXPECT_EQ(rows[1].texts[2], u"one");
    EXPECT_EQ(rows[0x10000].texts[2], u"-");
    EXPECT_EQ(rows[0x10000].texts[0], u"10001");
    EXPECT_EQ(rows[0x10001].texts[2], u"-");
}

// 0xFFFF is the largest index a 16-bit ordinal-table entry holds: in a table
// of 0x10000 functions it names the last row, and only that one.
TEST(ExportRows, IndexFFFFNamesTheLastOf65536Functions) {
    ExportTableSpec spec;
    spec.functions.assign(0x10000, 0x1100);
    spec.names = {"first", "last"};
    spec.ordinals = {0, 0xFFFF};
    std::vector<ExportRow> rows = RowsOf(MakeExportImage(spec));
    ASSERT_EQ(rows.size(), 0x10000u);
    EXPECT_EQ(rows[0].texts[2], u"first");
    // The neighbour just below must stay unnamed, which catches a match that is off by one.
    EXPECT_EQ(rows[0xFFFE].texts[2], u"-");
    EXPECT_EQ(rows[0xFFFF].texts[2], u"last");
    EXPECT_EQ(rows[0xFFFF].texts[0], u"10000");
}

TEST(ExportRows, SameRowsThroughTensOfThousandsOfSections) {
    ExportTableSpec spec = ManyNamedFunctionsInReverse(50);
    std::vector<ExportRow> plain = RowsOf(MakeExportImage(spec));
    // The added sections bring the count to 65535, the most that the 16-bit NumberOfSections can
    // hold. Every RVA must still translate as it does in the plain image.
    ExportImage crowded = MakeExportImage(spec, 65534);
    ASSERT_EQ(NumberOfSections(crowded.pe), 65535);
    std::vector<ExportRow> rows = RowsOf(crowded);
    ASSERT_EQ(rows.size(), 50u);
    EXPECT_EQ(rows[0].texts[2], u"fn00049");
    EXPECT_EQ(rows[49].texts[2], u"fn00000");
    for (size_t k = 0; k < rows.size(); ++k) EXPECT_EQ(rows[k].texts[2], plain[k].texts[2]);
    EXPECT_EQ(ExportFieldText(MakePeImage(ImageOf(crowded.pe)), IDC_EXPORT_MODULE_NAME),
              u"many.dll");
}

TEST(ExportRows, StreamingGivesTheSameRowsAsTheList) {
    ExportImage image = MakeExportImage(ManyNamedFunctionsInReverse(20));
    std::vector<ExportRow> streamed;
    // The walk hands rows to a callback, while the list comes back as a vector. Both must agree in
    // count and in order.
    ForEachExportRow(MakePeImage(ImageOf(image.pe)),
                     [&](const ExportRow& row) { streamed.push_back(row); });
    std::vector<ExportRow> listed = RowsOf(image);
    ASSERT_EQ(streamed.size(), listed.size());
    for (size_t k = 0; k < listed.size(); ++k) EXPECT_EQ(streamed[k].texts[2], listed[k].texts[2]);
}

// A directory found some other way (the check against pefile follows a PE32+
// data directory, 16 bytes further on), by moving the value's optional header
// and finding the export table through it, gives the texts of the directory
// at that place.
TEST(ExportRows, DirectoryFoundThroughAMovedOptionalHeaderIsRead) {
    ExportImage image = MakeExportImage(ThreeNamedFunctions());
    // DataDirectory starts at offset 112 in the PE32+ header and at 96 in the PE32 one. The export
    // entry is the first in the array, so the array's offset is also the entry's.
    uint64_t pe32PlusEntry =
        OptionalHeaderOffset(image.pe) + offsetof(pe::IMAGE_OPTIONAL_HEADER64, DataDirectory);
    Put32(image.pe, pe32PlusEntry, image.directoryRva);
    SetDirectory(image.pe, pe::kDirectoryExport, 0, 0);  // the PE32 entry no longer leads there
    PeImage value = MakePeImage(ImageOf(image.pe));
    // Makes sure the ordinary route finds nothing, so what is read below can only come through the
    // moved header.
    ASSERT_FALSE(HasExportTable(value));

    // Moving the header by 16 makes the PE32 offset 96 land on 112, where the RVA was written. The
    // export table must then be searched again, because value.exports still holds the result of
    // the old position.
    value.optionalHeader = PlaceAt(value.bytes, value.optionalHeader, 16, 0);
    value.exports = FindExportTable(value.bytes, value.optionalHeader, value.rvaIndex, nullptr);
    EXPECT_TRUE(HasExportTable(value));
    EXPECT_EQ(ExportFieldText(value, IDC_EXPORT_NUMBER_OF_FUNCTIONS), u"00000003");
    EXPECT_EQ(ExportFieldText(value, IDC_EXPORT_MODULE_NAME), u"fixture.dll");
    std::vector<std::u16string> names;
    ForEachExportRow(value, [&](const ExportRow& row) { names.push_back(row.texts[2]); });
    EXPECT_EQ(names, (std::vector<std::u16string>{u"alpha", u"beta", u"gamma"}));
}

TEST(ExportColumns, HeadingsAndWidths) {
    ASSERT_EQ(kExportColumns.size(), 3u);
    // Wrapping the heading in a string makes the comparison look at the characters.
    EXPECT_EQ(std::u16string(kExportColumns[0].heading), u"序号");
    EXPECT_EQ(kExportColumns[0].width, 50);
    EXPECT_EQ(std::u16string(kExportColumns[1].heading), u"相对虚址");
    EXPECT_EQ(kExportColumns[1].width, 80);
    EXPECT_EQ(std::u16string(kExportColumns[2].heading), u"函数名");
    EXPECT_EQ(kExportColumns[2].width, 320);
}

// ---- Against a plain reading of the rule ----------------------------------

// The rows as the rule reads: for each function, a scan of the ordinal table
// from its start, and a fresh first-match translation of every RVA.
std::vector<ExportRow> QuadraticRows(const ImageBytes& image) {
    std::vector<ExportRow> rows;
    const uint8_t* nt = GetNtHeaders(image);
    const uint8_t* directory = GetExportDirectory(MakePeImage(image));
    uint32_t base = 0, count = 0, functionsRva = 0;
    using ED = pe::IMAGE_EXPORT_DIRECTORY;
    // Without any one of these three numbers there is nothing to walk, so the reference gives no
    // rows, just as for an untranslatable address table or a count of zero.
    if (!ReadU32At(image, directory, offsetof(ED, Base), &base) ||
        !ReadU32At(image, directory, offsetof(ED, NumberOfFunctions), &count) ||
        !ReadU32At(image, directory, offsetof(ED, AddressOfFunctions), &functionsRva))
        return rows;
    const uint8_t* functions = RvaToPointer(nt, image, functionsRva);
    if (functions == nullptr || count == 0) return rows;
    uint32_t nameCount = 0, namesRva = 0, ordinalsRva = 0;
    bool named = ReadU32At(image, directory, offsetof(ED, NumberOfNames), &nameCount) &&
                 ReadU32At(image, directory, offsetof(ED, AddressOfNames), &namesRva) &&
                 ReadU32At(image, directory, offsetof(ED, AddressOfNameOrdinals), &ordinalsRva);
    const uint8_t* names = RvaToPointer(nt, image, namesRva);
    const uint8_t* ordinals = RvaToPointer(nt, image, ordinalsRva);
    // A count of zero keeps the inner loop from running, so a missing name field or table leaves
    // dashes but does not cost a row.
    if (!named || names == nullptr || ordinals == nullptr) nameCount = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t rva = 0;
        // An entry not wholly in the file ends the walk, which bounds it even for a count of
        // 0xFFFFFFFF. A zero entry is merely skipped. The product is taken in 64 bits, since index
        // 0x40000000 times 4 would wrap to 0 in 32.
        if (!ReadU32At(image, functions, 4 * uint64_t{i}, &rva)) break;
        if (rva == 0) continue;
        std::u16string name = u"-";
        for (uint32_t j = 0; j < nameCount; ++j) {
            uint16_t ordinal = 0;
            if (!ReadU16At(image, ordinals, 2 * uint64_t{j}, &ordinal)) break;
            // The 16-bit entry is widened for the comparison, so an index of 0x10000 or more
            // matches nothing.
            if (ordinal != i) continue;
            uint32_t nameRva = 0;
            // The first matching entry decides even when its pointer cannot be read: the name
            // stays a dash, and the break keeps later entries from being tried.
            if (ReadU32At(image, names, 4 * uint64_t{j}, &nameRva))
                name = NameText(image, RvaToPointer(nt, image, nameRva), 100);
            break;
        }
        rows.push_back({{Hex4(base + i), Hex8(rva), name}});
    }
    return rows;
}

TEST(ExportRows, AgreeWithTheQuadraticRuleOnRandomTables) {
    // The fixed seed makes each run draw the same tables, so a round number in a failure is enough
    // to find the case again.
    std::mt19937 random(20240611);
    auto pick = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
    int named = 0, unnamed = 0;
    for (int round = 0; round < 3000; ++round) {
        ExportTableSpec spec;
        // About a quarter of the rounds put the base just below 2^32, where ordinals wrap:
        // 0xFFFFFFFA plus index 6 is 0.
        spec.base = pick(4) == 0 ? 0xFFFFFFF0u + pick(16) : pick(20);
        for (uint32_t i = pick(14); i > 0; --i)
            spec.functions.push_back(pick(3) == 0 ? 0 : 0x1000 + pick(0x3000));
        uint32_t nameCount = pick(12);
        // Each name uses its own letter, so a row that picks the wrong entry cannot pass by having
        // equal text.
        for (uint32_t j = 0; j < nameCount; ++j)
            spec.names.push_back(std::string(1 + j % 7, 'a' + j));
        // Sometimes the ordinal list is drawn apart from the name list and may be shorter or
        // longer than it.
        uint32_t ordinalCount = pick(4) == 0 ? pick(12) : nameCount;
        // Most entries fall in 0 to 15, which gives duplicates, empty slots and indexes just past
        // the at most 13 functions; the rest lie near 0xFFFF.
        for (uint32_t j = 0; j < ordinalCount; ++j)
            spec.ordinals.push_back(pick(8) == 0 ? static_cast<uint16_t>(0xFFF0 + pick(16))
                                                 : static_cast<uint16_t>(pick(16)));
        if (pick(5) == 0) spec.numberOfNames = pick(16);
        if (pick(6) == 0) spec.numberOfFunctions = pick(6) == 0 ? 0xFFFFFFFF : pick(20);
        if (pick(8) == 0) spec.ordinalsAt = 0x1800;
        if (pick(8) == 0) spec.namesAt = 0x1900;
        ExportImage image = MakeExportImage(spec, pick(10) == 0 ? 3 : 0);
        if (pick(8) == 0) Put32(image.pe, ExportOffsetOfRva(image, image.namesRva), 0x9000);
        if (pick(3) == 0) {
            uint64_t end = ExportOffsetOfRva(image, image.endRva);
            // Cuts up to 47 bytes off the end. The minimum keeps the new length from falling below
            // the start of the data, so the headers stay whole.
            Resize(image.pe, end - std::min<uint64_t>(end - image.dataOffset, pick(48)));
        }
        // Both readings get the same bytes, so a difference can only come from how they read them.
        ImageBytes bytes = ImageOf(image.pe);
        std::vector<ExportRow> fast = BuildExportRows(MakePeImage(bytes));
        std::vector<ExportRow> plain = QuadraticRows(bytes);
        ASSERT_EQ(fast.size(), plain.size()) << "round " << round;
        for (size_t k = 0; k < fast.size(); ++k) {
            ASSERT_EQ(fast[k].texts[0], plain[k].texts[0]) << "round " << round << " row " << k;
            ASSERT_EQ(fast[k].texts[1], plain[k].texts[1]) << "round " << round << " row " << k;
            ASSERT_EQ(fast[k].texts[2], plain[k].texts[2]) << "round " << round << " row " << k;
            (plain[k].texts[2] == u"-" ? unnamed : named)++;
        }
    }
    // The random tables must exercise both outcomes to mean anything.
    EXPECT_GT(named, 1000);
    EXPECT_GT(unnamed, 1000);
}

}  // namespace
