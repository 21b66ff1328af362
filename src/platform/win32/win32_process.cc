// Start and end of the process on Windows.

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>

#include "platform/platform.h"
#include "platform/process_exit.h"
#include "platform/terminal_safe_name.h"
#include "platform/win32/win32_internal.h"

namespace {

// ============================== Arguments ==================================

// The C runtime's own reading of the command line, in UTF-16: the same
// quotes and backslashes as the bytes main() is given, and no wildcard
// expanded.
struct CrtStartupInfo {
  int newMode;
};
extern "C" int __wgetmainargs(int* count, wchar_t*** arguments, wchar_t*** environment, int expandWildcards,
                              CrtStartupInfo* startup);

// A command line holds at most 32767 units, each at most three bytes here.
constexpr size_t kArgumentTextSize = 3 * kWin32PathUnits + kWin32PathUnits;
constexpr int kMaxArguments = kWin32PathUnits / 2;
char argumentText[kArgumentTextSize];
char* argumentList[kMaxArguments + 1];

// ============================== Standard error =============================

// Nobody reads standard output now; standard error is all that is left.
bool putErrorBytes(const char* bytes, size_t length) {
  return win32WriteAll(GetStdHandle(STD_ERROR_HANDLE), bytes, length);
}

bool errorIsConsole() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

wchar_t errorWide[512];
size_t errorWideUsed = 0;

void handOverErrorWide() {
  DWORD written = 0;
  if (errorWideUsed > 0) {
    WriteConsoleW(GetStdHandle(STD_ERROR_HANDLE), errorWide, static_cast<DWORD>(errorWideUsed), &written, nullptr);
  }
  errorWideUsed = 0;
}

void putErrorWide(const wchar_t* units, size_t count) {
  if (errorWideUsed + count > sizeof errorWide / sizeof errorWide[0]) handOverErrorWide();
  for (size_t i = 0; i < count; ++i) errorWide[errorWideUsed++] = units[i];
}

// A text in UTF-8 to standard error as standard output takes a name: as
// typed on a console, in Shift_JIS elsewhere.
bool putErrorText(const char* text, size_t length) {
  if (!errorIsConsole()) return win32PutShiftJis(text, length, putErrorBytes);
  win32PutWideOf(text, length, putErrorWide);
  return true;
}

void putError(const char* text) { putErrorText(text, strlen(text)); }

void endErrorLine() {
  putError("\r\n");
  handOverErrorWide();
}

void sayWhyStandardOutputFailed() {
  char reason[1024];
  win32ErrorText(win32StandardOutputError(), reason, sizeof reason);
  putError("ray2mml: standard output: ");
  putError(reason);
  endErrorLine();
}

// The last failure of the song or the output file, for the line that ends
// a run after it: the whole name, however long.
const char* failedName = "";
DWORD failedError = 0;
const char* failedReason = nullptr;  // the converter's own, or the system's

void sayFailure() {
  if (failedError == 0 && failedReason == nullptr) return;
  char reason[1024];
  if (failedReason != nullptr) {
    snprintf(reason, sizeof reason, "%s", failedReason);
  } else {
    win32ErrorText(failedError, reason, sizeof reason);
  }
  putError("ray2mml: ");
  // A console would act on a control character of the name instead of
  // showing it.
  if (errorIsConsole()) {
    putTerminalSafeName(failedName, strlen(failedName), true, putErrorText);
  } else {
    putError(failedName);
  }
  putError(": ");
  putError(reason);
  // Somebody who typed an option finds out what the tool takes instead.
  if (failedName[0] == '-' && (failedError == ERROR_FILE_NOT_FOUND || failedError == ERROR_PATH_NOT_FOUND)) {
    putError(" (ray2mml takes the path of one song and no options; see MANUAL.txt)");
  }
  endErrorLine();
}

}  // namespace

char** platformArguments(int* count, char** given) {
  int wideCount = 0;
  wchar_t** wide = nullptr;
  wchar_t** environment = nullptr;
  CrtStartupInfo startup = {0};
  if (__wgetmainargs(&wideCount, &wide, &environment, 0, &startup) != 0 || wide == nullptr) return given;
  size_t used = 0;
  int taken = 0;
  for (; taken < wideCount && taken < kMaxArguments; ++taken) {
    char* text = argumentText + used;
    if (!win32TextOf(wide[taken], wcslen(wide[taken]), text, kArgumentTextSize - used)) return given;
    argumentList[taken] = text;
    used += strlen(text) + 1;
  }
  argumentList[taken] = nullptr;
  *count = taken;
  return argumentList;
}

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
  int ending = closeStreamsForExit(status, sayWhyStandardOutputFailed);
  win32WaitIfConsoleIsOwn();
  ExitProcess(static_cast<UINT>(ending));
}

void platformExitAfterFailure(int status) {
  int ending = closeStreamsForExit(status, sayWhyStandardOutputFailed);
  sayFailure();
  win32WaitIfConsoleIsOwn();
  ExitProcess(static_cast<UINT>(ending));
}

void win32NoteFailure(const char* name, DWORD error) {
  failedError = error;
  failedReason = nullptr;
  failedName = name;
}

void noteFileFailure(const char* name) { win32NoteFailure(name, GetLastError()); }

void noteFileTooLarge(const char* name) { win32NoteFailure(name, ERROR_FILE_TOO_LARGE); }

void noteFileRefusal(const char* name, const char* reason) {
  failedError = 0;
  failedReason = reason;
  failedName = name;
}

void failureText(char* text, size_t size) { win32ErrorText(GetLastError(), text, size); }

void win32ErrorText(DWORD error, char* text, size_t size) {
  if (error == kIsADirectory) {
    snprintf(text, size, "Is a directory");
    return;
  }
  wchar_t wide[512];
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, wide,
                                sizeof wide / sizeof wide[0], nullptr);
  // The system ends its texts with a line end, sometimes after a blank.
  while (length > 0 && (wide[length - 1] == L'\r' || wide[length - 1] == L'\n' || wide[length - 1] == L' ')) --length;
  if (length == 0 || !win32TextOf(wide, length, text, size)) {
    snprintf(text, size, "error %lu", static_cast<unsigned long>(error));
  }
}
