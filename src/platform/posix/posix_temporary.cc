// The tool's temporary files on POSIX: at most two, the ".asc" copy's and
// the MML file's, each made beside its destination (temporary_name.h) and
// put in its place by a rename once it is whole.
//
// From its creation to its rename or removal, each file is known to the
// signal home, which removes it before a signal ends the tool. Creating,
// renaming and removing are done with the caught signals blocked, so that a
// handler never sees a name that is not, or no longer, the tool's own file.

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/platform.h"
#include "platform/posix/posix_internal.h"
#include "platform/temporary_name.h"

namespace {

constexpr int kTries = 100;  // a name already taken is tried again with another

struct HeldFile {
  volatile sig_atomic_t held;
  int directory;  // a descriptor, or AT_FDCWD
  char name[kTemporaryNameLength + 1];
  int descriptor;                 // open for writing, or -1
  char destination[NAME_MAX + 1];  // within directory
};

// Aligned no wider than the small state it is used with, so that it lies
// on the same page (the build sorts the state by alignment).
HeldFile heldFiles[kTemporarySlotCount] __attribute__((aligned(8))) = {
    {0, AT_FDCWD, {}, -1, {}}, {0, AT_FDCWD, {}, -1, {}}};
unsigned long namesMade = 0;

// Unique among this machine's runs in practice, and not to be guessed:
// bits from the kernel's random source, new for every name, and a count
// within the process; O_EXCL sees to the rest. One system call, where the
// process number and the clock took a call each, the clock's in a part of
// the C library that nothing else of a run touches. Where the source is
// missing, the process number stands in.
void makeName(char* name) {
  unsigned long bits = 0;
  if (getentropy(&bits, sizeof bits) != 0) bits = static_cast<unsigned long>(getpid());
  makeTemporaryName(name, bits, 0, ++namesMade);
}

// Where a file system cannot make a second name for a file (vfat, some
// network and in-memory file systems), the rename that never replaces is
// a look and a rename: a file that appears in between is the only loss.
bool renameWithoutReplacing(int directory, const char* from, const char* to) {
  if (linkat(directory, from, directory, to, 0) == 0) {
    unlinkat(directory, from, 0);
    return true;
  }
  if (errno == EEXIST) return false;
  struct stat existing;
  if (fstatat(directory, to, &existing, AT_SYMLINK_NOFOLLOW) == 0) {
    errno = EEXIST;
    return false;
  }
  return renameat(directory, from, directory, to) == 0;
}

// The directory of a path, opened to make files beside it, and the name
// within it: AT_FDCWD for a name without directory, -1 with errno set when
// it cannot be opened.
int openDirectoryOf(const char* path, const char** name) {
  const char* slash = strrchr(path, '/');
  if (slash == nullptr) {
    *name = path;
    return AT_FDCWD;
  }
  *name = slash + 1;
  char directory[PATH_MAX];
  size_t length = slash == path ? 1 : static_cast<size_t>(slash - path);  // "/" alone for the root
  if (length >= sizeof directory) {
    errno = ENAMETOOLONG;
    return -1;
  }
  memcpy(directory, path, length);
  directory[length] = '\0';
  return open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

void closeDirectory(HeldFile& file) {
  if (file.directory >= 0) close(file.directory);
  file.directory = AT_FDCWD;
}

int createIn(HeldFile& file, mode_t mode) {
  for (int tries = 0; tries < kTries; ++tries) {
    // The first file of a run takes the signals in the same hold-off.
    sigset_t before;
    posixCatchAndBlockSignals(&before);
    makeName(file.name);
    int descriptor = openat(file.directory, file.name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    int error = errno;
    if (descriptor >= 0) file.held = 1;
    posixUnblockSignals(&before);
    if (descriptor >= 0) return descriptor;
    if (error != EEXIST) {
      errno = error;
      return -1;
    }
  }
  errno = EEXIST;
  return -1;
}

bool cannotMakeFilesThere(int error) { return error == EACCES || error == EPERM || error == EROFS; }

}  // namespace

Made temporaryCreate(int slot, const char* name, uint32_t mode, bool exactMode) {
  HeldFile& file = heldFiles[slot];
  file.descriptor = -1;
  const char* leaf = name;
  file.directory = openDirectoryOf(name, &leaf);
  if (file.directory == -1) {
    file.directory = AT_FDCWD;
    return Made::Failed;
  }
  if (!posixCopyText(file.destination, sizeof file.destination, leaf)) {
    closeDirectory(file);
    errno = ENAMETOOLONG;
    return Made::Failed;
  }
  file.descriptor = createIn(file, static_cast<mode_t>(mode));
  if (file.descriptor >= 0 && exactMode) fchmod(file.descriptor, static_cast<mode_t>(mode));
  if (file.descriptor >= 0) return Made::Yes;
  int error = errno;
  closeDirectory(file);
  errno = error;
  return cannotMakeFilesThere(error) ? Made::NotHere : Made::Failed;
}

bool temporaryWrite(int slot, const char* bytes, size_t length) {
  return posixWriteAll(heldFiles[slot].descriptor, bytes, length);
}

bool temporaryClose(int slot) {
  HeldFile& file = heldFiles[slot];
  int descriptor = file.descriptor;
  file.descriptor = -1;
  return descriptor < 0 || close(descriptor) == 0;
}

Put temporaryPutInPlace(int slot, bool replace) {
  HeldFile& file = heldFiles[slot];
  sigset_t before;
  posixBlockCaughtSignals(&before);
  bool put = replace ? renameat(file.directory, file.name, file.directory, file.destination) == 0
                     : renameWithoutReplacing(file.directory, file.name, file.destination);
  int error = errno;
  if (put) file.held = 0;
  posixUnblockSignals(&before);
  if (put) closeDirectory(file);
  errno = error;
  if (put) return Put::Done;
  return !replace && error == EEXIST ? Put::Taken : Put::Failed;
}

void temporaryRemove(int slot) {
  HeldFile& file = heldFiles[slot];
  int error = errno;
  temporaryClose(slot);
  sigset_t before;
  posixBlockCaughtSignals(&before);
  if (file.held) unlinkat(file.directory, file.name, 0);
  file.held = 0;
  posixUnblockSignals(&before);
  closeDirectory(file);
  errno = error;
}

void posixRemoveTemporaryFiles() {
  for (HeldFile& file : heldFiles) {
    if (file.held) unlinkat(file.directory, file.name, 0);
    file.held = 0;
  }
}
