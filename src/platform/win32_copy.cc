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

// Where the directory part of a path ends: behind its last separator, found
// character by character in the system's code page, so that the second byte
// 5Ch of a double-byte character is never taken for one.
size_t directoryLength(const char* path) {
  size_t length = 0;
  for (const char* at = path; *at != '\0'; at = CharNextA(at)) {
    if (*at == '\\' || *at == '/') length = static_cast<size_t>(at - path) + 1;
  }
  return length;
}

// A new empty file in the destination's directory, so that the rename stays
// on one volume. Its name goes into temporary (MAX_PATH bytes).
bool createTemporaryBeside(const char* destination, char* temporary) {
  char directory[MAX_PATH];
  size_t length = directoryLength(destination);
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
  if (!namesTheSong(source)) {
    snprintf(why, whySize, "%s: %s", source, "not the file being converted");
    return false;
  }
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
