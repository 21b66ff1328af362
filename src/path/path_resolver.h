// Resolves the typed path of the song into its absolute directory and the
// file's own name as typed.
//
// The directory comes in two forms. inputDir is how the converter shows it:
// a drive letter, a colon and a backslash, then each directory followed by a
// backslash. inputSystemDir is how the system names the same directory, for
// the files the converter makes beside the song. Separators, drives and
// limits are the system's own (pathRules()).
#pragma once

#include <cstddef>
#include <cstdint>

#include "path/path_limits.h"
#include "platform/platform.h"

extern char inputDir[kPathBufferSize];
extern char inputSystemDir[kPathBufferSize];
extern char inputName[kMaxNameLength + 2];

// Gives 0 on success, 1 on failure. Writes the shown directory, the system's
// directory and the name.
int16_t resolvePath(char* directory, char* systemDirectory, char* name, const char* path);

// Both write the two forms of a directory and give the shown one on success,
// nullptr on failure.
char* fullDirectory(char* output, char* systemOutput, const char* path);
char* driveDirectory(char* output, char* systemOutput, int drive);

void resetPathState();
