#include "path/path_resolver.h"

#include <cstring>

char inputDir[kMaxDirLength + 1];
char inputName[kMaxNameLength + 2];

int16_t resolvePath(char*, char*, const char*) { return 1; }
char* fullDirectory(char*, const char*) { return nullptr; }
char* driveDirectory(char*, int) { return nullptr; }

void resetPathState() {
  memset(inputDir, 0, sizeof inputDir);
  memset(inputName, 0, sizeof inputName);
}
