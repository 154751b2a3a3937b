#include "row_store.h"

#include "views/hex_text.h"

namespace {

// Most texts are ASCII (hex numbers, most names): their units are their
// bytes, written in place.
void AppendUtf8(std::string& to, const std::u16string& text) {
    size_t start = to.size();
    to.resize(start + text.size());
    char* at = to.data() + start;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] >= 0x80) {
            to.resize(start + i);
            to += Utf8Of(text.substr(i));
            return;
        }
        at[i] = static_cast<char>(text[i]);
    }
}

size_t BytesHeld(const RowStore& store) {
    return store.text.size() + store.cellEnds.size() * sizeof(uint32_t);
}

}  // namespace

void AppendRow(RowStore& store, const TextRow& row) {
    // A row takes at most a few hundred bytes (names are cut to their fields),
    // so the store stays well below what 32-bit ends can mark.
    if (BytesHeld(store) >= kRowStoreBytes) {
        ++store.rowsLeftOut;
        return;
    }
    for (size_t i = 0; i < store.columnCount; ++i) {
        if (i < row.count) AppendUtf8(store.text, row.texts[i]);
        store.cellEnds.push_back(static_cast<uint32_t>(store.text.size()));
    }
}

size_t RowCount(const RowStore& store) {
    return store.columnCount == 0 ? 0 : store.cellEnds.size() / store.columnCount;
}

std::string_view CellText(const RowStore& store, size_t row, size_t column) {
    size_t cell = row * store.columnCount + column;
    size_t begin = cell == 0 ? 0 : store.cellEnds[cell - 1];
    return std::string_view(store.text).substr(begin, store.cellEnds[cell] - begin);
}
