// Writes the MML file: a header line with tempo, volume and tone, then the
// whole song on one line.
#pragma once

#include <cstdint>

#include "path/path_limits.h"

constexpr int kNameTableSize = 12;

// Indexed by pitchClass: C is 0, B is 11; sharps only, never flats.
extern const char* const kNoteNames[kNameTableSize];
// Indexed by lengthClass: Whole is 0, Shorter is 9 and goes out as a dotted
// thirty-second; 10 and 11 belong to no class.
extern const char* const kLengthNames[kNameTableSize];

// The name of the file being written: the input's base name and ".mml".
extern char outputName[kMaxNameLength + sizeof ".mml"];

// Creates the file in the current directory and names it on the console;
// when it cannot be created, says so and ends the process with status 2.
void createOutputFile();
void writeMml();
// Flushes and closes the file; when anything of it could not be written,
// says so and ends the process with status 2.
void finishMml();

// The three parts of one event's text, in the order they are written.
void writeOctaveMarks(uint16_t entry);
void writeEventName(uint16_t entry);
void writeLength(uint16_t entry);
