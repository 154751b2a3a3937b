// One image through every row builder the windows use, as the windows and
// marrowby-dump call them, so that the hostile-file tests, the sweeps over
// real and fixture files and the fuzz target all reach the same code.
#pragma once

#include <cstddef>

#include "image/image_bytes.h"
#include "views/import_rows.h"

// What the builders made of the image, in counts. The windows and the dump
// show nothing for an image that is not PE; then every count is 0.
struct RowCounts {
    bool peImage = false;
    bool fileHeader = false;
    bool optionalHeader = false;
    size_t sections = 0;
    bool exportTable = false;
    size_t exportRows = 0;
    bool importTable = false;
    size_t modules = 0;
    size_t thunkRows = 0;  // of every module together, up to the limit
    bool thunksTruncated = false;
    size_t textUnits = 0;  // UTF-16 units in all the texts built
};

// Every module's thunk rows are built in turn until `thunkRowLimit` rows have
// been built in all (ForEachThunkList).
RowCounts RunEveryRowBuilder(const ImageBytes& image, size_t thunkRowLimit = kThunkRowLimit);
