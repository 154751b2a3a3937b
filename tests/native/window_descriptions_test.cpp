// The windows' descriptions: each is whole, its builders give the texts its
// fields and columns call for, and the walk over every window and the dump
// read the same rows through them. Every check goes over every description, so
// a new window is checked as soon as it is described.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "dump_output.h"
#include "image/pe_image.h"
#include "support/every_row_builder.h"
#include "support/hostile_fixtures.h"
#include "views/window_list.h"

namespace {

using Json = nlohmann::ordered_json;

// Visits the blocks window by window, in the order WindowDescriptions() gives them; a window
// without blocks yields no call.
template <typename Visit>
void ForEachBlock(const Visit& visit) {
    for (const WindowDescription* window : WindowDescriptions())
        for (size_t b = 0; b < window->blockCount; ++b) visit(*window, window->blocks[b]);
}

TEST(WindowDescriptions, EachBlockAndPartIsWhole) {
    // Kept across the whole walk, so a member name must be unique over the blocks of all windows:
    // the dump writes each block under its name in one JSON object.
    std::set<std::string> members;
    ForEachBlock([&](const WindowDescription& window, const WindowBlock& block) {
        SCOPED_TRACE(block.jsonMember);
        EXPECT_NE(window.templateId, 0);
        EXPECT_NE(block.title, nullptr);
        EXPECT_TRUE(members.insert(block.jsonMember).second) << "a second block of that name";
        // A block that can be absent needs a message to show instead, and a block without a test
        // for absence has no use for one.
        EXPECT_EQ(block.shown == nullptr, block.missingMessage == nullptr);
        // A failed ASSERT leaves only the lambda for this block, so the walk goes on with the next
        // one.
        ASSERT_GT(block.partCount, 0u);
        std::set<std::string> parts;
        for (size_t p = 0; p < block.partCount; ++p) {
            const WindowPart& part = block.parts[p];
            // Several parts make an object of named members.
            if (block.partCount > 1) {
                // The next line makes a std::string of the name, which must not be done with a
                // null pointer.
                ASSERT_NE(part.jsonName, nullptr) << p;
                EXPECT_TRUE(parts.insert(part.jsonName).second) << part.jsonName;
            }
            switch (part.shape) {
                case PartShape::kFields:
                    EXPECT_TRUE(part.fields != nullptr && part.fieldCount > 0) << p;
                    EXPECT_NE(part.rows, nullptr) << p;
                    break;
                case PartShape::kList:
                    EXPECT_TRUE(part.columns != nullptr && part.columnCount > 0) << p;
                    EXPECT_NE(part.rows, nullptr) << p;
                    break;
                case PartShape::kSubLists:
                    EXPECT_TRUE(part.columns != nullptr && part.columnCount > 0) << p;
                    EXPECT_NE(part.subLists, nullptr) << p;
                    EXPECT_GT(p, 0u) << "its rows belong to those of the list before it";
                    break;
            }
        }
    });
    EXPECT_FALSE(members.count("file")) << "the dump's own member for the file's name";
    EXPECT_FALSE(members.count("thunks_truncated")) << "the dump's own member for a cut";
    EXPECT_FALSE(members.count("notes")) << "the dump's own member for its notes";
}

// On every seed file, whole and cut: a part of fields gives one text per
// field, a list row one per column.
TEST(WindowDescriptions, BuildersGiveATextForEachFieldAndColumn) {
    for (const NamedFixture& fixture : SeedFixtures()) {
        SCOPED_TRACE(fixture.name);
        FileBytes bytes = fixture.build();
        // A file of 1000 bytes is read at 1000, 500 and 400 bytes. One of 300 bytes is read at 300
        // and 150, and the 400 is passed over.
        for (size_t length : {bytes.size(), bytes.size() / 2, size_t{400}}) {
            if (length > bytes.size()) continue;
            // The image is given a pointer into bytes, so the buffer stays alive for the whole
            // round.
            PeImage image = MakePeImage(ImageBytes{bytes.data(), length});
            ForEachBlock([&](const WindowDescription&, const WindowBlock& block) {
                // The builders of a block are called only when its structure is there, as
                // RunEveryRowBuilder does.
                if (block.shown != nullptr && !block.shown(image)) return;
                for (size_t p = 0; p < block.partCount; ++p) {
                    const WindowPart& part = block.parts[p];
                    size_t rows = 0;
                    // A part of fields has its texts counted against fieldCount; both kinds of
                    // list have a text per column.
                    size_t texts =
                        part.shape == PartShape::kFields ? part.fieldCount : part.columnCount;
                    auto check = [&](const TextRow& row) {
                        ++rows;
                        EXPECT_EQ(row.count, texts) << block.jsonMember << " part " << p;
                    };
                    if (part.shape == PartShape::kSubLists) {
                        // Only the inner rows are checked, so begin and end do nothing. The limit
                        // of 1000 rows bounds the work, and the null findings mean that a cut is
                        // not looked at here.
                        SubListCalls calls;
                        calls.begin = [](size_t, const TextRow&) {};
                        calls.row = check;
                        calls.end = [](bool) {};
                        part.subLists(image, 1000, calls, nullptr);
                    } else {
                        part.rows(image, check);
                    }
                    // Fields make exactly one row. A list may have none, and then check is not
                    // called and nothing is compared.
                    if (part.shape == PartShape::kFields) {
                        EXPECT_EQ(rows, 1u) << block.jsonMember << " part " << p;
                    }
                }
            });
        }
    }
}

// The walk over every window counts the rows the dump writes, list by list.
TEST(WindowDescriptions, TheWalkAndTheDumpReadTheSameRows) {
    for (const NamedFixture& fixture : SeedFixtures()) {
        SCOPED_TRACE(fixture.name);
        FileBytes bytes = fixture.build();
        ImageBytes image{bytes.data(), bytes.size()};
        // Runs with the default limit, kThunkRowLimit, which is also what the dump gets below.
        // With two different limits the thunk counts would differ on a file that has more thunks
        // than the smaller one.
        RowCounts counts = RunEveryRowBuilder(image);
        if (!counts.peImage) continue;
        std::ostringstream out;
        WriteJsonDump(MakePeImage(image), kThunkRowLimit, out);
        Json dump = Json::parse(out.str());
        ForEachBlock([&](const WindowDescription&, const WindowBlock& block) {
            // On a non-const object, operator[] adds a missing member as null, so a block the dump
            // left out reads the same as one it wrote as null.
            const Json& value = dump[block.jsonMember];
            EXPECT_EQ(counts.shown[block.jsonMember], !value.is_null()) << block.jsonMember;
            if (value.is_null()) return;
            for (size_t p = 0; p < block.partCount; ++p) {
                const WindowPart& part = block.parts[p];
                // RunPart does not keep the row count of a part of fields, so there is nothing to
                // compare.
                if (part.shape == PartShape::kFields) continue;
                // Must be built as PartName builds it, since it is the key into counts.rows: block
                // "exports" with part "functions" gives "exports.functions". A part without a name
                // is the block's value itself.
                std::string name = block.jsonMember;
                const Json* list = &value;
                if (part.jsonName != nullptr) {
                    name += std::string(".") + part.jsonName;
                    list = &value[part.jsonName];
                }
                // The dump nests sublists as arrays within an array, while the walk adds their
                // rows together: sublists of 3, 0 and 2 rows must match a count of 5.
                size_t rows = 0;
                if (part.shape == PartShape::kList) rows = list->size();
                if (part.shape == PartShape::kSubLists)
                    for (const Json& sublist : *list) rows += sublist.size();
                EXPECT_EQ(counts.rows[name], rows) << name;
            }
        });
    }
}

}  // namespace
