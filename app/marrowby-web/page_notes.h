// The notes on the loaded file that the page shows beside the windows: what
// is unusual, cut or out of place, as marrowby-dump says it. The one place
// the page asks for them.
#pragma once

#include <string>
#include <vector>

#include "image/pe_image.h"

struct PageNote {
    std::string code;     // as marrowby-dump --json names it
    std::string message;  // "note: DETAIL", as on marrowby-dump's standard error
    std::string detail;   // DETAIL alone, as in marrowby-dump --json
};

std::vector<PageNote> NotesOnFile(const PeImage& image);
