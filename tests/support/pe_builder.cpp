/*
 * Keeps a fixture image as one byte vector and changes it in place; header records, numbers and
 * texts all end in PutBytes, which lengthens the vector when a write passes its end. Where a
 * header lies is not stored but worked out on each call, from ntOffset and, for the section table,
 * from the SizeOfOptionalHeader then in the bytes. The order of calls therefore matters: MakePe
 * comes first, AddSection takes its slot from the current section count, and the writers at RVAs
 * need their section in the table already.
 */
#include "support/pe_builder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "image/pe_format.h"
#include "support/fixture_fault.h"

namespace {

using SH = pe::IMAGE_SECTION_HEADER;

}  // namespace

PeBuilder MakePe(uint32_t ntOffset) {
    PeBuilder pe;
    pe.ntOffset = ntOffset;
    // The DOS header takes bytes 0 to 0x3F, so 0x40 is the lowest ntOffset that passes.
    if (ntOffset < sizeof(pe::IMAGE_DOS_HEADER))
        ReportFixtureFault("the NT headers would overlap the DOS header");
    pe::IMAGE_DOS_HEADER dos{};
    dos.e_magic = pe::kDosSignature;
    dos.e_lfanew = ntOffset;
    PutRecord(pe, 0, dos);
    pe::IMAGE_NT_HEADERS32 nt{};
    nt.Signature = pe::kNtSignature;
    nt.FileHeader.Machine = kMachineI386;
    nt.FileHeader.SizeOfOptionalHeader = sizeof(pe::IMAGE_OPTIONAL_HEADER32);
    nt.OptionalHeader.Magic = pe::kPe32Magic;
    nt.OptionalHeader.NumberOfRvaAndSizes = pe::kDirectoryEntryCount;
    PutRecord(pe, ntOffset, nt);
    return pe;
}

// Also shortens: bytes past `length` are dropped, which is how a fixture becomes a cut-off file.
void Resize(PeBuilder& pe, size_t length) {
    pe.bytes.resize(length);
}

void PutBytes(PeBuilder& pe, uint64_t offset, const void* data, size_t count) {
    // A count of 0 still grows the file up to `offset`, so an empty text placed past the end
    // leaves zeros before it.
    if (pe.bytes.size() < offset + count) Resize(pe, offset + count);
    const uint8_t* source = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < count; ++i) pe.bytes[offset + i] = source[i];
}

void Put8(PeBuilder& pe, uint64_t offset, uint8_t value) {
    PutBytes(pe, offset, &value, 1);
}

void Put16(PeBuilder& pe, uint64_t offset, uint16_t value) {
    // Split by shifts, low byte first, so the result does not depend on the host's byte order:
    // 0x014C is stored as 4C 01.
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
    return uint64_t{pe.ntOffset} + offsetof(pe::IMAGE_NT_HEADERS32, FileHeader);
}
uint64_t OptionalHeaderOffset(const PeBuilder& pe) {
    return uint64_t{pe.ntOffset} + offsetof(pe::IMAGE_NT_HEADERS32, OptionalHeader);
}

// Reads the size back from the bytes: 0x80 + 24 + 224 puts the table at 0x178 by default. Changing
// SizeOfOptionalHeader after AddSection moves the place looked at, not the section headers already
// written.
uint64_t SectionTableOffset(const PeBuilder& pe) {
    return OptionalHeaderOffset(pe) +
           GetRecord<pe::IMAGE_FILE_HEADER>(pe, FileHeaderOffset(pe)).SizeOfOptionalHeader;
}

// Does not depend on SizeOfOptionalHeader: when that is set small, an entry may share its bytes
// with the section table.
uint64_t DirectoryEntryOffset(const PeBuilder& pe, int index) {
    return OptionalHeaderOffset(pe) + pe::DataDirectoryEntryOffset(static_cast<size_t>(index));
}

void EditFileHeader(PeBuilder& pe, const std::function<void(pe::IMAGE_FILE_HEADER&)>& edit) {
    EditRecord(pe, FileHeaderOffset(pe), edit);
}

void EditOptionalHeader(PeBuilder& pe,
                        const std::function<void(pe::IMAGE_OPTIONAL_HEADER32&)>& edit) {
    EditRecord(pe, OptionalHeaderOffset(pe), edit);
}

