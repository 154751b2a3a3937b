// What marrowby-dump writes: the rows of every window, as UTF-8 text (one
// block per window, tab-separated) or as one JSON object whose values are the
// texts the windows show.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "byte_target.h"
#include "dump_notes.h"
#include "image/pe_image.h"
#include "views/import_rows.h"

struct DumpResult {
    bool thunksTruncated = false;  // some module's thunk rows were left out
    std::vector<DumpNote> notes;   // FileNotes: the image's findings, then the walks'
};

// Every window of a PE image (IsPeImage gave 1), made once for the file. At most `thunkRowLimit`
// thunk rows are written in all. A JSON dump given `fileName` (UTF-8) starts
// with a "file" member that names the file, for dumps of several files, and
// ends with a "notes" member when there are notes; the text form leaves them
// to standard error.
DumpResult WriteTextDump(const PeImage& image, size_t thunkRowLimit, ByteTarget& out);
DumpResult WriteJsonDump(const PeImage& image, size_t thunkRowLimit, ByteTarget& out,
                         const std::string* fileName = nullptr);

// The import window with module row `row` selected: that row and its whole
// thunk list. `module` is row `row` of BuildImportModuleRows(image), and
// `walked` what that walk over the module rows found.
DumpResult WriteTextModule(const PeImage& image, uint32_t row, const ImportModuleRow& module,
                           const Findings& walked, ByteTarget& out);
DumpResult WriteJsonModule(const PeImage& image, const ImportModuleRow& module,
                           const Findings& walked, ByteTarget& out,
                           const std::string* fileName = nullptr);

// The same to a stream.
DumpResult WriteTextDump(const PeImage& image, size_t thunkRowLimit, std::ostream& out);
DumpResult WriteJsonDump(const PeImage& image, size_t thunkRowLimit, std::ostream& out,
                         const std::string* fileName = nullptr);

// The line that says the thunk rows were cut (the text form's last line, and
// the warning on standard error): the detail of the thunk-row limit's note.
std::string ThunkLimitNote(size_t limit);
