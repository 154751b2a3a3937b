// Runs one image through every row builder the windows use, so that sweeps
// over real files and fuzzing reach all of them. Returns a count of the texts
// built, which keeps the work from being optimised away.
#pragma once

#include <cstddef>

#include "image/image_bytes.h"

size_t RunEveryRowBuilder(const ImageBytes& image);
