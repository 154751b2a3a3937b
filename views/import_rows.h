// The rows of the import window: one module row per import descriptor, and
// the thunk rows of one descriptor's thunk array. Thunks are always 32-bit
// entries 4 bytes apart, whatever the optional header's Magic says.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "image/findings.h"
#include "image/pe_image.h"
#include "views/window_description.h"
#include "views/window_tables.h"
#include "views/window_texts.h"

// This window's own column headings.
inline constexpr const char16_t* kModuleNameHeading = u"DLL名";
inline constexpr const char16_t* kModuleNameRvaHeading = u"DLL名的RVA";
inline constexpr const char16_t* kImportTimeDateStampHeading = u"时间戳";
inline constexpr const char16_t* kLookupTableRvaHeading = u"INT的RVA";
inline constexpr const char16_t* kAddressTableRvaHeading = u"IAT的RVA";
inline constexpr const char16_t* kForwarderChainHeading = u"ForwarderChin";
inline constexpr const char16_t* kThunkRvaHeading = u"ThunkRVA";
inline constexpr const char16_t* kThunkValueHeading = u"ThunkValue";
inline constexpr const char16_t* kHintHeading = u"Hint";

// Shown by the data directory window when entry 1 leads nowhere, and by this
// window when the descriptors cannot be read.
inline constexpr const char16_t* kNoImportTableMessage = u"没有导入符号表!";
inline constexpr const char16_t* kImportTableUnreadableMessage = u"无法获取导入表!";

constexpr size_t kImportModuleColumnCount = 6;
constexpr size_t kThunkColumnCount = 4;

inline constexpr std::array<ListColumn, kImportModuleColumnCount> kImportModuleColumns = {{
    {kModuleNameHeading, 96},
    {kModuleNameRvaHeading, 96},
    {kImportTimeDateStampHeading, 96},
    {kLookupTableRvaHeading, 96},
    {kAddressTableRvaHeading, 96},
    {kForwarderChainHeading, 96},
}};

inline constexpr std::array<ListColumn, kThunkColumnCount> kThunkColumns = {{
    {kThunkRvaHeading, 80},
    {kThunkValueHeading, 80},
    {kHintHeading, 48},
    {kFunctionNameText, 280},
}};

// The five fields of one IMAGE_IMPORT_DESCRIPTOR, in the structure's order.
struct ImportDescriptor {
    uint32_t originalFirstThunk = 0;
    uint32_t timeDateStamp = 0;
    uint32_t forwarderChain = 0;
    uint32_t name = 0;
    uint32_t firstThunk = 0;
};

struct ImportModuleRow {
    ImportDescriptor descriptor;
    // Module name (or "-"), then "%08lX" of Name, TimeDateStamp,
    // OriginalFirstThunk, FirstThunk and ForwarderChain.
    std::array<std::u16string, kImportModuleColumnCount> texts;
};

// What a thunk entry stands for.
enum class ThunkKind {
    kOrdinal,        // upper 16 bits exactly 0x8000
    kName,           // the value translates: hint and name
    kHintOutside,    // the value translates but its hint is not wholly in the file
    kMemoryAddress,  // neither
};

struct ThunkRow {
    uint32_t rva = 0;    // of the entry
    uint32_t value = 0;  // the entry
    ThunkKind kind = ThunkKind::kMemoryAddress;
    // "%08lX" of the RVA and of the value, then hint ("%04lX" or "-") and
    // function name, "Ord:%08lX" or "MemAddr:%08lX".
    std::array<std::u16string, kThunkColumnCount> texts;
};

// HasImportTable (image/data_directory.h) tells whether there is a table to list.

// One row per descriptor, from the first up to the first zero FirstThunk or
// the first descriptor that does not lie wholly in the file, handed to `each`
// one at a time (image/import_table.h). The directory entry's Size plays no
// part. None without a table. A list that the end of the file cuts is
// recorded in `findings` when it is given.
void ForEachImportModuleRow(const PeImage& image,
                            const std::function<void(const ImportModuleRow&)>& each,
                            Findings* findings = nullptr);

// The thunk rows of a descriptor: the OriginalFirstThunk array when that is
// non-zero, else the FirstThunk array, up to its zero entry or the first
// entry not wholly in the file; an array whose RVA does not translate gives
// no rows. At most `limit` rows, handed to `each` one at a time in one record
// filled anew for each row, so that nothing grows with the array; `each` may
// move the texts out. Returns true when the array ended within the limit
// (including an array with no rows), false when rows were left out.
bool ForEachThunkRow(const PeImage& image, const ImportDescriptor& descriptor, size_t limit,
                     const std::function<void(ThunkRow&)>& each);

// A walk over every module's thunk rows stops after this many rows in all: a
// hostile import table can make billions of them, while the windows list one
// module at a time.
constexpr size_t kThunkRowLimit = 1048576;

// The thunk rows of module row `moduleRow`, as the window lists them when
// that row is selected: its descriptor is read directly, without walking the
// ones before it; a descriptor not wholly in the file or with a zero
// FirstThunk gives no rows.
void ForEachThunkRowOfModule(const PeImage& image, size_t moduleRow,
                             const std::function<void(ThunkRow&)>& each);

// The import window's block: the module list, then each module's thunk list
// (the window shows the thunks of the selected module row, read from its
// descriptor directly, without walking the ones before it).
extern const WindowDescription kImportWindowDescription;
