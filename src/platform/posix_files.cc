// The song and the MML file on POSIX: plain descriptors. The text-stream
// rules (CR dropped, 1Ah at the end, LF written as CR LF) live above this.
//
// The MML file is written whole or not at all: into a temporary file beside
// it, renamed over the older file once every byte is written and closed. A
// full disk, a kill or a power loss leaves the older file or the new one,
// never a mix. Nothing is synced: the file can always be made again.
//
// Where the directory takes no new file, the older file is written in
// place, and still ends as the whole new file or its older bytes, after a
// failure or a caught signal alike: the new bytes are held until the end,
// the older bytes they cover are held too, the room is reserved first, the
// file is cut to its new length last, and the held older bytes go back on
// a failure or through the signal home. Only SIGKILL or a power loss in
// the middle can leave a mix then.
//
// Sections: the song, the MML file, written in place.

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/platform.h"
#include "platform/posix_internal.h"

// ============================== The song ===================================

namespace {

int inputDescriptor = -1;
const char* inputPath = "";  // for the reason of a failed read

}  // namespace

bool inputOpen(const char* path) {
  inputPath = path;
  int descriptor = open(path, O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) {
    posixNoteFailure(path, errno);
    return false;
  }
  struct stat status;
  // A directory is no song, as on the converter's home system.
  if (fstat(descriptor, &status) != 0 || S_ISDIR(status.st_mode)) {
    posixNoteFailure(path, S_ISDIR(status.st_mode) ? EISDIR : errno);
    close(descriptor);
    return false;
  }
  inputDescriptor = descriptor;
  return true;
}

int posixInputDescriptor() { return inputDescriptor; }

void posixCloseInput() {
  if (inputDescriptor >= 0) close(inputDescriptor);
  inputDescriptor = -1;
}

long inputRead(unsigned char* buffer, size_t size) {
  for (;;) {
    ssize_t got = read(inputDescriptor, buffer, size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) posixNoteFailure(inputPath, errno);
    return got < 0 ? -1 : static_cast<long>(got);
  }
}

// ============================== The MML file ===============================

namespace {

int outputDescriptor = -1;
int outputDirectory = AT_FDCWD;
// Within outputDirectory; aligned as the small state, beside which it lies.
char outputName[NAME_MAX + 1] __attribute__((aligned(8)));
bool outputFailed = false;
bool outputInPlace = false;     // no temporary file: the older file is written
const char* outputPath = "";    // as the converter named it, for a failure's reason

bool failOutput(int error) {
  outputFailed = true;
  posixNoteFailure(outputPath, error);
  return false;
}

// Written in place: the new bytes, held until the end; the older bytes
// that they cover, and the older length, from the moment a byte may change
// until the file is whole.
char heldNew[kMaxOutputBytes];
size_t heldNewLength = 0;
char heldOlder[kMaxOutputBytes];
size_t heldOlderLength = 0;
off_t olderLength = 0;
volatile sig_atomic_t olderBytesAtStake = 0;

bool writeInPlace();

// What stands at the name, looked at without opening it: a symbolic link is
// not followed. *mode receives the permission bits of a plain file to keep;
// never set-user-ID, set-group-ID or sticky.
enum class Standing { Nothing, Link, PlainFile, Other };

Standing whatStands(int directory, const char* name, mode_t* mode) {
  struct stat status;
  if (fstatat(directory, name, &status, AT_SYMLINK_NOFOLLOW) != 0) return Standing::Nothing;
  *mode = status.st_mode & 0777;
  if (S_ISLNK(status.st_mode)) return Standing::Link;
  if (S_ISREG(status.st_mode)) return Standing::PlainFile;
  errno = S_ISDIR(status.st_mode) ? EISDIR : 0;
  return Standing::Other;
}

// The one case without a temporary file: a directory that takes no new
// file, with a writable file of the name in it. Opened without blocking,
// then blocking if a lease made it wait; read as well, for the older bytes
// that may have to go back. Nothing of it changes before outputFinish.
int openInPlace() {
  int flags = O_RDWR | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
  int descriptor = openat(outputDirectory, outputName, flags | O_NONBLOCK);
  if (descriptor < 0 && (errno == EWOULDBLOCK || errno == EAGAIN)) {
    descriptor = openat(outputDirectory, outputName, flags);
  }
  if (descriptor < 0) return -1;
  struct stat status;
  int got = fcntl(descriptor, F_GETFL);
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || got == -1 ||
      fcntl(descriptor, F_SETFL, got & ~O_NONBLOCK) == -1) {
    int error = errno;
    close(descriptor);
    errno = error;
    return -1;
  }
  return descriptor;
}

// A hard link to the song, say: written in place, it would be the song
// overwritten by its own MML.
bool isTheSong(int descriptor) {
  struct stat output;
  struct stat song;
  return posixInputDescriptor() >= 0 && fstat(descriptor, &output) == 0 &&
         fstat(posixInputDescriptor(), &song) == 0 && output.st_dev == song.st_dev && output.st_ino == song.st_ino;
}

bool cannotMakeFilesThere(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// An output refused before it was begun: nothing of it stays open.
bool refuseOutput(int error) {
  posixCloseDirectory(outputDirectory);
  outputDirectory = AT_FDCWD;
  return failOutput(error);
}

}  // namespace

