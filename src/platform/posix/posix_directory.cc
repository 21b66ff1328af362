// Directory services and path rules on POSIX. The system has no drives: it
// answers as drive C:, whose root is "/". Only "/" separates, and "\" and ":"
// are bytes of a name like any other.

#include <limits.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"

namespace {

constexpr int kOnlyDrive = 3;  // C:

const PathRules kPosixRules = {
    false,          // drives
    false,          // backslashSeparates
    false,          // doubleByteNames
    '/',            // separator
    NAME_MAX,       // maxComponent
    PATH_MAX - 1,   // maxDirectory: what a system call takes, without the zero
    false,          // dropsTrailingDots
    false,          // utf8Names: a name is bytes, counted as bytes
};

static_assert(PATH_MAX - 1 + 3 < kPathBufferSize, "a directory shown with its drive must fit the buffers");

}  // namespace

const PathRules& pathRules() { return kPosixRules; }

int getCurrentDrive() { return kOnlyDrive - 1; }

bool getCurrentDirectory(int drive, char* area, size_t size) {
  if (drive != kOnlyDrive) return false;
  char workingDirectory[PATH_MAX];
  if (getcwd(workingDirectory, sizeof workingDirectory) == nullptr) return false;
  const char* relative = workingDirectory[0] == '/' ? workingDirectory + 1 : workingDirectory;
  size_t length = strlen(relative);
  if (length >= size) return false;
  memcpy(area, relative, length + 1);
  return true;
}

bool findFirstEntry(const char* path, uint8_t* attributes) {
  struct stat status;
  if (stat(path, &status) != 0) return false;
  *attributes = S_ISDIR(status.st_mode) ? kDirectoryAttribute : 0;
  return true;
}
