// What marrowby-dump says about a damaged or unusual file beside its dump:
// the findings that reading it gave (image/findings.h), printed. The windows
// show such a file as they always have; the notes go to standard error
// ("marrowby-dump: FILE: note: DETAIL") and, in JSON, to a "notes" member.
// Nothing here reads the file.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "image/findings.h"
#include "image/pe_image.h"
#include "messages.h"

// A note is a finding: its code and the numbers its words are made from.
using DumpNote = Finding;

// The notes on `image`: the findings of its value, then those of the dump's
// walks over its rows (`walked`: the import descriptors cut by the end of
// the file, the thunk-row limit), in the order of the windows. Each code
// comes at most once.
std::vector<DumpNote> FileNotes(const PeImage& image, const Findings& walked);

// The note's code, which never changes, for scripts: "section_table_cut".
std::string NoteCode(const DumpNote& note);

// The note's detail, a sentence in English for people, made from its
// numbers; the one place the words of every note are written.
std::string NoteDetail(const DumpNote& note);

// The same sentence in `language`: for standard error, where a Chinese user
// reads Chinese; the JSON keeps the English one whatever the language.
std::string NoteDetail(const DumpNote& note, Language language);

// The line on standard error without "marrowby-dump: FILE: ": "note: DETAIL",
// or, for the thunk-row limit, "warning: DETAIL", as it has always been; in
// Chinese "提示：DETAIL" and "警告：DETAIL".
std::string NoteMessage(const DumpNote& note, Language language = Language::kEnglish);
