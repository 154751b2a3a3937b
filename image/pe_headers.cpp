#include "image/pe_headers.h"

#include <cstddef>

#include "image/pe_format.h"

namespace {

constexpr uint64_t kFileHeaderOffset = offsetof(pe::IMAGE_NT_HEADERS32, FileHeader);
constexpr uint64_t kOptionalHeaderOffset = offsetof(pe::IMAGE_NT_HEADERS32, OptionalHeader);

// e_lfanew, when the file starts with "MZ" and its whole DOS header lies in
// it; the header ends with e_lfanew, so a file too short for the header is
// too short for e_lfanew.
bool ReadNtHeadersOffset(const ImageBytes& image, uint32_t* lfanew) {
    pe::IMAGE_DOS_HEADER dos;
    if (!ReadRecord(image, image.pBase, 0, &dos) || dos.e_magic != pe::kDosSignature) return false;
    *lfanew = dos.e_lfanew;
    return true;
}

}  // namespace

int IsPeImage(const ImageBytes& image) {
    uint32_t lfanew = 0;
    uint32_t signature = 0;
    if (!ReadNtHeadersOffset(image, &lfanew)) return 0;
    if (!ReadRecord(image, image.pBase, lfanew, &signature)) return 0;
    return signature == pe::kNtSignature ? 1 : 0;
}

const uint8_t* GetNtHeaders(const ImageBytes& image) {
    if (!IsPeImage(image)) return nullptr;
    uint32_t lfanew = 0;
    ReadNtHeadersOffset(image, &lfanew);
    return image.pBase + lfanew;
}

const uint8_t* GetFileHeader(const ImageBytes& image) {
    return PlaceAt(image, GetNtHeaders(image), kFileHeaderOffset, sizeof(pe::IMAGE_FILE_HEADER));
}

const uint8_t* GetOptionalHeader(const ImageBytes& image) {
    return PlaceAt(image, GetNtHeaders(image), kOptionalHeaderOffset, pe::kOptionalHeaderFixedPart);
}

const uint8_t* GetFirstSection(const ImageBytes& image, const uint8_t* fileHeader) {
    pe::IMAGE_FILE_HEADER header;
    if (!ReadRecord(image, fileHeader, 0, &header)) return nullptr;
    // The optional header follows the file header directly.
    return PlaceAt(image, fileHeader, sizeof header + uint64_t{header.SizeOfOptionalHeader}, 0);
}

bool ReadDirectoryEntryRva(const ImageBytes& image, const uint8_t* optionalHeader, uint16_t index,
                           uint32_t* rva) {
    return ReadU32At(image, optionalHeader, pe::DataDirectoryEntryOffset(index), rva) && *rva != 0;
}
