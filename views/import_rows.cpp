#include "views/import_rows.h"

#include <cstddef>
#include <iterator>
#include <utility>

#include "image/data_directory.h"
#include "image/import_table.h"
#include "image/pe_format.h"
#include "views/ansi_text.h"
#include "res/resource.h"
#include "views/hex_text.h"

namespace {

constexpr uint64_t kNameAfterHint = offsetof(pe::IMAGE_IMPORT_BY_NAME, Name);

ImportDescriptor DescriptorOf(const pe::IMAGE_IMPORT_DESCRIPTOR& d) {
    return {d.OriginalFirstThunk, d.TimeDateStamp, d.ForwarderChain, d.Name, d.FirstThunk};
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
// Inlined into both walks that fill rows, as it was when one walk did.
[[gnu::always_inline]] inline void FillThunkRow(const PeImage& pe, uint32_t rva, uint32_t value,
                                                ThunkRow* row) {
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

}  // namespace

void ForEachImportModuleRow(const PeImage& image,
                            const std::function<void(const ImportModuleRow&)>& each,
                            Findings* findings) {
    ForEachImportDescriptor(
        image.bytes, image.imports, findings,
        [&](const pe::IMAGE_IMPORT_DESCRIPTOR& d) { each(MakeModuleRow(image, DescriptorOf(d))); });
}

bool ForEachThunkRow(const PeImage& image, const ImportDescriptor& descriptor, size_t limit,
                     const std::function<void(ThunkRow&)>& each) {
    ThunkArray array =
        ThunkArrayOf(image.rvaIndex, descriptor.originalFirstThunk, descriptor.firstThunk);
    ThunkRow row;
    return ForEachThunkEntry(image.bytes, array, limit, [&](uint32_t rva, uint32_t value) {
        FillThunkRow(image, rva, value, &row);
        each(row);
    });
}

void ForEachThunkRowOfModule(const PeImage& image, size_t moduleRow,
                             const std::function<void(ThunkRow&)>& each) {
    pe::IMAGE_IMPORT_DESCRIPTOR d;
    if (ReadImportDescriptor(image.bytes, image.imports, moduleRow, &d) != DescriptorEntry::kListed)
        return;
    ForEachThunkRow(image, DescriptorOf(d), SIZE_MAX, each);
}

namespace {

// A walk over every module row as ForEachImportModuleRow makes them, holding
// one row at a time: for each module row `begin` with its index and the row,
// `thunk` with each of its thunk rows, then `end` with whether the list is
// complete. Every module's thunks are handed out until `limit` rows have been
// handed out in all; the module during which the limit is reached gets its
// rows up to it, every later module none. Recorded in `findings`, when it is
// given: the descriptors cut by the end of the file, then the limit reached
// (kThunksTruncated: rows were left out). Nothing grows with the number of
// modules or rows.
struct ThunkListCalls {
    std::function<void(size_t module, const ImportModuleRow& row)> begin;
    std::function<void(const ThunkRow& row)> thunk;
    std::function<void(bool whole)> end;
};

void WalkThunkLists(const PeImage& image, size_t limit, const ThunkListCalls& calls,
                    Findings* findings) {
    size_t index = 0;
    ThunkRow row;
    ThunkWalkCalls walk;
    walk.begin = [&](const pe::IMAGE_IMPORT_DESCRIPTOR& d) {
        calls.begin(index++, MakeModuleRow(image, DescriptorOf(d)));
    };
    walk.entry = [&](uint32_t rva, uint32_t value) {
        FillThunkRow(image, rva, value, &row);
        calls.thunk(row);
    };
    walk.end = calls.end;
    WalkThunkArrays(image.bytes, image.rvaIndex, image.imports, limit, walk, findings);
}

void ModuleTexts(const PeImage& image, const TextRowVisitor& each) {
    ForEachImportModuleRow(image, [&each](const ImportModuleRow& row) {
        each({row.texts.data(), row.texts.size()});
    });
}

void ThunkLists(const PeImage& image, size_t limit, const SubListCalls& calls, Findings* findings) {
    ThunkListCalls thunkCalls;
    thunkCalls.begin = [&calls](size_t module, const ImportModuleRow& row) {
        calls.begin(module, {row.texts.data(), row.texts.size()});
    };
    thunkCalls.thunk = [&calls](const ThunkRow& row) {
        calls.row({row.texts.data(), row.texts.size()});
    };
    thunkCalls.end = calls.end;
    WalkThunkLists(image, limit, thunkCalls, findings);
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
