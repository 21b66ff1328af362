// The song and the MML file on POSIX: plain descriptors. The text-stream
// rules (CR dropped, 1Ah at the end, LF written as CR LF) live above this.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/platform.h"
#include "platform/posix_internal.h"

namespace {

int inputDescriptor = -1;
int outputDescriptor = -1;
bool outputFailed = false;
bool outputIsRegularFile = false;

}  // namespace

bool inputOpen(const char* path) {
  int descriptor = open(path, O_RDONLY);
  if (descriptor < 0) return false;
  struct stat status;
  // A directory is no song, as on the converter's home system.
  if (fstat(descriptor, &status) != 0 || S_ISDIR(status.st_mode)) {
    close(descriptor);
    return false;
  }
  inputDescriptor = descriptor;
  return true;
}

int posixInputDescriptor() { return inputDescriptor; }

long inputRead(unsigned char* buffer, size_t size) {
  for (;;) {
    ssize_t got = read(inputDescriptor, buffer, size);
    if (got < 0 && errno == EINTR) continue;
    return got < 0 ? -1 : static_cast<long>(got);
  }
}

// An existing file is written over from its start and cut behind the last
// byte at the close, which leaves the same bytes as emptying it on opening.
// Emptied on opening, ext4 pushes the new contents to the disk at the close,
// and that costs more than the whole conversion.
bool outputCreate(const char* name) {
  outputDescriptor = open(name, O_WRONLY | O_CREAT, 0666);
  outputFailed = outputDescriptor < 0;
  struct stat status;
  // Pipes and devices have no length to cut, as they are not emptied.
  outputIsRegularFile =
      !outputFailed && fstat(outputDescriptor, &status) == 0 && S_ISREG(status.st_mode);
  return !outputFailed;
}

bool outputWrite(const char* bytes, size_t length) {
  if (outputDescriptor < 0 || !posixWriteAll(outputDescriptor, bytes, length)) {
    outputFailed = true;
  }
  return !outputFailed;
}

bool outputClose() {
  if (outputDescriptor < 0) return !outputFailed;
  if (outputIsRegularFile) {
    // Cut behind what was written, after a failed write too.
    off_t end = lseek(outputDescriptor, 0, SEEK_CUR);
    if (end < 0 || ftruncate(outputDescriptor, end) != 0) outputFailed = true;
  }
  if (close(outputDescriptor) != 0) outputFailed = true;
  outputDescriptor = -1;
  return !outputFailed;
}
