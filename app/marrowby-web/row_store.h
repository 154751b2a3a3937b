// The rows of one list, walked once and kept as UTF-8 texts one after
// another, so that the page can draw any range of rows (the few it shows)
// without walking the list again. A list of a million rows takes some tens
// of megabytes; a store stops taking rows at kRowStoreBytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "views/window_description.h"

// What one store may hold, texts and their ends together: a hostile file can
// describe more rows than the page's memory holds, and a failed allocation
// would end the module.
constexpr size_t kRowStoreBytes = size_t{512} << 20;

struct RowStore {
    size_t columnCount = 0;
    std::string text;                // every cell's text, one after another
    std::vector<uint32_t> cellEnds;  // where each cell ends in `text`, row after row
    size_t rowsLeftOut = 0;          // rows that came when the store was full
};

// Appends `row`'s texts (columnCount of them; missing ones are empty), or
// counts it left out when the store is full.
void AppendRow(RowStore& store, const TextRow& row);

size_t RowCount(const RowStore& store);

// The text of a cell of a row the store holds.
std::string_view CellText(const RowStore& store, size_t row, size_t column);
