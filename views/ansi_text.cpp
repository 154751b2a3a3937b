#include "views/ansi_text.h"

namespace {

// How many bytes of a name need reading to show it in a field of fieldUnits:
// a character takes at most 4 bytes, so this many bytes always give more
// units than the field holds, and reading further cannot change the text.
constexpr size_t NameScanLimit(size_t fieldUnits) {
    return 4 * fieldUnits + 8;
}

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

struct CodePageName {
    uint32_t codePage;
    const char* charset;  // as glibc's iconv names it
};

// In number order. The OEM code pages are here too: a program built on
// MS-DOS tools may carry its names in one of them.
constexpr CodePageName kCodePages[] = {
    {437, "CP437"},        {850, "CP850"},        {852, "CP852"},         {855, "CP855"},
    {857, "CP857"},        {858, "CP858"},        {860, "CP860"},         {861, "CP861"},
    {862, "CP862"},        {863, "CP863"},        {864, "CP864"},         {865, "CP865"},
    {866, "CP866"},        {869, "CP869"},        {874, "CP874"},         {932, "CP932"},
    {936, "CP936"},        {949, "CP949"},        {950, "CP950"},         {1250, "CP1250"},
    {1251, "CP1251"},      {1252, "CP1252"},      {1253, "CP1253"},       {1254, "CP1254"},
    {1255, "CP1255"},      {1256, "CP1256"},      {1257, "CP1257"},       {1258, "CP1258"},
    {1361, "JOHAB"},       {10000, "MACINTOSH"},  {20127, "ASCII"},       {20866, "KOI8-R"},
    {21866, "KOI8-U"},     {28591, "ISO-8859-1"}, {28592, "ISO-8859-2"},  {28593, "ISO-8859-3"},
    {28594, "ISO-8859-4"}, {28595, "ISO-8859-5"}, {28596, "ISO-8859-6"},  {28597, "ISO-8859-7"},
    {28598, "ISO-8859-8"}, {28599, "ISO-8859-9"}, {28603, "ISO-8859-13"}, {28605, "ISO-8859-15"},
    {54936, "GB18030"},    {65001, "UTF-8"},
};

}  // namespace

const char* CodePageCharset(uint32_t codePage) {
    for (const CodePageName& known : kCodePages)
        if (known.codePage == codePage) return known.charset;
    return nullptr;
}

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
