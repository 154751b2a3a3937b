#include "image/pe_headers.h"

#include <cstddef>

#include "image/pe_format.h"
#include "image/section_table.h"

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

uint32_t CountUsableSections(const ImageBytes& image) {
    return GetSectionTable(image).count;
}

const uint8_t* RvaToPointer(const uint8_t* ntHeaders, const ImageBytes& image, uint32_t rva) {
    if (ntHeaders == nullptr) return nullptr;
    SectionTable table = GetSectionTable(image);
    for (uint32_t i = 0; i < table.count; ++i) {
        SectionRange range = ReadSectionRange(image, table, i);
        if (rva >= range.virtualAddress && rva < range.virtualAddress + range.sizeOfRawData)
            return PlaceAtFileOffset(image, range.pointerToRawData + (rva - range.virtualAddress),
                                     0);
    }
    return nullptr;
}

const uint8_t* GetDirectoryData(const ImageBytes& image, uint16_t index) {
    const uint8_t* ntHeaders = GetNtHeaders(image);
    const uint8_t* optionalHeader = GetOptionalHeader(image);
    if (ntHeaders == nullptr || optionalHeader == nullptr) return nullptr;
    uint32_t virtualAddress = 0;
    uint64_t entry = pe::kOptionalHeaderFixedPart + sizeof(pe::IMAGE_DATA_DIRECTORY) * index;
    if (!ReadU32At(image, optionalHeader, entry, &virtualAddress) || virtualAddress == 0)
        return nullptr;
    return RvaToPointer(ntHeaders, image, virtualAddress);
}

const uint8_t* GetExportDirectory(const ImageBytes& image) {
    return GetDirectoryData(image, pe::kDirectoryExport);
}

const uint8_t* GetImportDescriptors(const ImageBytes& image) {
    return GetDirectoryData(image, pe::kDirectoryImport);
}
