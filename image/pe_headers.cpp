#include "image/pe_headers.h"

#include <cstddef>

#include "image/pe_format.h"

namespace {

constexpr uint64_t kFileHeaderOffset = offsetof(pe::IMAGE_NT_HEADERS32, FileHeader);
constexpr uint64_t kOptionalHeaderOffset = offsetof(pe::IMAGE_NT_HEADERS32, OptionalHeader);

}  // namespace

int IsPeImage(const ImageBytes& image) {
    const uint8_t* base = image.pBase;
    uint16_t magic = 0;
    uint32_t lfanew = 0;
    uint32_t signature = 0;
    if (!ReadU16At(image, base, 0, &magic) || magic != pe::kDosSignature) return 0;
    if (!ReadU32At(image, base, offsetof(pe::IMAGE_DOS_HEADER, e_lfanew), &lfanew)) return 0;
    if (!ReadU32At(image, base, lfanew, &signature)) return 0;
    return signature == pe::kNtSignature ? 1 : 0;
}

const uint8_t* GetNtHeaders(const ImageBytes& image) {
    if (!IsPeImage(image)) return nullptr;
    uint32_t lfanew = 0;
    ReadU32At(image, image.pBase, offsetof(pe::IMAGE_DOS_HEADER, e_lfanew), &lfanew);
    return image.pBase + lfanew;
}

const uint8_t* GetFileHeader(const ImageBytes& image) {
    return PlaceAt(image, GetNtHeaders(image), kFileHeaderOffset, sizeof(pe::IMAGE_FILE_HEADER));
}

const uint8_t* GetOptionalHeader(const ImageBytes& image) {
    return PlaceAt(image, GetNtHeaders(image), kOptionalHeaderOffset, pe::kOptionalHeaderFixedPart);
}

const uint8_t* GetFirstSection(const ImageBytes& image) {
    const uint8_t* fileHeader = GetFileHeader(image);
    uint16_t sizeOfOptionalHeader = 0;
    if (!ReadU16At(image, fileHeader, offsetof(pe::IMAGE_FILE_HEADER, SizeOfOptionalHeader),
                   &sizeOfOptionalHeader))
        return nullptr;
    return PlaceAt(image, GetNtHeaders(image), kOptionalHeaderOffset + sizeOfOptionalHeader, 0);
}
