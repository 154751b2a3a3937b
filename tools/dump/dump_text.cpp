// The text form: one block per window, headed by its title in brackets; a
// field is its label and its text, a list is its column headings and then
// its rows, every cell separated by a tab.
#include <array>
#include <string>

#include "dump_output.h"
#include "dump_sink.h"
#include "image/data_directory.h"
#include "views/data_directory_rows.h"
#include "views/export_rows.h"
#include "views/main_rows.h"
#include "views/hex_text.h"
#include "views/import_rows.h"
#include "views/section_rows.h"
#include "views/window_texts.h"

namespace {

bool IsControl(char16_t c) {
    return c < 0x20 || c == 0x7F;
}

// A name from the file may hold tabs, line breaks or terminal escapes that
// would break the lines or drive the terminal; the text form shows each
// control character as its Unicode control picture (U+2400 + code, U+2421
// for DEL). The JSON form keeps the exact text.
void EmitCell(OutputSink& sink, const std::u16string& text) {
    // Text whose units all lie in 0x20 to 0x7E goes straight into the buffer. A single other unit
    // makes this return false with nothing added, so the path below can write the whole text
    // without doubling any of it.
    if (EmitPlainAscii(sink, text)) return;
    std::u16string shown = text;
    for (char16_t& c : shown)
        if (IsControl(c)) c = c == 0x7F ? u'\u2421' : static_cast<char16_t>(0x2400 + c);
    Emit(sink, Utf8Of(shown));
}

void EmitHeading(OutputSink& sink, const char16_t* title) {
    Emit(sink, '[');
    Emit(sink, Utf8Of(title));
    Emit(sink, "]\n");
}

void EmitMessage(OutputSink& sink, const char16_t* message) {
    Emit(sink, Utf8Of(message));
    Emit(sink, '\n');
}

// The label is the program's own wording and is written as it stands; the text may come from the
// file, so it passes through EmitCell.
void EmitField(OutputSink& sink, const FieldText& field) {
    Emit(sink, Utf8Of(field.field.label));
    Emit(sink, '\t');
    EmitCell(sink, field.text);
    Emit(sink, '\n');
}

template <size_t N>
void EmitRow(OutputSink& sink, const std::array<std::u16string, N>& cells) {
    for (size_t i = 0; i < N; ++i) {
        // The tab goes before each cell but the first, so an empty cell keeps its column: "a", "",
        // "b" gives a, two tabs, b.
        if (i > 0) Emit(sink, '\t');
        EmitCell(sink, cells[i]);
    }
    Emit(sink, '\n');
}

template <typename Column, size_t N>
void EmitColumnHeadings(OutputSink& sink, const std::array<Column, N>& columns) {
    for (size_t i = 0; i < N; ++i) {
        if (i > 0) Emit(sink, '\t');
        Emit(sink, Utf8Of(columns[i].heading));
    }
    Emit(sink, '\n');
}

// Both headings appear even when a header is missing; the message then takes the place of its
// fields. The blank line after the second panel is left to the caller.
void EmitHeaderSummary(OutputSink& sink, const PeImage& image) {
    HeaderSummary summary = BuildHeaderSummary(image);
    EmitHeading(sink, kFileHeaderHeading);
    if (summary.hasFileHeader) {
        for (const FieldText& field : summary.fileHeader) EmitField(sink, field);
    } else {
        EmitMessage(sink, kNoFileHeaderMessage);
    }
    Emit(sink, '\n');
    EmitHeading(sink, kOptionalHeaderHeading);
    if (summary.hasOptionalHeader) {
        for (const FieldText& field : summary.optionalHeader) EmitField(sink, field);
    } else {
        EmitMessage(sink, kNoOptionalHeaderMessage);
    }
}

void EmitSections(OutputSink& sink, const PeImage& image) {
    EmitHeading(sink, kSectionWindowTitle);
    EmitColumnHeadings(sink, kSectionColumns);
    // Rows are written as they are handed over, so no list of them is gathered here.
    ForEachSectionRow(image, [&sink](const SectionRow& row) { EmitRow(sink, row.texts); });
}

// Without an optional header the window's fields stay empty, and so do these.
void EmitDataDirectory(OutputSink& sink, const PeImage& image) {
    DataDirectoryTexts texts = BuildDataDirectoryTexts(image);
    EmitHeading(sink, kDataDirectoryWindowTitle);
    // The leading tab leaves the first column without a heading: it holds the entry labels in the
    // rows below.
    Emit(sink, '\t');
    Emit(sink, Utf8Of(kRvaText));
    Emit(sink, '\t');
    Emit(sink, Utf8Of(kSizeHeading));
    Emit(sink, '\n');
    for (size_t i = 0; i < pe::kDirectoryEntryCount; ++i)
        EmitRow(sink, std::array<std::u16string, 3>{kDataDirectoryLabels[i], texts.rva[i],
                                                    texts.size[i]});
}

// The module name is kept apart from the directory fields, so it is the answer for any id not
// found among them, a mistyped one included. The result refers into `header`, which must outlive
// it.
const FieldText& ExportField(const ExportHeader& header, int controlId) {
    for (const FieldText& field : header.directory)
        if (field.field.controlId == controlId) return field;
    return header.moduleName;
}

void EmitExports(OutputSink& sink, const PeImage& image) {
    EmitHeading(sink, kExportWindowTitle);
    ExportHeader header = BuildExportHeader(image);
    // The heading is already out, so the message stands beneath it in place of fields and rows.
    if (!header.available) return EmitMessage(sink, kNoExportTableMessage);
    for (int controlId : kExportFieldReadingOrder) EmitField(sink, ExportField(header, controlId));
    EmitColumnHeadings(sink, kExportColumns);
    ForEachExportRow(image, [&sink](const ExportRow& row) { EmitRow(sink, row.texts); });
}

void EmitModuleListHeading(OutputSink& sink) {
    EmitHeading(sink, kImportWindowTitle);
    EmitColumnHeadings(sink, kImportModuleColumns);
}

// The heading of the thunk list as it shows with module row `row` selected.
void EmitThunkListHeading(OutputSink& sink, size_t row, const ImportModuleRow& module) {
    Emit(sink, '[');
    Emit(sink, Utf8Of(kImportWindowTitle));
    Emit(sink, " #");
    Emit(sink, std::to_string(row));
    Emit(sink, "] ");
    // The module's name comes from the file, so it needs EmitCell even within a heading line.
    EmitCell(sink, module.texts[0]);
    Emit(sink, '\n');
    EmitColumnHeadings(sink, kThunkColumns);
}

// Writes the list of modules first, then goes through the image again for their thunk lists.
// Returns whether the row limit cut those short; without an import table there is nothing to cut,
// hence false.
bool EmitImports(OutputSink& sink, const PeImage& image, size_t thunkRowLimit) {
    if (GetImportDescriptors(image) == nullptr) {
        EmitHeading(sink, kImportWindowTitle);
        EmitMessage(sink, kNoImportTableMessage);
        return false;
    }
    EmitModuleListHeading(sink);
    ForEachImportModuleRow(image,
                           [&sink](const ImportModuleRow& module) { EmitRow(sink, module.texts); });
    ThunkListCalls calls;
    // The blank line comes before each list, which parts it from the module rows or from the list
    // above; so `end` has nothing to write.
    calls.begin = [&sink](size_t row, const ImportModuleRow& module) {
        Emit(sink, '\n');
        EmitThunkListHeading(sink, row, module);
    };
    calls.thunk = [&sink](const ThunkRow& thunk) { EmitRow(sink, thunk.texts); };
    calls.end = [](bool) {};
    return WalkThunkLists(image, thunkRowLimit, calls);
}

}  // namespace

