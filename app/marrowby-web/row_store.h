// The rows of one list, walked once and kept as UTF-8 text one row after
// another, so that the page can draw any range of rows (the few it shows)
// without walking the list again. Beside the text, where each row ends in it
// and how many UTF-16 units each cell takes: the page decodes a range of rows
// at once and cuts it into cells by those counts. A list of a million rows
// takes some tens of megabytes; a store stops taking rows at kRowStoreBytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "views/window_description.h"

// What one store may hold, texts and counts together: a hostile file can
// describe more rows than the page's memory holds, and a failed allocation
// would end the module.
constexpr size_t kRowStoreBytes = size_t{512} << 20;

struct RowStore {
    size_t columnCount = 0;
    std::string text;                 // every cell's text, one after another
    std::vector<uint32_t> rowEnds;    // where each row ends in `text`
    std::vector<uint32_t> cellUnits;  // each cell's length in UTF-16 units, row after row
    size_t rowsLeftOut = 0;           // rows that came when the store was full
};

// Appends `row`'s texts (columnCount of them; missing ones are empty), or
// counts it left out when the store is full.
void AppendRow(RowStore& store, const TextRow& row);

size_t RowCount(const RowStore& store);

// Rows `first` to `first + count - 1` of those the store holds: their text,
// and the units of their cells.
struct RowRange {
    const char* text = nullptr;
    size_t textBytes = 0;
    const uint32_t* cellUnits = nullptr;
    size_t cellCount = 0;
};
RowRange RowsOf(const RowStore& store, size_t first, size_t count);
