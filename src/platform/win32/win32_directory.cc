// Directory services and path rules on Windows: the system's own drive
// letters, the current directory of each drive, and FindFirstFileW for the
// look-up of a path. "\" and "/" both separate. Names are carried in UTF-8
// (win32_wide.cc), where no byte of a character other than "\" is 5Ch, and
// counted as Windows counts them, in UTF-16 units, whatever the code page.

#include <windows.h>
#include <direct.h>

#include <cstring>
#include <cwchar>

#include "platform/platform.h"
#include "platform/win32/win32_internal.h"

namespace {

constexpr int kDriveCount = 26;
constexpr size_t kDrivePrefixLength = 3;  // "C:\"
constexpr size_t kMaxComponentCharacters = 255;

// A name is at most 255 UTF-16 units on every Windows file system; a path
// with the "\\?\" prefix at most 32767, the prefix and the zero counted.
constexpr size_t kMaxDirectoryUnits = kWin32PathUnits - 1 - 4;

const PathRules kWindowsRules = {
    true,                     // drives
    true,                     // backslashSeparates
    false,                    // doubleByteNames: UTF-8 has no pairs to tell apart
    '\\',                     // separator
    kMaxComponentCharacters,  // maxComponent
    kMaxDirectoryUnits,       // maxDirectory
    true,                     // dropsTrailingDots: "T.ray." opens T.ray
    true,                     // utf8Names
};

static_assert(3 * kMaxDirectoryUnits < kPathBufferSize, "a directory of any characters must fit the buffers");

bool driveExists(int drive) {
  if (drive < 1 || drive > kDriveCount) return false;
  return (GetLogicalDrives() & (static_cast<DWORD>(1) << (drive - 1))) != 0;
}

}  // namespace

const PathRules& pathRules() { return kWindowsRules; }

// A current directory on a network share (\\server\share) has no drive
// letter; the drive before A is reported then, and since no such drive
// exists, a path that needs its current directory fails.
int getCurrentDrive() { return _getdrive() - 1; }

bool getCurrentDirectory(int drive, char* area, size_t size) {
  if (!driveExists(drive)) return false;
  static wchar_t full[kWin32PathUnits];
  if (_wgetdcwd(drive, full, kWin32PathUnits) == nullptr) return false;
  // _wgetdcwd gives the drive letter, ":" and "\" first; the root ends there.
  if (wcslen(full) < kDrivePrefixLength || full[1] != L':' || full[2] != L'\\') return false;
  const wchar_t* relative = full + kDrivePrefixLength;
  return win32TextOf(relative, wcslen(relative), area, size);
}

bool findFirstEntry(const char* path, uint8_t* attributes) {
  static wchar_t wide[kWin32PathUnits];
  if (!win32FullPath(path, wide, kWin32PathUnits)) return false;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(wide, &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  // The low bits of a Windows file's attributes are the home system's
  // attribute byte: read-only, hidden, system, directory, archive.
  *attributes = static_cast<uint8_t>(found.dwFileAttributes & 0x37);
  return true;
}
