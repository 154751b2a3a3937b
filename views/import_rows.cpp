#include "views/import_rows.h"

#include <cstddef>
#include <iterator>
#include <utility>

#include "image/data_directory.h"
#include "image/pe_format.h"
#include "views/ansi_text.h"
#include "res/resource.h"
#include "views/hex_text.h"

namespace {

constexpr uint64_t kThunkSize = sizeof(pe::IMAGE_THUNK_DATA32);
constexpr uint64_t kNameAfterHint = offsetof(pe::IMAGE_IMPORT_BY_NAME, Name);

// Descriptor `index` of the table at `table`, when all its 20 bytes lie in
// the file.
bool ReadDescriptor(const ImageBytes& image, const uint8_t* table, uint64_t index,
                    ImportDescriptor* out) {
    pe::IMAGE_IMPORT_DESCRIPTOR d;
    if (!ReadEntry(image, table, index, &d)) return false;
    *out = {d.OriginalFirstThunk, d.TimeDateStamp, d.ForwarderChain, d.Name, d.FirstThunk};
    return true;
}

ImportModuleRow MakeModuleRow(const PeImage& image, const ImportDescriptor& d) {
    ImportModuleRow row;
    row.descriptor = d;
    row.texts[0] = NameText(image.bytes, PlaceOfRva(image, d.name), kImportModuleNameField);
    row.texts[1] = Hex8(d.name);
    row.texts[2] = Hex8(d.timeDateStamp);
    row.texts[3] = Hex8(d.originalFirstThunk);
    row.texts[4] = Hex8(d.firstThunk);
    row.texts[5] = Hex8(d.forwarderChain);
    return row;
}

// The upper half is compared whole: bit 31 with any of bits 16 to 30 set is
// no ordinal.
bool IsOrdinal(uint32_t value) {
    return (value >> 16) == 0x8000;
}

// Fills every field of `row`, reusing the room its texts already have.
void FillThunkRow(const PeImage& pe, uint32_t rva, uint32_t value, ThunkRow* row) {
    const ImageBytes& image = pe.bytes;
    row->rva = rva;
    row->value = value;
    AssignHexText(row->texts[0], rva, 8);
    AssignHexText(row->texts[1], value, 8);
    if (IsOrdinal(value)) {
        row->kind = ThunkKind::kOrdinal;
        row->texts[2] = kNoNameText;
        AssignPrefixedHex8(row->texts[3], u"Ord:", value & 0xFFFF);
        return;
    }
    const uint8_t* hintName = PlaceOfRva(pe, value);
    if (hintName == nullptr) {
        row->kind = ThunkKind::kMemoryAddress;
        row->texts[2] = kNoNameText;
        AssignPrefixedHex8(row->texts[3], u"MemAddr:", value);
        return;
    }
    uint16_t hint = 0;
    if (!ReadU16At(image, hintName, 0, &hint)) {
        row->kind = ThunkKind::kHintOutside;
        row->texts[2] = kNoNameText;
        row->texts[3] = kNoNameText;
        return;
    }
    row->kind = ThunkKind::kName;
    AssignHexText(row->texts[2], hint, 4);
    // A hint in the file's last two bytes leaves no name: the text is "-".
    AssignNameText(row->texts[3], image, PlaceAt(image, hintName, kNameAfterHint, 0),
                   kImportFunctionNameField);
}

// The array is translated once, at its start; the entries after the first are
// the consecutive words that follow it in the file.
struct ThunkArray {
    const uint8_t* first = nullptr;
    uint32_t rva = 0;
};

ThunkArray ChooseThunkArray(const PeImage& image, const ImportDescriptor& d) {
    ThunkArray array;
    array.rva = d.originalFirstThunk != 0 ? d.originalFirstThunk : d.firstThunk;
    array.first = PlaceOfRva(image, array.rva);
    return array;
}

// Entry `index` of the array, when it lies wholly in the file and is not zero.
bool ReadLiveEntry(const ImageBytes& image, const ThunkArray& array, uint64_t index,
                   uint32_t* value) {
    pe::IMAGE_THUNK_DATA32 entry;
    if (!ReadEntry(image, array.first, index, &entry) || entry.u1 == 0) return false;
    *value = entry.u1;
    return true;
}

}  // namespace

void ForEachImportModuleRow(const PeImage& image,
                            const std::function<void(const ImportModuleRow&)>& each) {
    const uint8_t* table = GetImportDescriptors(image);
    if (table == nullptr) return;
    ImportDescriptor d;
    for (uint64_t index = 0; ReadDescriptor(image.bytes, table, index, &d); ++index) {
        if (d.firstThunk == 0) break;  // only this field ends the table
        each(MakeModuleRow(image, d));
    }
}

