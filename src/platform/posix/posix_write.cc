// Writing a whole buffer to a descriptor, shared by the console, the MML
// file and the copy, on POSIX and in the page alike. A descriptor that
// another program left non-blocking is waited on (poll) whenever it has
// nothing to give or take yet: EAGAIN is never the end.

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/posix_internal.h"

void posixWaitUntilReady(int descriptor, short events) {
  struct pollfd ready = {descriptor, events, 0};
  while (poll(&ready, 1, -1) < 0 && errno == EINTR) {
  }
}

bool posixWriteAll(int descriptor, const char* bytes, unsigned long length) {
  while (length > 0) {
    ssize_t written = write(descriptor, bytes, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        posixWaitUntilReady(descriptor, POLLOUT);
        continue;
      }
      return false;
    }
    bytes += written;
    length -= static_cast<unsigned long>(written);
  }
  return true;
}
