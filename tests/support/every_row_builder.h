// One image through every row builder the windows use, as the windows and
// marrowby-dump call them, so that the hostile-file tests, the sweeps over
// real and fixture files and the fuzz target all reach the same code. The
// walk goes over the windows' descriptions (views/window_list.h): a new
// window is walked as soon as it is described.
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "image/image_bytes.h"
#include "views/import_rows.h"

// What the builders made of the image, by the names marrowby-dump's JSON
// gives the windows' blocks and parts. The windows and the dump show nothing
// for an image that is not PE; then nothing is counted.
struct RowCounts {
    bool peImage = false;
    // Each block by its member ("file_header", "exports", ...): whether its
    // structure is there to be shown.
    std::map<std::string, bool> shown;
    // Each list by its block's member, and its own name after a dot when it
    // has one ("sections", "exports.functions", "imports.thunks"): its rows;
    // for the lists of each row of another list, their rows together, up to
    // the limit.
    std::map<std::string, size_t> rows;
    bool subListsTruncated = false;
    size_t textUnits = 0;  // UTF-16 units in all the texts built
};

// The lists that belong to rows of another list (every module's thunks) stop
// after `subListRowLimit` rows in all.
RowCounts RunEveryRowBuilder(const ImageBytes& image, size_t subListRowLimit = kThunkRowLimit);
