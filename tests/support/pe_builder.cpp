#include "support/pe_builder.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "image/pe_format.h"
#include "support/fixture_fault.h"

namespace {

uint64_t ReadBuilt16(const PeBuilder& pe, uint64_t offset) {
    return pe.bytes.at(offset) | (pe.bytes.at(offset + 1) << 8);
}

uint64_t ReadBuilt32(const PeBuilder& pe, uint64_t offset) {
    return ReadBuilt16(pe, offset) | (ReadBuilt16(pe, offset + 2) << 16);
}

}  // namespace

PeBuilder MakePe(uint32_t ntOffset) {
    PeBuilder pe;
    pe.ntOffset = ntOffset;
    Put16(pe, 0, pe::kDosSignature);
    Put32(pe, offsetof(pe::IMAGE_DOS_HEADER, e_lfanew), ntOffset);
    Put32(pe, ntOffset, pe::kNtSignature);
    Put16(pe, FileHeaderOffset(pe) + offsetof(pe::IMAGE_FILE_HEADER, Machine), 0x14C);
    Put16(pe, FileHeaderOffset(pe) + offsetof(pe::IMAGE_FILE_HEADER, SizeOfOptionalHeader),
          sizeof(pe::IMAGE_OPTIONAL_HEADER32));
    Put16(pe, OptionalHeaderOffset(pe), 0x10B);
    Put32(pe, OptionalHeaderOffset(pe) + offsetof(pe::IMAGE_OPTIONAL_HEADER32, NumberOfRvaAndSizes),
          16);
    Resize(pe, OptionalHeaderOffset(pe) + sizeof(pe::IMAGE_OPTIONAL_HEADER32));
    return pe;
}

void Resize(PeBuilder& pe, size_t length) {
    pe.bytes.resize(length);
}

void PutBytes(PeBuilder& pe, uint64_t offset, const void* data, size_t count) {
    if (pe.bytes.size() < offset + count) Resize(pe, offset + count);
    const uint8_t* source = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < count; ++i) pe.bytes[offset + i] = source[i];
}

void Put8(PeBuilder& pe, uint64_t offset, uint8_t value) {
    PutBytes(pe, offset, &value, 1);
}

