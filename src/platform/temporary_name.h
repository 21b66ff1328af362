// The name of a temporary file, on every system: ".ray2mml-" and six
// letters or digits. Short and of fixed length, so that it fits wherever
// the file it stands in for fits; it never ends in ".mml" or ".asc", which
// the page offers for download; and it says whose it is.
#pragma once

#include <cstddef>

constexpr size_t kTemporaryNameLength = 15;

// Writes a name made from seed, and the zero, into name
// (kTemporaryNameLength + 1 bytes). Each side makes its seed unique enough
// (its process, its clock, a count) and tries again on a name that exists.
void makeTemporaryName(char* name, unsigned long seed);
