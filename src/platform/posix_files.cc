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

// An existing file is emptied right here, before a byte of the new text is
// written: a run killed half-way then leaves the old file whole, or an empty
// file, or the start of the new text, never new bytes followed by the old
// file's tail.
//
// Opened without blocking: a FIFO that nobody reads fails at once (ENXIO)
// instead of waiting forever for a reader. The writes that follow block as
// usual, so a FIFO that has a reader, or a device, is written whole.
bool outputCreate(const char* name) {
  outputDescriptor = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK, 0666);
  outputFailed = outputDescriptor < 0;
  if (!outputFailed) {
    int flags = fcntl(outputDescriptor, F_GETFL);
    if (flags == -1 || fcntl(outputDescriptor, F_SETFL, flags & ~O_NONBLOCK) == -1) {
      close(outputDescriptor);
      outputDescriptor = -1;
      outputFailed = true;
    }
  }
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
  if (close(outputDescriptor) != 0) outputFailed = true;
  outputDescriptor = -1;
  return !outputFailed;
}
