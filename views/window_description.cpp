/*
 * Reads one number at its field's offset, as 16 bits when the field says so and as 32 otherwise,
 * and formats it with the field's digit count.
 */
#include "views/window_description.h"

#include "views/hex_text.h"

std::u16string NumberFieldText(const ImageBytes& image, const uint8_t* structure,
                               const WindowField& field) {
    uint32_t value = 0;
    if (field.value.bits == 16) {
        uint16_t narrow = 0;
        if (!ReadU16At(image, structure, field.value.offset, &narrow)) return std::u16string();
        value = narrow;
    } else if (!ReadU32At(image, structure, field.value.offset, &value)) {
        return std::u16string();
    }
    return HexText(value, field.value.digits);
}
