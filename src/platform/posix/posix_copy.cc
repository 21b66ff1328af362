// The song read again for the ".asc" backup on POSIX, and compared with a
// file already standing at the backup's name (driver/backup.cc decides).
// The song is read through the descriptor the conversion opened, at offsets
// of the copy's own. A file compared is opened only once it is known to be
// a plain one: a FIFO reader is never released, a lease only delays a read.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/platform.h"
#include "platform/posix/posix_internal.h"
#include "platform/same_bytes.h"

namespace {

// The song's bytes from where songOffset stands, whatever the conversion
// has read of it.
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

}  // namespace

int holdsTheSongsBytes(const char* path) {
  struct stat song;
  if (fstat(posixInputDescriptor(), &song) != 0) return -1;
  int descriptor = open(path, O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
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

bool songReadAgainBegin() {
  songOffset = 0;
  return true;
}

long songReadAgain(char* block, size_t size) { return readSong(block, size); }

void songReadAgainEnd() {}
