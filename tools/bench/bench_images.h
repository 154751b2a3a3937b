// The large synthetic PE images that the speed measurements run on, built
// with the test fixture builder. Each size parameter scales one table, so a
// measurement at N and at N/4 shows how the time grows.
#pragma once

#include <cstdint>

#include "support/pe_builder.h"

// The largest count a 16-bit field allows: sections, and names an ordinal can reach.
constexpr uint32_t kLargestCount = 65535;

// `count` named exports ("fn00000", ...) whose ordinal table runs in reverse,
// so that the first name of function i is the last-but-i name-table entry.
// One section holds all of them.
PeBuilder ManyExportsImage(uint32_t count);

// `count` section headers: count - 1 sections at high RVAs, then the one that
// holds an export table of `count` named exports, so every RVA of that table
// is found only after all the others.
PeBuilder ManySectionsImage(uint32_t count);

// `modules` import descriptors with `thunksPerModule` named imports each, every
// one with a lookup table and an address table.
PeBuilder ManyImportsImage(uint32_t modules, uint32_t thunksPerModule);

// `descriptors` import descriptors that all share one lookup array of
// `arrayEntries` named imports (a thousand names, over and over), each with a
// name of its own: the shape of a hostile file whose thunk lists add up to
// billions of rows, which a dump stops at its thunk-row limit.
PeBuilder SharedThunkArrayImage(uint32_t descriptors, uint32_t arrayEntries);

// The headers that other PE tools expect of a DLL (image base, alignments,
// SizeOfImage, SizeOfHeaders, subsystem, DLL characteristic): the windows
// do not need them, but a comparison with other tools does.
void CompleteHeadersForOtherTools(PeBuilder& pe);

// Appends zero bytes (an overlay that no section holds) until the file is
// `length` bytes long.
void PadFileTo(PeBuilder& pe, uint64_t length);
