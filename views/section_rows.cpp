#include "views/section_rows.h"

#include <cstddef>
#include <iterator>
#include <utility>

#include "image/pe_format.h"
#include "views/ansi_text.h"
#include "res/resource.h"
#include "views/hex_text.h"

namespace {

using SH = pe::IMAGE_SECTION_HEADER;

constexpr size_t kNameBytes = sizeof(SH::Name);

// Offsets of the numbers shown in columns 1 to 5.
constexpr size_t kNumberOffsets[kSectionColumnCount - 1] = {
    offsetof(SH, VirtualAddress),   offsetof(SH, Misc),
    offsetof(SH, PointerToRawData), offsetof(SH, SizeOfRawData),
    offsetof(SH, Characteristics),
};

// The eight Name bytes up to the first zero; a name of eight non-zero bytes
// has no terminator, and the Misc field after it is not part of it.
std::u16string SectionNameText(const ImageBytes& image, const uint8_t* header) {
    ByteString name;
    if (!ReadByteString(image, header, kNameBytes, &name)) return std::u16string();
    return FitNameToField(AnsiToUtf16(name.bytes, name.count), kSectionNameField);
}

}  // namespace

void ForEachSectionRow(const PeImage& image, const std::function<void(SectionRow&)>& each) {
    SectionRow row;
    for (uint32_t i = 0; i < image.sections.count; ++i) {
        // The table holds only headers that lie wholly in the file, so every
        // read below succeeds.
        const uint8_t* header = GetSectionHeader(image.bytes, image.sections, i);
        row.texts[0] = SectionNameText(image.bytes, header);
        for (size_t column = 1; column < kSectionColumnCount; ++column) {
            uint32_t value = 0;
            ReadU32At(image.bytes, header, kNumberOffsets[column - 1], &value);
            AssignHexText(row.texts[column], value, 8);
        }
        each(row);
    }
}

namespace {

void SectionTexts(const PeImage& image, const TextRowVisitor& each) {
    ForEachSectionRow(image, [&each](SectionRow& row) {
        each({row.texts.data(), row.texts.size()});
    });
}

const WindowPart kSectionParts[] = {
    {.shape = PartShape::kList,
     .columns = kSectionColumns.data(),
     .columnCount = kSectionColumns.size(),
     .rows = SectionTexts,
     .controlId = IDC_SECTION_LIST},
};

const WindowBlock kSectionBlocks[] = {
    {.title = kSectionWindowTitle,
     .jsonMember = "sections",
     .parts = kSectionParts,
     .partCount = std::size(kSectionParts)},
};

}  // namespace

const WindowDescription kSectionWindowDescription = {
    .templateId = IDD_SECTIONS,
    .title = kSectionWindowTitle,
    .openerTemplateId = IDD_MAIN,
    .openerButton = IDC_SHOW_SECTIONS,
    .blocks = kSectionBlocks,
    .blockCount = std::size(kSectionBlocks),
};
