// The ".asc" backup on POSIX, carried out here and never through a shell, so
// that no file name can run anything, and so that it never destroys a file:
// a plain file already standing at the backup's name is kept, whatever it
// holds. The song is read through the descriptor the conversion opened, and
// the bytes go into a temporary file beside the backup, which one rename
// puts in place once it is whole.
//
// Everything is looked at with stat before anything is opened: a FIFO
// reader is never released, a lease only delays a read.

#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/platform.h"
#include "platform/posix_internal.h"
#include "platform/same_bytes.h"

namespace {

constexpr size_t kBlockSize = 8192;

bool fail(char* why, size_t whySize, const char* path, const char* reason) {
  snprintf(why, whySize, "%s: %s", path, reason);
  return false;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The song's bytes from where songOffset stands, whatever the conversion
// has read of it: through the descriptor the conversion opened, at offsets
// of the copy's own.
off_t songOffset = 0;

long readSong(char* block, size_t size) {
  for (;;) {
    ssize_t got = pread(posixInputDescriptor(), block, size, songOffset);
    if (got < 0 && errno == EINTR) continue;
    if (got > 0) songOffset += got;
    return got;
  }
}

// The file already at the backup's name, while it is compared.
int standingDescriptor = -1;

long readStanding(char* block, size_t size) {
  for (;;) {
    ssize_t got = read(standingDescriptor, block, size);
    if (got < 0 && errno == EINTR) continue;
    return got;
  }
}

// 1 when the plain file at name holds exactly the song's bytes, 0 when it
// holds others, -1 with errno set when it cannot be read.
int holdsTheSong(int directory, const char* name, const struct stat& song) {
  int descriptor = openat(directory, name, O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return -1;
  struct stat status;
  int verdict = 0;  // another size, or no longer a plain file: it differs
  if (fstat(descriptor, &status) != 0) {
    verdict = -1;
  } else if (S_ISREG(status.st_mode) && status.st_size == song.st_size) {
    songOffset = 0;
    standingDescriptor = descriptor;
    verdict = sameBytes(readSong, readStanding);
  }
  int error = errno;
  close(descriptor);
  standingDescriptor = -1;
  errno = error;
  return verdict;
}

enum class Copy { Made, Failed, SomethingAppeared };

// The song into a new temporary file beside name, which then replaces what
// stands there (a symbolic link) or takes a name that nothing has. The
// copy is as private as the song: made with its permission bits, less the
// umask, never set-user-ID, set-group-ID or sticky.
Copy copyIntoPlace(int directory, const char* name, bool replace, const struct stat& song, const char* songPath,
                   const char* backupPath, char* why, size_t whySize) {
  int output = posixCreateTemporary(kCopyTemporary, directory, song.st_mode & 0777);
  if (output < 0) {
    fail(why, whySize, backupPath, strerror(errno));
    return Copy::Failed;
  }
  static char block[kBlockSize];
  bool copied = true;
  songOffset = 0;
  for (;;) {
    long got = readSong(block, sizeof block);
    if (got < 0) copied = fail(why, whySize, songPath, strerror(errno));
    if (got <= 0) break;
    if (!posixWriteAll(output, block, static_cast<unsigned long>(got))) {
      copied = fail(why, whySize, backupPath, strerror(errno));
      break;
    }
  }
  if (close(output) != 0 && copied) copied = fail(why, whySize, backupPath, strerror(errno));
  Copy result = copied ? Copy::Made : Copy::Failed;
  if (copied && !posixPutTemporaryInPlace(kCopyTemporary, name, replace)) {
    result = !replace && errno == EEXIST ? Copy::SomethingAppeared : Copy::Failed;
    fail(why, whySize, backupPath, strerror(errno));
  }
  if (result != Copy::Made) posixRemoveTemporary(kCopyTemporary);
  return result;
}

// What stands at the backup's name decides, looked at afresh when a file
// appears there while the copy is made.
bool backUp(int directory, const char* name, const struct stat& song, const char* songPath,
            const char* backupPath, char* why, size_t whySize) {
  for (int look = 0; look < 2; ++look) {
    struct stat status;
    if (fstatat(directory, name, &status, 0) == 0 && sameFile(status, song)) {
      return fail(why, whySize, backupPath, "is the song itself");
    }
    if (fstatat(directory, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) return fail(why, whySize, backupPath, strerror(errno));
      Copy copy = copyIntoPlace(directory, name, false, song, songPath, backupPath, why, whySize);
      if (copy == Copy::SomethingAppeared) continue;
      return copy == Copy::Made;
    }
    // A link is replaced by a plain copy; what it points to is untouched.
    if (S_ISLNK(status.st_mode)) {
      return copyIntoPlace(directory, name, true, song, songPath, backupPath, why, whySize) == Copy::Made;
    }
    if (!S_ISREG(status.st_mode)) return fail(why, whySize, backupPath, "not a plain file");
    int holds = holdsTheSong(directory, name, song);
    if (holds < 0) return fail(why, whySize, backupPath, strerror(errno));
    if (holds == 0) return fail(why, whySize, backupPath, "exists and differs from the song");
    return true;  // an earlier backup of this very song
  }
  return false;  // why tells what kept appearing
}

}  // namespace

bool copyFile(const char* from, const char* to, char* why, size_t whySize) {
  // Only the file being converted, and only a plain one: the path the copy
  // was formed from is read as text, and through a symbolic link followed
  // by ".." it can name another; a pipe or a device would block, or hand
  // the copy bytes that the conversion needs.
  struct stat song;
  struct stat source;
  if (stat(from, &source) != 0) return fail(why, whySize, from, strerror(errno));
  if (!S_ISREG(source.st_mode)) return fail(why, whySize, from, "not a plain file");
  if (fstat(posixInputDescriptor(), &song) != 0 || !sameFile(source, song)) {
    return fail(why, whySize, from, "not the file being converted");
  }
  const char* name = to;
  int directory = posixOpenDirectoryOf(to, &name);
  if (directory == -1) return fail(why, whySize, to, strerror(errno));
  bool copied = backUp(directory, name, song, from, to, why, whySize);
  posixCloseDirectory(directory);
  return copied;
}
