// The song and the MML file on Windows: plain handles, read and written as
// they are. The text-stream rules (CR dropped, 1Ah at the end, LF written as
// CR LF) live above this.

#include <windows.h>

#include "platform/platform.h"
#include "platform/win32_internal.h"

namespace {

HANDLE inputHandle = INVALID_HANDLE_VALUE;
HANDLE outputHandle = INVALID_HANDLE_VALUE;
bool outputFailed = false;

}  // namespace

bool inputOpen(const char* path) {
  // A directory cannot be opened this way, so it is no song, as on the
  // converter's home system.
  HANDLE handle = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  inputHandle = handle;
  return true;
}

HANDLE win32InputHandle() { return inputHandle; }

long inputRead(unsigned char* buffer, size_t size) {
  DWORD piece = size > 0x10000 ? 0x10000 : static_cast<DWORD>(size);
  DWORD got = 0;
  if (!ReadFile(inputHandle, buffer, piece, &got, nullptr)) {
    // A pipe whose writer has gone has simply ended.
    return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
  }
  return static_cast<long>(got);
}

bool outputCreate(const char* name) {
  outputHandle = CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                             nullptr);
  outputFailed = outputHandle == INVALID_HANDLE_VALUE;
  return !outputFailed;
}

bool outputWrite(const char* bytes, size_t length) {
  if (outputHandle == INVALID_HANDLE_VALUE || !win32WriteAll(outputHandle, bytes, length)) outputFailed = true;
  return !outputFailed;
}

bool outputClose() {
  if (outputHandle == INVALID_HANDLE_VALUE) return !outputFailed;
  if (!CloseHandle(outputHandle)) outputFailed = true;
  outputHandle = INVALID_HANDLE_VALUE;
  return !outputFailed;
}
