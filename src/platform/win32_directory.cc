// Directory services and path rules on Windows: the system's own drive
// letters, the current directory of each drive, and FindFirstFile for the
// look-up of a path. "\" and "/" both separate; under code page 932 a
// Shift_JIS pair is one character, so that its second byte 5Ch (as in ソ or
// 表) never separates.

#include <windows.h>
#include <direct.h>

#include <cstring>

#include "platform/platform.h"
#include "platform/win32_internal.h"

namespace {

constexpr int kDriveCount = 26;
constexpr size_t kDrivePrefixLength = 3;  // "C:\"
constexpr size_t kMaxComponentCharacters = 255;

// The limits of the ANSI calls the converter makes: MAX_PATH characters with
// the zero. A name is at most 255 characters on every Windows file system.
PathRules windowsRules = {
    true,                     // drives
    true,                     // backslashSeparates
    false,                    // doubleByteNames, under code page 932 only
    '\\',                     // separator
    kMaxComponentCharacters,  // maxComponent
    MAX_PATH - 1,             // maxDirectory
    true,                     // dropsTrailingDots: "T.ray." opens T.ray
};
bool rulesRead = false;

static_assert(2 * (MAX_PATH - 1) < kPathBufferSize, "a directory of double-byte names must fit the buffers");

bool driveExists(int drive) {
  if (drive < 1 || drive > kDriveCount) return false;
  return (GetLogicalDrives() & (static_cast<DWORD>(1) << (drive - 1))) != 0;
}

}  // namespace

const PathRules& pathRules() {
  if (!rulesRead) {
    rulesRead = true;
    windowsRules.doubleByteNames = GetACP() == kShiftJisCodePage;
  }
  return windowsRules;
}

// A current directory on a network share (\\server\share) has no drive
// letter; the drive before A is reported then, and since no such drive
// exists, a path that needs its current directory fails.
int getCurrentDrive() { return _getdrive() - 1; }

bool getCurrentDirectory(int drive, char* area, size_t size) {
  if (!driveExists(drive)) return false;
  char full[kPathBufferSize];
  if (_getdcwd(drive, full, sizeof full) == nullptr) return false;
  // _getdcwd gives the drive letter, ":" and "\" first; the root ends there.
  if (strlen(full) < kDrivePrefixLength || full[1] != ':' || full[2] != '\\') return false;
  const char* relative = full + kDrivePrefixLength;
  size_t length = strlen(relative);
  if (length >= size) return false;
  memcpy(area, relative, length + 1);
  return true;
}

bool findFirstEntry(const char* path, uint8_t* attributes) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(path, &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  // The low bits of a Windows file's attributes are the home system's
  // attribute byte: read-only, hidden, system, directory, archive.
  *attributes = static_cast<uint8_t>(found.dwFileAttributes & 0x37);
  return true;
}
