// The JSON form: one object whose values are the texts the windows show, as
// UTF-8 strings. Each top-level member and each list row starts a line of its
// own, so that the output diffs and greps well and is still one JSON value.
// The long lists are written row by row, never held whole.
#include <array>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>

#include "dump_output.h"
#include "dump_sink.h"
#include "image/data_directory.h"
#include "views/data_directory_rows.h"
#include "views/export_rows.h"
#include "views/main_rows.h"
#include "views/hex_text.h"
#include "views/import_rows.h"
#include "views/section_rows.h"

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
    // The fallback writes the whole text again, so this relies on EmitPlainJsonString having
    // written nothing when it returns false.
    if (!EmitPlainJsonString(sink, text)) EmitJson(sink, Json(Utf8Of(text)));
}

// A list row: its texts as a JSON array of strings.
template <typename... Texts>
void EmitJsonCells(OutputSink& sink, const Texts&... texts) {
    // The separator goes before each text: '[' before the first, ',' before the rest, so texts a,
    // b, c give ["a","b","c"]. At least one text is needed, since the opening bracket is written
    // with the first.
    char separator = '[';
    ((Emit(sink, separator), EmitJsonString(sink, texts), separator = ','), ...);
    Emit(sink, ']');
}

template <size_t N>
void EmitJsonRow(OutputSink& sink, const std::array<std::u16string, N>& texts) {
    std::apply([&sink](const auto&... cells) { EmitJsonCells(sink, cells...); }, texts);
}

Json JsonFields(const FieldText* fields, size_t count) {
    // Starting from an explicit object makes a count of 0 give {} and not null. Members keep the
    // order of the fields array, and a repeated jsonName would overwrite the earlier value.
    Json object = Json::object();
    for (size_t i = 0; i < count; ++i) object[fields[i].field.jsonName] = Utf8Of(fields[i].text);
    return object;
}

// A list written one item per line: "[]" when empty, else "[\n" items
// separated by ",\n" and "\n]".
struct ListWriter {
    OutputSink* sink;
    bool empty = true;
};

// Call this before each item's value: the row walks don't tell which row is last, so the separator
// is written ahead of an item, not after it.
void BeginItem(ListWriter& list) {
    Emit(*list.sink, list.empty ? "[\n" : ",\n");
    list.empty = false;
}

// Needed once per list even if no item came, because the "[]" written here is then the member's
// only value.
void EndList(ListWriter& list) {
    Emit(*list.sink, list.empty ? "[]" : "\n]");
}

// Writes the key and colon only; the caller must follow with exactly one value. The member passed
// as first also opens the object, and the caller writes the closing brace.
void EmitMember(OutputSink& sink, const char* key, bool first) {
    Emit(sink, first ? "{" : ",\n");
    EmitJson(sink, Json(key));
    Emit(sink, ':');
}

// Both keys are written for every image, with null for a header that is absent, so a reader can
// rely on finding them.
void EmitHeaderSummary(OutputSink& sink, const PeImage& image, bool first) {
    HeaderSummary summary = BuildHeaderSummary(image);
    EmitMember(sink, "file_header", first);
    EmitJson(sink, summary.hasFileHeader
                       ? JsonFields(summary.fileHeader.data(), summary.fileHeader.size())
                       : Json(nullptr));
    EmitMember(sink, "optional_header", false);
    EmitJson(sink, summary.hasOptionalHeader
                       ? JsonFields(summary.optionalHeader.data(), summary.optionalHeader.size())
                       : Json(nullptr));
}

void EmitSections(OutputSink& sink, const PeImage& image) {
    EmitMember(sink, "sections", false);
    ListWriter list{&sink};
    ForEachSectionRow(image, [&](const SectionRow& row) {
        BeginItem(list);
        EmitJsonRow(sink, row.texts);
    });
    EndList(list);
}

void EmitDataDirectory(OutputSink& sink, const PeImage& image) {
    DataDirectoryTexts texts = BuildDataDirectoryTexts(image);
    EmitMember(sink, "data_directory", false);
    ListWriter list{&sink};
    for (size_t i = 0; i < pe::kDirectoryEntryCount; ++i) {
        BeginItem(list);
        EmitJsonCells(sink, texts.rva[i], texts.size[i]);
    }
    EndList(list);
}

