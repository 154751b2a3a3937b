/*
 * Takes one image through the header summary, the address translator and the export and import
 * lookups, summing what they yield; an image that is not PE gives 0.
 */
#include "every_row_builder.h"

#include "image/pe_headers.h"
#include "image/rva_translator.h"
#include "views/header_summary_rows.h"

size_t RunEveryRowBuilder(const ImageBytes& image) {
    size_t texts = 0;
    if (!IsPeImage(image)) return texts;
    HeaderSummary summary = BuildHeaderSummary(image);
    for (const HeaderText& text : summary.fileHeader) texts += text.text.size();
    for (const HeaderText& text : summary.optionalHeader) texts += text.text.size();
    RvaTranslator translator = BuildRvaTranslator(image);
    texts += translator.segments.size();
    // Counts 1 for a directory that is found, else 0.
    texts += GetExportDirectory(image) != nullptr;
    texts += GetImportDescriptors(image) != nullptr;
    return texts;
}