bool ForEachThunkRow(const PeImage& image, const ImportDescriptor& descriptor, size_t limit,
                     const std::function<void(ThunkRow&)>& each) {
    ThunkArray array = ChooseThunkArray(image, descriptor);
    ThunkRow row;
    uint32_t value = 0;
    uint64_t index = 0;
    for (; ReadLiveEntry(image.bytes, array, index, &value); ++index) {
        if (index == limit) return false;
        // Entry RVAs wrap as 32-bit values, like the RVA they count from.
        uint32_t rva = static_cast<uint32_t>(array.rva + kThunkSize * index);
        FillThunkRow(image, rva, value, &row);
        each(row);
    }
    return true;
}

void ForEachThunkRowOfModule(const PeImage& image, size_t moduleRow,
                             const std::function<void(ThunkRow&)>& each) {
    const uint8_t* table = GetImportDescriptors(image);
    ImportDescriptor d;
    if (table == nullptr || !ReadDescriptor(image.bytes, table, moduleRow, &d) || d.firstThunk == 0)
        return;
    ForEachThunkRow(image, d, SIZE_MAX, each);
}

namespace {

// One module's thunk rows within what is `left` of the limit, which goes down
// by the rows handed out. With nothing left, a module with thunks gives none
// and reports the cut; one without thunks is complete as it is.
bool ThunkListWithin(const PeImage& image, const ImportDescriptor& descriptor, size_t* left,
                     const std::function<void(ThunkRow&)>& each) {
    size_t given = 0;
    bool whole = ForEachThunkRow(image, descriptor, *left, [&](ThunkRow& row) {
        ++given;
        each(row);
    });
    *left -= given;
    return whole;
}

// A walk over every module row as ForEachImportModuleRow makes them, holding
// one row at a time: for each module row `begin` with its index and the row,
// `thunk` with each of its thunk rows, then `end` with whether the list is
// complete. Every module's thunks are handed out until `limit` rows have been
// handed out in all; the module during which the limit is reached gets its
// rows up to it, every later module none. Returns true when rows were left
// out. Nothing grows with the number of modules or rows.
struct ThunkListCalls {
    std::function<void(size_t module, const ImportModuleRow& row)> begin;
    std::function<void(const ThunkRow& row)> thunk;
    std::function<void(bool whole)> end;
};

bool WalkThunkLists(const PeImage& image, size_t limit, const ThunkListCalls& calls) {
    bool truncated = false;
    size_t left = limit;
    size_t index = 0;
    ForEachImportModuleRow(image, [&](const ImportModuleRow& module) {
        calls.begin(index++, module);
        bool whole = ThunkListWithin(image, module.descriptor, &left,
                                     [&calls](ThunkRow& row) { calls.thunk(row); });
        truncated = truncated || !whole;
        calls.end(whole);
    });
    return truncated;
}

void ModuleTexts(const PeImage& image, const TextRowVisitor& each) {
    ForEachImportModuleRow(image, [&each](const ImportModuleRow& row) {
        each({row.texts.data(), row.texts.size()});
    });
}

bool ThunkLists(const PeImage& image, size_t limit, const SubListCalls& calls) {
    ThunkListCalls thunkCalls;
    thunkCalls.begin = [&calls](size_t module, const ImportModuleRow& row) {
        calls.begin(module, {row.texts.data(), row.texts.size()});
    };
    thunkCalls.thunk = [&calls](const ThunkRow& row) {
        calls.row({row.texts.data(), row.texts.size()});
    };
    thunkCalls.end = calls.end;
    return WalkThunkLists(image, limit, thunkCalls);
}

void ThunkTexts(const PeImage& image, size_t moduleRow, const TextRowVisitor& each) {
    ForEachThunkRowOfModule(image, moduleRow, [&each](ThunkRow& row) {
        each({row.texts.data(), row.texts.size()});
    });
}

const WindowPart kImportParts[] = {
    {.shape = PartShape::kList,
     .jsonName = "modules",
     .columns = kImportModuleColumns.data(),
     .columnCount = kImportModuleColumns.size(),
     .rows = ModuleTexts,
     .controlId = IDC_MODULE_LIST},
    {.shape = PartShape::kSubLists,
     .jsonName = "thunks",
     .columns = kThunkColumns.data(),
     .columnCount = kThunkColumns.size(),
     .subLists = ThunkLists,
     .subList = ThunkTexts,
     .controlId = IDC_THUNK_LIST},
};

const WindowBlock kImportBlocks[] = {
    {.title = kImportWindowTitle,
     .jsonMember = "imports",
     .shown = HasImportTable,
     .missingMessage = kNoImportTableMessage,
     .parts = kImportParts,
     .partCount = std::size(kImportParts)},
};

}  // namespace

const WindowDescription kImportWindowDescription = {
    .templateId = IDD_IMPORTS,
    .title = kImportWindowTitle,
    .openerTemplateId = IDD_DATA_DIRECTORY,
    .openerButton = IDC_SHOW_IMPORTS,
    .blocks = kImportBlocks,
    .blockCount = std::size(kImportBlocks),
};
