// Directory services on POSIX. The system has one drive, C:, whose root is
// "/"; its current directory is the working directory written with
// backslashes.

#include <limits.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"

namespace {

constexpr int kOnlyDrive = 3;  // C:

}  // namespace

int getCurrentDrive() { return kOnlyDrive - 1; }

bool getCurrentDirectory(int drive, char* area) {
  if (drive != kOnlyDrive) return false;
  char workingDirectory[PATH_MAX];
  if (getcwd(workingDirectory, sizeof workingDirectory) == nullptr) return false;
  const char* relative = workingDirectory[0] == '/' ? workingDirectory + 1 : workingDirectory;
  if (strlen(relative) >= kCurrentDirectorySize) return false;
  size_t i = 0;
  for (; relative[i] != '\0'; ++i) area[i] = relative[i] == '/' ? '\\' : relative[i];
  area[i] = '\0';
  return true;
}

bool findFirstEntry(const char* path, uint8_t* attributes) {
  struct stat status;
  if (stat(path, &status) != 0) return false;
  *attributes = S_ISDIR(status.st_mode) ? kDirectoryAttribute : 0;
  return true;
}
