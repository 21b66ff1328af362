// The song and the files the tool makes, on Windows: plain handles, read
// and written as they are. The text-stream rules (CR dropped, 1Ah at the
// end, LF written as CR LF) and what the backup and the MML file decide live
// above this. A file written in place (see mml/output_file.cc) holds a
// Ctrl+C, a Ctrl+Break or a closed console off until it is whole.
//
// Sections: the song, what stands at a name, written in place.

#include <windows.h>

#include <cstdint>

#include "platform/platform.h"
#include "platform/win32/win32_internal.h"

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

// ============================== What stands at a name ======================

FileFacts fileAt(const char* path) {
  FileFacts facts = {Standing::Nothing, false, 0};
  if (win32NamesDevice(path)) {
    SetLastError(0);  // the system has no words for it
    facts.standing = Standing::Other;
    return facts;
  }
  if (!win32FullPath(path, widePath, kWin32PathUnits)) {
    facts.standing = Standing::Unknown;
    return facts;
  }
  DWORD attributes = GetFileAttributesW(widePath);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    if (GetLastError() != ERROR_FILE_NOT_FOUND) facts.standing = Standing::Unknown;
  } else if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    facts.standing = Standing::Link;
  } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    facts.standing = Standing::Other;
    SetLastError(kIsADirectory);
  } else {
    facts.standing = Standing::PlainFile;
    facts.writable = (attributes & FILE_ATTRIBUTE_READONLY) == 0;
    if (!facts.writable) SetLastError(ERROR_ACCESS_DENIED);
  }
  return facts;
}

// Opened for no access at all, which neither reads nor writes; a device is
// never opened.
Lead whereLeads(const char* path, uint32_t* mode) {
  *mode = 0;
  if (win32NamesDevice(path)) return Lead::NotPlain;
  if (!win32FullPath(path, widePath, kWin32PathUnits)) return Lead::Failed;
  HANDLE handle = CreateFileW(widePath, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return Lead::Failed;
  bool same = inputHandle != INVALID_HANDLE_VALUE && win32SameFile(handle, inputHandle);
  CloseHandle(handle);
  return same ? Lead::TheSong : Lead::AnotherFile;
}

// ============================== Written in place ===========================

namespace {

HANDLE inPlaceHandle = INVALID_HANDLE_VALUE;

bool moveTo(LONGLONG offset) {
  LARGE_INTEGER at;
  at.QuadPart = offset;
  return SetFilePointerEx(inPlaceHandle, at, nullptr, FILE_BEGIN) != 0;
}

}  // namespace

// Read as well, for the older bytes that may have to go back.
bool inPlaceOpen(const char* name) {
  if (!win32FullPath(name, widePath, kWin32PathUnits)) return false;
  inPlaceHandle = CreateFileW(widePath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  return inPlaceHandle != INVALID_HANDLE_VALUE;
}

bool inPlaceIsTheSong() { return inputHandle != INVALID_HANDLE_VALUE && win32SameFile(inPlaceHandle, inputHandle); }

bool inPlaceLength(uint64_t* length) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(inPlaceHandle, &size)) return false;
  *length = static_cast<uint64_t>(size.QuadPart);
  return true;
}

bool inPlaceRead(char* bytes, size_t length) {
  if (!moveTo(0)) return false;
  while (length > 0) {
    DWORD got = 0;
    if (!ReadFile(inPlaceHandle, bytes, static_cast<DWORD>(length), &got, nullptr)) return false;
    if (got == 0) {
      SetLastError(ERROR_HANDLE_EOF);  // shorter than it was a moment ago
      return false;
    }
    bytes += got;
    length -= got;
  }
  return true;
}

bool inPlaceWrite(const char* bytes, size_t length) { return moveTo(0) && win32WriteAll(inPlaceHandle, bytes, length); }

bool inPlaceSetLength(uint64_t length) {
  return moveTo(static_cast<LONGLONG>(length)) && SetEndOfFile(inPlaceHandle);
}

// The room is the new length itself, where it is longer.
bool inPlaceReserve(uint64_t length) {
  uint64_t now = 0;
  return inPlaceLength(&now) && (length <= now || inPlaceSetLength(length));
}

void inPlaceGuard(const char*, size_t, uint64_t) { win32HoldOffControlEvents(); }
void inPlaceUnguard() { win32LetControlEventsIn(); }

bool inPlaceClose() {
  HANDLE handle = inPlaceHandle;
  inPlaceHandle = INVALID_HANDLE_VALUE;
  return handle == INVALID_HANDLE_VALUE || CloseHandle(handle);
}
