// The bounded reader over (base, length): every way in, each boundary from
// both sides. The file is 8 bytes in the middle of a 16-byte buffer, so that
// places just before and just after it are real addresses of the buffer.
#include "image/image_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The image points into this object's own buffer, so a copied Bytes would still read the
// original's bytes; each test makes its own. At takes an offset from the file's first byte, not
// the buffer's: At(0) is buffer + 4, At(-1) the 0xEE just before the file and At(8) the 0xEE just
// after it.
struct Bytes {
    uint8_t buffer[16] = {0xEE, 0xEE, 0xEE, 0xEE, 0x11, 0x22, 0x33, 0x44,
                          0x55, 0x66, 0x77, 0x88, 0xEE, 0xEE, 0xEE, 0xEE};
    ImageBytes image{buffer + 4, 8};
    const uint8_t* At(int offset) const { return buffer + 4 + offset; }
};

TEST(OffsetInImage, TheFirstAndLastBytesAreInsideTheBytesAroundThemAreNot) {
    Bytes b;
    const struct {
        int at;
        bool inside;
    } cases[] = {{-1, false}, {0, true}, {7, true}, {8, false}};
    for (const auto& c : cases) {
        // 99 is no offset in an 8-byte file, so finding it again shows that a failed lookup did
        // not write its result.
        size_t offset = 99;
        EXPECT_EQ(OffsetInImage(b.image, b.At(c.at), &offset), c.inside) << c.at;
        EXPECT_EQ(offset, c.inside ? static_cast<size_t>(c.at) : 99u) << c.at;
    }
}

TEST(OffsetInImage, NullBaseOrNullPlaceIsNeverInside) {
    Bytes b;
    size_t offset = 0;
    EXPECT_FALSE(OffsetInImage(b.image, nullptr, &offset));
    EXPECT_FALSE(OffsetInImage(ImageBytes{nullptr, 8}, b.At(0), &offset));
    // The place equals the base here, yet a file of length 0 has no byte at offset 0.
    EXPECT_FALSE(OffsetInImage(ImageBytes{b.At(0), 0}, b.At(0), &offset));
}

TEST(PlaceAt, CountMayEndExactlyAtTheEndButNotOneBytePast) {
    Bytes b;
    // A range needs its start inside the file even when the count is 0: offset 7 with count 0 is
    // found, offset 8 with count 0 is not. The place itself must be inside too, so -1 plus offset
    // 1 fails although the sum is the file's first byte. The UINT64_MAX rows would pass a check
    // that adds offset and count and lets the sum wrap.
    const struct {
        int at;
        uint64_t offset, count;
        bool found;
    } cases[] = {
        {0, 0, 8, true},   {0, 0, 9, false},          {0, 4, 4, true},           {0, 4, 5, false},
        {2, 3, 3, true},   {2, 3, 4, false},          {0, 7, 0, true},           {0, 8, 0, false},
        {7, 0, 1, true},   {7, 0, 2, false},          {8, 0, 0, false},          {-1, 0, 1, false},
        {-1, 1, 1, false}, {0, UINT64_MAX, 1, false}, {0, 1, UINT64_MAX, false},
    };
    for (const auto& c : cases) {
        const uint8_t* place = PlaceAt(b.image, b.At(c.at), c.offset, c.count);
        if (c.found)
            EXPECT_EQ(place, b.At(c.at) + c.offset) << c.at << "+" << c.offset << " x" << c.count;
        else
            EXPECT_EQ(place, nullptr) << c.at << "+" << c.offset << " x" << c.count;
    }
}

// The same limits as for PlaceAt, with the offset counted from the start of the file: 5 + 3 ends
// at 8 and is found, 5 + 4 is not.
TEST(PlaceAtFileOffset, CountMayEndExactlyAtTheEndButNotOneBytePast) {
    Bytes b;
    EXPECT_EQ(PlaceAtFileOffset(b.image, 0, 8), b.At(0));
    EXPECT_EQ(PlaceAtFileOffset(b.image, 0, 9), nullptr);
    EXPECT_EQ(PlaceAtFileOffset(b.image, 5, 3), b.At(5));
    EXPECT_EQ(PlaceAtFileOffset(b.image, 5, 4), nullptr);
    EXPECT_EQ(PlaceAtFileOffset(b.image, 7, 0), b.At(7));
    EXPECT_EQ(PlaceAtFileOffset(b.image, 8, 0), nullptr);
    EXPECT_EQ(PlaceAtFileOffset(b.image, UINT64_MAX, 0), nullptr);
    EXPECT_EQ(PlaceAtFileOffset(b.image, 1, UINT64_MAX), nullptr);
    EXPECT_EQ(PlaceAtFileOffset(ImageBytes{nullptr, 8}, 0, 1), nullptr);
}

TEST(ReadU16AtAndReadU32At, ReadLittleEndianUpToTheLastBytesAndNothingPast) {
    Bytes b;
    uint16_t narrow = 0;
    EXPECT_TRUE(ReadU16At(b.image, b.At(0), 6, &narrow));
    EXPECT_EQ(narrow, 0x8877);
    uint32_t wide = 0;
    EXPECT_TRUE(ReadU32At(b.image, b.At(0), 4, &wide));
    EXPECT_EQ(wide, 0x88776655u);
    // Starting at offset 1 also shows that a value need not be aligned: bytes 22 33 44 55 give
    // 0x55443322.
    EXPECT_TRUE(ReadU32At(b.image, b.At(1), 0, &wide));
    EXPECT_EQ(wide, 0x55443322u);
}

