/*
 * Describes the main window as two blocks, one per header, each with a single part of fields. A
 * block's shown is to be asked before its part's rows is called, since rows reads the header
 * without checking for null. The rows functions format the fields in table order and hand them
 * over as one row, so text i belongs to field i of the same table.
 */
#include "views/main_rows.h"

#include <iterator>

namespace {

bool HasFileHeader(const PeImage& image) {
    return image.fileHeader != nullptr;
}

bool HasOptionalHeader(const PeImage& image) {
    return image.optionalHeader != nullptr;
}

// A shown header was found wholly inside the file, so every field read
// succeeds.
template <size_t N>
void EachText(const PeImage& image, const uint8_t* header, const std::array<WindowField, N>& fields,
              const TextRowVisitor& each) {
    std::array<std::u16string, N> texts;
    for (size_t i = 0; i < N; ++i) texts[i] = NumberFieldText(image.bytes, header, fields[i]);
    // The row only points into the local array, so a visitor that keeps the texts must copy them
    // before it returns.
    each({texts.data(), N});
}

void FileHeaderTexts(const PeImage& image, const TextRowVisitor& each) {
    EachText(image, image.fileHeader, kFileHeaderFields, each);
}

void OptionalHeaderTexts(const PeImage& image, const TextRowVisitor& each) {
    EachText(image, image.optionalHeader, kOptionalHeaderFields, each);
}

const WindowPart kFileHeaderParts[] = {
    {.shape = PartShape::kFields,
     .fields = kFileHeaderFields.data(),
     .fieldCount = kFileHeaderFields.size(),
     .rows = FileHeaderTexts},
};

const WindowPart kOptionalHeaderParts[] = {
    {.shape = PartShape::kFields,
     .fields = kOptionalHeaderFields.data(),
     .fieldCount = kOptionalHeaderFields.size(),
     .rows = OptionalHeaderTexts},
};

// The main window picks its blocks by index, 0 for the file header and 1 for the optional header,
// so their order matters.
const WindowBlock kMainBlocks[] = {
    {.title = kFileHeaderHeading,
     .jsonMember = "file_header",
     .shown = HasFileHeader,
     .missingMessage = kNoFileHeaderMessage,
     .parts = kFileHeaderParts,
     .partCount = std::size(kFileHeaderParts)},
    {.title = kOptionalHeaderHeading,
     .jsonMember = "optional_header",
     .shown = HasOptionalHeader,
     .missingMessage = kNoOptionalHeaderMessage,
     .parts = kOptionalHeaderParts,
     .partCount = std::size(kOptionalHeaderParts)},
};

}  // namespace

const WindowDescription kMainWindowDescription = {
    .templateId = IDD_MAIN,
    .title = kMainWindowTitle,
    .blocks = kMainBlocks,
    .blockCount = std::size(kMainBlocks),
};