void EmitExports(OutputSink& sink, const PeImage& image) {
    EmitMember(sink, "exports", false);
    ExportHeader header = BuildExportHeader(image);
    // The key is already out, so null has to follow it to keep the JSON valid.
    if (!header.available) return EmitJson(sink, Json(nullptr));
    Json fields = JsonFields(header.directory.data(), header.directory.size());
    fields[header.moduleName.field.jsonName] = Utf8Of(header.moduleName.text);
    // The braces and keys are written by hand so that the functions can be streamed; only the
    // small header object is built in memory.
    Emit(sink, "{\"header\":");
    EmitJson(sink, fields);
    Emit(sink, ",\"functions\":");
    ListWriter list{&sink};
    ForEachExportRow(image, [&](const ExportRow& row) {
        BeginItem(list);
        EmitJsonRow(sink, row.texts);
    });
    EndList(list);
    Emit(sink, '}');
}

// Returns whether the thunk lists were cut at thunkRowLimit; without an import table nothing is
// cut, so the answer is false.
bool EmitImports(OutputSink& sink, const PeImage& image, size_t thunkRowLimit) {
    EmitMember(sink, "imports", false);
    if (GetImportDescriptors(image) == nullptr) {
        EmitJson(sink, Json(nullptr));
        return false;
    }
    Emit(sink, "{\"modules\":");
    ListWriter moduleList{&sink};
    ForEachImportModuleRow(image, [&](const ImportModuleRow& module) {
        BeginItem(moduleList);
        EmitJsonRow(sink, module.texts);
    });
    EndList(moduleList);
    Emit(sink, ",\"thunks\":");
    ListWriter thunkLists{&sink};
    // One writer serves every inner list in turn, shared by the three callbacks through their
    // reference captures.
    ListWriter thunks{&sink};
    ThunkListCalls calls;
    calls.begin = [&](size_t, const ImportModuleRow&) {
        BeginItem(thunkLists);
        // Start afresh for each module: if the previous list had rows, empty would still be false
        // and this list would open with ",\n" instead of "[\n".
        thunks = ListWriter{&sink};
    };
    calls.thunk = [&](const ThunkRow& thunk) {
        BeginItem(thunks);
        EmitJsonRow(sink, thunk.texts);
    };
    calls.end = [&](bool) { EndList(thunks); };
    bool truncated = WalkThunkLists(image, thunkRowLimit, calls);
    EndList(thunkLists);
    Emit(sink, '}');
    return truncated;
}

}  // namespace

DumpResult WriteJsonDump(const PeImage& image, size_t thunkRowLimit, ByteTarget& out,
                         const std::string* fileName) {
    OutputSink sink = MakeOutputSink(out);
    if (fileName != nullptr) {
        EmitMember(sink, "file", true);
        // Outside Windows the name is the path's bytes as given, so here the replacing error
        // handler can act on bytes that are not UTF-8.
        EmitJson(sink, Json(*fileName));
    }
    // The header summary opens the object only when no "file" member has done so.
    EmitHeaderSummary(sink, image, fileName == nullptr);
    EmitSections(sink, image);
    EmitDataDirectory(sink, image);
    EmitExports(sink, image);
    DumpResult result;
    result.thunksTruncated = EmitImports(sink, image, thunkRowLimit);
    // Truncation is known only once the thunks have been walked, so this member comes last, and it
    // is left out when the lists are complete.
    if (result.thunksTruncated) {
        EmitMember(sink, "thunks_truncated", false);
        EmitJson(sink, Json(true));
    }
    Emit(sink, "}\n");
    FlushSink(sink);
    return result;
}

// Here "thunks" is a single list of rows, not a list per module as in the full dump. SIZE_MAX
// lifts the row limit, so there is no truncation to report.
void WriteJsonModule(const PeImage& image, const ImportModuleRow& module, ByteTarget& out,
                     const std::string* fileName) {
    OutputSink sink = MakeOutputSink(out);
    if (fileName != nullptr) {
        EmitMember(sink, "file", true);
        EmitJson(sink, Json(*fileName));
    }
    EmitMember(sink, "module", fileName == nullptr);
    EmitJsonRow(sink, module.texts);
    EmitMember(sink, "thunks", false);
    ListWriter thunks{&sink};
    ForEachThunkRow(image, module.descriptor, SIZE_MAX, [&](const ThunkRow& thunk) {
        BeginItem(thunks);
        EmitJsonRow(sink, thunk.texts);
    });
    EndList(thunks);
    Emit(sink, "}\n");
    FlushSink(sink);
}

DumpResult WriteJsonDump(const PeImage& image, size_t thunkRowLimit, std::ostream& out,
                         const std::string* fileName) {
    ByteTarget target = StreamTarget(out);
    return WriteJsonDump(image, thunkRowLimit, target, fileName);
}
