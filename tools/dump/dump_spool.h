// One file's dump, held back until the file has been read to the end and
// found unchanged: then it is handed to the real output, else thrown away, so
// that nothing made from a file that changed meanwhile is ever written.
//
// The first few megabytes are kept in memory, which covers nearly every
// file's dump; what goes beyond them is written on to a temporary file that
// has no name (it goes away with the process) and is read back when the dump
// is handed on. Memory stays bounded whatever the dump's size. Only POSIX
// needs it: on Windows the file cannot change while it is mapped.
#pragma once

#include <cstddef>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

class DumpSpool : public std::streambuf {
  public:
    // `memoryBytes`: how much is held in memory before the rest spills over.
    // The memory is taken as the dumps need it.
    explicit DumpSpool(size_t memoryBytes);
    ~DumpSpool() override;
    DumpSpool(const DumpSpool&) = delete;
    DumpSpool& operator=(const DumpSpool&) = delete;

    // The error (errno) that stopped the spool from keeping what it was
    // given, or 0. A stream over a spool that failed goes bad.
    int error = 0;
    // Bytes handed on to the temporary file since the last Commit or Discard.
    size_t spilled = 0;

  protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;

  private:
    friend int CommitSpool(DumpSpool& spool, std::ostream& out);
    friend void DiscardSpool(DumpSpool& spool);
    bool MakeRoom();
    bool Spill();

    std::unique_ptr<char[]> memory_;
    size_t memoryBytes_ = 0;
    int file_ = -1;  // the temporary file, once it is needed
};

// Writes everything the spool holds to `out`, in order, and empties it.
// Returns 0, or the error (errno) that kept the spool from holding all of it
// (nothing is written then) or from reading its temporary file back.
int CommitSpool(DumpSpool& spool, std::ostream& out);

// Empties the spool without writing anything; it can be used again.
void DiscardSpool(DumpSpool& spool);