void Put16(PeBuilder& pe, uint64_t offset, uint16_t value) {
    uint8_t le[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    PutBytes(pe, offset, le, 2);
}

void Put32(PeBuilder& pe, uint64_t offset, uint32_t value) {
    uint8_t le[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                     static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    PutBytes(pe, offset, le, 4);
}

void PutText(PeBuilder& pe, uint64_t offset, std::string_view text, bool terminate) {
    PutBytes(pe, offset, text.data(), text.size());
    if (terminate) Put8(pe, offset + text.size(), 0);
}

uint64_t FileHeaderOffset(const PeBuilder& pe) {
    return uint64_t{pe.ntOffset} + 4;
}
uint64_t OptionalHeaderOffset(const PeBuilder& pe) {
    return uint64_t{pe.ntOffset} + 24;
}

uint64_t SectionTableOffset(const PeBuilder& pe) {
    return OptionalHeaderOffset(pe) +
           ReadBuilt16(
               pe, FileHeaderOffset(pe) + offsetof(pe::IMAGE_FILE_HEADER, SizeOfOptionalHeader));
}

uint64_t DirectoryEntryOffset(const PeBuilder& pe, int index) {
    return OptionalHeaderOffset(pe) + offsetof(pe::IMAGE_OPTIONAL_HEADER32, DataDirectory) +
           8 * uint64_t(index);
}

void SetSizeOfOptionalHeader(PeBuilder& pe, uint16_t size) {
    Put16(pe, FileHeaderOffset(pe) + offsetof(pe::IMAGE_FILE_HEADER, SizeOfOptionalHeader), size);
}

void SetNumberOfSections(PeBuilder& pe, uint16_t count) {
    Put16(pe, FileHeaderOffset(pe) + offsetof(pe::IMAGE_FILE_HEADER, NumberOfSections), count);
}

uint16_t NumberOfSections(const PeBuilder& pe) {
    return static_cast<uint16_t>(
        ReadBuilt16(pe, FileHeaderOffset(pe) + offsetof(pe::IMAGE_FILE_HEADER, NumberOfSections)));
}

void SetDirectory(PeBuilder& pe, int index, uint32_t rva, uint32_t size) {
    Put32(pe, DirectoryEntryOffset(pe, index), rva);
    Put32(pe, DirectoryEntryOffset(pe, index) + 4, size);
}

uint64_t AddSection(PeBuilder& pe, const SectionSpec& section) {
    uint16_t index = NumberOfSections(pe);
    uint64_t at = SectionTableOffset(pe) + 40 * uint64_t(index);
    uint8_t name[8] = {};
    std::memcpy(name, section.name.data(), section.name.size() < 8 ? section.name.size() : 8);
    PutBytes(pe, at, name, 8);
    using SH = pe::IMAGE_SECTION_HEADER;
    Put32(pe, at + offsetof(SH, Misc), section.virtualSize);
    Put32(pe, at + offsetof(SH, VirtualAddress), section.virtualAddress);
    Put32(pe, at + offsetof(SH, SizeOfRawData), section.sizeOfRawData);
    Put32(pe, at + offsetof(SH, PointerToRawData), section.pointerToRawData);
    Put32(pe, at + offsetof(SH, PointerToRelocations), 0);
    Put32(pe, at + offsetof(SH, PointerToLinenumbers), 0);
    Put32(pe, at + offsetof(SH, NumberOfRelocations), 0);
    Put32(pe, at + offsetof(SH, Characteristics), section.characteristics);
    SetNumberOfSections(pe, static_cast<uint16_t>(index + 1));
    return at;
}

uint64_t AddDataSection(PeBuilder& pe, uint32_t rva, uint32_t fileOffset, uint32_t size) {
    uint64_t at = AddSection(pe, {".data", size, rva, size, fileOffset, 0xC0000040});
    if (pe.bytes.size() < uint64_t{fileOffset} + size) Resize(pe, uint64_t{fileOffset} + size);
    return at;
}

uint64_t OffsetOfRva(const PeBuilder& pe, uint32_t rva) {
    uint64_t table = SectionTableOffset(pe);
    for (uint16_t i = 0; i < NumberOfSections(pe); ++i) {
        uint64_t at = table + 40 * uint64_t(i);
        uint64_t va = ReadBuilt32(pe, at + 12);
        uint64_t raw = ReadBuilt32(pe, at + 16);
        if (rva >= va && rva < va + raw) return ReadBuilt32(pe, at + 20) + (rva - va);
    }
    char text[64];
    std::snprintf(text, sizeof text, "no section holds RVA %X", rva);
    ReportFixtureFault(text);
    return 0;
}

void Put16AtRva(PeBuilder& pe, uint32_t rva, uint16_t value) {
    Put16(pe, OffsetOfRva(pe, rva), value);
}
void Put32AtRva(PeBuilder& pe, uint32_t rva, uint32_t value) {
    Put32(pe, OffsetOfRva(pe, rva), value);
}

void PutTextAtRva(PeBuilder& pe, uint32_t rva, std::string_view text, bool terminate) {
    PutText(pe, OffsetOfRva(pe, rva), text, terminate);
}

std::string WriteTempBytes(const std::vector<uint8_t>& bytes, const std::string& name) {
    std::filesystem::path path = std::filesystem::temp_directory_path() / name;
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    if (file == nullptr) {
        ReportFixtureFault("cannot write " + path.string());
        return path.string();
    }
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return path.string();
}

std::string WriteTempFile(const PeBuilder& pe, const std::string& name) {
    return WriteTempBytes(pe.bytes, name);
}
