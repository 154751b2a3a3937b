// The main of every GoogleTest program of the project: GoogleTest's own, and
// a fixture that cannot be built fails the test that built it.
#include <gtest/gtest.h>

#include "support/fixture_fault.h"

namespace {

void FailRunningTest(const std::string& message) {
    ADD_FAILURE() << "fixture: " << message;
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    SetFixtureFaultReporter(FailRunningTest);
    return RUN_ALL_TESTS();
}
