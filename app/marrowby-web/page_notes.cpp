#include "page_notes.h"

#include "dump_notes.h"
#include "views/import_rows.h"

std::vector<PageNote> NotesOnFile(const PeImage& image) {
    // The descriptors cut by the end of the file are found by walking the
    // module rows, as the dump's walk finds them; the page shows one module's
    // thunks at a time, so no thunk-row limit applies.
    Findings walked;
    ForEachImportModuleRow(
        image, [](const ImportModuleRow&) {}, &walked);
    std::vector<PageNote> notes;
    for (const DumpNote& note : FileNotes(image, walked))
        notes.push_back({NoteCode(note), NoteMessage(note), NoteDetail(note)});
    return notes;
}
