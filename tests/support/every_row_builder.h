// Runs one image through every row builder the windows use, so that sweeps
// over real files and fuzzing reach all of them. Returns a count of the texts
// built, which keeps the work from being optimised away.
#pragma once

#include <cstddef>

#include "image/image_bytes.h"

// Bounds the thunk rows of one run: a hostile file can declare arrays adding
// up to billions of rows, far more than any window builds at once.
constexpr size_t kThunkRowLimit = 1 << 20;

size_t RunEveryRowBuilder(const ImageBytes& image, size_t thunkRowLimit = kThunkRowLimit);