bool outputCreate(const char* name) {
  outputPath = name;
  outputDescriptor = -1;
  outputFailed = false;
  outputInPlace = false;
  const char* leaf = name;
  outputDirectory = posixOpenDirectoryOf(name, &leaf);
  if (outputDirectory == -1) return failOutput(errno);
  if (!posixCopyText(outputName, sizeof outputName, leaf)) return refuseOutput(ENAMETOOLONG);

  mode_t olderMode = 0;
  Standing standing = whatStands(outputDirectory, outputName, &olderMode);
  if (standing == Standing::Other) return refuseOutput(errno);  // a FIFO, a device, a directory
  if (standing == Standing::PlainFile && faccessat(outputDirectory, outputName, W_OK, 0) != 0) {
    return refuseOutput(errno);  // read-only: the user keeps it
  }

  // A file written over keeps its permissions, as an editor's save does,
  // and its bytes are never open to more users than it is: the temporary
  // file is made with them, or fewer by the umask, then given them
  // exactly. A new one has what the umask and a default ACL give it.
  bool replacing = standing == Standing::PlainFile;
  outputDescriptor = posixCreateTemporary(kMmlTemporary, outputDirectory, replacing ? olderMode : 0666);
  if (outputDescriptor < 0 && replacing && cannotMakeFilesThere(errno)) {
    outputInPlace = true;
    outputDescriptor = openInPlace();
    heldNewLength = 0;
    if (outputDescriptor >= 0 && isTheSong(outputDescriptor)) {
      close(outputDescriptor);
      outputDescriptor = -1;
      refuseOutput(0);
      posixNoteRefusal(outputPath, "is the song itself");
      return false;
    }
  }
  if (outputDescriptor < 0) return refuseOutput(errno);
  if (!outputInPlace && replacing) fchmod(outputDescriptor, olderMode);
  return true;
}

bool outputWrite(const char* bytes, size_t length) {
  if (outputFailed) return false;
  if (outputDescriptor < 0) {
    outputFailed = true;
    return false;
  }
  if (outputInPlace) {
    if (length > sizeof heldNew - heldNewLength) return failOutput(EFBIG);
    memcpy(heldNew + heldNewLength, bytes, length);
    heldNewLength += length;
    return true;
  }
  if (!posixWriteAll(outputDescriptor, bytes, length)) return failOutput(errno);
  return true;
}

bool outputFinish() {
  if (outputDescriptor < 0) return false;
  if (outputInPlace && !outputFailed && !writeInPlace()) failOutput(errno);
  if (close(outputDescriptor) != 0 && !outputFailed) failOutput(errno);
  outputDescriptor = -1;
  if (!outputInPlace) {
    if (!outputFailed && !posixPutTemporaryInPlace(kMmlTemporary, outputName, true)) failOutput(errno);
    if (outputFailed) posixRemoveTemporary(kMmlTemporary);
  }
  posixCloseDirectory(outputDirectory);
  outputDirectory = AT_FDCWD;
  return !outputFailed;
}

void outputDiscard() {
  if (outputDescriptor < 0) return;
  close(outputDescriptor);
  outputDescriptor = -1;
  if (!outputInPlace) posixRemoveTemporary(kMmlTemporary);
  posixCloseDirectory(outputDirectory);
  outputDirectory = AT_FDCWD;
}

// ============================== Written in place ===========================

namespace {

bool readAllAt(int descriptor, char* bytes, size_t length) {
  size_t done = 0;
  while (done < length) {
    ssize_t got = pread(descriptor, bytes + done, length - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got == 0) errno = EIO;  // shorter than it was a moment ago
      return false;
    }
    done += static_cast<size_t>(got);
  }
  return true;
}

// Async-signal-safe: the signal home puts the older bytes back with it.
bool writeAllAt(int descriptor, const char* bytes, size_t length) {
  size_t done = 0;
  while (done < length) {
    ssize_t written = pwrite(descriptor, bytes + done, length - done, static_cast<off_t>(done));
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return false;
    done += static_cast<size_t>(written);
  }
  return true;
}

// The blocks the new bytes need, before any of them is written: a full
// disk or the file size limit then fails here, with nothing changed but
// the length, which going back restores. A file system that reserves
// nothing lets the write find out.
bool reserveRoom(int descriptor, off_t length) {
  int error = posix_fallocate(descriptor, 0, length);
  if (error == 0 || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL) return true;
  errno = error;
  return false;
}

// Gives the reason of the failure, after the older bytes went back.
bool goBack() {
  int error = errno;
  posixPutOlderBytesBack();
  errno = error;
  return false;
}

bool writeInPlace() {
  struct stat status;
  if (fstat(outputDescriptor, &status) != 0) return false;
  olderLength = status.st_size;
  heldOlderLength = heldNewLength;
  if (olderLength < static_cast<off_t>(heldOlderLength)) heldOlderLength = static_cast<size_t>(olderLength);
  if (!readAllAt(outputDescriptor, heldOlder, heldOlderLength)) return false;
  // What goes back is whole before the signal home may put it back.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  olderBytesAtStake = 1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  off_t newLength = static_cast<off_t>(heldNewLength);
  if (!reserveRoom(outputDescriptor, newLength)) return goBack();
  if (!writeAllAt(outputDescriptor, heldNew, heldNewLength)) return goBack();
  // Once cut, the file is the new one: what lay beyond the held bytes is
  // gone, and putting them back would make a mix. A signal meanwhile waits.
  sigset_t before;
  posixBlockCaughtSignals(&before);
  bool cut = ftruncate(outputDescriptor, newLength) == 0;
  int error = errno;
  if (cut) olderBytesAtStake = 0;
  posixUnblockSignals(&before);
  errno = error;
  return cut || goBack();
}

}  // namespace

void posixPutOlderBytesBack() {
  if (!olderBytesAtStake) return;
  int error = errno;
  writeAllAt(outputDescriptor, heldOlder, heldOlderLength);
  ftruncate(outputDescriptor, olderLength);
  olderBytesAtStake = 0;
  errno = error;
}
