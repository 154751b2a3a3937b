// The dump's notes on damaged and unusual files: one small file per code,
// built byte by byte, through the whole command (standard error, the JSON
// "notes" member, -q), and the rule that a file without notes is dumped as
// it always was.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "dump_command.h"
#include "dump_output.h"
#include "image/pe_format.h"
#include "native/dump_runner.h"
#include "support/import_fixture.h"
#include "support/pe_builder.h"

namespace {

using Json = nlohmann::ordered_json;
using ED = pe::IMAGE_EXPORT_DIRECTORY;

// Both constants reach the expected texts: the cases below spell out RVAs such as 00008000,
// 00008060 and 000081EC, so moving or resizing the export section means rewriting those strings
// too.
constexpr uint32_t kExportRva = 0x8000;
constexpr uint32_t kExportSectionSize = 0x200;

// A sound file that has every table a note speaks of: one section of
// imports (two functions from one module), then a section whose raw data
// ends the file and holds an export table of one named function.
PeBuilder Sound() {
    PeBuilder pe = MakeImportPe({{"KERNEL32.dll", {ByName(0x1A3, "ExitProcess"), ByOrdinal(7)}}});
    // Rounds the file's size up to a multiple of 0x200: 0x601 becomes 0x800, while 0x600 stays as
    // it is. The export section's raw data starts there, behind the imports.
    uint32_t fileOffset = static_cast<uint32_t>((pe.bytes.size() + 0x1FF) / 0x200 * 0x200);
    AddDataSection(pe, kExportRva, fileOffset, kExportSectionSize);
    // The directory structure takes the section's first 0x28 bytes; what it points to sits at
    // +0x40 (module name), +0x60 (addresses), +0x70 (name pointers), +0x80 (name ordinals) and
    // +0x90 (function name). The gaps suit one function; a fifth address would already run into
    // the name pointers.
    Put32AtRva(pe, kExportRva + offsetof(ED, Name), kExportRva + 0x40);
    Put32AtRva(pe, kExportRva + offsetof(ED, Base), 1);
    Put32AtRva(pe, kExportRva + offsetof(ED, NumberOfFunctions), 1);
    Put32AtRva(pe, kExportRva + offsetof(ED, NumberOfNames), 1);
    Put32AtRva(pe, kExportRva + offsetof(ED, AddressOfFunctions), kExportRva + 0x60);
    Put32AtRva(pe, kExportRva + offsetof(ED, AddressOfNames), kExportRva + 0x70);
    Put32AtRva(pe, kExportRva + offsetof(ED, AddressOfNameOrdinals), kExportRva + 0x80);
    PutTextAtRva(pe, kExportRva + 0x40, "sound.dll");
    Put32AtRva(pe, kExportRva + 0x60, 0x1234);
    Put32AtRva(pe, kExportRva + 0x70, kExportRva + 0x90);
    // A name ordinal is an index into the address table, without Base: 0 picks the function at
    // 0x1234, whose exported ordinal is then 1 + 0 = 1.
    Put16AtRva(pe, kExportRva + 0x80, 0);
    PutTextAtRva(pe, kExportRva + 0x90, "only");
    SetDirectory(pe, pe::kDirectoryExport, kExportRva, 0x100);
    return pe;
}

// In decimal, as the notes print it. Call it after the last change to the builder, because it
// reads the size at that moment.
std::string Size(const PeBuilder& pe) {
    return std::to_string(pe.bytes.size());
}

// One damaged or unusual file and the notes it must give. The codes and details are parallel
// lists: entry i of one belongs to entry i of the other, and the test stops if their lengths
// differ.
struct NoteCase {
    const char* what;
    PeBuilder pe;
    std::vector<std::string> codes;    // the "code" of each note, in order
    std::vector<std::string> details;  // the "detail" of each note, in order
    size_t thunkRowLimit = kThunkRowLimit;
};

std::vector<NoteCase> Cases() {
    std::vector<NoteCase> cases;
    // The control case: the others that start from Sound() change one thing in it, so a note seen
    // there comes from that change.
    cases.push_back({"a sound file", Sound(), {}, {}});

    PeBuilder plus = Sound();
    SetMagic(plus, pe::kPe32PlusMagic);
    cases.push_back({"PE32+ Magic",
                     plus,
                     {"pe32_plus"},
                     {"a PE32+ (64-bit) file: its fields are shown at the PE32 offsets, as the "
                      "windows show them"}});

    // The file ends with the one section header it holds.
    PeBuilder table = MakePe();
    // With a raw size of 0 the section has no data that could be cut, which keeps section_data_cut
    // out of this case.
    AddSection(table, {".bss", 0x1000, 0x1000, 0, 0, 0});
    SetNumberOfSections(table, 3);
    cases.push_back({"section headers past the end",
                     table,
                     {"section_table_cut"},
                     {"the file holds 1 of the 3 section headers that NumberOfSections gives; "
                      "the section list stops there"}});

    PeBuilder data = MakePe();
    // The numbers after the name are virtual size, RVA, raw size and file offset. This raw data
    // spans 0x200 to 0x500, so a file of 0x400 (1024) bytes loses its last 0x100.
    AddSection(data, {".text", 0x300, 0x1000, 0x300, 0x200, 0});
    AddSection(data, {".bss", 0x1000, 0x2000, 0, 0, 0});  // no raw data: nothing to cut
    Resize(data, 0x400);
    cases.push_back({"one section's raw data past the end",
                     data,
                     {"section_data_cut"},
                     {"the raw data of section #0 .text (PointerToRawData 00000200, "
                      "SizeOfRawData 00000300) runs past the end of the file (1024 bytes)"}});

    PeBuilder both = Sound();
    // By the expected text the first section's raw data starts at 0x400, so at 0x300 (768 bytes)
    // neither section has a byte left, while the headers that describe them are still there to be
    // read.
    Resize(both, 0x300);  // into the import section; the export section is gone
    cases.push_back(
        {"two sections' raw data past the end, and both tables with them",
         both,
         {"section_data_cut", "export_table_cut", "import_table_cut"},
         {"the raw data of 2 sections runs past the end of the file (768 bytes), "
          "the first being section #0 .data (PointerToRawData 00000400, "
          "SizeOfRawData 00000200)",
          "the export table at RVA 00008000 is cut by the end of the file (768 bytes)",
          "the import table at RVA 00001000 is cut by the end of the file (768 bytes)"}});

    PeBuilder exportOutside = Sound();
    // The sections start at 0x1000 and 0x8000, and the second ends at 0x8200, so 0x20000 falls
    // outside both. The import entry is untouched and adds no note.
    SetDirectory(exportOutside, pe::kDirectoryExport, 0x20000, 0x100);
    cases.push_back({"export RVA in no section",
                     exportOutside,
                     {"export_table_outside"},
                     {"the export table's RVA 00020000 lies in no section"}});

    PeBuilder exportCut = Sound();
    // 0x8000 + 0x200 - 20 = 0x81EC. The RVA still lies in the section, so the table counts as cut
    // and not as outside, but only 20 of the directory's 40 bytes are in the file.
    uint32_t lastBytes = kExportRva + kExportSectionSize - 20;
    SetDirectory(exportCut, pe::kDirectoryExport, lastBytes, 0x28);
    cases.push_back({"export directory in the file's last 20 bytes",
                     exportCut,
                     {"export_table_cut"},
                     {"the export table at RVA 000081EC is cut by the end of the file (" +
                      Size(exportCut) + " bytes)"}});

    PeBuilder functionsCut = Sound();
    // 0x1000 addresses of 4 bytes need 0x4000 bytes from +0x60, where the section has 0x1A0 left.
    // The directory itself is whole, so the note names the address table instead.
    Put32AtRva(functionsCut, kExportRva + offsetof(ED, NumberOfFunctions), 0x1000);
    cases.push_back({"export address table longer than the file",
                     functionsCut,
                     {"export_table_cut"},
                     {"the export address table at RVA 00008060 (NumberOfFunctions 4096) is cut "
                      "by the end of the file (" +
                      Size(functionsCut) + " bytes)"}});

    PeBuilder importOutside = Sound();
    SetDirectory(importOutside, pe::kDirectoryImport, 0x30000, 0);
    cases.push_back({"import RVA in no section",
                     importOutside,
                     {"import_table_outside"},
                     {"the import table's RVA 00030000 lies in no section"}});

    // One descriptor in the file's last 20 bytes, and no zero one after it.
    uint32_t tableRva = kImportSectionRva + 0x200 - 20;
    // A descriptor is 20 bytes, so one at 0x11EC fills the section exactly and the file ends where
    // the closing descriptor would begin.
    PeBuilder importCut = MakeImportImage(tableRva, 0x200);
    // The last value is FirstThunk. It must not be 0, or this descriptor would itself end the list
    // and nothing would be cut.
    PutImportDescriptor(importCut, tableRva, 0, {0, 0, 0, 0, kImportSectionRva});
    cases.push_back(
        {"import descriptors cut before the zero one",
         importCut,
         {"import_table_cut"},
         {"the import table at RVA 000011EC is cut by the end of the file (" + Size(importCut) +
          " bytes) after 1 descriptor, before the one whose "
          "FirstThunk is 0"}});

    // Sound() imports two functions, so a limit of 1 leaves one row out.
    cases.push_back(
        {"one thunk row over the limit", Sound(), {"thunks_truncated"}, {ThunkLimitNote(1)}, 1});
    return cases;
}

Json NotesOf(const std::vector<std::string>& codes, const std::vector<std::string>& details) {
    Json notes = Json::array();
    // Stops at the shorter list, so lists of unequal length cannot be read past their end here.
    for (size_t i = 0; i < codes.size() && i < details.size(); ++i)
        notes.push_back({{"code", codes[i]}, {"detail", details[i]}});
    return notes;
}

// What standard error holds for the notes: one line each.
std::string NoteLines(const std::string& path, const NoteCase& c) {
    std::string lines;
    // Reads details by the index of codes, so it relies on the caller having checked that both
    // have the same length. A cut thunk list is announced as a warning, the other codes as a note.
    for (size_t i = 0; i < c.codes.size(); ++i)
        lines += "marrowby-dump: " + path + ": " +
                 (c.codes[i] == "thunks_truncated" ? "warning: " : "note: ") + c.details[i] + "\n";
    return lines;
}

// Formats the file without going through the command, which gives the test a text dump that no
// handling of notes by the command can have touched.
std::string TextOf(const PeBuilder& pe, size_t limit) {
    std::ostringstream out;
    WriteTextDump(MakePeImage(ImageOf(pe)), limit, out);
    return out.str();
}

TEST(DumpNotes, EachCodeHasItsFileAndSaysSoInJsonAndOnStandardError) {
    for (const NoteCase& c : Cases()) {
        // Has to come before NotesOf and NoteLines, which pair the two lists by index; a mismatch
        // ends the whole test, not just this case.
        ASSERT_EQ(c.codes.size(), c.details.size()) << c.what;
        TempFile file(c.pe.bytes, "dump_notes.dll");
        Json expected = NotesOf(c.codes, c.details);
        for (const char* form : {"--json", "--jsonl"}) {
            RunResult run = RunCommand({form, file.path}, c.thunkRowLimit);
            // Notes do not count as failures: even the files cut short end with the status for
            // success.
            EXPECT_EQ(run.status, kExitDone) << c.what << form;
            EXPECT_EQ(run.err, NoteLines(file.path, c)) << c.what << form;
            Json dump = Json::parse(run.out);
            if (c.codes.empty()) {
                // Without notes the member is left out altogether, not written as an empty array.
                EXPECT_FALSE(dump.contains("notes")) << c.what << form;
            } else {
                // Compares the order of the notes and, since ordered_json keeps members as they
                // were written, the order of "code" and "detail" in each.
                EXPECT_EQ(dump["notes"], expected) << c.what << form;
            }
        }
        // The text form is what it always was; its notes are on standard error.
        RunResult text = RunCommand({file.path}, c.thunkRowLimit);
        EXPECT_EQ(text.status, kExitDone) << c.what;
        EXPECT_EQ(text.out, TextOf(c.pe, c.thunkRowLimit)) << c.what;
        EXPECT_EQ(text.err, NoteLines(file.path, c)) << c.what;
    }
}

TEST(DumpNotes, JsonKeepsTheNotesAsItsLastMemberBeforeTheStatus) {
    PeBuilder pe = Sound();
    Resize(pe, 0x300);
    TempFile file(pe.bytes, "dump_notes_last.dll");
    Json json = Json::parse(RunCommand({"--json", file.path}).out);
    EXPECT_EQ(json.items().begin().key(), "file_header");
    // Stepping back from end() gives the last member written. This works because ordered_json
    // keeps the order of the text; plain nlohmann::json would sort the keys.
    EXPECT_EQ((--json.end()).key(), "notes");
    Json line = Json::parse(RunCommand({"--jsonl", file.path}).out);
    std::vector<std::string> keys;
    for (const auto& item : line.items()) keys.push_back(item.key());
    // The checks below index from the end, and keys.size() - 2 would wrap around for fewer than
    // two keys.
    ASSERT_GE(keys.size(), 3u);
    EXPECT_EQ(keys[0], "file");
    EXPECT_EQ(keys[keys.size() - 2], "notes");
    EXPECT_EQ(keys.back(), "status");
}

TEST(DumpNotes, QuietDropsTheNotesFromStandardErrorAlone) {
    PeBuilder pe = Sound();
    Resize(pe, 0x300);
    TempFile file(pe.bytes, "dump_notes_quiet.dll");
    TempFile text(std::vector<uint8_t>{'h', 'i', '\n'}, "dump_notes_quiet.txt");
    TempFile sound(Sound().bytes, "dump_notes_quiet_sound.dll");
    for (const char* quiet : {"-q", "--quiet"}) {
        // "--" only ends the options, so it stands here for the text form without changing the
        // number of arguments.
        for (const char* form : {"--json", "--jsonl", "--"}) {
            RunResult loud = RunCommand({form, file.path});
            RunResult hushed = RunCommand({quiet, form, file.path});
            // Shows that there is something to silence; otherwise an empty hushed.err would prove
            // nothing.
            EXPECT_NE(loud.err, "") << quiet << form;
            EXPECT_EQ(hushed.err, "") << quiet << form;
            // Equal output means that -q leaves the "notes" member in the JSON forms.
            EXPECT_EQ(hushed.out, loud.out) << quiet << form;
            EXPECT_EQ(hushed.status, kExitDone) << quiet << form;
        }
        // Failures are still reported, and still set the status.
        RunResult failed = RunCommand({quiet, file.path, text.path});
        EXPECT_EQ(failed.status, kExitNotPe) << quiet;
        EXPECT_EQ(failed.err, "marrowby-dump: " + text.path + ": not a PE file\n") << quiet;
        // The thunk-row warning is a note too.
        EXPECT_NE(RunCommand({sound.path}, 1).err, "");
        EXPECT_EQ(RunCommand({quiet, sound.path}, 1).err, "") << quiet;
    }
}

TEST(DumpNotes, ModuleRowDumpsCarryTheFilesNotesToo) {
    PeBuilder pe = Sound();
    // Sets the two bytes of Magic directly; the rest of the file stays the sound one, so pe32_plus
    // is the note to expect.
    Put16(pe, OptionalHeaderOffset(pe) + offsetof(pe::IMAGE_OPTIONAL_HEADER32, Magic),
          pe::kPe32PlusMagic);
    TempFile file(pe.bytes, "dump_notes_module.dll");
    RunResult json = RunCommand({"--json", "--module", "0", file.path});
    ASSERT_EQ(json.status, kExitDone);
    Json dump = Json::parse(json.out);
    ASSERT_TRUE(dump.contains("notes"));
    EXPECT_EQ(dump["notes"][0]["code"], "pe32_plus");
    // The text form prints the same detail as the JSON member, so the expected line is built from
    // the JSON just parsed.
    EXPECT_EQ(RunCommand({"--module", "0", file.path}).err,
              "marrowby-dump: " + file.path +
                  ": note: " + dump["notes"][0]["detail"].get<std::string>() + "\n");
    EXPECT_EQ(RunCommand({"-q", "--module", "0", file.path}).err, "");
}

}  // namespace
