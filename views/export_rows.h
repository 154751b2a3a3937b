// The texts of the export window: the nine export-directory fields and the
// module name above, and one row per exported function below.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "image/pe_format.h"
#include "image/pe_image.h"
#include "res/resource.h"
#include "views/window_description.h"
#include "views/window_tables.h"
#include "views/window_texts.h"

// This window's own texts (the template holds its own copies).
inline constexpr const char16_t* kExportTimeDateStampLabel = u"创建时间";
inline constexpr const char16_t* kBaseLabel = u"序号表中的起始序号";
inline constexpr const char16_t* kNameRvaLabel = u"模块名的相对虚址";
inline constexpr const char16_t* kModuleNameLabel = u"模块名";
inline constexpr const char16_t* kNumberOfFunctionsLabel = u"地址表中的条目数";
inline constexpr const char16_t* kNumberOfNamesLabel = u"名称表中的条目数";
inline constexpr const char16_t* kAddressOfFunctionsLabel = u"地址表的相对虚址";
inline constexpr const char16_t* kAddressOfNamesLabel = u"名称表的相对虚址";
inline constexpr const char16_t* kAddressOfNameOrdinalsLabel = u"序号表的相对虚址";
inline constexpr const char16_t* kOrdinalHeading = u"序号";

// Shown by the data directory window when entry 0 leads nowhere, and by this
// window when the directory cannot be read.
inline constexpr const char16_t* kNoExportTableMessage = u"没有导出符号表!";
inline constexpr const char16_t* kExportTableUnreadableMessage = u"无法获取导出表!";

constexpr size_t kExportFieldCount = 10;

// The ten fields as a reader meets them in the window: the left column from
// the top, then the right one (res/exports.rc keeps the same order). Nine
// are numbers of IMAGE_EXPORT_DIRECTORY, each "%08lX"; the module name is the
// string that Name leads to, in a 16-unit field.
inline constexpr std::array<WindowField, kExportFieldCount> kExportFields = {{
    {IDC_EXPORT_CHARACTERISTICS,
     kCharacteristicsText,
     "Characteristics",
     {offsetof(pe::IMAGE_EXPORT_DIRECTORY, Characteristics)}},
    {IDC_EXPORT_TIME_DATE_STAMP,
     kExportTimeDateStampLabel,
     "TimeDateStamp",
     {offsetof(pe::IMAGE_EXPORT_DIRECTORY, TimeDateStamp)}},
    {IDC_EXPORT_BASE, kBaseLabel, "Base", {offsetof(pe::IMAGE_EXPORT_DIRECTORY, Base)}},
    {IDC_EXPORT_NAME, kNameRvaLabel, "Name", {offsetof(pe::IMAGE_EXPORT_DIRECTORY, Name)}},
    {IDC_EXPORT_MODULE_NAME,
     kModuleNameLabel,
     "ModuleName",
     {offsetof(pe::IMAGE_EXPORT_DIRECTORY, Name), 32, 8, true}},
    {IDC_EXPORT_NUMBER_OF_FUNCTIONS,
     kNumberOfFunctionsLabel,
     "NumberOfFunctions",
     {offsetof(pe::IMAGE_EXPORT_DIRECTORY, NumberOfFunctions)}},
    {IDC_EXPORT_NUMBER_OF_NAMES,
     kNumberOfNamesLabel,
     "NumberOfNames",
     {offsetof(pe::IMAGE_EXPORT_DIRECTORY, NumberOfNames)}},
    {IDC_EXPORT_ADDRESS_OF_FUNCTIONS,
     kAddressOfFunctionsLabel,
     "AddressOfFunctions",
     {offsetof(pe::IMAGE_EXPORT_DIRECTORY, AddressOfFunctions)}},
    {IDC_EXPORT_ADDRESS_OF_NAMES,
     kAddressOfNamesLabel,
     "AddressOfNames",
     {offsetof(pe::IMAGE_EXPORT_DIRECTORY, AddressOfNames)}},
    {IDC_EXPORT_ADDRESS_OF_NAME_ORDINALS,
     kAddressOfNameOrdinalsLabel,
     "AddressOfNameOrdinals",
     {offsetof(pe::IMAGE_EXPORT_DIRECTORY, AddressOfNameOrdinals)}},
}};

constexpr size_t kExportColumnCount = 3;
inline constexpr std::array<ListColumn, kExportColumnCount> kExportColumns = {{
    {kOrdinalHeading, 50},
    {kRvaText, 80},
    {kFunctionNameText, 320},
}};

// One exported function, in the order of kExportColumns: ordinal ("%04lX" of
// Base + index, wrapping at 2^32), RVA ("%08lX") and name (100-unit field) or
// "-".
struct ExportRow {
    std::array<std::u16string, kExportColumnCount> texts;
};

// Calls `add` once per non-empty address-table slot, in index order. The
// address table ends at NumberOfFunctions or at the first entry that does not
// lie wholly in the file. A function's name is that of the first ordinal-table
// entry (in table order) holding its index; there is none without a readable
// ordinal and name table. Time grows with the table sizes, not their product.
// Every call gets the same record, filled anew; `add` may move its texts out.
void ForEachExportRow(const PeImage& image, const std::function<void(ExportRow&&)>& add);

// The export window's block, shown when the export directory lies in a
// section (HasExportTable): its fields, as kExportFields (a number that does
// not lie wholly in the file has an empty text; the module name is "-" when
// Name cannot be read), then its list.
extern const WindowDescription kExportWindowDescription;
