// Start and end of the process on POSIX.

#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <cerrno>

#include "platform/platform.h"
#include "platform/posix_internal.h"
#include "platform/process_exit.h"

namespace {

// Nobody reads standard output now; standard error is all that is left.
void sayWhyStandardOutputFailed() {
  const char* reason = strerror(posixStandardOutputError());
  const char* prefix = "ray2mml: standard output: ";
  posixWriteAll(2, prefix, strlen(prefix));
  posixWriteAll(2, reason, strlen(reason));
  posixWriteAll(2, "\n", 1);
}

}  // namespace

// The system hands the arguments over as bytes, which is what a name is here.
char** platformArguments(int*, char** given) { return given; }

void platformStart() {
  // A closed standard stream would hand its number to the next file opened,
  // and console text would end up in the MML file. Read-only /dev/null in
  // its place makes every write to it fail, as it should.
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (fcntl(descriptor, F_GETFD) == -1 && errno == EBADF) {
      if (open("/dev/null", O_RDONLY) != descriptor) _exit(2);
    }
  }
}

void platformExit(int status) { _exit(closeStreamsForExit(status, sayWhyStandardOutputFailed)); }

void platformExitAfterFailure(int status) {
  int ending = closeStreamsForExit(status, sayWhyStandardOutputFailed);
  bool terminal = isatty(2) != 0;
  posixSayFailure(terminal, terminal && posixTerminalSpeaksUtf8());
  _exit(ending);
}
