/*
 * Turns the file header and the optional header of an image into hexadecimal texts, each paired
 * with the id of its control. Two constant tables say where a field lies, how wide it is and how
 * many digits it gets; BuildHeaderSummary finds each header and runs its table through FieldText.
 * The headers are looked up separately, so either can be missing while the other still gives its
 * texts.
 */
#include "views/header_summary_rows.h"

#include <cstddef>

#include "image/pe_format.h"
#include "image/pe_headers.h"
#include "views/hex_text.h"

namespace {

struct HeaderField {
    int controlId;
    const char* fieldName;
    size_t offset;  // within its header
    int bits;       // 16 or 32, widened without sign
    int digits;     // "%04lX" or "%08lX"
};

using FH = pe::IMAGE_FILE_HEADER;
using OH = pe::IMAGE_OPTIONAL_HEADER32;

// Row order becomes the order of the texts in the summary. The array size is fixed by the count
// constant: an extra row does not compile, but a missing one leaves a zeroed entry with id 0 and a
// null name.
constexpr HeaderField kFileHeaderFields[kFileHeaderTextCount] = {
    {134, "Machine", offsetof(FH, Machine), 16, 4},
    {135, "NumberOfSections", offsetof(FH, NumberOfSections), 16, 4},
    {136, "TimeDateStamp", offsetof(FH, TimeDateStamp), 32, 8},
    {137, "PointerToSymbolTable", offsetof(FH, PointerToSymbolTable), 32, 8},
    {138, "NumberOfSymbols", offsetof(FH, NumberOfSymbols), 32, 8},
    {139, "SizeOfOptionalHeader", offsetof(FH, SizeOfOptionalHeader), 16, 4},
    {140, "Characteristics", offsetof(FH, Characteristics), 16, 4},
};

// Subsystem is 16 bits shown with eight digits and CheckSum 32 bits padded only
// to four: the window has always shown them so.
constexpr HeaderField kOptionalHeaderFields[kOptionalHeaderTextCount] = {
    {1062, "AddressOfEntryPoint", offsetof(OH, AddressOfEntryPoint), 32, 8},
    {1063, "ImageBase", offsetof(OH, ImageBase), 32, 8},
    {1064, "BaseOfCode", offsetof(OH, BaseOfCode), 32, 8},
    {1065, "BaseOfData", offsetof(OH, BaseOfData), 32, 8},
    {1066, "SizeOfImage", offsetof(OH, SizeOfImage), 32, 8},
    {1067, "SizeOfHeaders", offsetof(OH, SizeOfHeaders), 32, 8},
    {1068, "SectionAlignment", offsetof(OH, SectionAlignment), 32, 8},
    {1069, "FileAlignment", offsetof(OH, FileAlignment), 32, 8},
    {1070, "Subsystem", offsetof(OH, Subsystem), 16, 8},
    {1071, "CheckSum", offsetof(OH, CheckSum), 32, 4},
    {1072, "DllCharacteristics", offsetof(OH, DllCharacteristics), 16, 4},
};

// The header was found wholly inside the file, so every field read succeeds.
HeaderText FieldText(const ImageBytes& image, const uint8_t* header, const HeaderField& field) {
    uint32_t value = 0;
    if (field.bits == 16) {
        uint16_t narrow = 0;
        ReadU16At(image, header, field.offset, &narrow);
        value = narrow;
    } else {
        // Any width other than 16 is read as 32 bits.
        ReadU32At(image, header, field.offset, &value);
    }
    // The digit count is a minimum, so nothing is cut: with 4 digits 0x1A2B3 gives "1A2B3", and
    // with 8 digits 2 gives "00000002".
    return {field.controlId, field.fieldName, HexText(value, field.digits)};
}

}  // namespace

HeaderSummary BuildHeaderSummary(const ImageBytes& image) {
    HeaderSummary summary;
    // Without the header its texts keep unset ids and name pointers, so a caller must test the
    // flag before using the array.
    if (const uint8_t* fileHeader = GetFileHeader(image)) {
        summary.hasFileHeader = true;
        for (size_t i = 0; i < kFileHeaderTextCount; ++i)
            summary.fileHeader[i] = FieldText(image, fileHeader, kFileHeaderFields[i]);
    }
    if (const uint8_t* optionalHeader = GetOptionalHeader(image)) {
        summary.hasOptionalHeader = true;
        for (size_t i = 0; i < kOptionalHeaderTextCount; ++i)
            summary.optionalHeader[i] = FieldText(image, optionalHeader, kOptionalHeaderFields[i]);
    }
    return summary;
}
