// The text form shows each control character of a name as its control
// picture (DEL as U+2421). Cells that are printable ASCII skip that step and
// are copied as they are, eight units at a time where the machine allows and
// one by one for the rest: both copies must refuse the same units.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "dump_command.h"
#include "dump_sink.h"
#include "native/dump_runner.h"
#include "support/export_fixture.h"

namespace {

// Each of the copies at each place: every length up to three blocks of
// eight, the refused unit at every place in it.
TEST(EmitPlainAscii, RefusesTheSameUnitsAtEveryPlaceOfEveryLength) {
    const char16_t refused[] = {0x00, 0x1F, 0x7F, 0x80, 0x2421, 0xFFFF};
    const char16_t accepted[] = {0x20, u'"', u'\\', 0x7E};
    for (size_t length = 1; length <= 24; ++length) {
        for (size_t at = 0; at < length; ++at) {
            for (char16_t unit : refused) {
                std::u16string text(length, u'A');
                text[at] = unit;
                std::ostringstream written;
                ByteTarget target = StreamTarget(written);
                OutputSink sink = MakeOutputSink(target);
                EXPECT_FALSE(EmitPlainAscii(sink, text))
                    << "U+" << std::hex << int(unit) << std::dec << " at " << at << " of "
                    << length;
                EXPECT_FALSE(EmitPlainJsonString(sink, text));
                FlushSink(sink);
                EXPECT_EQ(written.str(), "");
            }
            for (char16_t unit : accepted) {
                std::u16string text(length, u'A');
                text[at] = unit;
                std::ostringstream written;
                ByteTarget target = StreamTarget(written);
                OutputSink sink = MakeOutputSink(target);
                EXPECT_TRUE(EmitPlainAscii(sink, text))
                    << "U+" << std::hex << int(unit) << std::dec << " at " << at;
                FlushSink(sink);
                EXPECT_EQ(written.str(), std::string(text.begin(), text.end()));
            }
        }
    }
}

// Function names of twelve bytes with U+001F or DEL among their first
// eight: the text form shows their control pictures, the JSON form the exact
// names (escaped where JSON asks, so that the output still parses).
TEST(DumpText, ControlCharactersInLongNamesShowAsControlPictures) {
    ExportTableSpec spec = ThreeNamedFunctions();
    spec.names[0] =
        "abc\x1F"
        "defghijk";
    spec.names[1] =
        "abc\x7F"
        "defghijk";
    TempFile file(MakeExportImage(spec).pe.bytes, "marrowby_dump_long_controls.dll");
    RunResult text = RunCommand({file.path});
    ASSERT_EQ(text.status, kExitDone);
    EXPECT_NE(text.out.find("\tabc\u241Fdefghijk\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("\tabc\u2421defghijk\n"), std::string::npos) << text.out;
    EXPECT_EQ(text.out.find('\x1F'), std::string::npos);
    EXPECT_EQ(text.out.find('\x7F'), std::string::npos);

    RunResult json = RunCommand({"--json", file.path});
    ASSERT_EQ(json.status, kExitDone);
    nlohmann::json parsed = nlohmann::json::parse(json.out, nullptr, false);
    ASSERT_FALSE(parsed.is_discarded()) << json.out;
    EXPECT_EQ(parsed["exports"]["functions"][0][2], spec.names[0]);
    EXPECT_EQ(parsed["exports"]["functions"][1][2], spec.names[1]);
}

}  // namespace
