// The eighteen header texts of the main window: seven from the COFF file
// header, eleven from the optional header (always read in the PE32 layout).
#pragma once

#include <array>
#include <string>

#include "image/image_bytes.h"

struct HeaderText {
    int controlId;          // the edit control that shows it
    const char* fieldName;  // the PE/COFF field, as the command-line dump names it
    std::u16string text;
};

constexpr size_t kFileHeaderTextCount = 7;
constexpr size_t kOptionalHeaderTextCount = 11;

struct HeaderSummary {
    bool hasFileHeader = false;      // false: GetFileHeader gave null, no texts
    bool hasOptionalHeader = false;  // false: GetOptionalHeader gave null, no texts
    std::array<HeaderText, kFileHeaderTextCount> fileHeader;          // in writing order
    std::array<HeaderText, kOptionalHeaderTextCount> optionalHeader;  // in writing order
};

HeaderSummary BuildHeaderSummary(const ImageBytes& image);
