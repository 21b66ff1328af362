// The song and the MML file on Windows: plain handles, read and written as
// they are. The text-stream rules (CR dropped, 1Ah at the end, LF written as
// CR LF) live above this.
//
// The MML file is written whole or not at all: into a temporary file beside
// it, moved over the older file once every byte is written and closed.
// Where the folder takes no new file, the older file is written in place,
// and still ends as the whole new file or its older bytes: the new bytes
// are held until the end, the older bytes they cover are held too, the
// room is made first, the file is cut to its length last, and the older
// bytes go back on a failure. A Ctrl+C meanwhile waits until it is whole.
//
// Sections: the song, the MML file, written in place.

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "platform/win32_internal.h"

// ============================== The song ===================================

namespace {

HANDLE inputHandle = INVALID_HANDLE_VALUE;
const char* inputPath = "";  // for the reason of a failed read
wchar_t widePath[kWin32PathUnits];

}  // namespace

bool inputOpen(const char* path) {
  inputPath = path;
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
const char* outputPath = "";

// Written in place: the new bytes, held until the end.
char heldNew[kMaxOutputBytes];
size_t heldNewLength = 0;

bool failOutput(DWORD error) {
  outputFailed = true;
  win32NoteFailure(outputPath, error);
  return false;
}

bool writeInPlace();

// A hard link to the song, say: written in place, it would be the song
// overwritten by its own MML.
bool isTheSong(HANDLE handle) {
  return win32InputHandle() != INVALID_HANDLE_VALUE && win32SameFile(handle, win32InputHandle());
}

}  // namespace

bool outputCreate(const char* name) {
  outputPath = name;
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
    // A folder that takes no new file, with a writable file of the name:
    // read as well, for the older bytes that may have to go back.
    outputInPlace = true;
    heldNewLength = 0;
    outputHandle = CreateFileW(widePath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (outputHandle != INVALID_HANDLE_VALUE && isTheSong(outputHandle)) {
      CloseHandle(outputHandle);
      outputHandle = INVALID_HANDLE_VALUE;
      outputFailed = true;
      win32NoteRefusal(outputPath, "is the song itself");
      return false;
    }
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
  if (outputInPlace) {
    if (length > sizeof heldNew - heldNewLength) return failOutput(ERROR_FILE_TOO_LARGE);
    memcpy(heldNew + heldNewLength, bytes, length);
    heldNewLength += length;
    return true;
  }
  if (!win32WriteAll(outputHandle, bytes, length)) return failOutput(GetLastError());
  return true;
}

bool outputFinish() {
  if (outputHandle == INVALID_HANDLE_VALUE) return false;
  if (outputInPlace && !outputFailed && !writeInPlace()) failOutput(GetLastError());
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

// ============================== Written in place ===========================

namespace {

char heldOlder[kMaxOutputBytes];

bool moveTo(LONGLONG offset) {
  LARGE_INTEGER at;
  at.QuadPart = offset;
  return SetFilePointerEx(outputHandle, at, nullptr, FILE_BEGIN) != 0;
}

bool readAll(char* bytes, size_t length) {
  while (length > 0) {
    DWORD got = 0;
    if (!ReadFile(outputHandle, bytes, static_cast<DWORD>(length), &got, nullptr)) return false;
    if (got == 0) {
      SetLastError(ERROR_HANDLE_EOF);  // shorter than it was a moment ago
      return false;
    }
    bytes += got;
    length -= got;
  }
  return true;
}

// The file's length set: the end moved there.
bool setLength(LONGLONG length) { return moveTo(length) && SetEndOfFile(outputHandle); }

// Gives the reason of the failure, after the older bytes went back.
bool goBack(LONGLONG olderLength, size_t heldLength) {
  DWORD error = GetLastError();
  if (moveTo(0)) win32WriteAll(outputHandle, heldOlder, heldLength);
  setLength(olderLength);
  SetLastError(error);
  return false;
}

bool writeInPlace() {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(outputHandle, &size)) return false;
  LONGLONG olderLength = size.QuadPart;
  LONGLONG newLength = static_cast<LONGLONG>(heldNewLength);
  size_t heldLength = olderLength < newLength ? static_cast<size_t>(olderLength) : heldNewLength;
  if (!moveTo(0) || !readAll(heldOlder, heldLength)) return false;
  win32HoldOffControlEvents();
  // The room first: a full disk fails here, with only the length changed.
  bool written = (newLength <= olderLength || setLength(newLength)) && moveTo(0) &&
                 win32WriteAll(outputHandle, heldNew, heldNewLength) && setLength(newLength);
  if (!written) goBack(olderLength, heldLength);
  win32LetControlEventsIn();
  return written;
}

}  // namespace
