// One file's dump, held back until the file has been read to the end and
// found unchanged: then it is handed to the real output, else thrown away, so
// that nothing made from a file that changed meanwhile is ever written.
//
// A small memory holds a dump of a few kilobytes, as nearly every file's dump
// is; longer ones go on to a temporary file that has no name (it goes away
// with the process). A dump is handed on in one write where the output keeps
// writes whole (ByteTarget::keepsWritesWhole), so that it reaches an output
// file shared with other processes whole: the temporary file is mapped and
// written with what memory holds. To any other output (a pipe, a terminal,
// /dev/null) the temporary file is read back and written in pieces of a
// bounded size, so that memory stays bounded whatever the dump's size. Only
// POSIX needs it: on Windows the file cannot change while it is mapped.
#pragma once

#include <cstddef>
#include <memory>

#include "byte_target.h"

struct DumpSpool {
    size_t memoryLimit = 0;          // bytes held in memory before they go to the file
    std::unique_ptr<char[]> memory;  // taken at the first write
    size_t held = 0;                 // bytes in memory
    size_t spilled = 0;              // bytes in the temporary file, which come first
    int file = -1;                   // the temporary file, once it is needed
    int error = 0;                   // the errno that stopped the spool from keeping everything
    std::unique_ptr<char[]> piece;   // the temporary file read back, for an output in pieces
};

DumpSpool MakeDumpSpool(size_t memoryLimit);
// Closes the temporary file.
void CloseDumpSpool(DumpSpool& spool);

// A target that appends to the spool. It fails once the spool cannot keep
// what it is given.
ByteTarget SpoolTarget(DumpSpool& spool);

// Writes everything the spool holds to `out`, in order, and empties it: in
// one write where `out` keeps writes whole, else in bounded pieces.
// Returns 0, or the error (errno) that kept the spool from holding all of it
// (nothing is written then) or from reading its temporary file back.
int CommitSpool(DumpSpool& spool, ByteTarget& out);

// Empties the spool without writing anything; it can be used again.
void DiscardSpool(DumpSpool& spool);
