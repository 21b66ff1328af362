// Writing a whole buffer to a handle, shared by the console, the MML file
// and the process's last word on standard error.

#include <windows.h>

#include "platform/win32/win32_internal.h"

bool win32WriteAll(HANDLE handle, const char* bytes, size_t length) {
  while (length > 0) {
    // WriteFile takes a DWORD; pieces of 64 KiB also suit a pipe.
    DWORD piece = length > 0x10000 ? 0x10000 : static_cast<DWORD>(length);
    DWORD written = 0;
    if (!WriteFile(handle, bytes, piece, &written, nullptr)) return false;
    if (written == 0) {
      SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    bytes += written;
    length -= written;
  }
  return true;
}
