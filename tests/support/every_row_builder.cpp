#include "support/every_row_builder.h"

#include "image/data_directory.h"
#include "image/pe_headers.h"
#include "image/rva_translator.h"
#include "views/datadir_rows.h"
#include "views/export_rows.h"
#include "views/header_summary_rows.h"
#include "views/import_rows.h"
#include "views/section_rows.h"

size_t RunEveryRowBuilder(const ImageBytes& image, size_t thunkRowLimit) {
    size_t texts = 0;
    if (!IsPeImage(image)) return texts;
    HeaderSummary summary = BuildHeaderSummary(image);
    for (const HeaderText& text : summary.fileHeader) texts += text.text.size();
    for (const HeaderText& text : summary.optionalHeader) texts += text.text.size();

    for (const SectionRow& row : BuildSectionRows(image))
        for (const std::u16string& text : row.texts) texts += text.size();

    DataDirectoryTexts directory = BuildDataDirectoryTexts(image);
    for (size_t i = 0; i < kDataDirectoryEntryCount; ++i)
        texts += directory.rva[i].size() + directory.size[i].size();

    if (HasExportTable(image)) {
        ExportHeader header = BuildExportHeader(image);
        for (const HeaderText& text : header.directory) texts += text.text.size();
        texts += header.moduleName.text.size();
        ForEachExportRow(image, [&](const ExportRow& row) {
            texts += row.ordinal.size() + row.rva.size() + row.name.size();
        });
    }

    if (HasImportTable(image)) {
        RvaTranslator translator = BuildRvaTranslator(image);
        size_t left = thunkRowLimit;
        for (const ImportModuleRow& module : BuildImportModuleRows(translator)) {
            for (const std::u16string& text : module.texts) texts += text.size();
            std::vector<ThunkRow> thunks;
            AppendThunkRows(translator, module.descriptor, left, &thunks);
            left -= thunks.size();
            for (const ThunkRow& thunk : thunks)
                for (const std::u16string& text : thunk.texts) texts += text.size();
        }
    }
    return texts;
}
