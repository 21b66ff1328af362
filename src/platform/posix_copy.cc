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

namespace {

constexpr size_t kBlockSize = 8192;

bool fail(char* why, size_t whySize, const char* path, const char* reason) {
  snprintf(why, whySize, "%s: %s", path, reason);
  return false;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The song's bytes from offset on, whatever the conversion has read of it.
ssize_t readSong(char* block, size_t size, off_t offset) {
  for (;;) {
    ssize_t got = pread(posixInputDescriptor(), block, size, offset);
    if (got < 0 && errno == EINTR) continue;
    return got;
  }
}

ssize_t readSome(int descriptor, char* block, size_t size) {
  for (;;) {
    ssize_t got = read(descriptor, block, size);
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
  int verdict = 1;
  if (fstat(descriptor, &status) != 0) {
    verdict = -1;
  } else if (!S_ISREG(status.st_mode) || status.st_size != song.st_size) {
    verdict = 0;
  }
  static char ours[kBlockSize];
  static char theirs[kBlockSize];
  for (off_t offset = 0; verdict == 1;) {
    ssize_t got = readSong(ours, sizeof ours, offset);
    if (got < 0) {
      verdict = -1;
      break;
    }
    // A file that still grows is read as far as the song goes, and one more
    // byte tells whether it goes further.
    size_t wanted = got > 0 ? static_cast<size_t>(got) : 1;
    size_t have = 0;
    while (have < wanted) {
      ssize_t more = readSome(descriptor, theirs + have, wanted - have);
      if (more <= 0) {
        if (more < 0) verdict = -1;
        break;
      }
      have += static_cast<size_t>(more);
    }
    if (verdict != 1) break;
    if (got == 0) {
      if (have != 0) verdict = 0;
      break;
    }
    if (have != wanted || memcmp(ours, theirs, wanted) != 0) verdict = 0;
    offset += got;
  }
  int error = errno;
  close(descriptor);
  errno = error;
  return verdict;
}

enum class Copy { Made, Failed, SomethingAppeared };

// The song into a new temporary file beside name, which then replaces what
// stands there (a symbolic link) or takes a name that nothing has.
Copy copyIntoPlace(int directory, const char* name, bool replace, const char* songPath,
                   const char* backupPath, char* why, size_t whySize) {
  int output = posixCreateTemporary(kCopyTemporary, directory, 0666);
  if (output < 0) {
    fail(why, whySize, backupPath, strerror(errno));
    return Copy::Failed;
  }
  static char block[kBlockSize];
  bool copied = true;
  for (off_t offset = 0;;) {
    ssize_t got = readSong(block, sizeof block, offset);
    if (got < 0) copied = fail(why, whySize, songPath, strerror(errno));
    if (got <= 0) break;
    if (!posixWriteAll(output, block, static_cast<unsigned long>(got))) {
      copied = fail(why, whySize, backupPath, strerror(errno));
      break;
    }
    offset += got;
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
      Copy copy = copyIntoPlace(directory, name, false, songPath, backupPath, why, whySize);
      if (copy == Copy::SomethingAppeared) continue;
      return copy == Copy::Made;
    }
    // A link is replaced by a plain copy; what it points to is untouched.
    if (S_ISLNK(status.st_mode)) {
      return copyIntoPlace(directory, name, true, songPath, backupPath, why, whySize) == Copy::Made;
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
