// The windows' texts gathered for the tests, the benchmarks and the fuzz
// target, which look at all of them at once; the program itself streams each
// text into its control (views/part_fill.h) or onto marrowby-dump's output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "image/pe_image.h"
#include "views/export_rows.h"
#include "views/hex_text.h"
#include "views/import_rows.h"
#include "views/section_rows.h"
#include "views/window_description.h"

// ---- Any described part --------------------------------------------------------
// The texts of a part of fields, in the fields' order.
std::vector<std::u16string> FieldTexts(const PeImage& image, const WindowPart& part);
// The text of the field shown in control `controlId` of the described window,
// empty when no field of it is shown there.
std::u16string FieldTextOf(const PeImage& image, const WindowDescription& window, int controlId);
// The rows of a list part, each its texts in column order.
std::vector<std::vector<std::u16string>> ListTexts(const PeImage& image, const WindowPart& part);

// ---- The main window ------------------------------------------------------------
// The texts of the file header's and the optional header's fields, as
// kFileHeaderFields and kOptionalHeaderFields; empty for a header the file lacks.
std::vector<std::u16string> FileHeaderTexts(const PeImage& image);
std::vector<std::u16string> OptionalHeaderTexts(const PeImage& image);

// ---- The data directory window ---------------------------------------------------
// Entry i's VirtualAddress and Size texts.
struct EntryTexts {
    std::u16string rva;
    std::u16string size;
};
std::vector<EntryTexts> DataDirectoryEntryTexts(const PeImage& image);

// ---- The export window ----------------------------------------------------------
// The texts of the export fields, as kExportFields (all empty without an
// export directory), and the one in control `controlId`.
std::vector<std::u16string> ExportFieldTexts(const PeImage& image);
std::u16string ExportFieldText(const PeImage& image, int controlId);
std::vector<ExportRow> BuildExportRows(const PeImage& image);

// ---- The section and import windows -----------------------------------------------
std::vector<SectionRow> BuildSectionRows(const PeImage& image);
std::vector<ImportModuleRow> BuildImportModuleRows(const PeImage& image);
// The thunk rows of module row `moduleRow`, as the window lists them when that
// row is selected: the descriptor is read directly, without walking the ones
// before it, and one not wholly in the file or with a zero FirstThunk gives
// no rows.
std::vector<ThunkRow> BuildThunkRows(const PeImage& image, uint32_t moduleRow);
// At most `limit` rows of a descriptor's thunks appended to `rows`; true when
// the array ended within the limit.
bool AppendThunkRows(const PeImage& image, const ImportDescriptor& descriptor, size_t limit,
                     std::vector<ThunkRow>* rows);

// Calls `list` once per module row, in order, with the module's thunk rows:
// all of them until `limit` rows have been handed out in all; the module
// during which the limit is reached gets its rows up to it, every later module
// none. `whole` tells whether a module's list is complete. Returns true when
// rows were left out. Holds one module's rows at a time.
using ThunkListVisitor =
    std::function<void(size_t module, const std::vector<ThunkRow>& rows, bool whole)>;
bool ForEachThunkList(const PeImage& image, const std::vector<ImportModuleRow>& modules,
                      size_t limit, const ThunkListVisitor& list);

// ---- Texts --------------------------------------------------------------------------
inline std::u16string Hex4(uint32_t value) {
    return HexText(value, 4);
}
inline std::u16string PrefixedHex8(const char16_t* prefix, uint32_t value) {
    return std::u16string(prefix) + Hex8(value);
}
