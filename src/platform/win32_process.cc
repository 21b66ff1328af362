// Start and end of the process on Windows.

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "platform/process_exit.h"
#include "platform/terminal_safe_name.h"
#include "platform/win32_internal.h"

namespace {

// Nobody reads standard output now; standard error is all that is left.
bool putErrorBytes(const char* bytes, size_t length) {
  return win32WriteAll(GetStdHandle(STD_ERROR_HANDLE), bytes, length);
}

void putError(const char* text) { putErrorBytes(text, strlen(text)); }

void sayWhyStandardOutputFailed() {
  char reason[256];
  win32ErrorText(win32StandardOutputError(), reason, sizeof reason);
  putError("ray2mml: standard output: ");
  putError(reason);
  putError("\r\n");
}

// The last failure of the song or the output file, for the line that ends
// a run after it.
const char* failedName = "";
DWORD failedError = 0;
const char* failedReason = nullptr;  // the converter's own, or the system's

void sayFailure() {
  if (failedError == 0 && failedReason == nullptr) return;
  char reason[256];
  if (failedReason != nullptr) {
    snprintf(reason, sizeof reason, "%s", failedReason);
  } else {
    win32ErrorText(failedError, reason, sizeof reason);
  }
  putError("ray2mml: ");
  // A console would act on a control byte of the name instead of showing it.
  DWORD mode = 0;
  if (GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode)) {
    putTerminalSafeName(failedName, strlen(failedName), false, putErrorBytes);
  } else {
    putError(failedName);
  }
  putError(": ");
  putError(reason);
  // Somebody who typed an option finds out what the tool takes instead.
  if (failedName[0] == '-' && (failedError == ERROR_FILE_NOT_FOUND || failedError == ERROR_PATH_NOT_FOUND)) {
    putError(" (ray2mml takes the path of one song and no options; see MANUAL.txt)");
  }
  putError("\r\n");
}

}  // namespace

void platformStart() {
  // A drive without a medium must answer a look-up with an error, not with a
  // dialogue box that waits for a click. A standard handle that is missing
  // needs nothing here: Windows never hands its place to a file the
  // converter opens, and a write to it simply fails.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  win32NoteStandardOutput();
  win32NoteStandardInput();
}

void platformExit(int status) {
  ExitProcess(static_cast<UINT>(closeStreamsForExit(status, sayWhyStandardOutputFailed)));
}

void platformExitAfterFailure(int status) {
  int ending = closeStreamsForExit(status, sayWhyStandardOutputFailed);
  sayFailure();
  ExitProcess(static_cast<UINT>(ending));
}

void win32NoteFailure(const char* name, DWORD error) {
  failedError = error;
  failedReason = nullptr;
  failedName = name;
}

void win32NoteRefusal(const char* name, const char* reason) {
  failedError = 0;
  failedReason = reason;
  failedName = name;
}

void win32ErrorText(DWORD error, char* text, size_t size) {
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                text, static_cast<DWORD>(size), nullptr);
  if (length == 0) {
    snprintf(text, size, "error %lu", static_cast<unsigned long>(error));
    return;
  }
  // The system ends its texts with a line end, sometimes after a blank.
  while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' || text[length - 1] == ' ')) {
    text[--length] = '\0';
  }
}