// Each block ends without a blank line of its own; the single line breaks between the calls here
// part them.
DumpResult WriteTextDump(const PeImage& image, size_t thunkRowLimit, ByteTarget& out) {
    OutputSink sink = MakeOutputSink(out);
    EmitHeaderSummary(sink, image);
    Emit(sink, '\n');
    EmitSections(sink, image);
    Emit(sink, '\n');
    EmitDataDirectory(sink, image);
    Emit(sink, '\n');
    EmitExports(sink, image);
    Emit(sink, '\n');
    DumpResult result;
    // Imports come last so that the note on cut thunk rows can follow them directly, at the end of
    // the dump.
    result.thunksTruncated = EmitImports(sink, image, thunkRowLimit);
    if (result.thunksTruncated) {
        Emit(sink, '\n');
        Emit(sink, "# ");
        Emit(sink, ThunkLimitNote(thunkRowLimit));
        Emit(sink, '\n');
    }
    // The sink only gathers text and does not write its remainder when it goes out of scope, so
    // without this the tail of the dump would be lost.
    FlushSink(sink);
    return result;
}

// Gives one module in the shape of the full dump's import block: column headings, its single row,
// then its thunks.
void WriteTextModule(const PeImage& image, uint32_t row, const ImportModuleRow& module,
                     ByteTarget& out) {
    OutputSink sink = MakeOutputSink(out);
    EmitModuleListHeading(sink);
    EmitRow(sink, module.texts);
    Emit(sink, '\n');
    EmitThunkListHeading(sink, row, module);
    // SIZE_MAX lifts the row limit, so the whole list is asked for and the result needs no check
    // for a cut.
    ForEachThunkRow(image, module.descriptor, SIZE_MAX,
                    [&sink](const ThunkRow& thunk) { EmitRow(sink, thunk.texts); });
    FlushSink(sink);
}

DumpResult WriteTextDump(const PeImage& image, size_t thunkRowLimit, std::ostream& out) {
    // The target need only live for this call, as the other overload flushes its sink before it
    // returns.
    ByteTarget target = StreamTarget(out);
    return WriteTextDump(image, thunkRowLimit, target);
}
