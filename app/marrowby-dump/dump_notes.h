// What marrowby-dump says about a damaged or unusual file beside its dump:
// what is cut by the end of the file or points outside it. The windows show
// such a file as they always have; the notes go to standard error
// ("marrowby-dump: FILE: note: DETAIL") and, in JSON, to a "notes" member.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "image/pe_image.h"

// One note: a code that never changes, for scripts, and a short sentence
// for people.
struct DumpNote {
    std::string code;
    std::string detail;
};

// The notes on `image`, in the order of the windows: PE32+, the section
// table, the sections' raw data, the export table, the import table. Each
// code comes at most once. The thunk-row limit's note comes from the dump.
std::vector<DumpNote> FileNotes(const PeImage& image);

// The note that thunk rows were left out after `limit` rows.
DumpNote ThunksTruncatedNote(size_t limit);

// The line on standard error without "marrowby-dump: FILE: ": "note: DETAIL",
// or, for the thunk-row limit, "warning: DETAIL", as it has always been.
std::string NoteMessage(const DumpNote& note);
