// Builds small PE images byte by byte, so that a test states its case in a
// few lines: headers at known places, sections, data at RVAs, and arbitrary
// bytes anywhere (the file grows to take them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "image/image_bytes.h"

struct PeBuilder {
    std::vector<uint8_t> bytes;
    uint32_t ntOffset = 0;  // e_lfanew
};

// A PE32 image of headers only: "MZ", e_lfanew = ntOffset, "PE\0\0", a file
// header (Machine 0x14C, no sections, SizeOfOptionalHeader 224) and an
// optional header (Magic 0x10B, NumberOfRvaAndSizes 16, all else zero). The
// file ends right after the optional header.
PeBuilder MakePe(uint32_t ntOffset = 0x80);

// Little-endian writes at file offsets; the file grows (with zeros) as needed.
void Put8(PeBuilder& pe, uint64_t offset, uint8_t value);
void Put16(PeBuilder& pe, uint64_t offset, uint16_t value);
void Put32(PeBuilder& pe, uint64_t offset, uint32_t value);
void PutBytes(PeBuilder& pe, uint64_t offset, const void* data, size_t count);
// The text's bytes, then a zero byte unless `terminate` is false.
void PutText(PeBuilder& pe, uint64_t offset, std::string_view text, bool terminate = true);
void Resize(PeBuilder& pe, size_t length);

uint64_t FileHeaderOffset(const PeBuilder& pe);      // NT headers + 4
uint64_t OptionalHeaderOffset(const PeBuilder& pe);  // NT headers + 24
uint64_t SectionTableOffset(const PeBuilder& pe);    // + SizeOfOptionalHeader
uint64_t DirectoryEntryOffset(const PeBuilder& pe, int index);

void SetSizeOfOptionalHeader(PeBuilder& pe, uint16_t size);
void SetNumberOfSections(PeBuilder& pe, uint16_t count);
uint16_t NumberOfSections(const PeBuilder& pe);
void SetDirectory(PeBuilder& pe, int index, uint32_t rva, uint32_t size);

struct SectionSpec {
    std::string name;  // up to 8 bytes; shorter names are padded with zeros
    uint32_t virtualSize = 0;
    uint32_t virtualAddress = 0;
    uint32_t sizeOfRawData = 0;
    uint32_t pointerToRawData = 0;
    uint32_t characteristics = 0;
};

// Writes the next section header after those already counted and raises
// NumberOfSections; returns the header's file offset. The raw data is not
// written: the file grows only to hold the header.
uint64_t AddSection(PeBuilder& pe, const SectionSpec& section);

// A section named ".data" holding RVAs [rva, rva + size) at file offsets
// [fileOffset, fileOffset + size); the file grows to its end.
uint64_t AddDataSection(PeBuilder& pe, uint32_t rva = 0x1000, uint32_t fileOffset = 0x400,
                        uint32_t size = 0x1000);

// The file offset that holds `rva`, by the first section (in table order)
// whose raw data covers it. When none does, reports a fixture fault
// (support/fixture_fault.h) and gives 0.
uint64_t OffsetOfRva(const PeBuilder& pe, uint32_t rva);
void Put16AtRva(PeBuilder& pe, uint32_t rva, uint16_t value);
void Put32AtRva(PeBuilder& pe, uint32_t rva, uint32_t value);
void PutTextAtRva(PeBuilder& pe, uint32_t rva, std::string_view text, bool terminate = true);

inline ImageBytes ImageOf(const PeBuilder& pe) {
    return {pe.bytes.data(), pe.bytes.size()};
}

// Writes the image to a new file in the temporary folder and returns its path.
std::string WriteTempFile(const PeBuilder& pe, const std::string& name);
std::string WriteTempBytes(const std::vector<uint8_t>& bytes, const std::string& name);
