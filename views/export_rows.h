// The texts of the export window: the nine export-directory fields and the
// module name above, and one row per exported function below.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "image/image_bytes.h"
#include "views/header_summary_rows.h"

constexpr size_t kExportDirectoryTextCount = 9;

struct ExportHeader {
    bool available = false;  // false: GetExportDirectory gave null, no texts
    // Characteristics, TimeDateStamp, Base, Name, NumberOfFunctions,
    // NumberOfNames, AddressOfFunctions, AddressOfNames, AddressOfNameOrdinals
    // (controls 1035 to 1043, in writing order); a field that does not lie
    // wholly in the file has an empty text.
    std::array<HeaderText, kExportDirectoryTextCount> directory;
    // The string at Name in the 16-unit field (control 1034), or "-".
    HeaderText moduleName;
};

ExportHeader BuildExportHeader(const ImageBytes& image);
// The same for an export directory at `directory` (a place in the file, or
// null for none), wherever it was found.
ExportHeader BuildExportHeaderAt(const ImageBytes& image, const uint8_t* directory);

// One exported function: ordinal ("%04lX" of Base + index, wrapping at 2^32),
// RVA ("%08lX") and name (100-unit field) or "-".
struct ExportRow {
    std::u16string ordinal;
    std::u16string rva;
    std::u16string name;
};

// Calls `add` once per non-empty address-table slot, in index order. The
// address table ends at NumberOfFunctions or at the first entry that does not
// lie wholly in the file. A function's name is that of the first ordinal-table
// entry (in table order) holding its index; there is none without a readable
// ordinal and name table. Time grows with the table sizes, not their product.
// Every call gets the same record, filled anew; `add` may move its texts out.
void ForEachExportRow(const ImageBytes& image, const std::function<void(ExportRow&&)>& add);
void ForEachExportRowAt(const ImageBytes& image, const uint8_t* directory,
                        const std::function<void(ExportRow&&)>& add);

std::vector<ExportRow> BuildExportRows(const ImageBytes& image);

// The list's columns, left to right: heading and width in pixels.
struct ExportColumn {
    const char16_t* heading;
    int width;
};
constexpr size_t kExportColumnCount = 3;
inline constexpr std::array<ExportColumn, kExportColumnCount> kExportColumns = {{
    {u"序号", 50},
    {u"相对虚址", 80},
    {u"函数名", 320},
}};