TEST(ReadU16AtAndReadU32At, AFailedReadLeavesTheValueAsItWas) {
    Bytes b;
    uint16_t narrow = 0xABCD;
    EXPECT_FALSE(ReadU16At(b.image, b.At(0), 7, &narrow));  // one byte past the end
    EXPECT_FALSE(ReadU16At(b.image, b.At(-1), 0, &narrow));
    EXPECT_EQ(narrow, 0xABCD);
    uint32_t wide = 0x12345678;
    EXPECT_FALSE(ReadU32At(b.image, b.At(0), 5, &wide));
    EXPECT_FALSE(ReadU32At(b.image, b.At(8), 0, &wide));
    EXPECT_FALSE(ReadU32At(b.image, nullptr, 0, &wide));
    EXPECT_EQ(wide, 0x12345678u);
}

// A record of three fields, 6 bytes without padding.
struct ThreeWords {
    uint16_t first, second, third;
};
// The offsets in the test below rest on this size: a record at 2 ends at 2 + 6 = 8, the file's
// end, and one at 3 is a byte too long.
static_assert(sizeof(ThreeWords) == 6);

TEST(ReadRecord, CopiesTheWholeRecordWhenItsLastByteIsTheFilesLast) {
    Bytes b;
    const struct {
        int at;
        uint64_t offset;
        bool whole;
    } cases[] = {{0, 0, true},  {0, 2, true},   {2, 0, true},          {0, 3, false},
                 {3, 0, false}, {-1, 0, false}, {0, UINT64_MAX, false}};
    for (const auto& c : cases) {
        // Values that the file's bytes cannot give, so that a partly copied record would show.
        ThreeWords record{0xABCD, 0x1234, 0x5678};
        EXPECT_EQ(ReadRecord(b.image, b.At(c.at), c.offset, &record), c.whole) << c.at;
        if (!c.whole) {
            EXPECT_EQ(record.first, 0xABCD) << c.at;  // a failed read changes nothing
            EXPECT_EQ(record.third, 0x5678) << c.at;
        }
    }
    ThreeWords last{};
    ASSERT_TRUE(ReadRecord(b.image, b.At(2), 0, &last));
    EXPECT_EQ(last.first, 0x4433);  // little-endian fields, in the file's order
    EXPECT_EQ(last.third, 0x8877);
}

// The entry's size comes from the type of the output, here 2 bytes: index 3 from the file's start
// takes bytes 6 and 7, index 4 would start at 8.
TEST(ReadEntry, EntryIndexCountsWholeEntriesAndNeverWraps) {
    Bytes b;
    uint16_t entry = 0;
    EXPECT_TRUE(ReadEntry(b.image, b.At(0), 3, &entry));
    EXPECT_EQ(entry, 0x8877);
    entry = 0xABCD;
    EXPECT_FALSE(ReadEntry(b.image, b.At(0), 4, &entry));
    EXPECT_FALSE(ReadEntry(b.image, b.At(1), 3, &entry));  // its second byte is past the end
    // 2 * 2^63 wraps to 0 in 64 bits: the read must fail, not read entry 0.
    EXPECT_FALSE(ReadEntry(b.image, b.At(0), uint64_t{1} << 63, &entry));
    EXPECT_EQ(entry, 0xABCD);
}

// The result points into the file instead of at a copy, and its count leaves the zero byte out. An
// empty string is still found, with count 0; only a start outside the file fails.
TEST(ReadByteString, EndsAtItsZeroByteAtTheEndOfTheFileOrAtItsLimit) {
    Bytes b;
    b.buffer[4 + 5] = 0;  // the file: 11 22 33 44 55 00 77 88
    const struct {
        int at;
        size_t maxBytes;
        bool found;
        size_t count;
    } cases[] = {
        {0, 100, true, 5},   // up to the zero byte
        {5, 100, true, 0},   // the zero byte itself
        {6, 100, true, 2},   // no zero byte: up to the end of the file
        {7, 100, true, 1},   // the last byte
        {0, 3, true, 3},     // the limit comes first
        {6, 2, true, 2},     // the limit and the end together
        {8, 100, false, 0},  // one past the end
        {-1, 100, false, 0},
    };
    for (const auto& c : cases) {
        ByteString text;
        EXPECT_EQ(ReadByteString(b.image, b.At(c.at), c.maxBytes, &text), c.found) << c.at;
        if (!c.found) continue;
        EXPECT_EQ(text.bytes, b.At(c.at)) << c.at;
        EXPECT_EQ(text.count, c.count) << c.at << " limit " << c.maxBytes;
    }
}

// The count is the bytes left from the place, divided by the entry size and rounded down: from
// offset 2 there are 6 bytes, so two entries of 3; from offset 3 there are 5, so one. A place
// outside the file or an entry larger than the rest gives 0.
TEST(EntriesInFile, CountsOnlyWholeEntries) {
    Bytes b;
    const struct {
        int at;
        uint64_t size;
        uint64_t entries;
    } cases[] = {
        {0, 4, 2}, {1, 4, 1},  {4, 4, 1}, {5, 4, 0}, {0, 8, 1}, {0, 9, 0}, {7, 1, 1},
        {8, 1, 0}, {-1, 1, 0}, {0, 3, 2}, {2, 3, 2}, {3, 3, 1}, {0, 1, 8}, {0, UINT64_MAX, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EntriesInFile(b.image, b.At(c.at), c.size), c.entries)
            << c.at << " size " << c.size;
}

}  // namespace
