// The ".asc" copy on Windows, made by the system's CopyFile and never through
// cmd.exe or COMSPEC: "&", "^" and "%" are legal in file names, and no file
// name may run anything. An existing file of the destination's name is
// replaced, as the copy command does.

#include <windows.h>

#include <cstdio>

#include "platform/platform.h"
#include "platform/win32_internal.h"

namespace {

// A file is named by its volume and its index on it; two handles with the
// same pair are the same file, whatever path led to each.
bool sameFile(HANDLE a, HANDLE b) {
  BY_HANDLE_FILE_INFORMATION first;
  BY_HANDLE_FILE_INFORMATION second;
  if (!GetFileInformationByHandle(a, &first) || !GetFileInformationByHandle(b, &second)) return false;
  return first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

// The path the copy was formed from is read as text; the backup must be of
// the very file that is being converted.
bool namesTheSong(const char* source) {
  HANDLE handle = CreateFileA(source, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return true;  // CopyFile tells why it cannot read it
  bool same = sameFile(handle, win32InputHandle());
  CloseHandle(handle);
  return same;
}

}  // namespace

bool copyFile(const char* source, const char* destination, char* why, size_t whySize) {
  if (!namesTheSong(source)) {
    snprintf(why, whySize, "%s: %s", source, "not the file being converted");
    return false;
  }
  if (CopyFileA(source, destination, FALSE)) return true;
  DWORD error = GetLastError();
  char reason[256];
  win32ErrorText(error, reason, sizeof reason);
  // CopyFile does not tell which of the two it could not use: the source
  // when it cannot be found, else the destination.
  const char* culprit = GetFileAttributesA(source) == INVALID_FILE_ATTRIBUTES ? source : destination;
  snprintf(why, whySize, "%s: %s", culprit, reason);
  return false;
}
