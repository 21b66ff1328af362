// Resolves the typed path of the song into an absolute directory (drive
// letter, colon, backslash, then each directory followed by a backslash) and
// the file's own name as typed.
#pragma once

#include <cstdint>

constexpr int kMaxNameLength = 12;
constexpr int kMaxComponentLength = 8;
constexpr int kMaxDirLength = 67;

extern char inputDir[kMaxDirLength + 1];
extern char inputName[kMaxNameLength + 2];

// Gives 0 on success, 1 on failure.
int16_t resolvePath(char* directory, char* name, const char* path);

// Both give their output buffer on success and nullptr on failure.
char* fullDirectory(char* output, const char* path);
char* driveDirectory(char* output, int drive);

void resetPathState();
