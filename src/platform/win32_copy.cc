// The ".asc" copy on Windows, made by the system's CopyFile and never through
// cmd.exe or COMSPEC: "&", "^" and "%" are legal in file names, and no file
// name may run anything. An existing file of the destination's name is
// replaced, as the copy command does, but only once the copy is whole: the
// bytes go into a temporary file beside it, which the system's own
// replace-on-rename (MoveFileEx) then puts in its place. A copy that fails
// half-way (a full disk) leaves the older copy as it was and no temporary
// file behind.

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "platform/win32_internal.h"

namespace {

// A new empty file in the destination's directory, so that the rename stays
// on one volume. Its name goes into temporary (MAX_PATH bytes).
bool createTemporaryBeside(const char* destination, char* temporary) {
  char directory[MAX_PATH];
  const char* lastSeparator = strrchr(destination, '\\');
  size_t length = lastSeparator != nullptr ? static_cast<size_t>(lastSeparator - destination) + 1 : 0;
  if (length >= sizeof directory) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  memcpy(directory, destination, length);
  directory[length] = '\0';
  if (length == 0) snprintf(directory, sizeof directory, ".");
  return GetTempFileNameA(directory, "asc", 0, temporary) != 0;
}

void removeTemporary(const char* temporary) {
  // CopyFile gives the temporary file the song's attributes; a read-only
  // one could not be deleted.
  SetFileAttributesA(temporary, FILE_ATTRIBUTE_NORMAL);
  DeleteFileA(temporary);
}

bool fail(const char* source, const char* destination, char* why, size_t whySize) {
  DWORD error = GetLastError();
  char reason[256];
  win32ErrorText(error, reason, sizeof reason);
  // The system does not tell which of the two it could not use: the source
  // when it cannot be found, else the destination.
  const char* culprit = GetFileAttributesA(source) == INVALID_FILE_ATTRIBUTES ? source : destination;
  snprintf(why, whySize, "%s: %s", culprit, reason);
  return false;
}

// A read-only older copy stays as it is, as the system's copy leaves one.
// The rename alone would not see to it everywhere: wine's replaces it.
bool isReadOnlyFile(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

bool copyFile(const char* source, const char* destination, char* why, size_t whySize) {
  if (isReadOnlyFile(destination)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return fail(source, destination, why, whySize);
  }
  char temporary[MAX_PATH];
  if (!createTemporaryBeside(destination, temporary)) return fail(source, destination, why, whySize);
  if (CopyFileA(source, temporary, FALSE) &&
      MoveFileExA(temporary, destination, MOVEFILE_REPLACE_EXISTING)) {
    return true;
  }
  DWORD error = GetLastError();
  removeTemporary(temporary);
  SetLastError(error);
  return fail(source, destination, why, whySize);
}
