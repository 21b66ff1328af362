// The converter's fixed sequence of stages, from the command line to the
// MML file.
#pragma once

// Runs the whole conversion and ends the process; never returns.
[[noreturn]] void runConverter(int argumentCount, char** arguments);

// Puts every stage's process-wide state back as a new process finds it, so
// that one process can run several conversions (the tests do).
void resetConverterState();
