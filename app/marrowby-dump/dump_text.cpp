// The text form: one block per window part with a title of its own, headed by
// that title in brackets; a field is its label and its text, a list is its
// column headings and then its rows, every cell separated by a tab. The blocks
// are those of the windows' descriptions (views/window_list.h), in order.
#include <string>

#include "dump_output.h"
#include "dump_sink.h"
#include "views/hex_text.h"
#include "views/import_rows.h"
#include "views/window_list.h"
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

void EmitField(OutputSink& sink, const char16_t* label, const std::u16string& text) {
    Emit(sink, Utf8Of(label));
    Emit(sink, '\t');
    EmitCell(sink, text);
    Emit(sink, '\n');
}

void EmitRow(OutputSink& sink, const TextRow& row) {
    for (size_t i = 0; i < row.count; ++i) {
        if (i > 0) Emit(sink, '\t');
        EmitCell(sink, row.texts[i]);
    }
    Emit(sink, '\n');
}

// A list's column headings; a list with row labels heads their column with
// an empty cell.
void EmitColumnHeadings(OutputSink& sink, const ListColumn* columns, size_t count,
                        bool labelledRows = false) {
    if (labelledRows) Emit(sink, '\t');
    for (size_t i = 0; i < count; ++i) {
        if (i > 0) Emit(sink, '\t');
        Emit(sink, Utf8Of(columns[i].heading));
    }
    Emit(sink, '\n');
}

void EmitFields(OutputSink& sink, const PeImage& image, const WindowPart& part) {
    part.rows(image, [&](const TextRow& texts) {
        for (size_t i = 0; i < part.fieldCount && i < texts.count; ++i)
            EmitField(sink, part.fields[i].label, texts.texts[i]);
    });
}

void EmitList(OutputSink& sink, const PeImage& image, const WindowPart& part) {
    EmitColumnHeadings(sink, part.columns, part.columnCount, part.rowLabels != nullptr);
    size_t row = 0;
    part.rows(image, [&](const TextRow& texts) {
        if (part.rowLabels != nullptr) {
            EmitCell(sink, part.rowLabels[row]);
            Emit(sink, '\t');
        }
        EmitRow(sink, texts);
        ++row;
    });
}

// The list of owning row `row`, as the window shows it with that row
// selected: headed by the window's title, the row's number and its first text.
void EmitSubListHeading(OutputSink& sink, const char16_t* title, size_t row, const TextRow& owner,
                        const ListColumn* columns, size_t count) {
    Emit(sink, '[');
    Emit(sink, Utf8Of(title));
    Emit(sink, " #");
    Emit(sink, std::to_string(row));
    Emit(sink, "] ");
    if (owner.count > 0) EmitCell(sink, owner.texts[0]);
    Emit(sink, '\n');
    EmitColumnHeadings(sink, columns, count);
}

void EmitSubLists(OutputSink& sink, const PeImage& image, const WindowBlock& block,
                  const WindowPart& part, size_t rowLimit, Findings* walked) {
    SubListCalls calls;
    calls.begin = [&](size_t row, const TextRow& owner) {
        Emit(sink, '\n');
        EmitSubListHeading(sink, block.title, row, owner, part.columns, part.columnCount);
    };
    calls.row = [&sink](const TextRow& texts) { EmitRow(sink, texts); };
    calls.end = [](bool) {};
    part.subLists(image, rowLimit, calls, walked);
}

// One block under its title, or its message when the structure it shows is
// missing. What the walks over its sub-lists find goes to `walked`.
void EmitBlock(OutputSink& sink, const PeImage& image, const WindowBlock& block, size_t rowLimit,
               Findings* walked) {
    EmitHeading(sink, block.title);
    if (block.shown != nullptr && !block.shown(image)) {
        EmitMessage(sink, block.missingMessage);
        return;
    }
    for (size_t i = 0; i < block.partCount; ++i) {
        const WindowPart& part = block.parts[i];
        switch (part.shape) {
            case PartShape::kFields:
                EmitFields(sink, image, part);
                break;
            case PartShape::kList:
                EmitList(sink, image, part);
                break;
            case PartShape::kSubLists:
                EmitSubLists(sink, image, block, part, rowLimit, walked);
                break;
        }
    }
}

TextRow TextsOf(const ImportModuleRow& module) {
    return {module.texts.data(), module.texts.size()};
}

}  // namespace

DumpResult WriteTextDump(const PeImage& image, size_t thunkRowLimit, ByteTarget& out) {
    OutputSink sink = MakeOutputSink(out);
    DumpResult result;
    Findings walked;
    bool first = true;
    for (const WindowDescription* window : WindowDescriptions()) {
        for (size_t i = 0; i < window->blockCount; ++i) {
            if (!first) Emit(sink, '\n');
            first = false;
            EmitBlock(sink, image, window->blocks[i], thunkRowLimit, &walked);
        }
    }
    result.notes = FileNotes(image, walked);
    result.thunksTruncated = HasFinding(result.notes, FindingCode::kThunksTruncated);
    if (result.thunksTruncated) {
        Emit(sink, '\n');
        Emit(sink, "# ");
        Emit(sink, ThunkLimitNote(thunkRowLimit));
        Emit(sink, '\n');
    }
    FlushSink(sink);
    return result;
}

DumpResult WriteTextModule(const PeImage& image, uint32_t row, const ImportModuleRow& module,
                           const Findings& walked, ByteTarget& out) {
    OutputSink sink = MakeOutputSink(out);
    DumpResult result;
    result.notes = FileNotes(image, walked);
    EmitHeading(sink, kImportWindowTitle);
    EmitColumnHeadings(sink, kImportModuleColumns.data(), kImportModuleColumns.size());
    EmitRow(sink, TextsOf(module));
    Emit(sink, '\n');
    EmitSubListHeading(sink, kImportWindowTitle, row, TextsOf(module), kThunkColumns.data(),
                       kThunkColumns.size());
    ForEachThunkRow(image, module.descriptor, SIZE_MAX, [&sink](const ThunkRow& thunk) {
        EmitRow(sink, {thunk.texts.data(), thunk.texts.size()});
    });
    FlushSink(sink);
    return result;
}

DumpResult WriteTextDump(const PeImage& image, size_t thunkRowLimit, std::ostream& out) {
    ByteTarget target = StreamTarget(out);
    return WriteTextDump(image, thunkRowLimit, target);
}
