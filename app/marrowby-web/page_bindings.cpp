// What the page's script (page.js) may ask of the module: the windows as
// their descriptions give them (titles, labels, headings, messages), a file
// to load, and the texts of every part, lists by row range. The page writes
// no text of the windows itself: every one comes from here.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "loaded_file.h"
#include "page_lists.h"
#include "page_notes.h"
#include "views/ansi_text.h"
#include "views/hex_text.h"
#include "views/window_list.h"
#include "views/window_texts.h"

using emscripten::val;

namespace {

// Names are read in the ANSI code page of the Chinese Windows the program's
// texts are written for (GBK), as the program shows them there.
constexpr uint32_t kPageCodePage = 936;

val Text(const char16_t* text) {
    return text == nullptr ? val::null() : val(Utf8Of(text));
}

val Text(const char* text) {
    return text == nullptr ? val::null() : val(std::string(text));
}

const char* ShapeName(PartShape shape) {
    switch (shape) {
        case PartShape::kFields:
            return "fields";
        case PartShape::kList:
            return "list";
        case PartShape::kSubLists:
            return "subLists";
    }
    return "";
}

val DescribePart(const WindowPart& part) {
    val fields = val::array();
    for (size_t i = 0; i < part.fieldCount; ++i) {
        val field = val::object();
        field.set("label", Text(part.fields[i].label));
        field.set("jsonName", Text(part.fields[i].jsonName));
        field.set("isName", part.fields[i].value.name);
        fields.call<void>("push", field);
    }
    val columns = val::array();
    for (size_t i = 0; i < part.columnCount; ++i) {
        val column = val::object();
        column.set("heading", Text(part.columns[i].heading));
        column.set("width", part.columns[i].width);
        columns.call<void>("push", column);
    }
    val described = val::object();
    described.set("shape", Text(ShapeName(part.shape)));
    described.set("jsonName", Text(part.jsonName));
    described.set("fields", fields);
    described.set("columns", columns);
    // A list with a label before each row (the data directory's entries:
    // rowLabels gives them), and one the window shows in edit controls rather
    // than in a list view.
    described.set("labelled", part.rowLabels != nullptr);
    described.set("inCells", part.cellControls != nullptr);
    return described;
}

val DescribeBlock(const WindowBlock& block) {
    val parts = val::array();
    for (size_t i = 0; i < block.partCount; ++i)
        parts.call<void>("push", DescribePart(block.parts[i]));
    val described = val::object();
    described.set("title", Text(block.title));
    described.set("jsonMember", Text(block.jsonMember));
    // Whether the block is shown only when its structure is there.
    described.set("mayBeMissing", block.shown != nullptr);
    described.set("missingMessage", Text(block.missingMessage));
    described.set("parts", parts);
    return described;
}

val DescribeWindow(const WindowDescription& window) {
    val blocks = val::array();
    for (size_t i = 0; i < window.blockCount; ++i)
        blocks.call<void>("push", DescribeBlock(window.blocks[i]));
    val described = val::object();
    described.set("templateId", window.templateId);
    described.set("title", Text(window.title));
    described.set("openerTemplateId", window.openerTemplateId);
    described.set("openerButton", window.openerButton);
    described.set("blocks", blocks);
    return described;
}

// The windows in the dump's order, and the texts of the program's own that
// no window's description holds.
val Describe() {
    val windows = val::array();
    for (const WindowDescription* window : WindowDescriptions())
        windows.call<void>("push", DescribeWindow(*window));
    val page = val::object();
    page.set("windows", windows);
    page.set("openFileTitle", Text(kOpenFileTitle));
    page.set("messageCaption", Text(kMessageCaption));
    return page;
}

const WindowBlock* BlockAt(int window, int block) {
    auto windows = WindowDescriptions();
    if (window < 0 || static_cast<size_t>(window) >= windows.size()) return nullptr;
    const WindowDescription& described = *windows[window];
    if (block < 0 || static_cast<size_t>(block) >= described.blockCount) return nullptr;
    return &described.blocks[block];
}

// Room for the next file's bytes, as a view the page copies them into; null
// when there is none (the load then fails). The file shown so far and every
// list made from it are released first.
val FileRoom(double length) {
    ForgetLists();
    uint8_t* room = ReserveFileBytes(length);
    if (room == nullptr) return val::null();
    return val(emscripten::typed_memory_view(static_cast<size_t>(length), room));
}

// Loads the bytes copied into the room: "" when they are a PE image, else
// the message the program gives.
val OpenFile() {
    switch (LoadReservedFile()) {
        case LoadOutcome::kLoaded:
            return val(std::string());
        case LoadOutcome::kLoadFailed:
            return Text(kLoadFailedMessage);
        case LoadOutcome::kNotPe:
            return Text(kNotPeMessage);
    }
    return Text(kLoadFailedMessage);
}

bool Shown(int window, int block) {
    const WindowBlock* described = BlockAt(window, block);
    const PeImage* image = LoadedImage();
    if (described == nullptr || image == nullptr) return false;
    return described->shown == nullptr || described->shown(*image);
}

// The texts of a part of fields, in the fields' order; none when the block
// is not shown.
val Fields(int window, int block, int part) {
    val texts = val::array();
    const WindowBlock* described = BlockAt(window, block);
    if (!Shown(window, block) || part < 0 || static_cast<size_t>(part) >= described->partCount)
        return texts;
    const WindowPart& fields = described->parts[part];
    if (fields.shape != PartShape::kFields) return texts;
    fields.rows(*LoadedImage(), [&texts](const TextRow& row) {
        for (size_t i = 0; i < row.count; ++i) texts.call<void>("push", val(Utf8Of(row.texts[i])));
    });
    return texts;
}

const RowStore* ListAt(int window, int block, int part, int ownerRow) {
    const WindowBlock* described = BlockAt(window, block);
    if (described == nullptr || part < 0 || ownerRow < 0 || !Shown(window, block)) return nullptr;
    return ListOfPart(*described, static_cast<size_t>(part), static_cast<size_t>(ownerRow));
}

// The sentence under a list that has more rows than the page could keep.
std::string LeftOutNote(const RowStore& rows) {
    if (rows.rowsLeftOut == 0) return std::string();
    return "note: the page shows the first " + std::to_string(RowCount(rows)) +
           " rows of this list; its other " + std::to_string(rows.rowsLeftOut) +
           " rows do not fit in the page's memory (marrowby-dump lists them all)";
}

// How many rows a list has ("count"), how many the page could not keep
// ("leftOut", never shown) and what it says about those ("note").
val ListSize(int window, int block, int part, int ownerRow) {
    const RowStore* rows = ListAt(window, block, part, ownerRow);
    val size = val::object();
    size.set("count", rows == nullptr ? 0.0 : static_cast<double>(RowCount(*rows)));
    size.set("leftOut", rows == nullptr ? 0.0 : static_cast<double>(rows->rowsLeftOut));
    size.set("note", rows == nullptr ? std::string() : LeftOutNote(*rows));
    return size;
}

// Rows `first` to `first + count - 1` of a list (those it has), as the
// store keeps them: "text", their UTF-8 bytes, and "units", the length of
// each cell in UTF-16 units, row by row (page.js cuts the decoded text by
// them). Both are views of the module's memory, to be read at once.
val RowTexts(int window, int block, int part, int ownerRow, int first, int count) {
    val range = val::object();
    const RowStore* list = ListAt(window, block, part, ownerRow);
    RowRange rows;
    if (list != nullptr && first >= 0 && count > 0)
        rows = RowsOf(*list, static_cast<size_t>(first), static_cast<size_t>(count));
    range.set("text", val(emscripten::typed_memory_view(rows.textBytes, rows.text)));
    range.set("units", val(emscripten::typed_memory_view(rows.cellCount, rows.cellUnits)));
    return range;
}

// The label of each row of a labelled list, for the rows it has.
val RowLabels(int window, int block, int part) {
    val labels = val::array();
    const RowStore* list = ListAt(window, block, part, 0);
    const WindowPart* described = list == nullptr ? nullptr : &BlockAt(window, block)->parts[part];
    if (described == nullptr || described->rowLabels == nullptr) return labels;
    for (size_t row = 0; row < RowCount(*list); ++row)
        labels.call<void>("push", Text(described->rowLabels[row]));
    return labels;
}

val Notes() {
    val notes = val::array();
    const PeImage* image = LoadedImage();
    if (image == nullptr) return notes;
    for (const PageNote& note : NotesOnFile(*image)) {
        val shown = val::object();
        shown.set("code", note.code);
        shown.set("message", note.message);
        shown.set("detail", note.detail);
        notes.call<void>("push", shown);
    }
    return notes;
}

}  // namespace

int main() {
    SetAnsiCodePage(kPageCodePage);
    return 0;
}

EMSCRIPTEN_BINDINGS(marrowby_page) {
    emscripten::function("describe", &Describe);
    emscripten::function("fileRoom", &FileRoom);
    emscripten::function("openFile", &OpenFile);
    emscripten::function("shown", &Shown);
    emscripten::function("fields", &Fields);
    emscripten::function("listSize", &ListSize);
    emscripten::function("rowTexts", &RowTexts);
    emscripten::function("rowLabels", &RowLabels);
    emscripten::function("notes", &Notes);
}
