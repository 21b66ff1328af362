// The ".asc" copy on POSIX, carried out here and never through a shell, so
// that no file name can run anything. As the home system's copy does, an
// existing file of the destination's name is replaced, but only once the
// copy is whole: the bytes go into a temporary file beside it, which one
// rename then puts in its place. A copy that fails half-way (a full disk)
// leaves the older copy as it was and no temporary file behind.

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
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
// *status receives what the system says of it.
int openSource(const char* path, struct stat* status, char* why, size_t whySize) {
  int descriptor = open(path, O_RDONLY | O_NONBLOCK);
  if (descriptor < 0) {
    fail(why, whySize, path, strerror(errno));
    return -1;
  }
  if (fstat(descriptor, status) != 0 || !S_ISREG(status->st_mode)) {
    close(descriptor);
    fail(why, whySize, path, "not a plain file");
    return -1;
  }
  struct stat song;
  if (fstat(posixInputDescriptor(), &song) != 0 || !sameFile(*status, song)) {
    close(descriptor);
    fail(why, whySize, path, "not the file being converted");
    return -1;
  }
  return descriptor;
}

// Looks at what already stands at the destination, without creating or
// emptying anything: *mode receives its permissions, or -1 when there is
// nothing yet. It must be a plain file that may be written, and not the song
// itself under another name.
bool checkDestination(const struct stat& source, const char* path, int* mode, char* why, size_t whySize) {
  *mode = -1;
  // Not blocking on opening: a pipe in that place has nobody reading it.
  int descriptor = open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY);
  if (descriptor < 0) return errno == ENOENT || fail(why, whySize, path, strerror(errno));
  struct stat existing;
  bool looked = fstat(descriptor, &existing) == 0;
  int error = errno;  // close() may change it
  close(descriptor);
  if (!looked) return fail(why, whySize, path, strerror(error));
  if (sameFile(source, existing)) {
    return fail(why, whySize, path, "is the song itself");
  }
  if (!S_ISREG(existing.st_mode)) return fail(why, whySize, path, "not a plain file");
  *mode = static_cast<int>(existing.st_mode & 07777);
  return true;
}

// A new temporary file beside the destination, in the same directory and so
// on the same file system, with the permissions the destination has or, for
// a new one, those a new file gets. Its name goes into temporary.
int createTemporaryBeside(const char* destination, int mode, char* temporary, size_t size) {
  if (snprintf(temporary, size, "%s.XXXXXX", destination) >= static_cast<int>(size)) {
    errno = ENAMETOOLONG;
    return -1;
  }
  int descriptor = mkstemp(temporary);
  if (descriptor < 0) return -1;
  if (mode < 0) {
    mode_t mask = umask(0);
    umask(mask);
    mode = static_cast<int>(0666 & ~mask);
  }
  if (fchmod(descriptor, static_cast<mode_t>(mode)) != 0) {
    int error = errno;
    close(descriptor);
    unlink(temporary);
    errno = error;
    return -1;
  }
  return descriptor;
}

// Copies the song into a temporary file and renames that over the
// destination. Every failure names the destination, as the user knows it.
bool copyThroughTemporary(int source, const char* fromPath, const char* toPath, int mode, char* why,
                          size_t whySize) {
  char temporary[PATH_MAX];
  int output = createTemporaryBeside(toPath, mode, temporary, sizeof temporary);
  if (output < 0) return fail(why, whySize, toPath, strerror(errno));
  bool copied = copyDescriptors(source, output, fromPath, toPath, why, whySize);
  if (close(output) != 0 && copied) copied = fail(why, whySize, toPath, strerror(errno));
  if (copied && rename(temporary, toPath) != 0) copied = fail(why, whySize, toPath, strerror(errno));
  if (!copied) unlink(temporary);
  return copied;
}

}  // namespace

bool copyFile(const char* from, const char* to, char* why, size_t whySize) {
  struct stat song;
  int input = openSource(from, &song, why, whySize);
  if (input < 0) return false;
  int mode = -1;
  bool copied = checkDestination(song, to, &mode, why, whySize) &&
                copyThroughTemporary(input, from, to, mode, why, whySize);
  close(input);
  return copied;
}
