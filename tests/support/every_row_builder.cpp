#include "support/every_row_builder.h"

#include <string>
#include <vector>

#include "image/data_directory.h"
#include "image/pe_headers.h"
#include "image/pe_image.h"
#include "views/data_directory_rows.h"
#include "views/export_rows.h"
#include "views/main_rows.h"
#include "views/section_rows.h"

namespace {

template <typename Texts>
size_t UnitsOf(const Texts& texts) {
    size_t units = 0;
    for (const std::u16string& text : texts) units += text.size();
    return units;
}

template <typename Fields>
size_t UnitsOfFields(const Fields& fields) {
    size_t units = 0;
    for (const FieldText& field : fields) units += field.text.size();
    return units;
}

}  // namespace

RowCounts RunEveryRowBuilder(const ImageBytes& image, size_t thunkRowLimit) {
    RowCounts counts;
    counts.peImage = IsPeImage(image) == 1;
    if (!counts.peImage) return counts;

    // One value for every window, as a window or the dump makes it.
    PeImage value = MakePeImage(image);
    HeaderSummary summary = BuildHeaderSummary(value);
    counts.fileHeader = summary.hasFileHeader;
    counts.optionalHeader = summary.hasOptionalHeader;
    counts.textUnits += UnitsOfFields(summary.fileHeader) + UnitsOfFields(summary.optionalHeader);

    std::vector<SectionRow> sections = BuildSectionRows(value);
    counts.sections = sections.size();
    for (const SectionRow& row : sections) counts.textUnits += UnitsOf(row.texts);

    DataDirectoryTexts directory = BuildDataDirectoryTexts(value);
    counts.textUnits += UnitsOf(directory.rva) + UnitsOf(directory.size);

    counts.exportTable = HasExportTable(value);
    if (counts.exportTable) {
        ExportHeader header = BuildExportHeader(value);
        counts.textUnits += UnitsOfFields(header.directory) + header.moduleName.text.size();
        ForEachExportRow(value, [&counts](const ExportRow& row) {
            ++counts.exportRows;
            counts.textUnits += UnitsOf(row.texts);
        });
    }

    counts.importTable = HasImportTable(value);
    if (counts.importTable) {
        std::vector<ImportModuleRow> modules = BuildImportModuleRows(value);
        counts.modules = modules.size();
        for (const ImportModuleRow& module : modules) counts.textUnits += UnitsOf(module.texts);
        counts.thunksTruncated =
            ForEachThunkList(value, modules, thunkRowLimit,
                             [&counts](size_t, const std::vector<ThunkRow>& rows, bool) {
                                 counts.thunkRows += rows.size();
                                 for (const ThunkRow& row : rows)
                                     counts.textUnits += UnitsOf(row.texts);
                             });
    }
    return counts;
}
