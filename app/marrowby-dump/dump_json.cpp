// The JSON form: one object whose values are the texts the windows show, as
// UTF-8 strings. Each top-level member and each list row starts a line of its
// own, so that the output diffs and greps well and is still one JSON value.
// The long lists are written row by row, never held whole.
#include <nlohmann/json.hpp>
#include <string>

#include "dump_output.h"
#include "dump_sink.h"
#include "views/hex_text.h"
#include "views/import_rows.h"
#include "views/window_list.h"

namespace {

using Json = nlohmann::ordered_json;

// The texts are well-formed UTF-8 (Utf8Of replaces lone surrogates), so the
// replacing error handler never acts; it only keeps dump() from throwing.
void EmitJson(OutputSink& sink, const Json& value) {
    Emit(sink, value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// A text as a JSON string. Plain ASCII is its own string body; anything else
// is escaped by nlohmann.
void EmitJsonString(OutputSink& sink, const std::u16string& text) {
    if (!EmitPlainJsonString(sink, text)) EmitJson(sink, Json(Utf8Of(text)));
}

// A list row: its texts as a JSON array of strings.
void EmitJsonRow(OutputSink& sink, const TextRow& row) {
    Emit(sink, '[');
    for (size_t i = 0; i < row.count; ++i) {
        if (i > 0) Emit(sink, ',');
        EmitJsonString(sink, row.texts[i]);
    }
    Emit(sink, ']');
}

// A part's fields as one object: the numbers of the structure in the fields'
// order, then the names they lead to, as marrowby-dump has always written
// them.
Json JsonFields(const WindowPart& part, const TextRow& texts) {
    Json object = Json::object();
    for (bool names : {false, true})
        for (size_t i = 0; i < part.fieldCount && i < texts.count; ++i)
            if (part.fields[i].value.name == names)
                object[part.fields[i].jsonName] = Utf8Of(texts.texts[i]);
    return object;
}

// A list written one item per line: "[]" when empty, else "[\n" items
// separated by ",\n" and "\n]".
struct ListWriter {
    OutputSink* sink;
    bool empty = true;
};

void BeginItem(ListWriter& list) {
    Emit(*list.sink, list.empty ? "[\n" : ",\n");
    list.empty = false;
}

void EndList(ListWriter& list) {
    Emit(*list.sink, list.empty ? "[]" : "\n]");
}

void EmitMember(OutputSink& sink, const char* key, bool first) {
    Emit(sink, first ? "{" : ",\n");
    EmitJson(sink, Json(key));
    Emit(sink, ':');
}

void EmitFields(OutputSink& sink, const PeImage& image, const WindowPart& part) {
    part.rows(image, [&](const TextRow& texts) { EmitJson(sink, JsonFields(part, texts)); });
}

// The rows of a list; row labels belong to the text form alone.
void EmitList(OutputSink& sink, const PeImage& image, const WindowPart& part) {
    ListWriter list{&sink};
    part.rows(image, [&](const TextRow& texts) {
        BeginItem(list);
        EmitJsonRow(sink, texts);
    });
    EndList(list);
}

// A list of lists, one for each owning row. What the walk finds goes to
// `walked`.
void EmitSubLists(OutputSink& sink, const PeImage& image, const WindowPart& part, size_t rowLimit,
                  Findings* walked) {
    ListWriter lists{&sink};
    ListWriter rows{&sink};
    SubListCalls calls;
    calls.begin = [&](size_t, const TextRow&) {
        BeginItem(lists);
        rows = ListWriter{&sink};
    };
    calls.row = [&](const TextRow& texts) {
        BeginItem(rows);
        EmitJsonRow(sink, texts);
    };
    calls.end = [&](bool) { EndList(rows); };
    part.subLists(image, rowLimit, calls, walked);
    EndList(lists);
}

void EmitPart(OutputSink& sink, const PeImage& image, const WindowPart& part, size_t rowLimit,
              Findings* walked) {
    switch (part.shape) {
        case PartShape::kFields:
            EmitFields(sink, image, part);
            return;
        case PartShape::kList:
            EmitList(sink, image, part);
            return;
        case PartShape::kSubLists:
            EmitSubLists(sink, image, part, rowLimit, walked);
            return;
    }
}

// A block's member: null without its structure, the value of its one
// unnamed part, or an object of its named parts. What the walks over its
// sub-lists find goes to `walked`.
void EmitBlock(OutputSink& sink, const PeImage& image, const WindowBlock& block, bool first,
               size_t rowLimit, Findings* walked) {
    EmitMember(sink, block.jsonMember, first);
    if (block.shown != nullptr && !block.shown(image)) {
        EmitJson(sink, Json(nullptr));
        return;
    }
    if (block.partCount == 1 && block.parts[0].jsonName == nullptr) {
        EmitPart(sink, image, block.parts[0], rowLimit, walked);
        return;
    }
    for (size_t i = 0; i < block.partCount; ++i) {
        Emit(sink, i == 0 ? "{" : ",");
        EmitJson(sink, Json(block.parts[i].jsonName));
        Emit(sink, ':');
        EmitPart(sink, image, block.parts[i], rowLimit, walked);
    }
    Emit(sink, '}');
}

// The member "notes", one object per line, when there are any.
void EmitNotes(OutputSink& sink, const std::vector<DumpNote>& notes) {
    if (notes.empty()) return;
    EmitMember(sink, "notes", false);
    ListWriter list{&sink};
    for (const DumpNote& note : notes) {
        BeginItem(list);
        Json object = Json::object();
        object["code"] = NoteCode(note);
        object["detail"] = NoteDetail(note);
        EmitJson(sink, object);
    }
    EndList(list);
}

}  // namespace

DumpResult WriteJsonDump(const PeImage& image, size_t thunkRowLimit, ByteTarget& out,
                         const std::string* fileName) {
    OutputSink sink = MakeOutputSink(out);
    if (fileName != nullptr) {
        EmitMember(sink, "file", true);
        EmitJson(sink, Json(*fileName));
    }
    DumpResult result;
    Findings walked;
    bool first = fileName == nullptr;
    for (const WindowDescription* window : WindowDescriptions()) {
        for (size_t i = 0; i < window->blockCount; ++i) {
            EmitBlock(sink, image, window->blocks[i], first, thunkRowLimit, &walked);
            first = false;
        }
    }
    result.notes = FileNotes(image, walked);
    result.thunksTruncated = HasFinding(result.notes, FindingCode::kThunksTruncated);
    if (result.thunksTruncated) {
        EmitMember(sink, "thunks_truncated", false);
        EmitJson(sink, Json(true));
    }
    EmitNotes(sink, result.notes);
    Emit(sink, "}\n");
    FlushSink(sink);
    return result;
}

DumpResult WriteJsonModule(const PeImage& image, const ImportModuleRow& module,
                           const Findings& walked, ByteTarget& out, const std::string* fileName) {
    DumpResult result;
    result.notes = FileNotes(image, walked);
    OutputSink sink = MakeOutputSink(out);
    if (fileName != nullptr) {
        EmitMember(sink, "file", true);
        EmitJson(sink, Json(*fileName));
    }
    EmitMember(sink, "module", fileName == nullptr);
    EmitJsonRow(sink, {module.texts.data(), module.texts.size()});
    EmitMember(sink, "thunks", false);
    ListWriter thunks{&sink};
    ForEachThunkRow(image, module.descriptor, SIZE_MAX, [&](const ThunkRow& thunk) {
        BeginItem(thunks);
        EmitJsonRow(sink, {thunk.texts.data(), thunk.texts.size()});
    });
    EndList(thunks);
    EmitNotes(sink, result.notes);
    Emit(sink, "}\n");
    FlushSink(sink);
    return result;
}

DumpResult WriteJsonDump(const PeImage& image, size_t thunkRowLimit, std::ostream& out,
                         const std::string* fileName) {
    ByteTarget target = StreamTarget(out);
    return WriteJsonDump(image, thunkRowLimit, target, fileName);
}
