#include "page_notes.h"

#include "dump_notes.h"

std::vector<PageNote> NotesOnFile(const PeImage& image) {
    std::vector<PageNote> notes;
    for (const DumpNote& note : FileNotes(image))
        notes.push_back({note.code, NoteMessage(note), note.detail});
    return notes;
}
