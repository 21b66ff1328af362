// Why the song or the output file failed, on POSIX and in the page: the
// file's name as the converter gave it and the system's reason, for the one
// line on standard error that ends a run after such a failure.

#include <errno.h>
#include <string.h>

#include "platform/platform.h"
#include "platform/posix/posix_internal.h"
#include "platform/terminal_safe_name.h"

namespace {

constexpr int kStandardError = 2;

const char* failedName = "";
int failedError = 0;
const char* failedReason = nullptr;  // the converter's own, or the system's

bool putBytes(const char* bytes, size_t length) { return posixWriteAll(kStandardError, bytes, length); }

void putText(const char* text) { putBytes(text, strlen(text)); }

}  // namespace

void posixNoteFailure(const char* name, int error) {
  failedError = error;
  failedReason = nullptr;
  failedName = name;
}

void noteFileFailure(const char* name) { posixNoteFailure(name, errno); }

void noteFileTooLarge(const char* name) { posixNoteFailure(name, EFBIG); }

void noteFileRefusal(const char* name, const char* reason) {
  failedError = 0;
  failedReason = reason;
  failedName = name;
}

void failureText(char* text, size_t size) { posixCopyText(text, size, strerror(errno)); }

void posixForgetFailure() { failedError = 0; }

void posixSayFailure(bool terminal, bool utf8Terminal) {
  if (failedError == 0 && failedReason == nullptr) return;
  putText("ray2mml: ");
  // The name's control bytes would work on a terminal instead of showing.
  if (terminal) {
    putTerminalSafeName(failedName, strlen(failedName), utf8Terminal, putBytes);
  } else {
    putText(failedName);
  }
  putText(": ");
  putText(failedReason != nullptr ? failedReason : strerror(failedError));
  // Somebody who typed an option finds out what the tool takes instead.
  if (failedName[0] == '-' && failedError == ENOENT) {
    putText(" (ray2mml takes the path of one song and no options; see man ray2mml)");
  }
  putText("\n");
}
