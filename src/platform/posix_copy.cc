// The ".asc" copy on POSIX, carried out here and never through a shell, so
// that no file name can run anything. As the home system's copy does, an
// existing file of the destination's name is replaced.

#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/platform.h"
#include "platform/posix_internal.h"

namespace {

bool fail(char* why, size_t whySize, const char* path, const char* reason) {
  snprintf(why, whySize, "%s: %s", path, reason);
  return false;
}

bool copyDescriptors(int from, int to, const char* fromPath, const char* toPath, char* why,
                     size_t whySize) {
  char block[8192];
  for (;;) {
    ssize_t got = read(from, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return fail(why, whySize, fromPath, strerror(errno));
    if (got == 0) return true;
    if (!posixWriteAll(to, block, static_cast<unsigned long>(got))) {
      return fail(why, whySize, toPath, strerror(errno));
    }
  }
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Opens the song itself. Only a plain file is copied: a pipe or a device
// would block, or hand the copy bytes that the conversion needs. And only
// the file being converted: the path the copy was formed from is read as
// text, and through a symbolic link followed by ".." it can name another.
int openSource(const char* path, char* why, size_t whySize) {
  int descriptor = open(path, O_RDONLY | O_NONBLOCK);
  if (descriptor < 0) {
    fail(why, whySize, path, strerror(errno));
    return -1;
  }
  struct stat status;
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(descriptor);
    fail(why, whySize, path, "not a plain file");
    return -1;
  }
  struct stat song;
  if (fstat(posixInputDescriptor(), &song) != 0 || !sameFile(status, song)) {
    close(descriptor);
    fail(why, whySize, path, "not the file being converted");
    return -1;
  }
  return descriptor;
}

// Opens the destination for writing, emptying an existing file unless it
// is the song itself. *created tells whether the file is new, so that a
// copy that fails half-way is not left behind to pass for a good one.
int openDestination(int source, const char* path, bool* created, char* why, size_t whySize) {
  // Not blocking on opening: a pipe in that place has nobody reading it.
  int descriptor = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK, 0666);
  *created = descriptor >= 0;
  if (descriptor < 0 && errno == EEXIST) {
    struct stat sourceStatus;
    struct stat existing;
    if (fstat(source, &sourceStatus) == 0 && stat(path, &existing) == 0 &&
        sameFile(sourceStatus, existing)) {
      fail(why, whySize, path, "is the song itself");
      return -1;
    }
    descriptor = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK, 0666);
  }
  if (descriptor < 0) {
    fail(why, whySize, path, strerror(errno));
    return -1;
  }
  int flags = fcntl(descriptor, F_GETFL);
  if (flags != -1) fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
  return descriptor;
}

}  // namespace

bool copyFile(const char* from, const char* to, char* why, size_t whySize) {
  int input = openSource(from, why, whySize);
  if (input < 0) return false;
  bool created = false;
  int output = openDestination(input, to, &created, why, whySize);
  if (output < 0) {
    close(input);
    return false;
  }
  bool copied = copyDescriptors(input, output, from, to, why, whySize);
  close(input);
  if (close(output) != 0 && copied) copied = fail(why, whySize, to, strerror(errno));
  if (!copied && created) unlink(to);
  return copied;
}
