// The ".asc" backup on Windows, made here and never through cmd.exe or
// COMSPEC: "&", "^" and "%" are legal in file names, and no file name may run
// anything. It never destroys a file: a plain file already standing at the
// backup's name is kept, whatever it holds. The song is read through the
// handle the conversion opened, and the bytes go into a temporary file
// beside the backup, which a move puts in place once it is whole.

#include <windows.h>

#include <cstdio>

#include "platform/platform.h"
#include "platform/same_bytes.h"
#include "platform/win32_internal.h"

namespace {

constexpr DWORD kBlockSize = 8192;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool fail(char* why, size_t whySize, const char* path, const char* reason) {
  snprintf(why, whySize, "%s: %s", path, reason);
  return false;
}

bool failWithSystemReason(char* why, size_t whySize, const char* path) {
  char reason[1024];
  win32ErrorText(GetLastError(), reason, sizeof reason);
  return fail(why, whySize, path, reason);
}

wchar_t widePath[kWin32PathUnits];

// The file at path, opened with the access given, or INVALID_HANDLE_VALUE
// with GetLastError() set.
HANDLE openExisting(const char* path, DWORD access) {
  if (!win32FullPath(path, widePath, kWin32PathUnits)) return INVALID_HANDLE_VALUE;
  return CreateFileW(widePath, access, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Whether path leads to the song itself, links followed; opened for no
// access at all, which neither reads nor writes.
bool leadsToTheSong(const char* path) {
  HANDLE handle = openExisting(path, 0);
  if (handle == INVALID_HANDLE_VALUE) return false;
  bool same = win32SameFile(handle, win32InputHandle());
  CloseHandle(handle);
  return same;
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

// 1 when the file at path holds exactly the song's bytes, 0 when it holds
// others, -1 with GetLastError() set when either cannot be read.
int holdsTheSong(const char* path) {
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

enum class Copy { Made, Failed, SomethingAppeared };

// The song into a new temporary file beside destination, which then
// replaces what stands there (a link) or takes a name that nothing has.
Copy copyIntoPlace(const char* source, const char* destination, bool replace, char* why, size_t whySize) {
  HANDLE output = win32CreateTemporary(kCopyTemporary, destination);
  if (output == INVALID_HANDLE_VALUE) {
    failWithSystemReason(why, whySize, destination);
    return Copy::Failed;
  }
  HANDLE song = openTheSongAgain();
  bool copied = song != INVALID_HANDLE_VALUE || failWithSystemReason(why, whySize, source);
  static char block[kBlockSize];
  while (copied) {
    DWORD got = 0;
    if (!readSome(song, block, sizeof block, &got)) copied = failWithSystemReason(why, whySize, source);
    if (!copied || got == 0) break;
    if (!win32WriteAll(output, block, got)) copied = failWithSystemReason(why, whySize, destination);
  }
  if (song != INVALID_HANDLE_VALUE) CloseHandle(song);
  if (!CloseHandle(output) && copied) copied = failWithSystemReason(why, whySize, destination);
  Copy result = copied ? Copy::Made : Copy::Failed;
  if (copied && !win32PutTemporaryInPlace(kCopyTemporary, destination, replace)) {
    DWORD error = GetLastError();
    bool appeared = error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS;
    result = !replace && appeared ? Copy::SomethingAppeared : Copy::Failed;
    failWithSystemReason(why, whySize, destination);
  }
  if (result != Copy::Made) win32RemoveTemporary(kCopyTemporary);
  return result;
}

// What stands at the backup's name decides, looked at afresh when a file
// appears there while the copy is made.
bool backUp(const char* source, const char* destination, char* why, size_t whySize) {
  for (int look = 0; look < 2; ++look) {
    if (leadsToTheSong(destination)) return fail(why, whySize, destination, "is the song itself");
    DWORD attributes =
        win32FullPath(destination, widePath, kWin32PathUnits) ? GetFileAttributesW(widePath) : INVALID_FILE_ATTRIBUTES;
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      DWORD error = GetLastError();
      if (error != ERROR_FILE_NOT_FOUND) return failWithSystemReason(why, whySize, destination);
      Copy copy = copyIntoPlace(source, destination, false, why, whySize);
      if (copy == Copy::SomethingAppeared) continue;
      return copy == Copy::Made;
    }
    // A link is replaced by a plain copy; what it points to is untouched.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      return copyIntoPlace(source, destination, true, why, whySize) == Copy::Made;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return fail(why, whySize, destination, "not a plain file");
    int holds = holdsTheSong(destination);
    if (holds < 0) return failWithSystemReason(why, whySize, destination);
    if (holds == 0) return fail(why, whySize, destination, "exists and differs from the song");
    return true;  // an earlier backup of this very song
  }
  return false;  // why tells what kept appearing
}

}  // namespace

bool copyFile(const char* source, const char* destination, char* why, size_t whySize) {
  // The path the copy was formed from is read as text; the backup must be
  // of the very file that is being converted.
  HANDLE named = openExisting(source, 0);
  if (named == INVALID_HANDLE_VALUE) return failWithSystemReason(why, whySize, source);
  bool same = win32SameFile(named, win32InputHandle());
  CloseHandle(named);
  if (!same) return fail(why, whySize, source, "not the file being converted");
  if (win32NamesDevice(destination)) return fail(why, whySize, destination, "not a plain file");
  return backUp(source, destination, why, whySize);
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
