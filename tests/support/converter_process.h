// The whole converter on the memory platform, run as a new process would
// run it, for the unit tests, the fuzzers and the benchmarks.
#pragma once

#include "support/memory_platform/memory_platform.h"

// Resets the memory platform to play the system, and puts every stage's
// state back as a new process finds it.
void freshProcess(fake::System system = fake::System::Windows);

// Runs the converter with these arguments (the program's name first) and
// gives its exit status. Files and console stay as the last run left them.
int runProcess(int argumentCount, const char* const* arguments);
int runProcess(const char* argument);  // "ray2mml" and one argument
