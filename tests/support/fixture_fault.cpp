/*
 * Sends each report to one function shared by the whole program, which prints and aborts unless
 * SetFixtureFaultReporter has put another in its place.
 */
#include "support/fixture_fault.h"

#include <cstdio>
#include <cstdlib>

namespace {

void PrintAndStop(const std::string& message) {
    std::fprintf(stderr, "fixture: %s\n", message.c_str());
    std::abort();
}

FixtureFaultReporter g_FixtureFaultReporter = PrintAndStop;

}  // namespace

void SetFixtureFaultReporter(FixtureFaultReporter reporter) {
    g_FixtureFaultReporter = reporter;
}

void ReportFixtureFault(const std::string& message) {
    g_FixtureFaultReporter(message);
}
