// The song and the MML file on Windows: plain handles, read and written as
// they are. The text-stream rules (CR dropped, 1Ah at the end, LF written as
// CR LF) live above this.
//
// The MML file is written whole or not at all: into a temporary file beside
// it, moved over the older file once every byte is written and closed.
//
// Sections: the song, the MML file.

#include <windows.h>

#include <cstdio>

#include "platform/platform.h"
#include "platform/win32_internal.h"

// ============================== The song ===================================

namespace {

HANDLE inputHandle = INVALID_HANDLE_VALUE;
char inputPath[kPathBufferSize];  // for the reason of a failed read
wchar_t widePath[kWin32PathUnits];

}  // namespace

bool inputOpen(const char* path) {
  snprintf(inputPath, sizeof inputPath, "%s", path);
  // A device (AUX.ASC is the serial port) would be read for ever.
  if (win32NamesDevice(path)) {
    win32NoteFailure(path, 0);
    return false;
  }
  // A directory cannot be opened this way, so it is no song, as on the
  // converter's home system.
  HANDLE handle = INVALID_HANDLE_VALUE;
  if (win32FullPath(path, widePath, kWin32PathUnits)) {
    handle = CreateFileW(widePath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  if (handle == INVALID_HANDLE_VALUE) {
    win32NoteFailure(path, GetLastError());
    return false;
  }
  inputHandle = handle;
  return true;
}

HANDLE win32InputHandle() { return inputHandle; }

long inputRead(unsigned char* buffer, size_t size) {
  DWORD piece = size > 0x10000 ? 0x10000 : static_cast<DWORD>(size);
  DWORD got = 0;
  if (!ReadFile(inputHandle, buffer, piece, &got, nullptr)) {
    // A pipe whose writer has gone has simply ended.
    if (GetLastError() == ERROR_BROKEN_PIPE) return 0;
    win32NoteFailure(inputPath, GetLastError());
    return -1;
  }
  return static_cast<long>(got);
}

// ============================== The MML file ===============================

namespace {

HANDLE outputHandle = INVALID_HANDLE_VALUE;
bool outputFailed = false;
bool outputInPlace = false;  // no temporary file: the older file is written
char outputPath[kPathBufferSize];

bool failOutput(DWORD error) {
  outputFailed = true;
  win32NoteFailure(outputPath, error);
  return false;
}

}  // namespace

bool outputCreate(const char* name) {
  snprintf(outputPath, sizeof outputPath, "%s", name);
  outputHandle = INVALID_HANDLE_VALUE;
  outputFailed = false;
  outputInPlace = false;
  if (win32NamesDevice(name)) return failOutput(0);
  // Looked at before anything is opened: a link is replaced, never written
  // through; a directory is refused, and so is a read-only file, which the
  // user keeps.
  if (!win32FullPath(name, widePath, kWin32PathUnits)) return failOutput(GetLastError());
  DWORD attributes = GetFileAttributesW(widePath);
  bool plainFile = false;
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return failOutput(kIsADirectory);
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return failOutput(ERROR_ACCESS_DENIED);
    plainFile = true;
  }
  outputHandle = win32CreateTemporary(kMmlTemporary, name);
  if (outputHandle == INVALID_HANDLE_VALUE && plainFile && GetLastError() == ERROR_ACCESS_DENIED) {
    // A folder that takes no new file, with a writable file of the name.
    outputInPlace = true;
    outputHandle = CreateFileW(widePath, GENERIC_WRITE, FILE_SHARE_READ, nullptr, TRUNCATE_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  if (outputHandle == INVALID_HANDLE_VALUE) return failOutput(GetLastError());
  return true;
}

bool outputWrite(const char* bytes, size_t length) {
  if (outputFailed) return false;
  if (outputHandle == INVALID_HANDLE_VALUE) {
    outputFailed = true;
    return false;
  }
  if (!win32WriteAll(outputHandle, bytes, length)) return failOutput(GetLastError());
  return true;
}

bool outputFinish() {
  if (outputHandle == INVALID_HANDLE_VALUE) return false;
  if (!CloseHandle(outputHandle) && !outputFailed) failOutput(GetLastError());
  outputHandle = INVALID_HANDLE_VALUE;
  if (outputInPlace) return !outputFailed;
  if (!outputFailed && !win32PutTemporaryInPlace(kMmlTemporary, outputPath, true)) failOutput(GetLastError());
  if (outputFailed) win32RemoveTemporary(kMmlTemporary);
  return !outputFailed;
}

void outputDiscard() {
  if (outputHandle == INVALID_HANDLE_VALUE) return;
  CloseHandle(outputHandle);
  outputHandle = INVALID_HANDLE_VALUE;
  if (!outputInPlace) win32RemoveTemporary(kMmlTemporary);
}
