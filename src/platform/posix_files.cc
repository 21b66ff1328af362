// The song and the MML file on POSIX: plain descriptors. The text-stream
// rules (CR dropped, 1Ah at the end, LF written as CR LF) live above this.
//
// The MML file is written whole or not at all: into a temporary file beside
// it, renamed over the older file once every byte is written and closed. A
// full disk, a kill or a power loss leaves the older file or the new one,
// never a mix. Nothing is synced: the file can always be made again.
//
// Sections: the song, the MML file.

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/platform.h"
#include "platform/posix_internal.h"

// ============================== The song ===================================

namespace {

int inputDescriptor = -1;
char inputPath[PATH_MAX];  // for the reason of a failed read

}  // namespace

bool inputOpen(const char* path) {
  posixCopyText(inputPath, sizeof inputPath, path);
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
char outputName[NAME_MAX + 1];  // within outputDirectory
bool outputFailed = false;
bool outputInPlace = false;  // no temporary file: the older file is written
char outputPath[PATH_MAX];   // as the converter named it, for a failure's reason

bool failOutput(int error) {
  outputFailed = true;
  posixNoteFailure(outputPath, error);
  return false;
}

// What stands at the name, looked at without opening it: a symbolic link is
// not followed. *mode receives the permissions of a plain file to keep.
enum class Standing { Nothing, Link, PlainFile, Other };

Standing whatStands(int directory, const char* name, mode_t* mode) {
  struct stat status;
  if (fstatat(directory, name, &status, AT_SYMLINK_NOFOLLOW) != 0) return Standing::Nothing;
  *mode = status.st_mode & 07777;
  if (S_ISLNK(status.st_mode)) return Standing::Link;
  if (S_ISREG(status.st_mode)) return Standing::PlainFile;
  errno = S_ISDIR(status.st_mode) ? EISDIR : 0;
  return Standing::Other;
}

// The one case without a temporary file: a directory that takes no new
// file, with a writable file of the name in it. Opened without blocking,
// then blocking if a lease made it wait, and emptied once it shows plain.
int openInPlace() {
  int flags = O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
  int descriptor = openat(outputDirectory, outputName, flags | O_NONBLOCK);
  if (descriptor < 0 && (errno == EWOULDBLOCK || errno == EAGAIN)) {
    descriptor = openat(outputDirectory, outputName, flags);
  }
  if (descriptor < 0) return -1;
  struct stat status;
  int got = fcntl(descriptor, F_GETFL);
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || got == -1 ||
      fcntl(descriptor, F_SETFL, got & ~O_NONBLOCK) == -1 || ftruncate(descriptor, 0) != 0) {
    int error = errno;
    close(descriptor);
    errno = error;
    return -1;
  }
  return descriptor;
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
  posixCopyText(outputPath, sizeof outputPath, name);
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

  outputDescriptor = posixCreateTemporary(kMmlTemporary, outputDirectory, 0666);
  if (outputDescriptor < 0 && standing == Standing::PlainFile && cannotMakeFilesThere(errno)) {
    outputInPlace = true;
    outputDescriptor = openInPlace();
  }
  if (outputDescriptor < 0) return refuseOutput(errno);
  // A file written over keeps its permissions, as an editor's save does;
  // a new one has what the umask and a default ACL give it.
  if (!outputInPlace && standing == Standing::PlainFile) fchmod(outputDescriptor, olderMode);
  return true;
}

bool outputWrite(const char* bytes, size_t length) {
  if (outputFailed) return false;
  if (outputDescriptor < 0) {
    outputFailed = true;
    return false;
  }
  if (!posixWriteAll(outputDescriptor, bytes, length)) return failOutput(errno);
  return true;
}

bool outputFinish() {
  if (outputDescriptor < 0) return false;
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
