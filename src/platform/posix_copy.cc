// The ".asc" copy on POSIX, carried out here and never through a shell, so
// that no file name can run anything. C:\ reads as "/" and every backslash
// as "/".

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/platform.h"
#include "platform/posix_internal.h"

namespace {

// Gives false when the path is not on drive C:.
bool toPosixPath(const char* dosPath, char* posixPath, size_t size) {
  if ((dosPath[0] != 'C' && dosPath[0] != 'c') || dosPath[1] != ':') return false;
  size_t length = 0;
  for (const char* p = dosPath + 2; *p != '\0'; ++p) {
    if (length + 1 >= size) return false;
    posixPath[length++] = *p == '\\' ? '/' : *p;
  }
  posixPath[length] = '\0';
  return length > 0 && posixPath[0] == '/';
}

bool fail(char* why, size_t whySize, const char* what, int error) {
  snprintf(why, whySize, "%s: %s", what, strerror(error));
  return false;
}

bool copyDescriptors(int from, int to, char* why, size_t whySize) {
  char block[8192];
  for (;;) {
    ssize_t got = read(from, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return fail(why, whySize, "read", errno);
    if (got == 0) return true;
    if (!posixWriteAll(to, block, static_cast<unsigned long>(got))) {
      return fail(why, whySize, "write", errno);
    }
  }
}

}  // namespace

bool copyFile(const char* source, const char* destination, char* why, size_t whySize) {
  char from[PATH_MAX];
  char to[PATH_MAX];
  if (!toPosixPath(source, from, sizeof from) || !toPosixPath(destination, to, sizeof to)) {
    snprintf(why, whySize, "%s", "no such drive");
    return false;
  }
  int input = open(from, O_RDONLY);
  if (input < 0) return fail(why, whySize, from, errno);
  struct stat sourceStatus;
  struct stat destinationStatus;
  if (fstat(input, &sourceStatus) == 0 && stat(to, &destinationStatus) == 0 &&
      sourceStatus.st_dev == destinationStatus.st_dev &&
      sourceStatus.st_ino == destinationStatus.st_ino) {
    // Emptying the destination would empty the song itself.
    close(input);
    snprintf(why, whySize, "%s: %s", to, "is the song itself");
    return false;
  }
  int output = open(to, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (output < 0) {
    int error = errno;
    close(input);
    return fail(why, whySize, to, error);
  }
  bool copied = copyDescriptors(input, output, why, whySize);
  close(input);
  if (close(output) != 0 && copied) return fail(why, whySize, to, errno);
  return copied;
}
