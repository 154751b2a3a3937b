#include "views/main_rows.h"

#include "views/hex_text.h"

namespace {

// The header was found wholly inside the file, so every field read succeeds.
FieldText ReadField(const ImageBytes& image, const uint8_t* header, const HeaderField& field) {
    uint32_t value = 0;
    if (field.bits == 16) {
        uint16_t narrow = 0;
        ReadU16At(image, header, field.offset, &narrow);
        value = narrow;
    } else {
        ReadU32At(image, header, field.offset, &value);
    }
    return {field.field, HexText(value, field.digits)};
}

}  // namespace

HeaderSummary BuildHeaderSummary(const PeImage& image) {
    HeaderSummary summary;
    if (image.fileHeader != nullptr) {
        summary.hasFileHeader = true;
        for (size_t i = 0; i < kFileHeaderTextCount; ++i)
            summary.fileHeader[i] = ReadField(image.bytes, image.fileHeader, kFileHeaderFields[i]);
    }
    if (image.optionalHeader != nullptr) {
        summary.hasOptionalHeader = true;
        for (size_t i = 0; i < kOptionalHeaderTextCount; ++i)
            summary.optionalHeader[i] =
                ReadField(image.bytes, image.optionalHeader, kOptionalHeaderFields[i]);
    }
    return summary;
}
