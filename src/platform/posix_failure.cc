// Why the song or the output file failed, on POSIX and in the page: the
// file's name as the converter gave it and the system's reason, for the one
// line on standard error that ends a run after such a failure.

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>

#include "platform/posix_internal.h"

namespace {

char failedName[PATH_MAX];
int failedError = 0;

void putText(const char* text) { posixWriteAll(2, text, strlen(text)); }

}  // namespace

void posixNoteFailure(const char* name, int error) {
  failedError = error;
  snprintf(failedName, sizeof failedName, "%s", name);
}

void posixSayFailure() {
  if (failedError == 0) return;
  putText("ray2mml: ");
  putText(failedName);
  putText(": ");
  putText(strerror(failedError));
  // Somebody who typed an option finds out what the tool takes instead.
  if (failedName[0] == '-' && failedError == ENOENT) {
    putText(" (ray2mml takes the path of one song and no options; see man ray2mml)");
  }
  putText("\n");
}
