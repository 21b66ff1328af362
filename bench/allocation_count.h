// Counts every allocation the process makes, so that a benchmark can show
// that a conversion makes none.
#pragma once

// Allocations (malloc, calloc, realloc, the aligned forms, and with them
// every operator new, which takes its memory from malloc) since the process
// started, from any code: the converter, the C and C++ libraries.
long allocationCount();
