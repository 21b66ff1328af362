// Writing a whole buffer to a descriptor, shared by the console, the MML
// file and the copy, on POSIX and in the page alike.

#include <unistd.h>

#include <cerrno>

#include "platform/posix_internal.h"

bool posixWriteAll(int descriptor, const char* bytes, unsigned long length) {
  while (length > 0) {
    ssize_t written = write(descriptor, bytes, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += written;
    length -= static_cast<unsigned long>(written);
  }
  return true;
}
