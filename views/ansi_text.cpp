#include "views/ansi_text.h"

std::u16string FitNameToField(std::u16string text, size_t fieldUnits) {
    if (text.size() <= fieldUnits - 1) return text;
    size_t keep = fieldUnits - 2;
    if (keep > 0 && text[keep - 1] >= 0xD800 && text[keep - 1] < 0xDC00) --keep;
    text.resize(keep);
    text += u'\u2026';
    return text;
}

std::u16string NameText(const ImageBytes& image, const uint8_t* at, size_t fieldUnits) {
    ByteString name;
    if (!ReadByteString(image, at, NameScanLimit(fieldUnits), &name)) return kNoNameText;
    return FitNameToField(AnsiToUtf16(name.bytes, name.count), fieldUnits);
}
