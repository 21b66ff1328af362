// The song and the files the tool makes, on POSIX: plain descriptors. The
// text-stream rules (CR dropped, 1Ah at the end, LF written as CR LF) and
// what the backup and the MML file decide live above this.
//
// A file written in place (see mml/output_file.cc) is held by the signal
// home too: a signal that ends the tool while the file is neither its older
// bytes nor its new ones puts the older ones back first. Only SIGKILL or a
// power loss in the middle can leave a mix then.
//
// Sections: the song, what stands at a name, written in place.

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

#include "platform/platform.h"
#include "platform/posix/posix_internal.h"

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

// ============================== What stands at a name ======================

namespace {

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool isTheSong(const struct stat& status) {
  struct stat song;
  return inputDescriptor >= 0 && fstat(inputDescriptor, &song) == 0 && sameFile(status, song);
}

}  // namespace

FileFacts fileAt(const char* path) {
  FileFacts facts = {Standing::Nothing, false, 0};
  struct stat status;
  if (lstat(path, &status) != 0) {
    if (errno != ENOENT) facts.standing = Standing::Unknown;
    return facts;
  }
  facts.mode = status.st_mode & 0777;
  if (S_ISLNK(status.st_mode)) {
    facts.standing = Standing::Link;
  } else if (S_ISREG(status.st_mode)) {
    facts.standing = Standing::PlainFile;
    facts.writable = faccessat(AT_FDCWD, path, W_OK, 0) == 0;
  } else {
    facts.standing = Standing::Other;
    errno = S_ISDIR(status.st_mode) ? EISDIR : 0;
  }
  return facts;
}

Lead whereLeads(const char* path, uint32_t* mode) {
  struct stat status;
  if (stat(path, &status) != 0) return Lead::Failed;
  *mode = status.st_mode & 0777;
  if (!S_ISREG(status.st_mode)) return Lead::NotPlain;
  return isTheSong(status) ? Lead::TheSong : Lead::AnotherFile;
}

// ============================== Written in place ===========================

namespace {

int inPlaceDescriptor = -1;

// What the signal home puts back while the file is not whole.
const char* volatile olderBytes = nullptr;
size_t olderBytesLength = 0;
off_t olderLength = 0;
volatile sig_atomic_t olderBytesAtStake = 0;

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

}  // namespace

// Opened without blocking, then blocking if a lease made it wait; read as
// well, for the older bytes that may have to go back.
bool inPlaceOpen(const char* name) {
  int flags = O_RDWR | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
  int descriptor = open(name, flags | O_NONBLOCK);
  if (descriptor < 0 && (errno == EWOULDBLOCK || errno == EAGAIN)) descriptor = open(name, flags);
  if (descriptor < 0) return false;
  struct stat status;
  int got = fcntl(descriptor, F_GETFL);
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || got == -1 ||
      fcntl(descriptor, F_SETFL, got & ~O_NONBLOCK) == -1) {
    int error = errno;
    close(descriptor);
    errno = error;
    return false;
  }
  inPlaceDescriptor = descriptor;
  return true;
}

bool inPlaceIsTheSong() {
  struct stat status;
  return fstat(inPlaceDescriptor, &status) == 0 && isTheSong(status);
}

bool inPlaceLength(uint64_t* length) {
  struct stat status;
  if (fstat(inPlaceDescriptor, &status) != 0) return false;
  *length = static_cast<uint64_t>(status.st_size);
  return true;
}

bool inPlaceRead(char* bytes, size_t length) {
  size_t done = 0;
  while (done < length) {
    ssize_t got = pread(inPlaceDescriptor, bytes + done, length - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got == 0) errno = EIO;  // shorter than it was a moment ago
      return false;
    }
    done += static_cast<size_t>(got);
  }
  return true;
}

bool inPlaceWrite(const char* bytes, size_t length) { return writeAllAt(inPlaceDescriptor, bytes, length); }

// A file system that reserves nothing lets the write find out.
bool inPlaceReserve(uint64_t length) {
  int error = posix_fallocate(inPlaceDescriptor, 0, static_cast<off_t>(length));
  if (error == 0 || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL) return true;
  errno = error;
  return false;
}

// Once cut, the file is whole: what lay beyond the held bytes is gone, and
// putting them back would make a mix. A signal meanwhile waits.
bool inPlaceSetLength(uint64_t length) {
  sigset_t before;
  posixBlockCaughtSignals(&before);
  bool cut = ftruncate(inPlaceDescriptor, static_cast<off_t>(length)) == 0;
  int error = errno;
  if (cut) olderBytesAtStake = 0;
  posixUnblockSignals(&before);
  errno = error;
  return cut;
}

void inPlaceGuard(const char* older, size_t length, uint64_t olderFileLength) {
  olderBytes = older;
  olderBytesLength = length;
  olderLength = static_cast<off_t>(olderFileLength);
  // What goes back is whole before the signal home may put it back.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  olderBytesAtStake = 1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

void inPlaceUnguard() { olderBytesAtStake = 0; }

bool inPlaceClose() {
  int descriptor = inPlaceDescriptor;
  inPlaceDescriptor = -1;
  return descriptor < 0 || close(descriptor) == 0;
}

void posixPutOlderBytesBack() {
  if (!olderBytesAtStake) return;
  int error = errno;
  writeAllAt(inPlaceDescriptor, olderBytes, olderBytesLength);
  ftruncate(inPlaceDescriptor, olderLength);
  olderBytesAtStake = 0;
  errno = error;
}
