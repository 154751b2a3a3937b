#include "views/ansi_text.h"

namespace {

void FitInPlace(std::u16string& text, size_t fieldUnits) {
    if (text.size() <= fieldUnits - 1) return;
    size_t keep = fieldUnits - 2;
    if (keep > 0 && text[keep - 1] >= 0xD800 && text[keep - 1] < 0xDC00) --keep;
    text.resize(keep);
    text += u'\u2026';
}

bool AllAscii(const ByteString& name) {
    for (size_t i = 0; i < name.count; ++i)
        if (name.bytes[i] >= 0x80) return false;
    return true;
}

}  // namespace

std::u16string FitNameToField(std::u16string text, size_t fieldUnits) {
    FitInPlace(text, fieldUnits);
    return text;
}

std::u16string NameText(const ImageBytes& image, const uint8_t* at, size_t fieldUnits) {
    std::u16string text;
    AssignNameText(text, image, at, fieldUnits);
    return text;
}

void AssignNameText(std::u16string& text, const ImageBytes& image, const uint8_t* at,
                    size_t fieldUnits) {
    ByteString name;
    if (!ReadByteString(image, at, NameScanLimit(fieldUnits), &name)) {
        text = kNoNameText;
        return;
    }
    // Every ANSI code page agrees with ASCII below 0x80 (AnsiToUtf16 gives
    // the same units), and most names are ASCII: they are copied in place.
    if (AllAscii(name)) {
        text.assign(name.bytes, name.bytes + name.count);
        FitInPlace(text, fieldUnits);
        return;
    }
    text = AnsiToUtf16(name.bytes, name.count);
    FitInPlace(text, fieldUnits);
}