void EditOptionalHeader64(PeBuilder& pe,
                          const std::function<void(pe::IMAGE_OPTIONAL_HEADER64&)>& edit) {
    // With SizeOfOptionalHeader still 224, the last 16 of the 240 bytes are the start of the first
    // section header. They are read and written back unchanged unless `edit` touches the last two
    // directory entries.
    EditRecord(pe, OptionalHeaderOffset(pe), edit);
}

// One field each: the file keeps its length unless the field lies past it.
void SetMagic(PeBuilder& pe, uint16_t magic) {
    Put16(pe, OptionalHeaderOffset(pe) + offsetof(pe::IMAGE_OPTIONAL_HEADER32, Magic), magic);
}

void SetSizeOfOptionalHeader(PeBuilder& pe, uint16_t size) {
    Put16(pe, FileHeaderOffset(pe) + offsetof(pe::IMAGE_FILE_HEADER, SizeOfOptionalHeader), size);
}

void SetNumberOfSections(PeBuilder& pe, uint16_t count) {
    Put16(pe, FileHeaderOffset(pe) + offsetof(pe::IMAGE_FILE_HEADER, NumberOfSections), count);
}

uint16_t NumberOfSections(const PeBuilder& pe) {
    return GetRecord<pe::IMAGE_FILE_HEADER>(pe, FileHeaderOffset(pe)).NumberOfSections;
}

void SetDirectory(PeBuilder& pe, int index, uint32_t rva, uint32_t size) {
    PutRecord(pe, DirectoryEntryOffset(pe, index), pe::IMAGE_DATA_DIRECTORY{rva, size});
}

uint64_t AddSection(PeBuilder& pe, const SectionSpec& section) {
    uint16_t index = NumberOfSections(pe);
    // Each header takes 40 bytes, so by default the second one goes to 0x178 + 40 = 0x1A0.
    uint64_t at = SectionTableOffset(pe) + sizeof(SH) * uint64_t{index};
    SH header{};
    // A name of eight bytes fills the field with no zero after it; a longer one is cut.
    std::memcpy(header.Name, section.name.data(),
                std::min(section.name.size(), sizeof header.Name));
    header.Misc.VirtualSize = section.virtualSize;
    header.VirtualAddress = section.virtualAddress;
    header.SizeOfRawData = section.sizeOfRawData;
    header.PointerToRawData = section.pointerToRawData;
    header.Characteristics = section.characteristics;
    PutRecord(pe, at, header);
    SetNumberOfSections(pe, static_cast<uint16_t>(index + 1));
    return at;
}

uint64_t AddDataSection(PeBuilder& pe, uint32_t rva, uint32_t fileOffset, uint32_t size) {
    // Virtual and raw size are equal, so each RVA of the section has a byte in the file: by
    // default RVA 0x1010 is at offset 0x410. The default data offset leaves room for 16 section
    // headers before it (0x178 + 16 * 40 = 0x3F8).
    uint64_t at = AddSection(pe, {".data", size, rva, size, fileOffset, 0xC0000040});
    if (pe.bytes.size() < uint64_t{fileOffset} + size) Resize(pe, uint64_t{fileOffset} + size);
    return at;
}

uint64_t OffsetOfRva(const PeBuilder& pe, uint32_t rva) {
    uint64_t table = SectionTableOffset(pe);
    for (uint16_t i = 0; i < NumberOfSections(pe); ++i) {
        SH header = GetRecord<SH>(pe, table + sizeof(SH) * uint64_t{i});
        // Widened to 64 bits so that the end cannot wrap: 0xFFFFF000 + 0x2000 would be 0x1000 in
        // 32 bits, and no RVA would match.
        uint64_t va = header.VirtualAddress;
        if (rva >= va && rva < va + header.SizeOfRawData)
            return header.PointerToRawData + (rva - va);
    }
    char text[64];
    std::snprintf(text, sizeof text, "no section holds RVA %X", rva);
    ReportFixtureFault(text);
    // Reached when the reporter returns, as one that only records a test failure does; a write
    // through this offset then lands on the DOS header.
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
    // Mode "wb" replaces a file of the same name, so fixtures needed at the same time must have
    // different names.
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    if (file == nullptr) {
        ReportFixtureFault("cannot write " + path.string());
        return path.string();
    }
    // An empty image still leaves a file of length 0, since opening it has created it.
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return path.string();
}

std::string WriteTempFile(const PeBuilder& pe, const std::string& name) {
    return WriteTempBytes(pe.bytes, name);
}
