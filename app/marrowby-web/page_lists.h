// The lists the page draws, each walked into a RowStore the first time the
// page asks for it and kept until the next file: a described list, or the
// list of one row of the list before it (the import window's thunks of the
// selected module; one such row at a time, as the window keeps them).
#pragma once

#include <cstddef>

#include "row_store.h"
#include "views/window_description.h"

// The rows of part `partIndex` of `block` for the loaded file: a list's rows,
// or for sub-lists those of row `ownerRow` of the list before it. Null
// without a loaded file, for a part of fields, and for an owner row that the
// list before does not hold (the window lists nothing for such a row either).
const RowStore* ListOfPart(const WindowBlock& block, size_t partIndex, size_t ownerRow);

// Forgets every list: the file they were made from is gone.
void ForgetLists();
