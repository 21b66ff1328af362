// Writes the MML file: a header line with tempo, volume and tone, then the
// whole song on one line.
#pragma once

#include <cstdint>

#include "path/path_limits.h"

// The name of the file being written: the input's base name and ".mml".
extern char outputName[kMaxNameLength + sizeof ".mml"];

// Creates the file in the current directory and names it on the console;
// when it cannot be created, says so and ends the process with status 2.
void createOutputFile();
void writeMml();
// Flushes and closes the file; when anything of it could not be written,
// says so and ends the process with status 2.
void finishMml();
