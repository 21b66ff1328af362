// The song read again for the ".asc" backup on Windows, and compared with
// a file already standing at the backup's name (driver/backup.cc decides).
// The song is read through a handle of its own on the file the conversion
// opened, so that the conversion's place in it stays.

#include <windows.h>

#include "platform/platform.h"
#include "platform/same_bytes.h"
#include "platform/win32/win32_internal.h"

namespace {

constexpr DWORD kBlockSize = 8192;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

wchar_t widePath[kWin32PathUnits];

// The file at path, opened with the access given, or INVALID_HANDLE_VALUE
// with GetLastError() set.
HANDLE openExisting(const char* path, DWORD access) {
  if (!win32FullPath(path, widePath, kWin32PathUnits)) return INVALID_HANDLE_VALUE;
  return CreateFileW(widePath, access, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The song from its start, through a handle of its own on the file the
// conversion opened, so that the conversion's place in it stays.
HANDLE openTheSongAgain() { return ReOpenFile(win32InputHandle(), GENERIC_READ, kShareAll, 0); }

bool readSome(HANDLE handle, char* block, DWORD size, DWORD* got) {
  *got = 0;
  if (ReadFile(handle, block, size, got, nullptr)) return true;
  return GetLastError() == ERROR_BROKEN_PIPE;
}

// The two files while they are compared, each read as same_bytes.h reads.
HANDLE comparedSong = INVALID_HANDLE_VALUE;
HANDLE comparedStanding = INVALID_HANDLE_VALUE;

long readFrom(HANDLE handle, char* block, size_t size) {
  DWORD got = 0;
  DWORD piece = size > kBlockSize ? kBlockSize : static_cast<DWORD>(size);
  return readSome(handle, block, piece, &got) ? static_cast<long>(got) : -1;
}

long readComparedSong(char* block, size_t size) { return readFrom(comparedSong, block, size); }
long readComparedStanding(char* block, size_t size) { return readFrom(comparedStanding, block, size); }

HANDLE songAgain = INVALID_HANDLE_VALUE;

}  // namespace

int holdsTheSongsBytes(const char* path) {
  HANDLE song = openTheSongAgain();
  if (song == INVALID_HANDLE_VALUE) return -1;
  HANDLE there = openExisting(path, GENERIC_READ);
  if (there == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    CloseHandle(song);
    SetLastError(error);
    return -1;
  }
  comparedSong = song;
  comparedStanding = there;
  int verdict = sameBytes(readComparedSong, readComparedStanding);
  DWORD error = GetLastError();
  CloseHandle(there);
  CloseHandle(song);
  comparedSong = INVALID_HANDLE_VALUE;
  comparedStanding = INVALID_HANDLE_VALUE;
  SetLastError(error);
  return verdict;
}

bool songReadAgainBegin() {
  songAgain = openTheSongAgain();
  return songAgain != INVALID_HANDLE_VALUE;
}

long songReadAgain(char* block, size_t size) { return readFrom(songAgain, block, size); }

void songReadAgainEnd() {
  if (songAgain != INVALID_HANDLE_VALUE) CloseHandle(songAgain);
  songAgain = INVALID_HANDLE_VALUE;
}

// A file is named by its volume and its index on it; two handles with the
// same pair are the same file, whatever path led to each.
bool win32SameFile(HANDLE a, HANDLE b) {
  BY_HANDLE_FILE_INFORMATION first;
  BY_HANDLE_FILE_INFORMATION second;
  if (!GetFileInformationByHandle(a, &first) || !GetFileInformationByHandle(b, &second)) return false;
  return first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}
