// The fixture builders link no GoogleTest (the speed measurements use them
// too); the tests' main makes what they report a failure of the running test.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "support/pe_builder.h"

namespace {

TEST(FixtureFault, AnRvaNoSectionHoldsFailsTheTestThatAskedForIt) {
    PeBuilder pe = MakePe();
    AddDataSection(pe, 0x1000, 0x400, 0x100);
    EXPECT_EQ(OffsetOfRva(pe, 0x10FF), 0x4FFu);
    EXPECT_NONFATAL_FAILURE(OffsetOfRva(pe, 0x1100), "fixture: no section holds RVA 1100");
    EXPECT_NONFATAL_FAILURE(Put32AtRva(pe, 0x0FFF, 1), "no section holds RVA FFF");
}

}  // namespace
