// The ".asc" copy on Windows, made by the system's CopyFile and never through
// cmd.exe or COMSPEC: "&", "^" and "%" are legal in file names, and no file
// name may run anything. An existing file of the destination's name is
// replaced, as the copy command does.

#include <windows.h>

#include <cstdio>

#include "platform/platform.h"
#include "platform/win32_internal.h"

bool copyFile(const char* source, const char* destination, char* why, size_t whySize) {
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
