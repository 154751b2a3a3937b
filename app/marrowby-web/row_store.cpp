#include "row_store.h"

#include <algorithm>

#include "views/hex_text.h"

namespace {

// Most texts are ASCII (hex numbers, most names): their units are their
// bytes, written in place. Utf8Of gives every unit sequence as many units
// again when decoded (a lone surrogate becomes U+FFFD), so the units counted
// here are those the page decodes.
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
    return store.text.size() + (store.rowEnds.size() + store.cellUnits.size()) * sizeof(uint32_t);
}

}  // namespace

void AppendRow(RowStore& store, const TextRow& row) {
    // A row takes at most a few hundred bytes (names are cut to their fields),
    // so a full store stays well below what 32-bit ends can mark.
    if (BytesHeld(store) >= kRowStoreBytes) {
        ++store.rowsLeftOut;
        return;
    }
    for (size_t i = 0; i < store.columnCount; ++i) {
        static const std::u16string kEmpty;
        const std::u16string& text = i < row.count ? row.texts[i] : kEmpty;
        AppendUtf8(store.text, text);
        store.cellUnits.push_back(static_cast<uint32_t>(text.size()));
    }
    store.rowEnds.push_back(static_cast<uint32_t>(store.text.size()));
}

size_t RowCount(const RowStore& store) {
    return store.rowEnds.size();
}

RowRange RowsOf(const RowStore& store, size_t first, size_t count) {
    size_t rows = RowCount(store);
    if (first >= rows) return {};
    size_t end = first + std::min(count, rows - first);
    size_t begin = first == 0 ? 0 : store.rowEnds[first - 1];
    return {store.text.data() + begin, store.rowEnds[end - 1] - begin,
            store.cellUnits.data() + first * store.columnCount, (end - first) * store.columnCount};
}
