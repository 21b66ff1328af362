// The name of a temporary file, on every system: ".ray2mml-" and six
// letters or digits. Short and of fixed length, so that it fits wherever
// the file it stands in for fits; it never ends in ".mml" or ".asc", which
// the page offers for download; and it says whose it is.
#pragma once

#include <cstddef>

constexpr size_t kTemporaryNameLength = 15;

// Writes a name, and the zero, into name (kTemporaryNameLength + 1 bytes),
// made from what tells this try from every other: a part that is the
// process's own (its number, or bits from a random source), a clock of the
// system's (0 where the side takes none), and a count of the names this
// process has made. The side tries again, with a higher count, on a name
// that exists.
void makeTemporaryName(char* name, unsigned long process, unsigned long clock, unsigned long count);
