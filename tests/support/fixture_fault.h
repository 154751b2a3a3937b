// A fixture that cannot be built as asked (bytes at an RVA that no section
// holds, a file the system will not write) is a mistake of the test or the
// measurement that asked. The builders report it here and carry on; what a
// report does is the program's choice: the test programs make it a failure of
// the running test (support/test_main.cpp), any other program prints it and
// stops, since its figures would be of the wrong file.
#pragma once

#include <string>

using FixtureFaultReporter = void (*)(const std::string& message);

void SetFixtureFaultReporter(FixtureFaultReporter reporter);
void ReportFixtureFault(const std::string& message);
